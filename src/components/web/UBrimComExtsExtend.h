#pragma once
// Item-driven web and desktop widgets: the list and the menu (one item per
// line), the menu bar, link bar, button bar and breadcrumbs (one item per
// comma), and the site map (an indented outline drawn as a tree of boxes).
// Every item owns one page link and one interaction entry.
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"

#include <QJsonObject>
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

class TBrimList : public TBrimMultiLinksTextComponent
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
    void SetInterlaceColor(TAlphaColor AValue);
    bool IsInterlace() const { return FIsInterlace; }
    void SetIsInterlace(bool AValue);
    TRange *ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange *AValue);
    bool IsInComboBoxChild() const { return FIsInComboBoxChild; }
    void SetIsInComboBoxChild(bool AValue);
    bool IsChangePropInspector() const { return FIsChangePropInspector; }
    void SetIsChangePropInspector(bool AValue);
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

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoSetSelectedIndex() override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    void ApplyReducedInspector();
    void RaiseChange();

    TAlphaColor FInterlaceColor = 0xFFEEEEEE;
    std::unique_ptr<TRange> FItemHeight;
    bool FIsInterlace = false;
    bool FShowSeparator = false;
    bool FIsInComboBoxChild = false;
    TAlphaColor FSeparatorColor = 0xFF666666;
    bool FIsChangePropInspector = false;
    TAlphaColor FSelectedTextColor = 0xFF000000;
};

// One line of a menu after its markup is read.
struct TMenuLine
{
    enum TMark : int { mkNone, mkRadio, mkCheck };
    bool Separator = false;
    bool Disabled = false;
    TMark Mark = mkNone;
    bool SubMenu = false;
    QString Label;
    QString Shortcut;
};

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

    static bool IsSeparator(const QString &ALine);
    static TMenuLine ParseLine(const QString &ALine);

    TRange *ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange *AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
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
    void DrawGlyph(TCanvas &Canvas, const QImage &AGlyph, int AKind, const QRectF &ARect, bool AGrey,
                   float AOpacity);

    float FBorderWeigh = 1;
    std::unique_ptr<TRange> FItemHeight;
    TAlphaColor FSeparatorColor = 0xFF666666;
    QImage FDisabledArrowBmp;
    QImage FDisabledCheckBmp;
    QImage FDisabledRadioBmp;
};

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
    float PaintThickness() const;

    std::unique_ptr<TRange> FThickness;
    TAlphaColor FSelectedTextColor = 0xFF000000;
};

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
        TBrimNode(const QString &AText, int ALineIndex, int ALevel);
        // Frees the children (and theirs) when IsDestroyChildNode holds;
        // walks without recursion, so deep outlines are freed safely.
        ~TBrimNode();
        TBrimNode(const TBrimNode &) = delete;
        TBrimNode &operator=(const TBrimNode &) = delete;

        QList<TBrimNode *> Items;
        int Level = 0;
        int LineIndex = 0;
        TBrimNode *Parent = nullptr;
        QString Text;
        QRectF Box;    // its width and height
        QRectF Column; // the horizontal span of the node and its subtree
        float TextWidth = 0;
        float TextHeight = 0;
        void SetIsDestroyChildNode(bool AValue) { FIsDestroyChildNode = AValue; }

        // Items, Level and Text; children deeper than JsonDepthLimit levels
        // below this node are left out.
        QJsonObject AsJSONObject() const;
        QString AsJSON() const;
        static constexpr int JsonDepthLimit = 200;

    private:
        bool FIsDestroyChildNode = true;
    };

    TBrimSiteMap(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                 int AZOrder);
    ~TBrimSiteMap() override;

    int MaxLevel() const { return FMaxLevel; }
    TBrimNode *Root() const { return FRoot; }
    const QList<TBrimNode *> &Nodes() const { return FNodeList; }
    const QList<float> &LevelHeights() const { return FLevelHeights; }
    const QList<QRectF> &ItemRects() const { return FItemRects; }
    // Whether the outline could not be read and the correction prompt shows.
    bool IsPromptTree() const { return FIsPromptTree; }
    // The box of a node as painting places it.
    QRectF NodeBox(const TBrimNode *ANode) const;

    bool IsInvalidDragButtonOverTop() override { return true; }
    bool IsInvalidDragButtonOverRight() override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DoBeforeMeasureSize() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    void FreeTree();
    void BuildTree();
    void UsePromptTree();
    bool LinkChildren();
    void MeasureNode(TBrimNode *ARoot);
    void PlaceColumns();
    void ComputeLevelHeights();
    void DrawNode(TCanvas &Canvas, TBrimNode *ARoot);
    float LevelTop(int ALevel) const;

    int FMaxLevel = 0;
    TBrimNode *FRoot = nullptr;
    QList<TBrimNode *> FNodeList;
    QList<float> FLevelHeights;
    TStrokeBrush FConnectorPen;
    float FLineOffset = 0.5f;
    QJsonObject FLevelsSeen;
    QList<QRectF> FItemRects;
    bool FIsPromptTree = false;
};
