/*
 * Paints the item, input, progress and dialog widgets that a page is built from, and lets a
 * property panel and page XML read and change them. The widget classes fill in hooks of shared
 * component bases: text reaches DoSetText, DoBeforeMeasureSize runs ahead of measuring, and
 * DrawCom paints. Q_PROPERTY lines publish the settings without a NOTIFY signal, so a setter has
 * to ask for any repaint or new measurement itself. Editable numbers such as a row height or a gap
 * are TRange objects that the widget owns and hands out as raw pointers. Widgets with settings of
 * their own override PropertyToXML and XMLToProperty as a pair.
 */
#pragma once
// Item-driven web and desktop widgets: the list and the menu (one item per
// line), the menu bar, link bar, button bar and breadcrumbs (one item per
// comma), and the site map (an indented outline drawn as a tree of boxes).
// Every item owns one page link and one interaction entry.
#include "components/basic/UBrimDropDownListIntf.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "components/core/UWorkerTypes.h"

#include <QImage>
#include <QJsonObject>
#include <QPainterPath>
#include <QList>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

// A numeric value from a page file or an editor, as a loop step or a
// divisor may use it: at least AMin, and AMin when it is not a number.
float AtLeast(float AValue, float AMin);

// Text drawn without wrapping inside a rectangle; "\r\n" and "\n" break lines.
void DrawItemText(TCanvas &ACanvas, const QRectF &ARect, const QString &AText, const QFont &AFont,
                  TAlphaColor AColor, TTextAlign AHAlign, TTextAlign AVAlign, float AOpacity);

// Works both as a component on the page and, through IBrimComboDropDownList, as the drop-down part
// of a composite combo box. Several values therefore have two accessors, such as ItemHeight() and
// GetItemHeight(), which read the same field. A change to one of them has to keep the other in
// step.
class TBrimList : public TBrimMultiLinksTextComponent, public IBrimComboDropDownList
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(quint32 InterlaceColor READ InterlaceColor WRITE SetInterlaceColor)
    Q_PROPERTY(bool IsInterlace READ IsInterlace WRITE SetIsInterlace)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(int TextPadding READ TextPadding WRITE SetTextPadding)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)

