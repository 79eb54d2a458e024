/*
 * Manages the lifetime of presenters and their views. A released presenter waits in the purgatory,
 * a list that a 10 ms timer empties, so it is deleted from the event loop and not inside the
 * handler that released it. CreateBinding makes the view registered for the presenter's class and
 * passes it to AttachView, which parents it and wires it up hidden; Show then makes it visible. A
 * presenter deletes its attached controls with itself and forgets those that were destroyed
 * earlier.
 */
#include "talvik/framework/MvpFramework.h"

#include "talvik/framework/MvpViewBinding.h"
#include "talvik/serial/TalvikSvSerializerRtti.h"

#include <QCoreApplication>

// ---- purgatory ------------------------------------------------------------------------

namespace {

TPurgatory *&GlobalPurgatory()
{
    static TPurgatory *p = nullptr;
    return p;
}

void FreeGlobalPurgatory()
{
    delete GlobalPurgatory();
    GlobalPurgatory() = nullptr;
}

} // namespace

TPurgatory *Purgatory()
{
    // Once the post routine has run, ended keeps a late call from making a second purgatory that
    // nothing would free. The caller gets null then, as it does before the application object
    // exists, and Release turns that into an exception.
    static bool ended = false;
    if (!GlobalPurgatory() && !ended && QCoreApplication::instance()) {
        GlobalPurgatory() = new TPurgatory;
        // Freed with the application (queued widgets cannot outlive it).
        qAddPostRoutine([] {
            ended = true;
            FreeGlobalPurgatory();
        });
    }
    return GlobalPurgatory();
}

TPurgatory::TPurgatory(QObject *parent) : QObject(parent)
{
}

TPurgatory::~TPurgatory()
{
    // Set first, because deleting one item may add another: Add still lists it, for the loop in
    // Clear to reach, but starts no new timer.
    FDestroying = true;
    StopTimer();
    Clear();
}

void TPurgatory::Add(QObject *component)
{
    // A second entry for the same component would make Clear delete it twice.
    if (!component || FInstanceList.contains(component))
        return;
    // A component may be deleted by its parent while it waits; it must then leave the list before
    // Clear gets to it.
    FNotifications.insert(component, connect(component, &QObject::destroyed, this,
                                             [this](QObject *o) { Freed(o); }));
    FInstanceList.append(component);
    if (!FDestroying)
        StartTimer();
}

void TPurgatory::Remove(QObject *component)
{
    if (!FInstanceList.removeOne(component))
        return;
    disconnect(FNotifications.take(component));
    if (FInstanceList.isEmpty())
        StopTimer();
}

bool TPurgatory::Contains(QObject *component) const
{
    return FInstanceList.contains(component);
}

void TPurgatory::Clear()
{
    // An entry leaves the list and loses its notification before the delete, so Freed is not
    // called for it. The list is tested afresh each round, since a destructor may add or remove
    // other entries.
    while (!FInstanceList.isEmpty()) {
        QObject *o = FInstanceList.takeFirst();
        disconnect(FNotifications.take(o));
        delete o;
    }
    StopTimer();
}

void TPurgatory::Freed(QObject *component)
{
    FInstanceList.removeOne(component);
    FNotifications.remove(component);
    if (FInstanceList.isEmpty())
        StopTimer();
}

void TPurgatory::StartTimer()
{
    // A running timer is not restarted, so later additions do not put off the deletion of earlier
    // ones.
    if (FTimer)
        return;
    FTimer = new QTimer(this);
    FTimer->setInterval(10);
    connect(FTimer, &QTimer::timeout, this, &TPurgatory::Clear);
    FTimer->start();
}

void TPurgatory::StopTimer()
{
    if (!FTimer)
        return;
    FTimer->stop();
    // Clear gets here from the timer's own timeout signal, where deleting the timer directly would
    // destroy the sender during its emission.
    FTimer->deleteLater();
    FTimer = nullptr;
}

// ---- presenter ----------------------------------------------------------------------------

TPresenterBase::TPresenterBase(QObject *owner, TPurgatory *(*purgatory)()) : QObject(owner), FPurgatory(purgatory)
{
}

void TPresenterBase::Release()
{
    if (FCallingFreeNotify)
        return;
    TPurgatory *p = FPurgatory();
    if (!p)
        throw EInvalidOperation(QStringLiteral("Invalid operation: the presenter cannot be released any more"));
    // Releasing twice does no harm, as Add ignores a component it already holds. The mark follows
    // the Add, so a release that throws leaves it unset.
    p->Add(this);
    FCallingRelease = true;
}

bool TPresenterBase::Released() const
{
    return FCallingFreeNotify || FCallingRelease;
}

void TPresenterBase::GoBack()
{
    // Unlike Release, this deletes at once: the presenter must be on the heap, and nothing may
    // touch it after the call.
    delete this;
}

bool TPresenterBase::CanExecuteKeyEvent(TMVPKeyType)
{
    return true;
}

TMvpPresenter::TMvpPresenter(QObject *owner) : TPresenterBase(owner, &Purgatory), FBindingList(std::make_unique<TBindingList>(this))
{
}

