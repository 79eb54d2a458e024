#pragma once
// Watches a control for value changes made by the user: a change reports
// ValueModified, the end of the edit (return, focus leaving, a click, a
// released slider) reports ValueUpdate, and only then is the binding told.
#include "talvik/framework/MvpBindTypes.h"

#include <QObject>

class TBindControlValueLinkObserver : public QObject
{
    Q_OBJECT
public:
    explicit TBindControlValueLinkObserver(IBindControlValue *bindControlValue, QObject *parent = nullptr);

    bool GetTrack() const { return FTrack; }
    void SetTrack(bool value) { FTrack = value; }
    bool Modified() const { return FModified; }

    // Connects the control's user-change signals to this observer. A control of
    // a kind not known here reports through the notify signal of `propertyName`.
    void Observe(QObject *control, const QString &propertyName);
    void Unobserve();

public Q_SLOTS:
    void ValueModified();
    void ValueUpdate();
    void ValueModifiedAndUpdate();

private:
    IBindControlValue *FBindControlValue;
    bool FTrack = false;
    bool FModified = false;
    QList<QMetaObject::Connection> FConnections;
};