public:
    TBrimList(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimList() override;

    // What the composite combo box drives its drop-down with.
    TAlphaColor InterlaceColor() const { return FInterlaceColor; }
    // Virtual through the drop-down interface, as are the other overriding setters in this block,
    // so a combo box holding just the interface reaches this code. Changing a signature here means
    // changing the interface too.
    void SetInterlaceColor(TAlphaColor AValue) override;
    bool IsInterlace() const { return FIsInterlace; }
    void SetIsInterlace(bool AValue) override;
    // The list stays the owner of the returned range. Callers may edit it but must not delete it.
    TRange *ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange *AValue);
    bool IsInComboBoxChild() const { return FIsInComboBoxChild; }
    void SetIsInComboBoxChild(bool AValue) override;
    bool IsChangePropInspector() const { return FIsChangePropInspector; }
    void SetIsChangePropInspector(bool AValue) override;
    // The name exists both in the component base and in the interface, and this override joins
    // them. The qualified call is needed: a plain SetSelectedIndex(AValue) would call this very
    // method again without end.
    void SetSelectedIndex(int AValue) override { TBrimMultiLinksTextComponent::SetSelectedIndex(AValue); }
    QString GetListText() override { return Text(); }
    // Goes through the multi-line setter because the list takes one item per line. A combo box
    // that hands over "A", "B" and "C" on three lines gets three rows back from GetRows().
    void SetListText(const QString &AValue) override { SetMultilineText(AValue); }
    QStringList GetRows() override { return Items(); }
    int GetSelectedIndex() override { return SelectedIndex(); }
    TRange *GetItemHeight() override { return FItemHeight.get(); }
    void SetOnChange(TDropDownChangeEvent AEvent) override;
    // Holds one handler at a time: a second call replaces the first, and the handler is moved in
    // rather than copied.
    void SetOnMouseDown(TDropDownMouseDownEvent AEvent) override { FOnMouseDown = std::move(AEvent); }
    QFont GetRowFont() override;
    // The canvas font of the list, for measuring its rows from outside.
    void ApplyListFont() { ApplyCanvasFont(); }
    // Raised after a text change, a new row height, a new selection outside
    // the preview, and every release of the mouse in the preview.
    std::function<void(TBrimList *Sender)> OnChange;

    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);
    // The row height painting uses (never below the range's minimum).
    float PaintItemHeight() const;

    // An xml_node is a light handle, so writing through this by-value parameter still changes the
    // document. The names written here have to match those XMLToProperty reads, or a saved setting
    // is lost on loading.
    void PropertyToXML(pugi::xml_node AComNode) override;
    // pugixml reports a missing attribute as an empty handle, not as an error, and reading it
    // yields a default such as 0 or false. Where that differs from the field's own initial value,
    // an absent entry has to be told apart from a stored one.
    void XMLToProperty(pugi::xml_node AComNode) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    // The source of the release notice described at OnChange. As that notice does not depend on a
    // new index, a click on the row that is already selected still reaches the listener in the
    // preview.
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    // Virtual, so it needs the finished object: during a base constructor C++ would run the base
    // version and skip this one.
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    // Takes no argument, so the new index must already be stored when this runs; the code reads it
    // through SelectedIndex().
    void DoSetSelectedIndex() override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    void ApplyReducedInspector();
    // OnChange may be unset, and calling an empty std::function throws std::bad_function_call, so
    // it has to be tested before the call.
    void RaiseChange();

    // The top byte is the alpha, so 0xFF makes the stripe colour fully opaque. A value written
    // without it, such as 0x00EEEEEE, would be invisible.
    TAlphaColor FInterlaceColor = 0xFFEEEEEE;
    // Null until it is created, and both row height getters return null for that long. Creation
    // therefore has to come before loading, painting or any outside access.
    std::unique_ptr<TRange> FItemHeight;
    bool FIsInterlace = false;
    bool FShowSeparator = false;
    bool FIsInComboBoxChild = false;
    TAlphaColor FSeparatorColor = 0xFF666666;
    bool FIsChangePropInspector = false;
    TAlphaColor FSelectedTextColor = 0xFF000000;
    TDropDownMouseDownEvent FOnMouseDown;
};

// One line of a menu after its markup is read.
struct TMenuLine
{
    // One enum instead of two flags, so a line can carry a radio mark or a check mark but not
    // both.
    enum TMark : int { mkNone, mkRadio, mkCheck };
    // A default-built line is a plain entry: no separator, enabled, unmarked, without a submenu,
    // and with empty texts. Parsing has to set just what the markup asks for.
    bool Separator = false;
    bool Disabled = false;
    TMark Mark = mkNone;
    bool SubMenu = false;
    QString Label;
    // Kept apart from Label so that the two texts can be measured and placed independently of each
    // other.
    QString Shortcut;
};

// Publishes Width and ItemHeight but no Height. Measuring and painting both take their row size
// from RowHeight(), which keeps the menu's box and its rows in agreement; a second formula in
// either place would let them drift apart.
class TBrimMenu : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)

