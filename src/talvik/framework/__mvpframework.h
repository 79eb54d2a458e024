#pragma once
// The older presenter base with exactly one view: a dialog (shown modally) or
// a widget (shown by making it visible). Presenter properties are pushed one
// way into view controls, a control's click can be routed to a handler with a
// parameter, and the presenter is freed deferred through its own purgatory.
#include "talvik/framework/MvpFramework.h"

#include <QDialog>

#include <functional>

class IMVPPresenter;

class IMVPView
{
public:
    virtual ~IMVPView() = default;
    virtual void SetPresenter(IMVPPresenter *presenter) = 0;
};

class IMVPPresenter
{
public:
    virtual ~IMVPPresenter() = default;
    virtual void CreateView(QWidget *parent) = 0;
};

// The single-view presenters' own deferred-free queue.
TPurgatory *MVPPurgatory();

class TMVPPresenter : public TPresenterBase, public IMVPPresenter
{
    Q_OBJECT
public:
    explicit TMVPPresenter(QObject *owner = nullptr);
    ~TMVPPresenter() override;

    void CreateView(QWidget *parent) override;
    void Show();
    void Hide();
    void CloseView();
    TPropertyBinding *Binding(QObject *source, const QString &sourcePropPath, const QString &presenterPropName,
                              std::unique_ptr<TConverterValue> converter = nullptr);

    IMVPView *View() const { return FView; }
    QObject *ViewObject() const { return FViewObject; }

protected:
    // Makes the view (a QWidget or QDialog implementing IMVPView) under the parent.
    virtual IMVPView *DoCreateView(QWidget *parent) = 0;
    virtual void DoShow();
    virtual void ViewCreated() {}
    void NotifyPropertyChanged(const QString &presenterPropName);

private:
    void ViewFreed();

    IMVPView *FView = nullptr;
    QObject *FViewObject = nullptr;
    QMetaObject::Connection FViewFreed;
    std::unique_ptr<TBindingList> FBindingList;
};

// Routes a control's clicks to a handler with a parameter object. The event
// belongs to the control (freed with it) and owns the parameter.
class TAbstractBindingEvent : public QObject
{
    Q_OBJECT
public:
    ~TAbstractBindingEvent() override;
    // Takes over the parameter; the control needs a clicked() signal.
    void Binding(QObject *control, QObject *parameter);
    QObject *Parameter() const { return FParameter; }

protected:
    virtual void FireEvent() = 0;

private Q_SLOTS:
    void ControlClicked();

private:
    QPointer<QObject> FControl;
    QObject *FParameter = nullptr;
};

using TBindEvent = std::function<void(QObject *parameter)>;
using TBindFunc = std::function<void(QObject *parameter)>;

class TBindingEvent : public TAbstractBindingEvent
{
    Q_OBJECT
public:
    // A method (bound to its object) and/or a closure; both are called, the method first.
    explicit TBindingEvent(TBindEvent event, TBindFunc func = {});

protected:
    void FireEvent() override;

private:
    TBindEvent FBindEvent;
    TBindFunc FBindFunc;
};
