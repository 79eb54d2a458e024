/*
 * Turns the differing signals of Qt's input widgets into one two-step protocol: a modified mark,
 * then an update that passes the change to the binding once. Observe picks the signals by control
 * class, first match wins, and keeps the connections so that Unobserve can drop exactly those. An
 * update with no mark before it stops in ValueUpdate, so leaving an untouched field copies
 * nothing.
 */
#include "talvik/framework/MvpBindObserverLinks.h"

#include "talvik/serial/TalvikSvSerializerRtti.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

TBindControlValueLinkObserver::TBindControlValueLinkObserver(IBindControlValue *bindControlValue, QObject *parent)
    : QObject(parent), FBindControlValue(bindControlValue)
{
}

void TBindControlValueLinkObserver::ValueModified()
{
    FModified = true;
    FTrack = true;
}

void TBindControlValueLinkObserver::ValueUpdate()
{
    if (!FModified)
        return;
    // Cleared before the call, so an update raised again from inside ValueChanged finds nothing
    // pending.
    FModified = false;
    if (FBindControlValue)
        FBindControlValue->ValueChanged();
}

void TBindControlValueLinkObserver::ValueModifiedAndUpdate()
{
    ValueModified();
    ValueUpdate();
}

void TBindControlValueLinkObserver::Unobserve()
{
    for (const auto &c : std::as_const(FConnections))
        disconnect(c);
    FConnections.clear();
}

void TBindControlValueLinkObserver::Observe(QObject *control, const QString &propertyName)
{
    // Observing again replaces the earlier connections, so one change is not reported twice; a
    // null control just ends the observation.
    Unobserve();
    if (!control)
        return;
    using O = TBindControlValueLinkObserver;
    // Unlike textChanged, textEdited is not raised by setText, so a value written by the binding
    // leaves no mark.
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        FConnections << connect(e, &QLineEdit::textEdited, this, &O::ValueModified)
                     << connect(e, &QLineEdit::editingFinished, this, &O::ValueUpdate);
    } else if (auto *s = qobject_cast<QAbstractSpinBox *>(control)) {
        // Typing modifies; return or leaving the box completes. Arrow steps
        // complete at once (the box does not keep focus-less edits pending).
        const QMetaProperty p = control->metaObject()->property(control->metaObject()->indexOfProperty("value"));
        if (p.hasNotifySignal())
            FConnections << connect(control, p.notifySignal(), this,
                                    metaObject()->method(metaObject()->indexOfSlot("ValueModified()")));
        FConnections << connect(s, &QAbstractSpinBox::editingFinished, this, &O::ValueUpdate);
    } else if (auto *b = qobject_cast<QAbstractButton *>(control)) {
        FConnections << connect(b, &QAbstractButton::clicked, this, &O::ValueModifiedAndUpdate);
    } else if (auto *c = qobject_cast<QComboBox *>(control)) {
        FConnections << connect(c, &QComboBox::activated, this, &O::ValueModifiedAndUpdate);
    } else if (auto *sl = qobject_cast<QAbstractSlider *>(control)) {
        // actionTriggered comes before valueChanged and is not raised by setValue. A page step
        // therefore marks and updates at once, while in a drag the handle is down and the update
        // waits for sliderReleased.
        FConnections << connect(sl, &QAbstractSlider::actionTriggered, this, &O::ValueModified)
                     << connect(sl, &QAbstractSlider::valueChanged, this, [this, sl] {
                            if (FModified && !sl->isSliderDown())
                                ValueUpdate();
                        })
                     << connect(sl, &QAbstractSlider::sliderReleased, this, &O::ValueUpdate);
    } else if (auto *t = qobject_cast<QTextEdit *>(control)) {
        // textChanged also follows writes by the program; TPropertyBinding::ValueChanged filters
        // out the binding's own.
        FConnections << connect(t, &QTextEdit::textChanged, this, &O::ValueModifiedAndUpdate);
    } else if (auto *pt = qobject_cast<QPlainTextEdit *>(control)) {
        FConnections << connect(pt, &QPlainTextEdit::textChanged, this, &O::ValueModifiedAndUpdate);
    } else if (auto p = TSvRttiInfo::GetPropertyByName(propertyName.section(u'.', 0, 0), control->metaObject());
               p && p->hasNotifySignal()) {
        // Only the first part of a path has a signal to watch: for "Font.Size" it is that of
        // "Font".
        FConnections << connect(control, p->notifySignal(), this,
                                metaObject()->method(metaObject()->indexOfSlot("ValueModifiedAndUpdate()")));
    }
}