public:
    TBrimMenu(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimMenu() override;

    // Static, like ParseLine, so the answer depends on the line alone and on no state of a menu.
    // Measuring and painting get the same result for the same line, and either method can be used
    // without a component.
    static bool IsSeparator(const QString &ALine);
    static TMenuLine ParseLine(const QString &ALine);

    TRange *ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange *AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    // There is no setter and no published property for this value, so users of the class can read
    // the border width but not change it.
    float BorderWeigh() const { return FBorderWeigh; }
    // The row height measuring and painting use.
    float RowHeight() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoBeforeMeasureSize() override;
    void DoSetText(const QString &AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Not const, so it is able to store into the greyed pictures below while painting. AGrey asks
    // for the disabled look, and AOpacity applies on top of it.
    void DrawGlyph(TCanvas &Canvas, const QImage &AGlyph, int AKind, const QRectF &ARect, bool AGrey,
                   float AOpacity);

    float FBorderWeigh = 1;
    std::unique_ptr<TRange> FItemHeight;
    TAlphaColor FSeparatorColor = 0xFF666666;
    // The greyed pictures stay with the menu so that they need not be worked out again for each
    // row and paint. A QImage starts out null, so isNull() tells whether one has been made yet.
    QImage FDisabledArrowBmp;
    QImage FDisabledCheckBmp;
    QImage FDisabledRadioBmp;
};

// Adds no fields and no XML overrides: all its state sits in the base class, which also lends its
// constructors. A new stored setting here would need a field, a property and the pair of XML
// methods, as in the link bar below.
class TBrimMenuBar : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)

public:
    using TBrimMultiLinksTextComponent::TBrimMultiLinksTextComponent;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoBeforeMeasureSize() override;
    void DrawCom(TCanvas &Canvas) override;
};

// Publishes neither Width nor Height, just colour, selection, gap and text. A change of text or
// gap can therefore alter the size, which DoBeforeMeasureSize prepares.
class TBrimLinkBar : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(TRange *GAP READ Gap WRITE SetGap)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    TBrimLinkBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimLinkBar() override;

    // Published as GAP. Qt looks property names up case-sensitively, so property("GAP") finds this
    // value while property("Gap") finds no declared property.
    TRange *Gap() const { return FGap.get(); }
    void SetGap(TRange *AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoBeforeMeasureSize() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Sole owner of the gap. Replacing the object instead of changing its value would leave
    // earlier callers of Gap() with a dangling pointer.
    std::unique_ptr<TRange> FGap;
};

// Has no DoBeforeMeasureSize override, unlike the menu bar and the link bar; Width and Height are
// published and the items are laid out inside them. ItemRect() works from the current size, so a
// rectangle kept from before a resize is out of date.
class TBrimButtonBar : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    TBrimButtonBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                   int AZOrder);
    ~TBrimButtonBar() override;

    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue);
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);
    // The rectangle of item AIndex for the current size (border included).
    QRectF ItemRect(int AIndex) const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Yields a plain number for drawing, where Thickness() yields the editable range object.
    // Painting code should take this one, so that stroke and item rectangles rest on the same
    // value.
    float PaintThickness() const;

    std::unique_ptr<TRange> FThickness;
    TAlphaColor FSelectedTextColor = 0xFF000000;
};

// Built on the plain text base, not on the multi-link base of the bars above, and so publishes no
// SelectedIndex. Code that handles the bars through their common base does not reach this class.
class TBrimBreadCrumbs : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(TRange *GAP READ Gap WRITE SetGap)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    TBrimBreadCrumbs(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                     int AZOrder);
    ~TBrimBreadCrumbs() override;

    TRange *Gap() const { return FGap.get(); }
    void SetGap(TRange *AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoBeforeMeasureSize() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    std::unique_ptr<TRange> FGap;
};

