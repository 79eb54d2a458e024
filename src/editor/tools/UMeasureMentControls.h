#pragma once
// The measurement tool's geometry and its drawing: which neighbours of the
// selection are measured (the nearest roughly aligned sibling in each
// direction and the chains of siblings that repeat the selection's gap), and
// the controls that draw distance lines with their values, dashed extension
// lines and outlined rectangles over the page editor. The controls live in
// the page work container; their coordinates are the container's (zoom
// applied) while every value shown is in page units.
#include "editor/tools/UMeasureMentType.h"
#include "platform/PlatformControl.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

class TBrimGroup;

// The colour of everything the tool draws.
inline constexpr TAlphaColor MeasureAccentColor = 0xFFFE4066;
// Two values are near when they differ by less than this.
inline constexpr double MeasureNearTolerance = 15;

// ---------------------------------------------------------------- geometry

// |A - B| < ATolerance; a tolerance of 0 asks for equality within
// single-precision resolution.
bool MeasureIsNear(double A, double B, double ATolerance = MeasureNearTolerance);
// Whether [ALo1, AHi1] and [ALo2, AHi2] share a point (touching counts).
bool MeasureRangesOverlap(double ALo1, double AHi1, double ALo2, double AHi2);
// The first alignment of a sibling R with the selection S: 1 + r + 3 s for
// horizontal edges (left 0, centre 1, right 2; r the sibling's edge, s the
// selection's), 10 + r + 3 s for vertical ones, 0 for none. Horizontal
// relations are tried first, centres before edges.
int GetAlignRelation(const QRectF &R, const QRectF &S);
// R touches S: an edge of S lies on the opposite edge of R and their extents
// along that edge overlap.
bool MeasureIsAdjacent(const QRectF &R, const QRectF &S);

// A sibling as the neighbour search sees it.
struct TMeasureSibling
{
    QRectF Bounds;
    bool IsLocked = false;
    bool IsSelected = false;
    // Popups, hover panels, alert windows, popup menus, drawers and timers.
    bool IsInvisual = false;
};

// The neighbours of the selection S among the siblings (all in the group's
// coordinates): up to one per direction (above, below, left, right), then
// ASelectionRect when given. A sibling whose centre is exactly S's centre
// ends the search with nothing found. Nothing happens without ABounds.
void CalcMeasureBounds(const QList<TMeasureSibling> &ASiblings, const QRectF &S, TMeasureBounds *ABounds,
                       const QRectF *ASelectionRect = nullptr);
// The group's children as the neighbour search sees them.
QList<TMeasureSibling> MeasureSiblingsOf(TBrimGroup *AGroup);
// The same over a group's children; AIncludeSelection adds the rectangle of
// the group's selected components last.
void CalcMeasureBounds(TBrimGroup *AGroup, const QRectF &S, TMeasureBounds *ABounds, bool AIncludeSelection);

// ---------------------------------------------------------------- overlay controls

// A distance line with its value. Horizontal lines are 10 high and lie 5
// above their record's line, vertical lines 10 wide and 5 left of it.
class TMeasuringLine : public TControl
{
    Q_OBJECT

public:
    explicit TMeasuringLine(TControl *AOwner = nullptr);

    const TMeasureMentRec &MeasureRec() const { return FMeasureRec; }
    void SetMeasureRec(const TMeasureMentRec &ARec);
    // The visible view size; nothing is drawn beyond it.
    QSizeF MaxSize() const { return FMaxSize; }
    void SetMaxSize(const QSizeF &AValue);

    // The line lies inside the view (else neither line nor label shows).
    bool IsLineShown() const;
    bool IsLabelShown() const { return FLabelShown; }
    // The label in the line's coordinates, and its text.
    QRectF LabelRect() const { return FLabelRect; }
    QString LabelText() const { return FMeasureRec.Text(); }

    QRectF boundingRect() const override;

    static constexpr float LineThickness = 10;
    static constexpr float LabelHeight = 20;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    friend class TMeasuringLines;
    friend class TSpacingMeasuringLines;
    // SetMeasureRec without the stacking check, which the collections make
    // once for all their lines.
    void Place(const TMeasureMentRec &ARec);
    void UpdateLabel();
    QFont LabelFont() const;
    qreal LabelTextWidth() const;
    TMeasureMentRec FMeasureRec;
    bool FPlaced = false;
    QSizeF FMaxSize;
    QRectF FLabelRect;
    bool FLabelShown = false;
    // The label text's width, laid out once for its text and font.
    mutable QString FWidthText;
    mutable QFont FWidthFont;
    mutable qreal FWidth = 0;
    mutable int FWidthFonts = -1;
};

// A dashed line that extends an edge of the selection to a neighbour.
class TExtensionCord : public TControl
{
    Q_OBJECT

public:
    explicit TExtensionCord(TControl *AOwner = nullptr);
    const TExtensionCordRec &ExtensionCordRec() const { return FExtensionCordRec; }
    void SetExtensionCordRec(const TExtensionCordRec &ARec);
    QSizeF MaxSize() const { return FMaxSize; }
    void SetMaxSize(const QSizeF &AValue);

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TExtensionCordRec FExtensionCordRec;
    bool FPlaced = false;
    QSizeF FMaxSize;
};

