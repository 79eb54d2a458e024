/*
 * Declares components that share the empty base ICommentCom and answer true from
 * ImplementsCommentCom(). Those with text derive from TBrimTextComponent and compute their shapes
 * and text areas from the current size each time they paint, so a resize needs no stored geometry
 * to be updated. The two pure figures derive from TBrimPictureComment, whose DrawCom passes the
 * canvas and the opacity on to DrawFigure. Options such as the tape and the brace directions are
 * changed through setters that repaint, and are saved and loaded by the XML overrides.
 */
#pragma once
// Annotation components: sticky note, numbered call-out, curly braces, a red
// cross and a scribble. The editor and the preview treat them as comments.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComText.h"

namespace UBrimComExtsComment {
// Lets Q_ENUM_NS register the direction enums, so that the properties below can use them by their
// qualified names.
Q_NAMESPACE
enum TBrimHCurlyDir : int { DrTop, DrBottom };
Q_ENUM_NS(TBrimHCurlyDir)
enum TBrimVCurlyDir : int { DrLeft, DrRight };
Q_ENUM_NS(TBrimVCurlyDir)
} // namespace UBrimComExtsComment
using namespace UBrimComExtsComment;

// The marker of annotation components.
class ICommentCom
{
public:
    // Makes the otherwise empty class polymorphic, so a dynamic_cast from a component to this
    // marker is possible.
    virtual ~ICommentCom() = default;
};

// The paper colour is the component's Color; the tape has a fixed colour of its own. The text base
// comes before the marker, because moc expects the QObject base first.
class TBrimStickyNote : public TBrimTextComponent, public ICommentCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordWrap WRITE SetTextWordWrap)
    Q_PROPERTY(bool IsShowTabBar READ IsShowTabBar WRITE SetIsShowTabBar)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimTextComponent::TBrimTextComponent;
    bool IsShowTabBar() const { return FIsShowTabBar; }
    void SetIsShowTabBar(bool AValue);
    // Where painting puts the tape (empty without it) and the text.
    QRectF TapeRect() const;
    // Depends on IsShowTabBar as well as on the size, because the text moves down when the tape is
    // shown.
    QRectF NoteTextRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    // Inheriting ICommentCom does not change this answer by itself. A new annotation class needs
    // both the base and this override, or the two ways of asking disagree.
    bool ImplementsCommentCom() const override { return true; }
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    // Wrapping is read again at each drawing, so a repaint is enough and the size stays as it is.
    void DoSetTextWordWrap() override { Repaint(); }
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // The width at which the tape is 43 wide, used as a divisor by TapeRect, so it must stay above
    // zero. InitializeCom may replace it with the width from the model.
    float FInitWidth = 109;
    bool FIsShowTabBar = true;
};

// Has no XML overrides, as it adds no state: the shape is derived from the size by IsRound() at
// each painting.
class TBrimCallOut : public TBrimTextComponent, public ICommentCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordWrap WRITE SetTextWordWrap)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimTextComponent::TBrimTextComponent;
    // The figure painting fills: an ellipse while both sides are below 30.
    bool IsRound() const { return Width() < 30 && Height() < 30; }

protected:
    bool ImplementsCommentCom() const override { return true; }
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetTextWordWrap() override { Repaint(); }
    void DrawCom(TCanvas &Canvas) override;
};

// Color is the colour of the brace line, while the caption uses the text colour. BracePath and
// CaptionRect both follow the direction, so they have to agree on which side the strip lies.
class TBrimHCurly : public TBrimTextComponent, public ICommentCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordWrap WRITE SetTextWordWrap)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(UBrimComExtsComment::TBrimHCurlyDir HCurlyDirection READ HCurlyDirection WRITE SetHCurlyDirection)

public:
    using TBrimTextComponent::TBrimTextComponent;
    TBrimHCurlyDir HCurlyDirection() const { return FHCurlyDirection; }
    void SetHCurlyDirection(TBrimHCurlyDir AValue);
    // In local coordinates and built anew on each call, so a caller may change the result freely.
    QPainterPath BracePath() const;
    QRectF CaptionRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    bool ImplementsCommentCom() const override { return true; }
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetTextWordWrap() override { Repaint(); }
    void DrawCom(TCanvas &Canvas) override;

private:
    // DrTop puts the brace above the caption, with its tip pointing down.
    TBrimHCurlyDir FHCurlyDirection = DrTop;
};

// The sideways counterpart of TBrimHCurly. The geometry is written out separately, so a change to
// the strip or the gap in one class has to be made in the other too.
class TBrimVCurly : public TBrimTextComponent, public ICommentCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordWrap WRITE SetTextWordWrap)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(UBrimComExtsComment::TBrimVCurlyDir VCurlyDirection READ VCurlyDirection WRITE SetVCurlyDirection)

public:
    using TBrimTextComponent::TBrimTextComponent;
    TBrimVCurlyDir VCurlyDirection() const { return FVCurlyDirection; }
    void SetVCurlyDirection(TBrimVCurlyDir AValue);
    QPainterPath BracePath() const;
    QRectF CaptionRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    bool ImplementsCommentCom() const override { return true; }
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoSetTextWordWrap() override { Repaint(); }
    void DrawCom(TCanvas &Canvas) override;

private:
    // DrLeft puts the brace to the left of the caption, with its tip pointing right.
    TBrimVCurlyDir FVCurlyDirection = DrLeft;
};

// The red cross and the scribble: figures drawn by our code, stretched over
// the component like a picture.
class TBrimPictureComment : public TBrimComponent, public ICommentCom
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimComponent::TBrimComponent;

protected:
    bool ImplementsCommentCom() const override { return true; }
    // Left empty on purpose, so that no model skin is painted along with the figure.
    void DrawModelSkin(TCanvas &Canvas) override {}
    void DrawCom(TCanvas &Canvas) override { DrawFigure(Canvas, AbsoluteOpacity()); }
    // Receives the absolute opacity from DrawCom. An implementation has to take its measures from
    // Width() and Height(), since this is what makes the figure stretch with the component.
    virtual void DrawFigure(TCanvas &Canvas, float AOpacity) = 0;
};

// The stroke thickness follows the shorter side, so a long, narrow cross keeps thin strokes.
class TBrimRedX : public TBrimPictureComment
{
    Q_OBJECT
public:
    using TBrimPictureComment::TBrimPictureComment;

protected:
    void InitializeCom() override;
    void DrawFigure(TCanvas &Canvas, float AOpacity) override;
};

// The stroke thickness follows the height alone; widening the component only spreads the zigzag
// out.
class TBrimScratchOut : public TBrimPictureComment
{
    Q_OBJECT
public:
    using TBrimPictureComment::TBrimPictureComment;

protected:
    void InitializeCom() override;
    void DrawFigure(TCanvas &Canvas, float AOpacity) override;
};
