#pragma once
// The per-state popup: one line per interaction state a component supports,
// each switching the state on or off for one property and editing the
// property's value in that state.
#include "libs/vxlib/kit/VxCallout.h"
#include "properties/UBrimPropertyTypes.h"

#include <QCheckBox>
#include <QPointer>
#include <QRectF>

#include <memory>

class TPropLayout;
class TPropertyValueBuidler;
class TStateButton;

class TMainPanel : public TCalloutRectangle
{
    Q_OBJECT
public:
    using TCalloutRectangle::TCalloutRectangle;
};

class TStateCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    TBrimPropObject *Obj = nullptr;
    TPropLayout *PropLayout = nullptr;
};

class TBrimPropStateManager
{
public:
    TBrimPropStateManager();
    ~TBrimPropStateManager();
    TBrimPropStateManager(const TBrimPropStateManager &) = delete;
    TBrimPropStateManager &operator=(const TBrimPropStateManager &) = delete;

    // The application's one manager, created on first use.
    static TBrimPropStateManager *I();

    bool IsPopup() const { return FIsPopup; }
    const QString &PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString &AValue) { FPropertyName = AValue; }
    TPropertyValueBuidler *Builder() const { return FBuilder.get(); }
    TMainPanel *MainPanel() const { return FMainPanel; }
    // The form the popup lies on; the program's main form unless set.
    void SetHostForm(QWidget *AForm) { FHostForm = AForm; }
    QWidget *HostForm() const;

    // Opens for the property at APos (in the host form's coordinates, below
    // the button's left edge); the same property again closes it.
    void Popup(const QString &APropName, TStateButton *ASourceBtn, const QPointF &APos);
    void Close();
    // What the form's mouse-down hook runs (X, Y in the host form).
    void FormMouseDown(QObject *ASender, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, float X, float Y);

    // The lines of the open popup, first state first.
    QList<TStateCheckBox *> StateCheckBoxes() const;

private:
    void BuildPanel(const QPointF &APos);
    void CheckBoxChange(TStateCheckBox *ABox);
    void Unhook();

    QPointer<TMainPanel> FMainPanel;
    QRectF FStateButtonRect;
    QPointer<TStateButton> FsourceButton;
    QString FPropertyName;
    bool FIsPopup = false;
    bool IsNeedCheckBoxChange = true;
    std::unique_ptr<TPropertyValueBuidler> FBuilder;
    QPointer<QWidget> FHostForm;
    bool FHooked = false;
    QList<QPointer<TStateCheckBox>> FStateBoxes;
};
