/*
 * Holds a multiline text as a flat vector of owned nodes, with the tree shape kept in integer
 * positions: a node lists the positions of its children and holds that of its parent. Display
 * settings sit in fields beside the list and are exposed as Qt properties, so meta-object code can
 * read and write them by name. The preview actions take a node position, not a pointer. The layout
 * rectangles live in the nodes themselves, so drawing and hit testing can share one set of
 * coordinates.
 */
#pragma once
// The tree: one node per text line, dots for depth, "[-]" and "[+]" for open
// and closed folders; expanders, check boxes, file and folder icons and
// dashed tree lines. In preview folders open and close and boxes tick.
#include "components/core/UBrimComText.h"

#include <QPainterPath>

#include <memory>
#include <vector>

class TBrimTreeEx : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(TRange *IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(UBrimTypes::TTreeIconStyle NodeIconStyle READ NodeIconStyle WRITE SetNodeIconStyle)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool IconVisible READ IconVisible WRITE SetIconVisible)
    Q_PROPERTY(bool CheckBoxVisible READ CheckBoxVisible WRITE SetCheckBoxVisible)
    Q_PROPERTY(bool TreeLineVisible READ TreeLineVisible WRITE SetTreeLineVisible)

public:
    enum TNodeType { NtExpansion, NtClose };
    enum TNodeIcon { NiFile, NiFolder };

    // One line of the tree. Relations are positions in the owning list, not pointers, so they hold
    // only while the order of that list stays as it was when they were stored.
    class TNodeData
    {
    public:
        explicit TNodeData(const QString &AText);
        const std::vector<int> &ChildIndexs() const { return FChildIndexs; }
        int ChildCount() const { return static_cast<int>(FChildIndexs.size()); }
        // Records only the downward link. The child's ParentIndex is not touched here, so whoever
        // links two nodes must set both sides.
        void AddChildNodeIndex(int AIndex) { FChildIndexs.push_back(AIndex); }

        // The defaults describe a fresh node: closed, a file, a visible leaf at depth 0, unchecked
        // and without a parent.
        TNodeType NodeType = NtClose;
        int Hierarchy = 0;
        TNodeIcon NodeIcon = NiFile;
        QString NodeText;
        // The four areas start as null rectangles. A null QRectF contains no point, so an area
        // that was never assigned cannot be hit.
        QRectF NodeArea;
        QRectF IconArea;
        QRectF ItemArea;
        QRectF CheckBoxArea;
        TCheckBoxCheckeState CheckBoxCheckeState = NoChecked;
        bool IsLeaf = true;
        bool NodeVisiblestate = true;
        // Position of the parent in the node list. Since 0 is a valid position, -1 stands for no
        // parent.
        int ParentIndex = -1;

    private:
        std::vector<int> FChildIndexs;
    };

    TBrimTreeEx(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimTreeEx() override;

    // Gives the live list, not a copy. Node pointers taken from it end with the nodes, so do not
    // keep them across a change of the text.
    const std::vector<std::unique_ptr<TNodeData>> &Nodes() const { return FNodeList; }
    // The range stays owned by the component through a unique_ptr; callers must not delete it.
    TRange *IconSize() const { return FSize.get(); }
    void SetIconSize(TRange *AValue);
    TTreeIconStyle NodeIconStyle() const { return FIconStyle; }
    void SetNodeIconStyle(TTreeIconStyle AValue);
    TAlphaColor IconColor() const { return FIconColor; }
    void SetIconColor(TAlphaColor AValue);
    TRange *ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange *AValue);
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool AValue);
    bool CheckBoxVisible() const { return FCheckBoxVisible; }
    void SetCheckBoxVisible(bool AValue);
    bool TreeLineVisible() const { return FTreeLineVisible; }
    void SetTreeLineVisible(bool AValue);
    bool SkinFlag() const { return FSkinFlag; }

    // Preview actions, also used by the mouse handlers.
    void ToggleAt(int AIndex);
    void CheckAt(int AIndex);
    void ApplyExpansion();
    // The icon outline in a 1024-unit design space.
    static QPainterPath NodeIconPath(TNodeIcon AIcon);

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DblClick() override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Destroys the nodes as well as emptying the list, so all node pointers and stored positions
    // become meaningless.
    void ClearNodes() { FNodeList.clear(); }
    void ParseNodes();
    void UpdateChildVisibility(int AIndex);
    void PropagateCheckDown(int AIndex);
    void PropagateCheckUp(int AIndex);
    void DrawExpander(TCanvas &Canvas, const TNodeData &ANode, float AOpacity);
    void DrawCheckBox(TCanvas &Canvas, const TNodeData &ANode, float AOpacity);
    void DrawNodeIcon(TCanvas &Canvas, const TNodeData &ANode, float AOpacity);
    void DrawTreeLines(TCanvas &Canvas, float AOpacity);
    qreal PaintItemHeight() const;
    qreal PaintIconSize() const;

    // Holding the nodes through unique_ptr keeps each node at a fixed address even when the vector
    // grows and moves its elements.
    std::vector<std::unique_ptr<TNodeData>> FNodeList;
    std::unique_ptr<TRange> FItemHeight;
    std::unique_ptr<TRange> FSize;
    TTreeIconStyle FIconStyle = isSquare;
    TAlphaColor FIconColor = 0xFF666666;
    bool FIconVisible = true;
    bool FCheckBoxVisible = false;
    bool FTreeLineVisible = false;
    bool FSkinFlag = false;
    QPointF FLastDown;
    bool FParsing = false;
};
