#pragma once
// The floating toolbar of a single selected component: buttons, a drop-down
// list and a colour swatch, each standing for one action kind that the
// component offers through IAssistToolbarCom. Also the general self-sizing
// toolbar it is built on and the editable drop-down it carries.
#include "platform/PlatformControl.h"
#include "resources/UBrimTypes.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class QFrame;
class QLineEdit;
class QListWidget;
class TBrimComponent;
class TBrimPageWorker;

enum class TChildLayout { Horizontal, Vertical };

// Lays its child controls out in one row (or column) in the order they were
// added, and takes the size of that row.
class TCustomToolBar : public TControl
{
    Q_OBJECT

public:
    static constexpr float DefaultHeight = 22;
    static constexpr float DefaultPadding = 2;

    explicit TCustomToolBar(TControl *AOwner = nullptr);
    ~TCustomToolBar() override;

    // The child controls in the order they were parented to the bar.
    const std::vector<TControl *> &ControlList() const { return FControlList; }
    TChildLayout ChildLayout() const { return FChildLayout; }
    void SetChildLayout(TChildLayout AValue);
    float ItemGap() const { return FItemGap; }
    void SetItemGap(float AValue);
    void MeasureSize();

    quint32 FillColor() const { return FFillColor; }
    void SetFillColor(quint32 AValue);
    quint32 StrokeColor() const { return FStrokeColor; }
    float StrokeThickness() const { return FStrokeThickness; }
    void SetStroke(quint32 AColor, float AThickness);

protected:
    void Paint(TCanvas &Canvas) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    std::vector<TControl *> FControlList;
    TChildLayout FChildLayout = TChildLayout::Horizontal;
    float FItemGap = 0;
    quint32 FFillColor = 0xFFFFFFFF;
    quint32 FStrokeColor = 0xFF666666;
    float FStrokeThickness = 1;
};

// A flat glyph button of a toolbar on the canvas.
class TToolSpeedButton : public TControl
{
    Q_OBJECT

public:
    explicit TToolSpeedButton(TControl *AOwner = nullptr);

    const QImage &Glyph() const { return FGlyph; }
    void SetGlyph(const QImage &AValue);
    int GlyphSize() const { return FGlyphSize; }
    void SetGlyphSize(int AValue);
    // Opacity of the dark wash drawn while the mouse is over the button.
    float HoverOpacity() const { return FHoverOpacity; }
    void SetHoverOpacity(float AValue) { FHoverOpacity = AValue; }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &AValue) { setToolTip(AValue); }

    std::function<void(QObject *Sender)> OnClick;
    void Click() override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    QImage FGlyph;
    int FGlyphSize = 16;
    float FHoverOpacity = 0.1f;
};

// A colour swatch; a click opens the colour chooser that the program
// registered (SetAssistColorChooser).
class TAssistColorBox : public TControl
{
    Q_OBJECT

public:
    explicit TAssistColorBox(TControl *AOwner = nullptr);

    quint32 Color() const { return FColor; }
    // Shows the colour without reporting it.
    void SetColor(quint32 AValue);
    // A colour chosen by the user: shown, then reported through OnColorChanged.
    void ChangeColor(quint32 AValue);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &AValue) { setToolTip(AValue); }

    std::function<void(QObject *Sender, quint32 AColor)> OnColorChanged;
    void Click() override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    quint32 FColor = 0xFFFFFFFF;
};

// How the program lets the user choose a colour for a swatch (the chooser
// lives in a higher library). It calls ChangeColor on the box with the result.
using TAssistColorChooser = std::function<void(TAssistColorBox *ABox)>;
void SetAssistColorChooser(const TAssistColorChooser &AChooser);
const TAssistColorChooser &AssistColorChooser();

// A drop-down list with an edit showing the chosen entry; with CanEdit the
// entry's text can be changed in place.
class TCustomEditComboBox : public TControl
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(QString Delimiter READ DelimiterText WRITE SetDelimiterText)
    Q_PROPERTY(QString ItemText READ ItemText WRITE SetItemText)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(float ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QString Text READ Text)
    Q_PROPERTY(bool CanEdit READ CanEdit WRITE SetCanEdit)

