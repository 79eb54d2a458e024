/*
 * Shows two rows of buttons that restack, align and resize the selected components. The table in
 * Rows ties each button to its kind, mode, hint and picture; the constructor, InitialHints and
 * ButtonClick all work from it, so a button's behaviour is set in one place. A click goes to the
 * active group of the page worker, which makes the change. Update has to be called whenever the
 * selection changes, since it alone decides which buttons are enabled.
 */
#include "properties/FrameComLayout.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroupExts.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UUiPictures.h"

#include <QHash>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Also sets the height of the rows and, through them, the fixed height of the panel.
constexpr int kButtonSize = 22;
constexpr int kGlyphSize = 16;

// The layout buttons' pictures come from the program's picture set.
QImage MakeGlyph(const QString &AKind)
{
    static const QHash<QString, QString> pictures = {
        {QStringLiteral("left"), QStringLiteral("align_left")},
        {QStringLiteral("right"), QStringLiteral("align_right")},
        {QStringLiteral("center"), QStringLiteral("align_center")},
        {QStringLiteral("top"), QStringLiteral("align_top")},
        {QStringLiteral("bottom"), QStringLiteral("align_bottom")},
        {QStringLiteral("middle"), QStringLiteral("align_middle")},
        {QStringLiteral("spacehori"), QStringLiteral("space_hori")},
        {QStringLiteral("spacevert"), QStringLiteral("space_vert")},
        {QStringLiteral("horishrink"), QStringLiteral("hori_shrink")},
        {QStringLiteral("horigrow"), QStringLiteral("hori_grow")},
        {QStringLiteral("vertshrink"), QStringLiteral("vert_shrink")},
        {QStringLiteral("vertgrow"), QStringLiteral("vert_grow")},
        {QStringLiteral("front"), QStringLiteral("bring_front")},
        {QStringLiteral("back"), QStringLiteral("send_back")},
        {QStringLiteral("forward"), QStringLiteral("bring_forward")},
        {QStringLiteral("backward"), QStringLiteral("send_backward")},
    };
    // A kind that is not in the table is used as the picture name itself.
    return UiPicture(pictures.value(AKind, AKind), kGlyphSize);
}

} // namespace

// The mode is stored as a plain int, and ButtonClick turns it back into the enum that belongs to
// the row's kind, so the two must match. An empty action name means the hint shows no shortcut.
// Buttons are named by member pointers, which lets one static table serve every panel. A new
// button needs a row here, a place in one of the constructor's groups and an entry in Buttons.
const QList<TLayoutPanel::TButtonRow> &TLayoutPanel::Rows()
{
    using K = TLayoutButtonKind;
    static const QList<TButtonRow> rows = {
        {&TLayoutPanel::Spd_HoriShrink, K::lbSize, CsShrikToSmallestHori, msgHoriMinWidth, "", "horishrink"},
        {&TLayoutPanel::Spd_HoriGrow, K::lbSize, CsGrowToLargestHori, msgHoriMaxWidth, "", "horigrow"},
        {&TLayoutPanel::Spd_VertShrink, K::lbSize, CsShrikToSmallestVert, msgVertMinHeight, "", "vertshrink"},
        {&TLayoutPanel::Spd_VertGrow, K::lbSize, CsGrowToLargestVert, msgVertMaxHeight, "", "vertgrow"},
        {&TLayoutPanel::Spd_Left, K::lbAlignment, CaLeft, msgAlignLeft, "Act_ComLeftAlign", "left"},
        {&TLayoutPanel::Spd_Right, K::lbAlignment, CaRight, msgAlignRight, "Act_ComRightAlign", "right"},
        {&TLayoutPanel::Spd_Center, K::lbAlignment, CaCenter, msgAlignCenter, "Act_ComHoriCenterAlign", "center"},
        {&TLayoutPanel::Spd_Top, K::lbAlignment, CaTop, msgAlignTop, "Act_ComTopAlign", "top"},
        {&TLayoutPanel::Spd_Bottom, K::lbAlignment, CaBottom, msgAlignBottom, "Act_ComBottomAlign", "bottom"},
        {&TLayoutPanel::Spd_Middle, K::lbAlignment, CaMiddle, msgAlignMiddle, "Act_ComVertCenterAlign", "middle"},
        {&TLayoutPanel::Spd_EqualSpaceVert, K::lbAlignment, CaEqualSpaceVert, msgDistributeVert, "Act_ComSpaceVert",
         "spacevert"},
        {&TLayoutPanel::Spd_EqualSpaceHori, K::lbAlignment, CaEqualSpaceHori, msgDistributeHori, "Act_ComSpaceHori",
         "spacehori"},
        {&TLayoutPanel::Spd_BringtoFront, K::lbZOrder, int(TComsZOrderMode::CzBringToFront), msgBringToFront,
         "Act_BringToFront", "front"},
        {&TLayoutPanel::Spd_SendToBack, K::lbZOrder, int(TComsZOrderMode::CzSendToBack), msgSendToBack,
         "Act_SendToBack", "back"},
        {&TLayoutPanel::Spd_BringForward, K::lbZOrder, int(TComsZOrderMode::CzBringForward), msgBringUp,
         "Act_MoveUpLayer", "forward"},
        {&TLayoutPanel::Spd_BackForward, K::lbZOrder, int(TComsZOrderMode::CzBringBackward), msgSendBack,
         "Act_MoveDownLayer", "backward"},
    };
    return rows;
}

