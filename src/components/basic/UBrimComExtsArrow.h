/*
 * Gives the arrow and the line one shared base that keeps three curve points in local coordinates
 * beside the values derived from them: sampled points, curve bounds, head angles and pictures, and
 * the label's box. Points can be set directly, loaded from XML or exchanged with a curve adjuster,
 * for which the private helpers are declared. Several accessors return the stored results without
 * recomputing them, so these must be current before painting, hit testing or text input reads
 * them. The two concrete classes inherit the base constructors and differ only in a few overrides
 * and properties.
 */
#pragma once
// The arrow and the line: one quadratic curve from a start point through a
// control point to an end point, with optional heads at the ends and an
// optional label on the curve. The component's bounds always wrap the drawn
// curve; when a point moves the component moves and resizes so that the
// points stay where they are on the page.
#include "components/core/UBrimCurveIntf.h"
#include "components/core/UBrimComText.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <memory>

// Rotation in degrees of the head picture at the end point P of a curve
// whose control point is C.
float ArrowHeadRotation(const QPointF &P, const QPointF &C);

// TBrimTextComponent has to stay first in the base list, because Qt's moc expects the QObject side
// to lead under multiple inheritance.
class TBrimArrowBase : public TBrimTextComponent, public IBrimCurveCom
{
    Q_OBJECT
public:
    // Each value is a single bit, so the two combine without clashing: 0x1 | 0x2 gives 0x3, heads
    // at both ends, and 0 means no head at all.
    enum TBrimArrowPointShowMode { maStartArrow = 0x1, maEndArrow = 0x2 };
    Q_DECLARE_FLAGS(TBrimArrowPointShowModes, TBrimArrowPointShowMode)
    Q_FLAG(TBrimArrowPointShowModes)

private:
    // A read hands out the pointer to the component's own TRange, not a copy, so a change made
    // through that pointer does not pass through SetThickness.
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(quint32 TextBackgroundColor READ TextBackgroundColor WRITE SetTextBackgroundColor)
    Q_PROPERTY(quint32 TextBorderColor READ TextBorderColor WRITE SetTextBorderColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString CoordinateContent READ CoordinateContent WRITE SetCoordinateContent)
    Q_PROPERTY(bool IsCurved READ IsCurved WRITE SetIsCurved)
    Q_PROPERTY(TBrimArrowPointShowModes ArrowPointShowModes READ ArrowPointShowModes WRITE SetArrowPointShowModes)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool IsTextPosCenter READ IsTextPosCenter WRITE SetIsTextPosCenter)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    static constexpr int SampleCount = 300;

    TBrimArrowBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                   int AZOrder);
    ~TBrimArrowBase() override;

    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue);
    TBrimStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TBrimStrokeDash AValue);
    TAlphaColor TextBackgroundColor() const { return FTextBackgroundColor; }
    void SetTextBackgroundColor(TAlphaColor AValue);
    TAlphaColor TextBorderColor() const { return FTextBorderColor; }
    void SetTextBorderColor(TAlphaColor AValue);
    void SetColor(TAlphaColor AValue) override;
    const QString &CoordinateContent() const { return FCoordinateContent; }
    void SetCoordinateContent(const QString &AValue);
    bool IsCurved() const { return FIsCurved; }
    void SetIsCurved(bool AValue);
    TBrimArrowPointShowModes ArrowPointShowModes() const { return FArrowPointShowModes; }
    void SetArrowPointShowModes(TBrimArrowPointShowModes AValue);
    bool IsTextPosCenter() const { return FIsTextPosCenter; }
    void SetIsTextPosCenter(bool AValue);
    bool IsDrawTextAllowed() const override { return FIsDrawTextAllowed; }
    void SetIsDrawTextAllowed(bool AValue) override;

    // Local coordinates.
    const QPointF &ControlPoint() const { return FControlPoint; }
    void SetControlPoint(const QPointF &AValue);
    const QPointF &StartPoint() const { return FStartPoint; }
    void SetStartPoint(const QPointF &AValue);
    const QPointF &EndPoint() const { return FEndPoint; }
    void SetEndPoint(const QPointF &AValue);

    // This and the other getters that return references expose the live members. A caller that
    // needs the old points after moving one must copy them first.
    const QVector<QPointF> &CurvePoints() const { return FCurvePoints; }
    const QPointF &CurveCenterPoint() const { return FCurveCenterPoint; }
    const QRectF &CurveRect() const { return FCurveRect; }
    const QRectF &TextRect() const { return FTextRect; }
    float StartRotationAngle() const { return FStartRotationAngle; }
    float EndRotationAngle() const { return FEndRotationAngle; }
    bool IsChanging() const { return FIsChanging; }
    // Where a head of the end point P is drawn (empty without a picture).
    QRectF HeadRect(const QPointF &P) const;

    // IBrimCurveCom
    ICurveAdjuster *GetCurveAdjuster() const override { return FCurveAdjuster; }
    void SetCurveAdjuster(ICurveAdjuster *AValue) override;
    // Reads the same field as IsCurved(), so the interface and the property cannot disagree.
    bool GetIsCurved() const override { return FIsCurved; }
    void HoldStraightAsNew() override;
    void WHVisibleOnInspector() override;

    // Reads the component again from an element.
    void Reload(pugi::xml_node ANode) { XMLToProperty(ANode); }

    void SetWidth(float AValue) override;
    void SetHeight(float AValue) override;
    bool IsPointInSelection(const QPointF &APoint) const override;
    QRectF GetValidBound() const override;
    bool IntersectsWith(const QRectF &R) const override;
    QPainterPath GetSelectionPath() const override;
    // Dereferences FThickness without a test, so the range must exist before selection code asks
    // for the stroke width.
    float GetSelectionStrokeThickness() const override { return FThickness->Value(); }
    // Qt's scene relies on this rectangle to find and repaint the item: prepareGeometryChange must
    // come before a change to it, and drawing must stay inside it.
    QRectF boundingRect() const override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    // The label starts out empty in place of the text component's default.
    void InitDefaultText() override { FText.clear(); }
    void DoSetText(const QString &AValue) override;
    // Input opens at the corner of the stored label box, so FTextRect has to be up to date when
    // editing begins.
    QPointF GetTextInputPos() override { return FTextRect.topLeft(); }
    // Deliberately empty: a request to lock the size has no effect on this component.
    void DoSetSizeLocked(bool AValue) override {}
    void DoBeforePaint(TCanvas &Canvas) override;
    // An arrow has no selection frame; a repaint asked for from inside the
    // paint would paint it again at once, for ever.
    void DrawSelection(TCanvas &) override {}
    void DrawCom(TCanvas &Canvas) override;
    // For notices sent ahead of a change, such as ItemPositionChange, Qt adopts the returned
    // value, so an override that returns something else alters the move.
    QVariant itemChange(GraphicsItemChange AChange, const QVariant &AValue) override;