public:
    explicit TCustomEditComboBox(TControl *AOwner = nullptr);
    ~TCustomEditComboBox() override;

    const QStringList &Items() const { return FItems; }
    void SetItems(const QStringList &AValue);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar AValue) { FDelimiter = AValue; }
    QString DelimiterText() const { return QString(FDelimiter); }
    void SetDelimiterText(const QString &AValue);
    QString ItemText() const;
    // Splits at the delimiter into the entries and shows the chosen one again.
    void SetItemText(const QString &AValue);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int AValue) { FRowCount = AValue; }
    float ItemHeight() const { return FItemHeight; }
    void SetItemHeight(float AValue) { FItemHeight = AValue; }
    int ItemIndex() const { return FItemIndex; }
    // Stores the index and shows its entry (nothing for an index out of
    // range); more than the number of entries raises after storing.
    void SetItemIndex(int AValue);
    // The edit's text.
    QString Text() const { return FText; }
    bool CanEdit() const { return FCanEdit; }
    void SetCanEdit(bool AValue);
    TBrimComponent *TargetCom() const;
    void SetTargetCom(TBrimComponent *AValue);
    const QString &CommittedText() const { return FCommittedText; }

    std::function<void(QObject *Sender)> OnChange;
    std::function<void(QObject *Sender)> OnTextChange;

    // The parts, in local coordinates.
    QRectF EditRect() const;
    QRectF ButtonRect() const;
    QRectF ArrowRect() const;

    bool IsPopupOpen() const;
    void OpenPopup();
    void ClosePopup();
    void TogglePopup();
    // The popup's list (null until the popup was first opened).
    QListWidget *PopupList() const { return FList; }
    QFrame *Popup() const;
    // A row of the popup was clicked.
    void SelectRow(int AIndex);
    // The in-place edit while the entry's text is being changed (CanEdit).
    QLineEdit *InplaceEdit() const;
    bool IsEditing() const;
    void BeginEdit();
    // Leaving the edit: the chosen entry takes the text.
    void EndEdit();

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    void ShowEntry();
    void EnsurePopup();
    QPoint GlobalPoint(const QPointF &ALocal) const;

    QStringList FItems;
    QChar FDelimiter = QLatin1Char(',');
    int FRowCount = 5;
    float FItemHeight = 24;
    int FItemIndex = 0;
    QString FText;
    QString FCommittedText;
    bool FCanEdit = false;
    QPointer<TBrimComponent> FTargetCom;
    QPointer<QFrame> FPopup;
    QListWidget *FList = nullptr;
    QPointer<QLineEdit> FInplaceEdit;
};

// One row of the item table.
enum TBrimAssistControlType { actButton, actComboEdit, actColorBox };

struct TBrimComAssistItem
{
    TBrimComAssistActionKind Kind;
    TBrimAssistControlType ControlType;
    QString IconAssets;
    int TooltipMsg = -1; // a message ID; none below 0
    // In the interface language of the moment.
    QString Tooltip() const;
};

// The items of the toolbar, built once per process, in toolbar order.
class TBrimComAssistConfig
{
public:
    static const QList<TBrimComAssistItem> &Items();

private:
    TBrimComAssistConfig();
    QList<TBrimComAssistItem> FItems;
};

using TBrimComAssistActionExecuteEvent =
    std::function<void(QObject *Sender, TBrimComponent *SelCom, TBrimComAssistActionKind ActionKind)>;

class TAssistToolbar : public TCustomToolBar
{
    Q_OBJECT

public:
    static constexpr float Gap = 4;

    TAssistToolbar(TControl *AOwner, TBrimPageWorker *APageWorker);
    ~TAssistToolbar() override;

    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    TBrimComAssistActionKinds ActionKinds() const { return FActionKinds; }
    void ApplyActionKinds(const TBrimComAssistActionKinds &AKinds);
    bool CanShow() const { return FCanShow; }
    TBrimComponent *CurrentSelCom() const;
    void SetCurrentSelCom(TBrimComponent *AValue);
    TBrimComAssistActionExecuteEvent OnActionExecute;

    // Re-reads the selection and shows or hides the bar.
    void Refresh();
    // Places the bar beside the selected component (hidden while it is out of view).
    void UpdatePos();
    void HideSelf();
    void ShowSelf();
    // Hands the action to the selected component, then reports it.
    void ExecuteAction(TBrimComAssistActionKind AKind, const QVariant &AValue);

    // The control of an action kind (null for a kind without a row).
    TControl *ItemOfKind(TBrimComAssistActionKind AKind) const;
    static int KindOf(const TControl *AItem);

private:
    TBrimComponent *SelOneItem() const;
    void ButtonClick(QObject *Sender);
    // The hints follow the interface language.
    void ApplyTexts();

    TBrimPageWorker *FPageWorker;
    TBrimComAssistActionKinds FActionKinds;
    QPointer<TBrimComponent> FCurrentSelCom;
    bool FCanShow = false;
};