TMvpPresenter::~TMvpPresenter()
{
    BeginDestroy();
    for (int i = int(FViewList.size()) - 1; i >= 0; --i) {
        // Cut before the delete, so that ViewFreed cannot change the list during this loop.
        disconnect(FViewList[i].Freed);
        delete FViewList[i].Control;
    }
    FViewList.clear();
    // The bindings outlive the controls, so each control's destroyed signal still reaches its
    // binding and ends the observation.
    FBindingList.reset();
}

void TMvpPresenter::CreateBinding(QWidget *parent)
{
    DoCreateBinding(parent);
}

void TMvpPresenter::DoCreateBinding(QWidget *parent)
{
    TViewBindingManager &m = ViewBindingManager();
    // A class with no registered view is no error; its presenter simply starts without one.
    if (m.Contain(metaObject()))
        BindingView(m.Get(metaObject()), parent);
}

IMvpView *TMvpPresenter::BindingView(const QMetaObject *viewClass, QWidget *parent)
{
    if (!viewClass || !parent)
        throw EAssertionFailed(QStringLiteral("Assertion failed: view class and parent"));
    // newInstance needs an invokable constructor taking a QWidget pointer and returns null
    // otherwise. The cast then gives null as well, so both failures end in the same exception.
    QObject *made = viewClass->newInstance(Q_ARG(QWidget *, nullptr));
    auto *view = dynamic_cast<IMvpView *>(made);
    if (!view) {
        delete made;
        throw EAssertionFailed(QStringLiteral("Assertion failed: the view class does not implement IMvpView"));
    }
    AttachView(view, parent);
    return view;
}

void TMvpPresenter::AttachView(IMvpView *view, QWidget *parent)
{
    if (!view || !parent)
        throw EAssertionFailed(QStringLiteral("Assertion failed: view and parent"));
    QWidget *control = view->GetViewControl();
    // A view attached again keeps its single entry but is parented and wired anew.
    auto it = std::find_if(FViewList.begin(), FViewList.end(), [view](const TViewEntry &e) { return e.View == view; });
    if (it == FViewList.end())
        FViewList.append({view, control,
                          connect(control, &QObject::destroyed, this, [this](QObject *o) { ViewFreed(o); })});
    // The view is hidden before it gets its parent, and by the time SetPresenter runs it has both
    // its parent and its actions.
    view->HideView();
    view->SetViewParent(parent);
    ConnectActions(control);
    view->SetPresenter(this);
    ArrangeView(view);
}

void TMvpPresenter::ViewFreed(QObject *control)
{
    if (Destroying())
        return;
    // The control is already being destroyed, so its address is only compared.
    for (int i = int(FViewList.size()) - 1; i >= 0; --i) {
        if (FViewList[i].Control == control) {
            FViewList.removeAt(i);
            return;
        }
    }
}

void TMvpPresenter::ConnectActions(QWidget *control)
{
    if (FActionList.isEmpty() || !control)
        return;
    for (QObject *child : control->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w)
            continue;
        const QString styleName = w->property("StyleName").toString();
        const int ai = w->metaObject()->indexOfProperty("Action");
        if (!styleName.isEmpty() && ai >= 0) {
            const QMetaProperty p = w->metaObject()->property(ai);
            const QMetaObject *pmo = TSvRttiInfo::GetType(p.metaType());
            if (pmo && pmo->inherits(&QAction::staticMetaObject)) {
                // With the prefix "act" and the StyleName "Save", the control gets the action
                // whose object name is "actSave".
                const QString wanted = FActionPrefix + styleName;
                for (const QPointer<QAction> &a : std::as_const(FActionList)) {
                    if (a && a->objectName() == wanted) {
                        p.write(w, TSvRttiInfo::ObjectValue(a, p.metaType()));
                        break;
                    }
                }
            }
        }
        if (!w->children().isEmpty())
            ConnectActions(w);
    }
}

void TMvpPresenter::ArrangeView(IMvpView *view)
{
    view->SetAlignLayout(TAlignLayout::Client);
}

void TMvpPresenter::Show()
{
    DoShow();
}

void TMvpPresenter::DoShow()
{
    for (const TViewEntry &e : std::as_const(FViewList))
        e.View->ShowView();
}

void TMvpPresenter::Hide()
{
    DoHide();
}

void TMvpPresenter::DoHide()
{
    for (const TViewEntry &e : std::as_const(FViewList))
        e.View->HideView();
}

void TMvpPresenter::BindingAction(const QList<QAction *> &actions, const QString &actionPrefix)
{
    // Call this before attaching views: ConnectActions runs from AttachView and returns at once on
    // an empty list. The list holds guarded pointers, so an action deleted in the meantime is
    // skipped.
    FActionList.clear();
    for (QAction *a : actions)
        FActionList.append(a);
    FActionPrefix = actionPrefix;
}

TPropertyBinding *TMvpPresenter::BindingProperty(QObject *source, const QString &sourcePropName,
                                                 const QString &presenterPropName, TBindingMode mode,
                                                 std::unique_ptr<TConverterValue> converter)
{
    return FBindingList->AddBinding(source, sourcePropName, presenterPropName, mode, std::move(converter));
}

void TMvpPresenter::NotifyPropertyChanged(const QString &presenterPropName)
{
    // Null once the destructor has reset it; a change reported that late is dropped.
    if (FBindingList)
        FBindingList->PresenterPropertyChanged(presenterPropName);
}
