/*
 * Declares group classes that all descend from one childable base and therefore may all be left
 * without children. Set-up runs through InitializeCom, and a newly created component also passes
 * through doInitNewCom, which calls the hook for building children. The panel adds brushes, a
 * radius and a hover flag for its drawing. The interactive component adds an open state with saved
 * bounds, and offers its caption for text input.
 */
#pragma once
// Groups between the plain group and the container widgets: a group that
// builds fixed children when first created, a group that may be empty, the
// base of panel-like containers, and the base of components that are not
// drawn in place but opened by interactions.
#include "components/core/UBrimGroup.h"

class TBrimCreateChildableGroup : public TBrimGroup
{
    Q_OBJECT

public:
    using TBrimGroup::TBrimGroup;
    void doInitNewCom() override;
    // Called by doInitNewCom after the base set-up. An override adds the fixed children; the
    // default adds none.
    virtual void doCreateNewComChildren() {}

protected:
    void InitializeCom() override;
};

// Adds no behaviour to its base; it is a separate type that casts and the meta-object system can
// tell apart.
class TBrimCanEmptyGroup : public TBrimCreateChildableGroup
{
    Q_OBJECT

public:
    using TBrimCreateChildableGroup::TBrimCreateChildableGroup;
};

class TBrimPanelGroupBase : public TBrimCreateChildableGroup
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)

public:
    using TBrimCreateChildableGroup::TBrimCreateChildableGroup;
    const TBrush &Fill() const { return FFill; }
    const TStrokeBrush &Stroke() const { return FStroke; }
    float Radius() const { return FRadius; }
    void SetRadius(float AValue);
    bool BackgroundVisible() const { return FBackgroundVisible; }
    // DrawCom reads the flag, so a change shows at the next draw; no repaint is requested here.
    void SetBackgroundVisible(bool AValue) { FBackgroundVisible = AValue; }
    bool VirtualBorderVisible() const { return FVirtualBorderVisible; }
    void SetVirtualBorderVisible(bool AValue);
    bool IsPanelHovered() const { return FIsHovered; }

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
    void doSetIsEditing(bool AValue) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

private:
    float FRadius = 0;
    TBrush FFill;
    TStrokeBrush FStroke;
    bool FBackgroundVisible = true;
    bool FIsHovered = false;
    bool FVirtualBorderVisible = true;
};

class TBrimInvisualInteractiveCom : public TBrimCreateChildableGroup, public IComTextInputer
{
    Q_OBJECT

public:
    using TBrimCreateChildableGroup::TBrimCreateChildableGroup;
    bool IsOpened() const { return FIsOpened; }
    QRectF OldBound() const { return FOldBound; }
    virtual void Open();
    virtual void Close();

    bool doBeforeSkipPage() override;
    QRectF GetAbsoluteRect() const override;
    void doAfterNewComCreated() override;

    // IComTextInputer: the caption, on one line.
    bool IsMultiLineInput() override { return false; }
    QPointF GetInputPos() override { return QPointF(0, 0); }
    QString GetInputText() override { return Caption(); }
    void SetInputText(const QString &AText) override { SetCaption(AText); }
    QString GetInputPropName() override { return QStringLiteral("Caption"); }
    bool CanInputText() override { return true; }
    // The position is ignored: every point counts as part of the input area.
    bool IsPointInInputArea(float, float) override { return true; }

protected:
    void InitializeCom() override;
    bool IsInvisualInteractiveCom() const override { return true; }
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoStartInteraction() override;
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    // Set at the end of Open and cleared at the end of Close.
    bool FIsOpened = false;
    // The bounds from before the last opening; a null rectangle until Open first saves them.
    QRectF FOldBound;
};