// Keeps the outline in two forms over the same node objects: FRoot leads to the linked tree and
// FNodeList holds the nodes flat. Layout has to follow its data: nodes are built and linked, then
// measured, then given columns and level heights, and drawn last. A new text or font makes the
// later results stale.
class TBrimSiteMap : public TBrimTextComponent,
                     public IInvalidDragButtonOverTopRule,
                     public IInvalidDragButtonOverRightRule
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    // One line of the outline: a box of the diagram.
    class TBrimNode
    {
    public:
        // Sets just the text, line and level. The rectangles and text sizes start at zero and the
        // parent at null, so a fresh node cannot be placed or drawn before it is linked and
        // measured.
        TBrimNode(const QString &AText, int ALineIndex, int ALevel);
        // Frees the children (and theirs) when IsDestroyChildNode holds;
        // walks without recursion, so deep outlines are freed safely.
        ~TBrimNode();
        // A copy would hold the same child pointers, and the two destructors would then free each
        // child twice.
        TBrimNode(const TBrimNode &) = delete;
        TBrimNode &operator=(const TBrimNode &) = delete;

        // QList does not delete what its pointers refer to; the node's destructor does that.
        // Removing a child from this list hands the duty of freeing it to the caller.
        QList<TBrimNode *> Items;
        int Level = 0;
        int LineIndex = 0;
        // A back reference that owns nothing, and null while the node hangs under no other. It
        // dangles if the parent is deleted with child deletion turned off and the child lives on.
        TBrimNode *Parent = nullptr;
        QString Text;
        QRectF Box;    // its width and height
        QRectF Column; // the horizontal span of the node and its subtree
        // Holds for the font it was measured with, so a font change calls for a new measurement
        // before the boxes are used again.
        float TextWidth = 0;
        float TextHeight = 0;
        // Turn this off before deleting nodes one by one from a flat list. While it is on,
        // deleting a parent has already freed its children, and the list would delete them a
        // second time.
        void SetIsDestroyChildNode(bool AValue) { FIsDestroyChildNode = AValue; }

        // Items, Level and Text; children deeper than JsonDepthLimit levels
        // below this node are left out.
        QJsonObject AsJSONObject() const;
        QString AsJSON() const;
        // Bounds the nesting of the output. A tree level adds an object inside an array, so 200
        // levels already nest about 400 deep in the JSON.
        static constexpr int JsonDepthLimit = 200;

    private:
        bool FIsDestroyChildNode = true;
    };

    TBrimSiteMap(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                 int AZOrder);
    ~TBrimSiteMap() override;

    int MaxLevel() const { return FMaxLevel; }
    // Points into the tree that the site map owns. Rebuilding frees those nodes, so do not keep
    // this pointer, or one from Nodes(), across a text change.
    TBrimNode *Root() const { return FRoot; }
    const QList<TBrimNode *> &Nodes() const { return FNodeList; }
    const QList<float> &LevelHeights() const { return FLevelHeights; }
    const QList<QRectF> &ItemRects() const { return FItemRects; }
    // Whether the outline could not be read and the correction prompt shows.
    bool IsPromptTree() const { return FIsPromptTree; }
    // The box of a node as painting places it.
    QRectF NodeBox(const TBrimNode *ANode) const;

    // Both drag rules give a fixed answer, and the class publishes no Width or Height. The alert
    // card, which does publish both, takes on the top rule alone.
    bool IsInvalidDragButtonOverTop() override { return true; }
    bool IsInvalidDragButtonOverRight() override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    // Receives the canvas that is about to be painted on, which DoBeforeMeasureSize does not. Work
    // that depends on the real canvas belongs here.
    void DoBeforePaint(TCanvas &Canvas) override;
    void DoBeforeMeasureSize() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // FRoot and FNodeList refer to the same nodes, so both have to be emptied together. Freeing
    // through one and leaving the other filled would keep dangling pointers.
    void FreeTree();
    // The old tree has to be gone before this fills the fields: FRoot is a raw pointer, and
    // overwriting it would leak the former nodes.
    void BuildTree();
    void UsePromptTree();
    // The one building step here that reports a failure. Its result has to be checked before
    // layout, because an outline that cannot be linked gives no tree to measure.
    bool LinkChildren();
    void MeasureNode(TBrimNode *ARoot);
    // Needs the measured boxes, because a column spans a node and its whole subtree. Two children
    // 80 wide, side by side under a parent 60 wide, need a span of at least 160, so the parent's
    // own width does not settle it.
    void PlaceColumns();
    // Also comes after measuring. Heights are kept per level and not per node, so boxes of the
    // same level share one row, and LevelTop() finds where that row starts.
    void ComputeLevelHeights();
    void DrawNode(TCanvas &Canvas, TBrimNode *ARoot);
    float LevelTop(int ALevel) const;

    int FMaxLevel = 0;
    TBrimNode *FRoot = nullptr;
    QList<TBrimNode *> FNodeList;
    QList<float> FLevelHeights;
    TStrokeBrush FConnectorPen;
    // Half a unit puts a one-unit line onto a pixel row under antialiasing: centred at 10.5 it
    // covers 10 to 11 and stays sharp, while centred at 10 it would spread from 9.5 to 10.5 and
    // blur over two rows.
    float FLineOffset = 0.5f;
    // QJsonObject keys are strings, so a level number has to become text before it can be stored
    // or looked up.
    QJsonObject FLevelsSeen;
    QList<QRectF> FItemRects;
    // Has to be set back when a later text can be read, or the site map would go on reporting the
    // prompt for a valid outline.
    bool FIsPromptTree = false;
};