// An outlined rectangle (the copied components, the copy being dragged).
class TMeasureRectangle : public TControl
{
    Q_OBJECT

public:
    explicit TMeasureRectangle(TControl *AOwner = nullptr);
    const TBoundsRec &BoundsRec() const { return FBoundsRec; }
    // Bounds: the record's overlay rectangle in whole pixels, cut at the
    // view; an empty result hides the control.
    void SetBoundsRec(const TBoundsRec &ARec);
    bool NeedMeasureSize() const { return FNeedMeasureSize; }
    QSizeF MaxSize() const { return FMaxSize; }
    void SetMaxSize(const QSizeF &AValue) { FMaxSize = AValue; }

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TBoundsRec FBoundsRec;
    bool FNeedMeasureSize = false;
    QSizeF FMaxSize;
};

// The controls of one kind: created on demand under one parent, reused for
// the next records, hidden when not needed, freed with the list.
template <class TCtrl>
class TMeasureControlList
{
public:
    TMeasureControlList() = default;
    TMeasureControlList(const TMeasureControlList &) = delete;
    TMeasureControlList &operator=(const TMeasureControlList &) = delete;
    virtual ~TMeasureControlList() { RemoveAll(); }

    TControl *Parent() const { return FParent; }
    void SetParent(TControl *AParent) { FParent = AParent; }
    QSizeF MaxSize() const { return FMaxSize; }
    void SetMaxSize(const QSizeF &AValue)
    {
        FMaxSize = AValue;
        for (const QPointer<TCtrl> &c : FControls)
            if (c)
                c->SetMaxSize(AValue);
    }
    void Hide()
    {
        for (const QPointer<TCtrl> &c : FControls)
            if (c)
                c->SetVisible(false);
    }
    void RemoveAll()
    {
        const QList<QPointer<TCtrl>> controls = FControls;
        FControls.clear();
        for (const QPointer<TCtrl> &c : controls)
            delete c.data();
    }
    int Count() const { return static_cast<int>(FControls.size()); }
    // The control at an index (none when its parent freed it).
    TCtrl *Control(int AIndex) const { return FControls.value(AIndex).data(); }

protected:
    // Creates controls up to the record count, hands record i to control i
    // and shows it when AShow says so; the others are hidden. A control that
    // keeps showing is not hidden in between: each hide and show repaints
    // it, and a drag sets the records at every step.
    template <class TRec, class TSetter, class TShow>
    void Apply(const QList<TRec> &ARecs, TSetter ASet, TShow AShow)
    {
        // Controls their parent already freed are replaced.
        FControls.removeIf([](const QPointer<TCtrl> &c) { return c.isNull(); });
        while (FControls.size() < ARecs.size()) {
            auto *c = new TCtrl(nullptr);
            c->SetHitTest(false);
            c->SetVisible(false);
            c->SetParentControl(FParent);
            FControls << QPointer<TCtrl>(c);
        }
        for (qsizetype i = ARecs.size(); i < FControls.size(); ++i)
            FControls[i]->SetVisible(false);
        for (qsizetype i = 0; i < ARecs.size(); ++i) {
            TCtrl *c = FControls[i];
            c->SetMaxSize(FMaxSize);
            ASet(c, ARecs[i]);
            c->SetVisible(AShow(c));
        }
    }

private:
    QList<QPointer<TCtrl>> FControls;
    TControl *FParent = nullptr;
    QSizeF FMaxSize;
};

class TMeasuringLines : public TMeasureControlList<TMeasuringLine>
{
public:
    void SetRecs(const TMeasureMentRecs &ARecs);
};

// Repeated gaps, drawn as distance lines.
class TSpacingMeasuringLines : public TMeasureControlList<TMeasuringLine>
{
public:
    // A null list only hides.
    void SetRecs(const TEqualSpacingRecs *ARecs);
};

class TExtensionCords : public TMeasureControlList<TExtensionCord>
{
public:
    void SetRecs(const TExtensionCordRecs &ARecs);
};

class TMeasureRectangles : public TMeasureControlList<TMeasureRectangle>
{
public:
    // A rectangle shows only with a width and a height above 0.
    void SetRecs(const TBoundsRecs &ARecs);
};

// Everything the tool draws, owned together.
class TMeasureMentLayer : public QObject
{
    Q_OBJECT

public:
    explicit TMeasureMentLayer(QObject *AOwner = nullptr);
    ~TMeasureMentLayer() override;

    // The parent of every control made from now on.
    void SetParent(TControl *AParent);
    QSizeF ViewSize() const { return FViewSize; }
    void SetViewSize(const QSizeF &ASize);

    void SetMeasureMnetCordRecs(const TMeasureMentRecs &ARecs) { FMeasuringLines.SetRecs(ARecs); }
    void SetExtensionRecs(const TExtensionCordRecs &ARecs) { FExtensionCords.SetRecs(ARecs); }
    void SetEqualSpacingRecs(const TEqualSpacingRecs *ARecs) { FSpacingLines.SetRecs(ARecs); }
    void SetMeasureBoundsRecs(const TBoundsRecs &ARecs) { FMeasureRectangles.SetRecs(ARecs); }
    // Hides every control; they stay for reuse.
    void HideAll();
    // Frees every control.
    void Clear();

    const TMeasuringLines &MeasuringLines() const { return FMeasuringLines; }
    const TExtensionCords &ExtensionCords() const { return FExtensionCords; }
    const TSpacingMeasuringLines &SpacingLines() const { return FSpacingLines; }
    const TMeasureRectangles &MeasureRectangles() const { return FMeasureRectangles; }

private:
    TMeasuringLines FMeasuringLines;
    TExtensionCords FExtensionCords;
    TSpacingMeasuringLines FSpacingLines;
    TMeasureRectangles FMeasureRectangles;
    QSizeF FViewSize{0, 0};
};