TLayoutPanel::TLayoutPanel(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("TLayoutPanel"));
    // Builds one row from two groups of buttons. Their order on screen follows the lists passed
    // in, while the table only supplies each button's details.
    auto rowOf = [this](const QList<TVXSpeedButton *TLayoutPanel::*> &AFirst,
                        const QList<TVXSpeedButton *TLayoutPanel::*> &ASecond, int AFirstGap, int ASecondGap) {
        auto *row = new QWidget(this);
        row->setFixedHeight(kButtonSize);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        auto addGroup = [&](const QList<TVXSpeedButton *TLayoutPanel::*> &AGroup, int AGap) {
            for (int i = 0; i < AGroup.size(); ++i) {
                if (i > 0)
                    h->addSpacing(AGap);
                for (const TButtonRow &r : Rows())
                    if (r.Button == AGroup[i])
                        h->addWidget(this->*(r.Button) = MakeButton(row, r));
            }
        };
        addGroup(AFirst, AFirstGap);
        // The first group takes 4 x 22 plus 3 x 4, which is 100 pixels, so the second starts at
        // 146. Both rows use the same count and gap, which keeps their second groups in line.
        h->addSpacing(46);
        addGroup(ASecond, ASecondGap);
        // Takes up the spare width, so the buttons stay together at the left.
        h->addStretch(1);
        return row;
    };
    Lay_Com_ZOrder = rowOf({&TLayoutPanel::Spd_BringtoFront, &TLayoutPanel::Spd_BringForward,
                            &TLayoutPanel::Spd_BackForward, &TLayoutPanel::Spd_SendToBack},
                           {&TLayoutPanel::Spd_HoriShrink, &TLayoutPanel::Spd_HoriGrow, &TLayoutPanel::Spd_VertShrink,
                            &TLayoutPanel::Spd_VertGrow},
                           4, 6);
    Layout1 = rowOf({&TLayoutPanel::Spd_Left, &TLayoutPanel::Spd_Center, &TLayoutPanel::Spd_Right,
                     &TLayoutPanel::Spd_EqualSpaceHori},
                    {&TLayoutPanel::Spd_Top, &TLayoutPanel::Spd_Middle, &TLayoutPanel::Spd_Bottom,
                     &TLayoutPanel::Spd_EqualSpaceVert},
                    4, 6);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(Lay_Com_ZOrder);
    v->addWidget(Layout1);
    // Two rows of 22 and the spacing of 4 between them give 48.
    setFixedHeight(2 * kButtonSize + 4);
    // Goes through the whole table, so it can run only after both rows have created their buttons.
    InitialHints();
    // With nothing selected yet, all buttons start disabled.
    Update({});
}

TVXSpeedButton *TLayoutPanel::MakeButton(QWidget *AParent, const TButtonRow &ARow)
{
    auto *b = new TVXSpeedButton(AParent);
    b->setFixedSize(kButtonSize, kButtonSize);
    b->SetBorderVisible(false);
    b->SetBitmapSize(kGlyphSize);
    b->SetBitmap(MakeGlyph(QLatin1String(ARow.Glyph)));
    // The click handler keeps its own copy, so it does not depend on how long the caller's row
    // lives.
    const TButtonRow row = ARow;
    connect(b, &QAbstractButton::clicked, this, [this, row] { ButtonClick(row); });
    return b;
}

// Update enables and disables through this list, so a button left out of it would keep its state
// whatever is selected.
QList<TVXSpeedButton *> TLayoutPanel::Buttons() const
{
    return {Spd_HoriShrink, Spd_HoriGrow, Spd_VertShrink, Spd_VertGrow, Spd_Left, Spd_Right, Spd_Center, Spd_Top,
            Spd_Bottom, Spd_Middle, Spd_EqualSpaceVert, Spd_EqualSpaceHori, Spd_BringtoFront, Spd_SendToBack,
            Spd_BringForward, Spd_BackForward};
}