// ====================================================================== small web widgets
// Hot spot, modal screen, colour swatch, text link, tooltip, the three
// single-line inputs, the two progress widgets and the alert card.

namespace UBrimComExtsExtend {
// Gives the namespace a meta-object, which Q_ENUM_NS needs to register an enum declared outside a
// class. The property in the progress bar spells the type with its namespace because moc compares
// type names as text.
Q_NAMESPACE
enum TBrimProgressStyle : int { MfBar, MfStripe };
Q_ENUM_NS(TBrimProgressStyle)
} // namespace UBrimComExtsExtend
using namespace UBrimComExtsExtend;

// A progress value from a file or an interaction, held to 0..100 for
// drawing (not a number counts as 0).
float ProgressForDrawing(float AValue);

// A clickable area that shows only while editing (a translucent red tint).
class TBrimHotSpot : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimComponent::TBrimComponent;

protected:
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;
    // The answer depends on no state, so a hot spot counts as an interactive area without a
    // visible look even while its tint is showing in the editor.
    bool IsInvisualInteractiveCom() const override { return true; }
};

// A translucent layer that dims what lies below it.
class TBrimModalScreen : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)

public:
    using TBrimComponent::TBrimComponent;

protected:
    void InitializeCom() override;
    // Deliberately empty, so the base skin adds nothing beneath the layer. With a translucent
    // colour a second fill would add up: two layers at 50 percent cover 75 percent (1 - 0.5 *
    // 0.5), darker than the chosen colour.
    void DrawComSkin(TCanvas &Canvas) override {}
    void DrawCom(TCanvas &Canvas) override;
};

// A colour swatch with a small drop-down corner.
class TBrimColorPicker : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)

public:
    using TBrimComponent::TBrimComponent;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
};

// One underlined text link that sizes itself to its text.
class TBrimALink : public TBrimTextComponent, public IAutoResetPositionCom
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString ExternalURL READ ExternalURL WRITE SetExternalURL)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimTextComponent::TBrimTextComponent;
    // The width of the text itself, 0 before the first measurement. With IsAutoSize off it can
    // differ from the component's width, so the two are not interchangeable.
    float ActualTextWidth() const { return FActualTextWidth; }

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoBeforeMeasureSize() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    float FActualTextWidth = 0;
};

// The tooltip's pointer position picker of the property panel (eight icons,
// in the order of the positions).
class TToolTipDirection : public TBrimIconEnum
{
    Q_OBJECT
    Q_PROPERTY(TToolTipDirection::TValue Direction READ DirectionValue WRITE SetDirectionValue)

public:
    // Repeats the global positions inside the class because Q_ENUM accepts just enums declared in
    // the same class. Taking each value from its global counterpart is what makes the casts below
    // exact in both directions; a new position has to be added in both enums.
    enum TValue : int {
        AdLeftTop = ::AdLeftTop,
        AdTop = ::AdTop,
        AdRightTop = ::AdRightTop,
        AdRight = ::AdRight,
        AdRightBottom = ::AdRightBottom,
        AdBottom = ::AdBottom,
        AdLeftBottom = ::AdLeftBottom,
        AdLeft = ::AdLeft
    };
    Q_ENUM(TValue)

