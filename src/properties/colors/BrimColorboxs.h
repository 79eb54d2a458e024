#pragma once
// The colour box: a swatch that shows a solid colour (over a checkerboard
// when translucent) or a two-colour gradient, and the combo colour box whose
// click opens the colour popup with palettes, favourites, recent colours,
// the hexadecimal field, alpha, gradient, advanced panel and the picker.
#include "properties/colors/UBrimColorsManager.h"
#include "properties/colors/UBrimColorSelectors.h"
#include "resources/UGlobalTypes.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class TAlphaWorker;
class TGradientWorker;
class TPicker;
class TVXSpeedButton;
class TVxComboColorBox;

enum TVxColorBoxInnerStyle { isNone, isInner };
enum TNotifyChangeMode { cmChanging, cmChanged };

class TVxColorBox : public QWidget
{
    Q_OBJECT
public:
    explicit TVxColorBox(QWidget *parent = nullptr);

    quint32 Color() const { return FColor; }
    // Only a different colour applies (and repaints).
    virtual void SetColor(quint32 argb);
    TColorFillKind FillKind() const { return FFillKind; }
    void SetFillKind(TColorFillKind k);
    const TFillGradient &Gradient() const { return FGradient; }
    virtual void SetGradient(const TFillGradient &g);
    TVxColorBoxInnerStyle BoxStyle() const { return FBoxStyle; }
    void SetBoxStyle(TVxColorBoxInnerStyle s);
    bool ShowArrow() const { return FShowArrow; }
    void SetShowArrow(bool v);

    // The area the fill covers, in the box's coordinates.
    QRectF FillRect() const;

    virtual void ApplySolidColor(quint32 argb);
    virtual void ApplyGradient(const TFillGradient &g);

protected:
    void paintEvent(QPaintEvent *) override;

    quint32 FColor = 0;
    TColorFillKind FFillKind = ftSolid;
    TFillGradient FGradient;
    TVxColorBoxInnerStyle FBoxStyle = isNone;
    bool FShowArrow = false;
};

// The popup container; it lives on the active form while shown.
class TRectPopup : public QFrame
{
    Q_OBJECT
public:
    explicit TRectPopup(TVxComboColorBox *target);
    TVxComboColorBox *PlacementTarget() const { return FPlacementTarget; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TVxComboColorBox *FPlacementTarget = nullptr;
};

using TColorBoxNotifyEvent = std::function<void(QObject *Sender)>;

class TVxComboColorBox : public TVxColorBox
{
    Q_OBJECT
public:
    explicit TVxComboColorBox(QWidget *parent = nullptr);
    ~TVxComboColorBox() override;

    void ApplySolidColor(quint32 argb) override;
    void ApplyGradient(const TFillGradient &g) override;

    void GetColorValue(TColorValue *AValue) const;
    void SetColorValue(const TColorValue *AValue);

    bool IsUseGradient() const { return FIsUseGradient; }
    void SetIsUseGradient(bool v);
    bool IsUseAlpha() const { return FIsUseAlpha; }
    void SetIsUseAlpha(bool v);
    TVxColorBoxExpandModes ExpandModes() const { return FExpandModes; }
    void SetExpandModes(TVxColorBoxExpandModes m);
    bool ShowRecentColors() const { return FShowRecentColors; }
    void SetShowRecentColors(bool v);
    // The name lacks the C of Colors, as callers and form files spell it.
    bool ShowFavoriteolors() const { return FShowFavoriteolors; }
    void SetShowFavoriteolors(bool v);
    bool ShowPicker() const { return FShowPicker; }
    void SetShowPicker(bool v);

    // One entry per edited object; setting copies the values.
    const TColorValueList &PrevColors() const { return FPrevColors; }
    void SetPrevColors(const TColorValueList &values);
    quint32 PrevColor = 0;

    TColorValueList *ProjectFavoriteColors() const;
    void SetProjectFavoriteColors(TColorValueList *list);
    TColorValueList *LocalFavoriteColors() const;
    void SetLocalFavoriteColors(TColorValueList *list);
    TColorValueList *LocalRecentColors() const;
    void SetLocalRecentColors(TColorValueList *list);

    // How every control of the popup reports a colour.
    void UpdateColor(QObject *Sender, quint32 Value, bool IsCauseByMouse, TNotifyChangeMode ChangeMode);
    void SyncPopupColor(QObject *Sender, quint32 Value, bool Commit);
    void NotifyColorChange(TNotifyChangeMode ChangeMode);

    void Popup();
    void Close(bool IsDispatchEvent);
    bool IsPopupShown() const;
    // Lays the popup's sections out and places it again.
    void LayoutPopup();
    void PlacePopup();

