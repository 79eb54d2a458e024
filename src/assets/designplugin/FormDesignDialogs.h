#pragma once
// The two small dialogs of the design-system panel: the colour selector
// (colours of the selected component and the favourite colours, checked to be
// added to a colour section) and the new-section dialog.
#include "assets/designsystem/UDesignTypes.h"
#include "dialogs/UDialogForm.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class TBrimComponent;

// A 70 x 70 swatch that toggles a tick when pressed.
class TCheckColorControl : public QWidget
{
    Q_OBJECT
public:
    explicit TCheckColorControl(QWidget *AParent);
    bool IsChecked() const { return FIsChecked; }
    void SetIsChecked(bool Value);
    TAlphaColor Color() const { return FColor; }
    // The alpha is always opaque.
    void SetColor(TAlphaColor Value);
    // Black on light colours, white on dark ones.
    static bool IsLight(TAlphaColor AColor);
    std::function<void(bool)> OnCheckChanged;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool FIsChecked = false;
    TAlphaColor FColor = 0xFF000000;
};

class TForm_ColorSelector : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TForm_ColorSelector(QWidget *AOwner);
    void SetSelCom(TBrimComponent *Value);
    // Checked colours in swatch order (component colours first).
    std::vector<TAlphaColor> Colors() const;
    const QList<TCheckColorControl *> &ColorControls() const { return FColorControls; }
    QWidget *ComColorArea() const { return Lay_ComColor; }
    QWidget *GlobalColorArea() const { return Lay_GlobalColor; }
    QPushButton *OkButton() const { return Btn_Ok; }
    // Lays the swatches of an area out, four to a row of 370.
    static void LayoutArea(QWidget *AArea, const QList<TCheckColorControl *> &ASwatches);
    // Colours favoured by the user (tests replace the global list).
    static std::function<std::vector<TAlphaColor>()> FavoriteColorsProc;

private:
    void AddSwatch(QWidget *AArea, TAlphaColor AColor);
    void CheckChanged();
    QScrollArea *Scroll_Color;
    QWidget *Lay_ComColor;
    QWidget *Lay_GlobalColor;
    QPushButton *Btn_Ok;
    QPushButton *Btn_Cancel;
    TBrimComponent *FCom = nullptr;
    QList<TCheckColorControl *> FColorControls;
};

class TForm_NewSection : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TForm_NewSection(QWidget *AOwner);
    void GetSectionRec(TSectionRec &ARec) const;
    QLineEdit *NameEdit() const { return Edt_SectionName; }
    bool CanAcceptReturn() const override;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    QLineEdit *Edt_SectionName;
};
