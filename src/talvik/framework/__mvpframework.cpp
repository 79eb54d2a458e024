/*
 * Runs a presenter with a single view from creation to deferred freeing, and routes control clicks
 * to handlers. CreateView has to come before Show, Hide or CloseView, which do nothing without a
 * view. The presenter owns its view yet copes with its being freed elsewhere, because the
 * destroyed signal clears both view pointers.
 */
#include "talvik/framework/__mvpframework.h"

#include <QCoreApplication>
#include <QMetaMethod>

namespace {

TPurgatory *&GlobalMVPPurgatory()
{
    static TPurgatory *p = nullptr;
    return p;
}

} // namespace

TPurgatory *MVPPurgatory()
{
    static bool ended = false;
    // Made by the first call that finds an application; earlier calls return nullptr and a later
    // one can still succeed.
    if (!GlobalMVPPurgatory() && !ended && QCoreApplication::instance()) {
        GlobalMVPPurgatory() = new TPurgatory;
        qAddPostRoutine([] {
            // Set so that a call after the application's end gets nullptr and no new queue is
            // made.
            ended = true;
            delete GlobalMVPPurgatory();
            GlobalMVPPurgatory() = nullptr;
        });
    }
    return GlobalMVPPurgatory();
}

TMVPPresenter::TMVPPresenter(QObject *owner) : TPresenterBase(owner, &MVPPurgatory), FBindingList(std::make_unique<TBindingList>(this))
{
}

TMVPPresenter::~TMVPPresenter()
{
    BeginDestroy();
    // Bindings go before the view they write into; NotifyPropertyChanged tests this pointer, so
    // later change reports are dropped.
    FBindingList.reset();
    // Disconnected first so that deleting the view does not call ViewFreed on a presenter already
    // being destroyed.
    disconnect(FViewFreed);
    QObject *view = FViewObject;
    FView = nullptr;
    FViewObject = nullptr;
    delete view;
}

void TMVPPresenter::CreateView(QWidget *parent)
{
    IMVPView *view = DoCreateView(parent);
    auto *object = dynamic_cast<QObject *>(view);
    // The cast also yields null for a null view; a QObject is needed for the destroyed signal and
    // for deletion.
    if (!view || !object)
        throw EAssertionFailed(QStringLiteral("Assertion failed: the view must be a component"));
    disconnect(FViewFreed);
    FView = view;
    FViewObject = object;
    FViewFreed = connect(object, &QObject::destroyed, this, &TMVPPresenter::ViewFreed);
    view->SetPresenter(this);
    ViewCreated();
}

void TMVPPresenter::ViewFreed()
{
    FView = nullptr;
    FViewObject = nullptr;
}

void TMVPPresenter::Show()
{
    DoShow();
}

void TMVPPresenter::DoShow()
{
    if (!FViewObject)
        return;
    // exec blocks until the dialog closes, whereas the widget branch returns at once.
    if (auto *dialog = qobject_cast<QDialog *>(FViewObject))
        dialog->exec();
    else if (auto *w = qobject_cast<QWidget *>(FViewObject))
        w->setVisible(true);
}

void TMVPPresenter::Hide()
{
    // Dialogs are skipped here; CloseView is the call that ends them.
    if (auto *w = qobject_cast<QWidget *>(FViewObject); w && !qobject_cast<QDialog *>(w))
        w->setVisible(false);
}

void TMVPPresenter::CloseView()
{
    if (!FViewObject)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(FViewObject))
        dialog->close();
    else if (auto *w = qobject_cast<QWidget *>(FViewObject))
        w->setVisible(false);
}

TPropertyBinding *TMVPPresenter::Binding(QObject *source, const QString &sourcePropPath,
                                         const QString &presenterPropName, std::unique_ptr<TConverterValue> converter)
{
    return FBindingList->AddBinding(source, sourcePropPath, presenterPropName, TBindingMode::bmOneWay,
                                    std::move(converter));
}

void TMVPPresenter::NotifyPropertyChanged(const QString &presenterPropName)
{
    if (presenterPropName.isEmpty())
        throw EAssertionFailed(QStringLiteral("Assertion failed: property name"));
    if (FBindingList)
        FBindingList->PropertyChanged(presenterPropName);
}

// ---- click events ------------------------------------------------------------------

TAbstractBindingEvent::~TAbstractBindingEvent()
{
    delete FParameter;
}

void TAbstractBindingEvent::Binding(QObject *control, QObject *parameter)
{
    if (!control)
        throw EAssertionFailed(QStringLiteral("Assertion failed: event control"));
    // FControl is null if the old control has died; otherwise its clicks must stop reaching this
    // event.
    if (FControl)
        disconnect(FControl, nullptr, this, nullptr);
    FControl = control;
    setParent(control);
    // The form without an argument is preferred, so a control that has both signals fires once per
    // click.
    const int sig = control->metaObject()->indexOfSignal("clicked()") >= 0
                        ? control->metaObject()->indexOfSignal("clicked()")
                        : control->metaObject()->indexOfSignal("clicked(bool)");
    if (sig >= 0)
        connect(control, control->metaObject()->method(sig), this,
                metaObject()->method(metaObject()->indexOfSlot("ControlClicked()")));
    // Binding again with the same parameter keeps it alive; a different one replaces and frees the
    // old.
    if (parameter != FParameter) {
        delete FParameter;
        FParameter = parameter;
    }
}

void TAbstractBindingEvent::ControlClicked()
{
    FireEvent();
}

TBindingEvent::TBindingEvent(TBindEvent event, TBindFunc func) : FBindEvent(std::move(event)), FBindFunc(std::move(func))
{
}

void TBindingEvent::FireEvent()
{
    if (FBindEvent)
        FBindEvent(Parameter());
    if (FBindFunc)
        FBindFunc(Parameter());
}