    explicit TToolTipDirection(QObject *AOwner = nullptr);
    TAroundDirection Direction() const { return FDirection; }
    // Stores the value and raises nothing. Whoever changes the picker has to pass the direction on
    // to the tooltip, which keeps its own copy.
    void SetDirection(TAroundDirection AValue) { FDirection = AValue; }
    TValue DirectionValue() const { return static_cast<TValue>(FDirection); }
    void SetDirectionValue(TValue AValue) { FDirection = static_cast<TAroundDirection>(AValue); }

private:
    // The leading :: is required. Inside this class the bare name means the TValue entry, which
    // does not convert to TAroundDirection without a cast.
    TAroundDirection FDirection = ::AdLeftBottom;
};

// Position names as page XML stores them; a name that is no position gives
// AdLeftTop.
QString AroundDirectionToStr(TAroundDirection AValue);
// The fallback AdLeftTop is not the position a new tooltip starts with, which is AdLeftBottom. An
// unknown name in a page therefore moves the pointer to the top instead of leaving the default in
// place.
TAroundDirection StrToAroundDirection(const QString &AName);

// A speech bubble with its pointer at one of eight positions.
class TBrimTooltip : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TToolTipDirection *TooltipDirection READ GetTooltipDirection WRITE SetTooltipDirection)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ GetTextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    TBrimTooltip(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimTooltip() override;

    TToolTipDirection *GetTooltipDirection();
    void SetTooltipDirection(TToolTipDirection *AValue);
    TAroundDirection Direction() const { return FDirection; }
    // Changes the copy that painting uses. Outline and text rectangle both depend on the
    // direction, so they have to be worked out again together.
    void SetDirection(TAroundDirection AValue);
    // The bubble outline with its pointer, for a rectangle.
    static void BuildTipPath(TAroundDirection ADirection, const QRectF &ARect, QPainterPath &APath);
    // Where the text goes for the current size and direction.
    QRectF TextRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Owned by this member. Should the picker also have the tooltip as its QObject parent, it is
    // still deleted once: members are destroyed before the QObject base deletes its children, and
    // a deleted child leaves its parent's list.
    std::unique_ptr<TToolTipDirection> FDirectionPicker;
    // Separate from the value inside the picker, though both start at AdLeftBottom. After a change
    // to either, the other has to follow, or the panel would show a different position from the
    // one painted.
    TAroundDirection FDirection = AdLeftBottom;
};

// A number box with up and down arrows.
class TBrimNumericStepper : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimTextComponent::TBrimTextComponent;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    // The number has no field of its own; it is the component's text, a string, and is drawn as
    // such.
    void DrawCom(TCanvas &Canvas) override;
};

// A date box with a calendar icon.
class TBrimDateTimePicker : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimTextComponent::TBrimTextComponent;
    // Where the calendar icon is drawn for the current size.
    QRectF IconRect() const;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Null until a picture is assigned. IconRect() gives its place from the current size, so the
    // drawn picture has to be scaled to that rectangle and not the other way round.
    QImage FCalendarBmp;
};

// A rounded search field with a magnifier, a status and a text direction.
class TBrimSearchBox : public TBrimTextComponent, public IComEdit
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TBrimComStatus1 Status READ SearchStatus WRITE SetSearchStatus)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(UBrimTypes::TBrimTextDirection TextDirection READ TextDirection WRITE SetTextDirection)

