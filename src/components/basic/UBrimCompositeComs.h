#pragma once
// The composite combo box: a text input showing the chosen value, a narrow
// button with a down arrow, and a list whose rows are the choices. In the
// editor the rows are edited through the list (or the in-place editor); in
// the preview a click opens the list over the page, a click on a row picks
// it, and the box may take typed text.
#include "components/basic/UBrimAtomComs.h"
#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimComExtsLabels.h"
#include "components/basic/UBrimDropDownListIntf.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroupExts.h"
#include "libs/vxlib/kit/URootUI.h"

#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QPointer>

#include <memory>


class TCompositeComboBox : public TBrimPanelGroupBase,
                           public IComponentDelayReleaseNotify,
                           public ICompositeCom,
                           public IComTextInputer
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool CanInput READ CanInput WRITE SetCanInput)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(TFontStylesEnum *StylesEnum READ GetStylesEnum WRITE SetStylesEnum)
    Q_PROPERTY(QString TextFontFamily READ TextFontFamily WRITE SetTextFontFamily)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)

public:
    enum TPopupDirection { pdDown, pdUp };

    inline static const QString InputAlias = QStringLiteral("input");
    inline static const QString ButtonAlias = QStringLiteral("button");
    inline static const QString DropDownAlias = QStringLiteral("dropDown");
    // The typing field of the preview is named after its look.
    inline static const QString TypingEditName = QStringLiteral("previeweditstyle");

    using TBrimPanelGroupBase::TBrimPanelGroupBase;
    ~TCompositeComboBox() override;

    // --- parts
    TBrimTextInput *Input() const { return FInput; }
    TBrimButton *Btn() const { return FBtn; }
    TBrimComponent *DropDown() const { return FDropDown; }
    // The list's interface (none when the list type gives none).
    IBrimComboDropDownList *DropDownList() const;
    TBaseShape *Arrow() const { return FArrow; }
    bool CanCreate() const { return FCanCreate; }

    // --- settings
    bool CanInput() const { return FCanInput; }
    void SetCanInput(bool AValue) { FCanInput = AValue; }
    TAlphaColor TextColor() const { return FTextColor; }
    void SetTextColor(TAlphaColor AValue);
    int TextSize() const { return FTextSize; }
    void SetTextSize(int AValue);
    QString TextFontFamily() const { return FTextFontFamily; }
    void SetTextFontFamily(const QString &AValue);
    TFontStyles FontStyles() const { return FFontStyles; }
    TFontStylesEnum *GetStylesEnum();
    void SetStylesEnum(TFontStylesEnum *AValue);
    // The list's rows, one per line: what the in-place editor edits.
    QString Text() const;
    void SetText(const QString &AValue);
    TRange *RowCount() const { return FRowCount.get(); }
    void SetRowCount(TRange *AValue);
    float BaseHeight() const { return FBaseHeight; }
    TPopupDirection PopupDirection() const { return FPopupDirection; }
    void SetColor(TAlphaColor AValue) override;
    void SetBorderColor(TAlphaColor AValue) override;

    // --- layout
    void ConfigureChildren();
    void ApplyTextStyle();
    void FitItemHeight();
    void FitDropDownHeight();
    void FitHeightToDropDown();
    void FitHeightToBase();
    void FitHeightToState();
    void PlaceInEditor();
    // The row at a vertical offset inside the list becomes the selected one.
    void SelectRowAt(float AOffset);

    // --- preview
    bool IsOpen() const { return FIsOpen; }
    bool IsInput() const { return FIsInput; }
    bool IsHooked() const { return FIsHooked; }
    QString OriginalText() const { return FOriginalText; }
    int OriginalSelIndex() const { return FOriginalSelIndex; }
    void SetDropDownOpen(bool AValue);
    void StartTyping();
    void EndTyping();
    QLineEdit *TypingEdit() const { return FEdit; }
    // The form-level hooks, in absolute (scene) coordinates.
    void HandleRootMouseDown(const QPointF &AAbsolute);
    void HandleRootMouseUp(const QPointF &AAbsolute);
    void HandleRootMouseWheel();
    // After a release on the box or its typing field: the form-level press
    // hook comes while the list is open or typing goes on.
    void HookAfterRelease();
    void HookRootMouse(bool AValue);
    bool IsWheelHooked() const { return FWheelHooked; }

    // --- component hooks
    TBrimComponent *CreateNewCom(const QString &TypeID, const QPointF &Pos, bool IsAddUndo,
                                 const QString &AAlias) override;
    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

    // IComponentDelayReleaseNotify
    void DoComponentRemovedUINotification() override;
    // ICompositeCom
    bool CanEditContentDirectly() override { return false; }
    bool CanTransToPopup() override { return true; }
    bool CanTransToMaster() override { return true; }
    // IComTextInputer
    bool IsMultiLineInput() override { return true; }
    QPointF GetInputPos() override { return QPointF(0, 0); }
    QString GetInputText() override { return Text(); }
    void SetInputText(const QString &AText) override { SetText(AText); }
    QString GetInputPropName() override { return QStringLiteral("Text"); }
    // Declines opening the editor by key or double click (F2 opens it).
    bool CanInputText() override { return true; }
    bool IsPointInInputArea(float, float) override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;
    void DoSetIsShow(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void Resize() override;

private:
    void FindChildren();
    void DropDownChanged();
    void DropDownMouseDown(float Y);
    void OpenDropDown();
    void CloseDropDown(bool AValue);
    TBrimGroup *PageRoot() const;
    void FreeTypingEdit();
    float RowHeight() const;
    void ShowSelectedRowInInput();
    void OnRootMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void OnRootMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void OnRootMouseWheel(QObject *Sender, Qt::KeyboardModifiers Shift, int WheelDelta, bool &Handled);
    void HookMouseDownOnly();
    void UnhookMouseDown();
    void UnhookMouseUp();
    void HookWheel();
    void UnhookWheel();

    QString FOriginalText;
    int FOriginalSelIndex = -1;
    QPointer<TBrimTextInput> FInput;
    QPointer<TBrimButton> FBtn;
    QPointer<TBrimComponent> FDropDown;
    QPointer<TBaseShape> FArrow;
    float FBaseHeight = 24;
    bool FCanCreate = true;
    bool FCanInput = false;
    QPointer<QGraphicsProxyWidget> FEditProxy;
    QPointer<QLineEdit> FEdit;
    std::unique_ptr<TRange> FRowCount;
    bool FDropDonwIsPress = false;
    bool FIsOpen = false;
    bool FIsInput = false;
    bool FIsHooked = false;
    bool FUpHooked = false;
    bool FWheelHooked = false;
    TPopupDirection FPopupDirection = pdDown;
    TAlphaColor FTextColor = 0xFF000000;
    int FTextSize = 12;
    QString FTextFontFamily;
    TFontStyles FFontStyles;
    std::unique_ptr<TFontStylesEnum> FFontStylesEnum;
    QString FText;
};