private:
    bool IsAttached() const;
    QPointF MidPoint() const;
    void PushPointsToAdjuster();
    void TakePointsFromAdjuster();
    void SampleCurve();
    void FitBounds();
    void UpdateCoordinateContent();
    void CalcHeadAngles();
    void DropHeadBitmaps();
    void MakeHeadBitmaps();
    void CalcTextRect();
    void RecordCoordinateUndo(const QString &AOldValue);
    void AdjusterChanging(ICurveAdjuster *ASender);
    void AdjusterChanged(ICurveAdjuster *ASender);
    QImage HeadPicture() const;

    TBrimStrokeDash FDashMode = SdSolid;
    // Sole owner of the range; pointers given out by Thickness() die with the component.
    std::unique_ptr<TRange> FThickness;
    bool FIsCurved = false;
    // Starts as null, so code that uses it must allow for a curve with no adjuster.
    ICurveAdjuster *FCurveAdjuster = nullptr;
    QPointF FCurveCenterPoint;
    QVector<QPointF> FCurvePoints;
    QRectF FCurveRect;
    QPointF FOldPos;
    QPointF FMoveOffset;
    // The three points begin at (0, 0), so until they are set the curve has no extent.
    QPointF FControlPoint;
    QPointF FStartPoint;
    QPointF FEndPoint;
    bool FIsChanging = false;
    bool FIsFitting = false;
    QImage FArrowOriginBmp;
    QImage FStartBmpArrow;
    QImage FEndBmpArrow;
    float FStartRotationAngle = 0;
    float FEndRotationAngle = 0;
    QRectF FTextRect;
    QRectF FStartArrowRect;
    QRectF FEndArrowRect;
    TAlphaColor FTextBackgroundColor = 0xFFFFFFFF;
    TAlphaColor FTextBorderColor = 0xFF666666;
    TBrimArrowPointShowModes FArrowPointShowModes{maStartArrow, maEndArrow};
    QString FCoordinateContent;
    bool FIsTextPosCenter = true;
    bool FIsDrawTextAllowed = true;
};
// Lets callers write maStartArrow | maEndArrow and get the flags type back. The macro has to stand
// outside the class.
Q_DECLARE_OPERATORS_FOR_FLAGS(TBrimArrowBase::TBrimArrowPointShowModes)

class TBrimArrow : public TBrimArrowBase
{
    Q_OBJECT
public:
    using TBrimArrowBase::TBrimArrowBase;

protected:
    // Only the arrow overrides this here; the line keeps whatever the base answers.
    bool ImplementsCommentCom() const override { return true; }
};

// Color is declared again although the base has it. A lookup by name starts in the most derived
// class and finds this entry, which uses the same getter and setter names.
class TBrimLine : public TBrimArrowBase
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    using TBrimArrowBase::TBrimArrowBase;

protected:
    // With the constructors inherited unchanged, setup that belongs to the line alone goes here.
    void InitializeCom() override;
};
