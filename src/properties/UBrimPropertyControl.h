#pragma once
// The small controls the property area is built from: one property row, the
// state button at the end of a row's title and the proportion lock between
// the width and height editors.
#include "libs/vxcoms/VXControls.h"
#include "properties/UBrimPropertyTypes.h"

#include <QColor>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QWidget>

class QHBoxLayout;
class TBrimComponent;
class TStateButton;

// One property row: the title part (title and state button) on the left,
// the editor filling the rest or sitting at its left.
class TPropLayout : public QWidget
{
    Q_OBJECT
public:
    explicit TPropLayout(QWidget *AOwner = nullptr);

    TBrimPropObject *PropObject = nullptr;
    QWidget *LeftLayout = nullptr;
    TStateButton *StateButton = nullptr;
    QLabel *TextControl = nullptr;

    // Puts an editor into the row: stretched over the rest of the row, or
    // kept at its own width on the left.
    void AddEditor(QWidget *AEditor, bool AClientAligned);
    QHBoxLayout *EditorLayout() const { return FEditorLayout; }

private:
    QHBoxLayout *FEditorLayout = nullptr;
};

// The button that opens a long text's dialog. It shows the text's first line
// cut to its own width: a long line must neither widen the row past the
// panel nor push the button out of reach.
class TTextLineButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

class TStateButton : public TVXSpeedButton
{
    Q_OBJECT
public:
    explicit TStateButton(QWidget *AParent = nullptr);

    TBrimPropObject *PropObject() const { return FPropObject; }
    void SetPropObject(TBrimPropObject *AValue) { FPropObject = AValue; }
    // Coloured when ACom stores a state for the row's property, grey when it
    // does not; unchanged without a descriptor or a component.
    void RefreshFlag(TBrimComponent *ACom);
    // The resource name of the picture shown (empty before the first one).
    const QString &GlyphName() const { return FGlyphName; }

private:
    void SetGlyph(const QString &AName);

    TBrimPropObject *FPropObject = nullptr;
    QString FGlyphName;
};

// The bracket between the width and height editors; pressing it toggles the
// locked proportion.
class TProportionLocker : public QWidget
{
    Q_OBJECT
public:
    explicit TProportionLocker(QWidget *AOwner = nullptr);

    bool IsSelected() const { return FIsSelected; }
    // By code: repaints, raises nothing.
    void SetIsSelected(bool AValue);
    bool IsHovered() const { return FHovered; }
    // The outline of the bracket for the current size.
    QPainterPath BracketPath() const;
    // The square in the gap of the bracket.
    QRectF GapSquare() const;
    // The square is filled while selected or hovered.
    bool IsSquareFilled() const { return FIsSelected || FHovered; }
    QColor StrokeColor() const { return FIsSelected ? FSelColor : FUnSelColor; }

    TNotifyProc OnChange;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    bool FIsSelected = false;
    QColor FUnSelColor;
    QColor FSelColor;
    QColor FFillColor;
    bool FHovered = false;
};