public:
    TBrimSearchBox(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                   int AZOrder);
    ~TBrimSearchBox() override;

    TBrimComStatus1 SearchStatus() const { return FStatus; }
    void SetSearchStatus(TBrimComStatus1 AValue);
    // Goes straight through FRadiusObject without a null test, as RadiusIsPercent() does. The
    // radius object must exist before the first property read, which includes a panel that merely
    // lists the values.
    TRange *Radius() const { return FRadiusObject->Radius(); }
    void SetRadius(TRange *AValue);
    bool RadiusIsPercent() const { return FRadiusObject->IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    TRadiusObject *RadiusObject() const { return FRadiusObject.get(); }
    TBrimTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TBrimTextDirection AValue);
    // No other widget here overrides this setter. The magnifier is kept as a tinted picture, so a
    // change of colour has to drop that picture, or the next paint would show the old tint.
    void SetBorderColor(TAlphaColor AValue) override;
    // The magnifier as painted (null until the first paint after a change).
    const QImage &TintedIcon() const { return FTintedIcon; }

    // IComEdit
    QString GetPlaceHolder() override { return QString(); }
    TEditInputModel GetInputModel() override { return emText; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    // Writes the field directly instead of using the setter, so none of the work tied to a text
    // change runs. ResetDefaultText does the same, which makes a reset box equal to a new one:
    // empty.
    void InitDefaultText() override { FText.clear(); }
    void ResetDefaultText() override { FText.clear(); }
    void DoBeforePaint(TCanvas &Canvas) override;
    void DoBeforeMeasureSize() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DrawCom(TCanvas &Canvas) override;
    // A corner radius given in percent depends on the size of the box, so a new size can change
    // the shape even when no setting was touched.
    void Resize() override;

private:
    // Has to run before DrawIcon and DrawText, since an opaque background painted later would
    // cover both.
    void DrawBackground(TCanvas &Canvas, float AOpacity);
    void DrawIcon(TCanvas &Canvas, float AOpacity);
    void DrawText(TCanvas &Canvas, float AOpacity);

    QImage FSearchBmp;
    // Derived from FSearchBmp, which stays untouched so that a new tint starts from the original
    // picture and not from an already coloured one.
    QImage FTintedIcon;
    TBrimComStatus1 FStatus = CsEnabled;
    float FDefaultHeight = 24;
    std::unique_ptr<TRadiusObject> FRadiusObject;
    TBrimTextDirection FTextDirection = tdRight;
};

// A ring with a filled arc and the percentage in its centre.
class TBrimCircleProgresser : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(TRange *Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(quint32 TrackColor READ TrackColor WRITE SetTrackColor)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(TFontStylesEnum *StylesEnum READ GetStylesEnum WRITE SetStylesEnum)
    Q_PROPERTY(QString TextFontFamily READ GetTextFontFamily WRITE SetTextFontFamily)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    TBrimCircleProgresser(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                          int AZOrder);
    ~TBrimCircleProgresser() override;

    TRange *Progress() const { return FProgress.get(); }
    // The stored progress may lie outside 0..100, as it can come from a file or an interaction.
    // Drawing should take it through ProgressForDrawing, which turns 130 into 100 and -5 into 0.
    void SetProgress(TRange *AValue);
    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue);
    TAlphaColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TAlphaColor AValue);
    TAlphaColor TrackColor() const { return FTrackColor; }
    void SetTrackColor(TAlphaColor AValue);
    // The centre label for the current progress ("37%").
    QString LabelText() const;
    // The filled arc for the current progress and size.
    QPainterPath BuildIndicatorPath() const;
    bool CanInputText() override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoSetPropInitiaToInspector() override;
    // The one widget here that adjusts the supported interaction commands; the bar below has a
    // progress value too but leaves the base set as it is.
    void InitInteractiveCmdsSupported() override;
    // Ring, arc and label have to use the same held value. At 37 the arc covers 133.2 of 360
    // degrees and the label reads "37%"; at a stored 130 both have to show a full ring and not run
    // past it.
    void DrawCom(TCanvas &Canvas) override;

private:
    float PaintThickness() const;

    std::unique_ptr<TRange> FProgress;
    std::unique_ptr<TRange> FThickness;
    TAlphaColor FIndicatorColor = 0xFF41C7DB;
    TAlphaColor FTrackColor = 0xFFDDDDDD;
};