// Adds the shortcut in brackets when the row has an action and ShortcutOf knows keys for it:
// "Align left" with Ctrl+L becomes "Align left (Ctrl+L)". The text is put together here and not on
// display, so changed shortcuts show up only after another call.
void TLayoutPanel::InitialHints()
{
    for (const TButtonRow &r : Rows()) {
        QString hint = MessageStrs[TBrimMessageID(r.Message)];
        if (*r.ActionName && ShortcutOf) {
            const QString keys = ShortcutOf(QLatin1String(r.ActionName));
            if (!keys.isEmpty())
                hint += QStringLiteral(" (") + keys + QLatin1Char(')');
        }
        HintManager()->SetHint(this->*(r.Button), hint);
    }
}

// Leaves out components destroyed since the last Update, so the result can be shorter than the
// list given there.
QList<TBrimComponent *> TLayoutPanel::Selection() const
{
    QList<TBrimComponent *> result;
    for (const QPointer<TBrimComponent> &c : FSelComs)
        if (c)
            result.append(c.data());
    return result;
}

// Enables nothing for an empty selection and everything for two or more components. A single
// component gets the stacking buttons only, as aligning and matching sizes need others to compare
// with.
void TLayoutPanel::Update(const QList<TBrimComponent *> &ASelection)
{
    // ButtonClick passes the result of Selection, which is a separate list, so clearing the stored
    // one does not empty the argument.
    FSelComs.clear();
    for (TBrimComponent *c : ASelection)
        FSelComs.append(c);
    const QList<TVXSpeedButton *> all = Buttons();
    auto enableAll = [&all](bool AValue) {
        for (TVXSpeedButton *b : all)
            b->setEnabled(AValue);
    };
    if (ASelection.isEmpty()) {
        enableAll(false);
        return;
    }
    if (ASelection.size() >= 2) {
        enableAll(true);
        return;
    }
    TBrimComponent *c = ASelection.first();
    // A component of this kind gets no buttons when it is selected alone, not even those for
    // stacking.
    if (dynamic_cast<TBrimInvisualInteractiveCom *>(c)) {
        enableAll(false);
        return;
    }
    enableAll(false);
    for (TVXSpeedButton *b : {Spd_BringtoFront, Spd_SendToBack, Spd_BringForward, Spd_BackForward})
        b->setEnabled(true);
    // Position 0 is the back of the group, so there is nothing to move behind.
    if (c->ZOrder() == 0) {
        Spd_SendToBack->setEnabled(false);
        Spd_BackForward->setEnabled(false);
    }
    // A component without a parent group counts as the only one.
    const int siblings = c->ParentGroup() ? int(c->ParentGroup()->Items().size()) : 1;
    // Among three siblings, position 2 is the front. An only child is at 0, which is both back and
    // front, so all four stacking buttons end up disabled.
    if (c->ZOrder() == siblings - 1) {
        Spd_BringtoFront->setEnabled(false);
        Spd_BringForward->setEnabled(false);
    }
}

// The kind picks both the group operation and the enum that the stored mode is cast to.
void TLayoutPanel::ButtonClick(const TButtonRow &ARow)
{
    switch (ARow.Kind) {
    case TLayoutButtonKind::lbZOrder:
        Edit_Com_ZOrder(TComsZOrderMode(ARow.Mode));
        // the z-order buttons follow the new position
        Update(Selection());
        break;
    case TLayoutButtonKind::lbAlignment:
        Edit_Com_Alignment(TComsAlignment(ARow.Mode));
        break;
    case TLayoutButtonKind::lbSize:
        Edit_Com_Size(TComsSizeMode(ARow.Mode));
        break;
    }
}

// Does nothing without a page worker or an active group. The selection kept in this panel is not
// passed on; it only serves to enable the buttons.
void TLayoutPanel::Edit_Com_ZOrder(TComsZOrderMode AMode)
{
    if (FPageWorker && FPageWorker->ActiveGroup())
        FPageWorker->ActiveGroup()->ChangeComsZOrder(AMode);
}

void TLayoutPanel::Edit_Com_Alignment(TComsAlignment AMode)
{
    if (FPageWorker && FPageWorker->ActiveGroup())
        FPageWorker->ActiveGroup()->ChangeComsAlignment(AMode);
}

void TLayoutPanel::Edit_Com_Size(TComsSizeMode AMode)
{
    if (FPageWorker && FPageWorker->ActiveGroup())
        FPageWorker->ActiveGroup()->ChangeComsSize(AMode, 0);
}
