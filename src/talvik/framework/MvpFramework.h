#pragma once
// Presenters that own their views (frames under a parent widget), connect
// actions to view controls by name, bind properties, and can end themselves
// from inside an event of their own view: Release hands the presenter to the
// purgatory, which frees it on its next 10 ms tick, outside that event.
#include "talvik/TalvikError.h"
#include "talvik/framework/MvpBindingList.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class TMvpPresenter;

enum class TMVPKeyType { ktHardwareBack };

// How a view is placed in its parent: the one alignment type of the canvas
// controls and the control kit (views use None, Client, Top and Bottom).
#include "platform/PlatformAlign.h"

class IMvpView
{
public:
    virtual ~IMvpView() = default;
    virtual QWidget *GetViewControl() = 0;
    virtual void SetViewParent(QWidget *parent) = 0;
    virtual QWidget *GetViewParent() = 0;
    virtual void SetPresenter(TMvpPresenter *presenter) = 0;
    virtual void SetAlignLayout(TAlignLayout align) = 0;
    virtual void BeforeShowView() = 0;
    virtual void BeforeHideView() = 0;
    virtual void ShowView() = 0;
    virtual void HideView() = 0;
    virtual bool GetViewVisible() = 0;
};

// The deferred-free queue. Objects freed elsewhere while queued are dropped
// from the queue, never freed twice.
class TPurgatory : public QObject
{
    Q_OBJECT
public:
    explicit TPurgatory(QObject *parent = nullptr);
    ~TPurgatory() override;

    void Add(QObject *component);
    void Remove(QObject *component);
    bool Contains(QObject *component) const;
    int Count() const { return int(FInstanceList.size()); }
    void Clear();
    bool TimerRunning() const { return FTimer != nullptr; }

private:
    void StartTimer();
    void StopTimer();
    void Freed(QObject *component);

    QList<QObject *> FInstanceList;
    QHash<QObject *, QMetaObject::Connection> FNotifications;
    QTimer *FTimer = nullptr;
    bool FDestroying = false;
};

// The purgatory of the presenters; nullptr once the application has ended.
TPurgatory *Purgatory();

// What every presenter has: it ends at once (GoBack, its owner) or, from
// inside an event of its own view, deferred through a purgatory (Release).
class TPresenterBase : public QObject
{
    Q_OBJECT
public:
    // Hands the presenter to the purgatory; EInvalidOperation once the
    // purgatory is gone (the presenter stays alive).
    void Release();
    // Being destroyed or handed to the purgatory; event handlers check it
    // before calling Release.
    bool Released() const;
    virtual void GoBack();
    virtual bool CanExecuteKeyEvent(TMVPKeyType key);

protected:
    TPresenterBase(QObject *owner, TPurgatory *(*purgatory)());
    void BeginDestroy() { FCallingFreeNotify = true; }
    bool Destroying() const { return FCallingFreeNotify; }

private:
    bool FCallingFreeNotify = false;
    bool FCallingRelease = false;
    TPurgatory *(*FPurgatory)();
};

class TMvpPresenter : public TPresenterBase
{
    Q_OBJECT
public:
    explicit TMvpPresenter(QObject *owner = nullptr);
    ~TMvpPresenter() override;

    void CreateBinding(QWidget *parent);
    // Makes a view of the class (a QWidget with a Q_INVOKABLE constructor taking
    // the parent widget, implementing IMvpView) and attaches it.
    IMvpView *BindingView(const QMetaObject *viewClass, QWidget *parent);
    virtual void AttachView(IMvpView *view, QWidget *parent);

    void Show();
    void Hide();
    // Actions whose object name is prefix + a control's "StyleName" are given
    // to that control's "Action" property when views are attached.
    void BindingAction(const QList<QAction *> &actions, const QString &actionPrefix);
    TPropertyBinding *BindingProperty(QObject *source, const QString &sourcePropName,
                                      const QString &presenterPropName, TBindingMode mode,
                                      std::unique_ptr<TConverterValue> converter = nullptr);

    int ViewCount() const { return int(FViewList.size()); }
    IMvpView *View(int index) const { return FViewList.at(index).View; }
    TBindingList *BindingList() const { return FBindingList.get(); }

protected:
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoCreateBinding(QWidget *parent);
    virtual void ArrangeView(IMvpView *view);
    // Presenter properties report their changes here for the bindings.
    void NotifyPropertyChanged(const QString &presenterPropName);

private:
    struct TViewEntry
    {
        IMvpView *View;
        QObject *Control;
        QMetaObject::Connection Freed;
    };
    void ViewFreed(QObject *control);
    void ConnectActions(QWidget *control);

    std::unique_ptr<TBindingList> FBindingList;
    QList<TViewEntry> FViewList;
    QList<QPointer<QAction>> FActionList;
    QString FActionPrefix;
};

using TPresenterClass = const QMetaObject *;
using TViewClass = const QMetaObject *;
