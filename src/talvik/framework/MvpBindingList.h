#pragma once
// Property bindings between a presenter and GUI controls, by property name
// through the meta-object system. One-way bindings copy presenter to control;
// two-way bindings also copy back once the user has finished an edit.
//
// Names are looked up without regard to case, so "Text" binds QLineEdit's
// "text". A name with "." is a path: "Font.Size" is the point size of the
// control's font; a part naming a QObject property descends into that object.
#include "talvik/framework/MvpBindConverter.h"
#include "talvik/framework/MvpBindObserverLinks.h"
#include "talvik/framework/MvpBindTypes.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class TBindingList;

class TPropertyBinding : public QObject, public IBindControlValue
{
    Q_OBJECT
public:
    explicit TPropertyBinding(TBindingList *bindingList);
    ~TPropertyBinding() override;

    QObject *Source() const { return FSource; }
    void SetSource(QObject *source);
    const QString &SourcePropName() const { return FSourcePropName; }
    const QString &PresenterPropName() const { return FPresenterPropName; }
    TBindingMode BindMode() const { return FBindMode; }
    void SetBindMode(TBindingMode mode) { FBindMode = mode; }

    void Build();
    void ValueChanged() override;

    // The two copies; nothing happens while the binding has no source.
    void CopyPresenterToSource();
    void CopySourceToPresenter();

private:
    friend class TBindingList;
    void SourceFreed();

    QPointer<QObject> FSource;
    QString FSourcePropName;
    QString FPresenterPropName;
    TBindingMode FBindMode = TBindingMode::bmOneWay;
    std::unique_ptr<TConverterValue> FConverter;
    TBindingList *FBindingList;
    TBindControlValueLinkObserver *FValueLinkObserver = nullptr; // child of this binding
    QMetaObject::Connection FSourceDestroyed;
    bool FWritingSource = false;
};

class TBindingList
{
public:
    explicit TBindingList(QObject *presenter);
    ~TBindingList();
    TBindingList(const TBindingList &) = delete;
    TBindingList &operator=(const TBindingList &) = delete;

    // Adds a binding (the converter passes to it) and copies the presenter's
    // value into the control once.
    TPropertyBinding *AddBinding(QObject *source, const QString &sourcePropName, const QString &presenterPropName,
                                 TBindingMode mode = TBindingMode::bmOneWay,
                                 std::unique_ptr<TConverterValue> converter = nullptr);

    // Presenter property changed: copies into every control bound to it but the
    // one being copied from; a name no binding has fails the assertion.
    void PresenterPropertyChanged(const QString &presenterPropName);
    // The same, silently doing nothing for a name no binding has.
    void PropertyChanged(const QString &presenterPropName);
    void SourcePropertyChanged(TPropertyBinding *binding);

    QObject *Presenter() const { return FPresenter; }
    bool Enable() const { return FEnable; }
    void SetEnable(bool value) { FEnable = value; }
    int Count() const { return int(FPropertyList.size()); }
    TPropertyBinding *Binding(int index) const { return FPropertyList.at(size_t(index)).get(); }

private:
    int CopyToSources(const QString &presenterPropName);

    QObject *FPresenter;
    std::vector<std::unique_ptr<TPropertyBinding>> FPropertyList;
    bool FEnable = true;
    TPropertyBinding *FWorkingPropertyBinding = nullptr;
};

// Reads or writes the value at a property path; EAssertionFailed when a part
// names no property (or an intermediate part holds nothing to descend into).
QVariant ReadPropertyPath(QObject *object, const QString &path);
void WritePropertyPath(QObject *object, const QString &path, const QVariant &value);