// A bar filled up to the progress, or covered with a tiled stripe picture.
class TBrimProgressBar : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(TRange *Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(UBrimComExtsExtend::TBrimProgressStyle BarStyle READ BarStyle WRITE SetBarStyle)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(quint32 TrackColor READ TrackColor WRITE SetTrackColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)

public:
    TBrimProgressBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                     int AZOrder);
    ~TBrimProgressBar() override;

    TRange *Progress() const { return FProgress.get(); }
    void SetProgress(TRange *AValue);
    TBrimProgressStyle BarStyle() const { return FBarStyle; }
    void SetBarStyle(TBrimProgressStyle AValue);
    TAlphaColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TAlphaColor AValue);
    TAlphaColor TrackColor() const { return FTrackColor; }
    void SetTrackColor(TAlphaColor AValue);
    // How many stripe pictures the current width holds (0 without a picture).
    int StripeCount() const;
    // Null while no stripe picture is loaded. Its width is then 0, which is why StripeCount()
    // needs a separate answer for that case before dividing by the width.
    const QImage &StripeTile() const { return FStripeTile; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Common base for both styles, so bar and stripes fill the same area. Its size can shrink to
    // nothing for a very small widget.
    QRectF InnerRect() const;
    // Used for MfBar, where the filled part follows the progress: at 40 percent an inner width of
    // 200 is filled for 80. DrawStripes serves MfStripe and covers the bar with tiles instead.
    void DrawBar(TCanvas &Canvas, float AOpacity);
    void DrawStripes(TCanvas &Canvas, float AOpacity);

    QImage FStripeTile;
    QImage FStripeBmp;
    std::unique_ptr<TRange> FProgress;
    TBrimProgressStyle FBarStyle = MfBar;
    TAlphaColor FIndicatorColor = 0xFF999999;
    TAlphaColor FTrackColor = 0xFFFFFFFF;
};

// A dialog card: a bold title, a wrapped message and up to two buttons, all
// from its lines.
class TBrimAlert : public TBrimTextComponent, public IInvalidDragButtonOverTopRule, public IAlertButtonSelection
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TBrimYesAndNo BtnSelection READ BtnSelection WRITE SetBtnSelection)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ GetTextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimTextComponent::TBrimTextComponent;

    TBrimYesAndNo BtnSelection() const { return FBtnSelection; }
    void SetBtnSelection(TBrimYesAndNo AValue);
    // Lets outside code that knows just the interface show a choice by its caption from the card,
    // so the answer changes with the text.
    QString GetButtonSelectionText(TBrimYesAndNo ASelection) override;
    bool IsInvalidDragButtonOverTop() override { return true; }

    // This and the getters below return results of parsing the text, not settings of their own.
    // The references point at members that the next text change rewrites, so copy a string that
    // has to outlive it.
    const QString &TitleText() const { return FTitleText; }
    const QString &ContentText() const { return FContentText; }
    const QString &LeftButtonText() const { return FLeftBtnText; }
    const QString &RightButtonText() const { return FRightBtnText; }
    bool ShowButtons() const { return FShowButtons; }
    bool ShowLeftButton() const { return FShowLeftBtn; }
    bool ShowRightButton() const { return FShowRightBtn; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    // The single source for title, message, captions and the show flags. They have no setters, so
    // a change to any of them has to go through the text.
    void DoSetText(const QString &AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Belongs before each parse. If a text with a title, a message and two buttons is replaced by
    // a title alone, the old message and captions would otherwise stay and still be drawn.
    void ClearTexts();
    // Takes one line that holds the captions of both buttons. The show flags are kept beside the
    // captions, so drawing need not guess from an empty string whether a button exists.
    void ParseButtons(const QString &AButtonLine);
    void DrawFrame(TCanvas &Canvas, float AOpacity);

    QString FLeftBtnText;
    QString FRightBtnText;
    QString FTitleText;
    QString FContentText;
    // Starts with no button selected, and is stored apart from the parsed texts. A selection can
    // thus outlast a text change that removes its button, so check the show flags along with it.
    TBrimYesAndNo FBtnSelection = MBNone;
    bool FShowButtons = false;
    bool FShowLeftBtn = false;
    bool FShowRightBtn = false;
};