    TColorBoxNotifyEvent OnChanging;
    TColorBoxNotifyEvent OnChanged;
    TColorBoxNotifyEvent OnExpandModeChange;
    TColorBoxNotifyEvent OnCloseBox;
    // Declared for callers; opening the popup raises OnPopupBox.
    TColorBoxNotifyEvent OnPopupBox;
    TColorBoxNotifyEvent OnFocusChange;

    // The popup's parts (tests, the gallery and the property builder reach
    // in); the popup is built on the first of these calls or the first opening.
    TRectPopup *PopupPanel() const { return Built()->FPopup; }
    bool IsPopupBuilt() const { return !FPopup.isNull(); }
    TRecentColorSelector *RecentSelector() const { return Built()->FRecent; }
    TColorSelector *Palette() const { return Built()->FPalette; }
    TFavColorSelector *ProjectFavorites() const { return Built()->FProjectFav; }
    TFavColorSelector *GlobalFavorites() const { return Built()->FGlobalFav; }
    TColorEdit *HexEdit() const { return Built()->FHexEdit; }
    TVxColorBox *PreviewSwatch() const { return Built()->FPreview; }
    TAlphaWorker *AlphaWorker() const { return Built()->FAlpha; }
    TGradientWorker *GradientWorker() const { return Built()->FGradientWorker; }
    TAdvColorPanel *AdvancedPanel() const { return Built()->FAdvanced; }
    QComboBox *FillKindChooser() const { return Built()->FFillKindChooser; }
    TVXSpeedButton *MoreButton() const { return Built()->FMoreButton; }
    TVXSpeedButton *CopyButton() const { return Built()->FCopyButton; }
    TVXSpeedButton *NullColorButton() const { return Built()->FNullButton; }
    TPicker *PickerButton() const { return Built()->FPicker; }
    QLabel *ProjectHeaderIcon() const { return Built()->FProjectIcon; }
    QLabel *ProjectHeaderLabel() const { return Built()->FProjectLabel; }
    QLabel *GlobalHeaderIcon() const { return Built()->FGlobalIcon; }
    QLabel *GlobalHeaderLabel() const { return Built()->FGlobalLabel; }
    QFrame *SplitLine() const { return Built()->FSplitLine; }
    bool IsUpdatePending() const { return FUpdatePending; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    // The popup holds some three hundred widgets and most boxes are never
    // opened: it is made on first need, with what the box was told so far.
    void EnsurePopup();
    TVxComboColorBox *Built() const;
    void BuildPopup();
    void ConnectSections();
    void ToggleExpandMode(TVxColorBoxExpandMode m);
    void FillKindChosen(int index);
    quint32 CurrentAlphaColor(TColor c, float alpha) const;
    void RunUpdate(QObject *Sender, quint32 Value, TNotifyChangeMode ChangeMode);
    void Unhook();

    bool FIsUseGradient = true;
    bool FIsUseAlpha = true;
    TVxColorBoxExpandModes FExpandModes;
    bool FShowRecentColors = false;
    bool FShowFavoriteolors = false;
    bool FShowPicker = false;
    TColorValueList FPrevColors;

    bool FUpdatePending = false;
    QPointer<QWidget> FActiveForm;
    QRect FBoxFormRect;
    bool FHooked = false;
    int FSyncDepth = 0;

    // Kept here until the popup exists.
    TColorValueList *FRecentColors = nullptr;
    TColorValueList *FProjectFavColors = nullptr;
    TColorValueList *FGlobalFavColors = nullptr;
    // The fill kind the popup's chooser shows (-1: as made), the gradient of
    // its gradient editor, and whether its colour parts show the box's colour.
    int FShownKindIndex = -1;
    TFillGradient FPopupGradient;
    bool FPopupGradientSet = false;
    bool FPopupColorSet = false;

    // The popup may be shown from, and freed with, another window.
    QPointer<TRectPopup> FPopup;
    TRecentColorSelector *FRecent = nullptr;
    QLabel *FFillKindLabel = nullptr;
    QComboBox *FFillKindChooser = nullptr;
    TGradientWorker *FGradientWorker = nullptr;
    QWidget *FBaseRow = nullptr;
    TVxColorBox *FPreview = nullptr;
    TColorEdit *FHexEdit = nullptr;
    QWidget *FButtonRow = nullptr;
    TAlphaWorker *FAlpha = nullptr;
    TVXSpeedButton *FMoreButton = nullptr;
    TVXSpeedButton *FCopyButton = nullptr;
    TVXSpeedButton *FNullButton = nullptr;
    TPicker *FPicker = nullptr;
    TColorSelector *FPalette = nullptr;
    TAdvColorPanel *FAdvanced = nullptr;
    QLabel *FProjectIcon = nullptr;
    QLabel *FProjectLabel = nullptr;
    TFavColorSelector *FProjectFav = nullptr;
    QFrame *FSplitLine = nullptr;
    QLabel *FGlobalIcon = nullptr;
    QLabel *FGlobalLabel = nullptr;
    TFavColorSelector *FGlobalFav = nullptr;
};
