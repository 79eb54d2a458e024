/*
 * Keeps one of four library buttons selected and toggles the expand state of the library area.
 * Mouse releases on the plain widgets arrive in eventFilter, which sends them to LibButtonClick or
 * Rect_LayoutClick. A library choice, by click or through SetLibType, ends in RefreshButtons,
 * which restyles all four buttons and then notifies the owner. The expand state runs through
 * SetLibsExpandState in the same way, with its own callback.
 */
#include "FrameLibButtonBar.h"

#include "UShellGlyphs.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/VxCallout.h"
#include "pcommon/language/UMessageID.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// Names of dynamic properties. The tag holds the button's TLibType as an int and is also how
// eventFilter recognises a library button.
const char *const TagProperty = "libTag";
const char *const NormalGlyph = "normalGlyph";
const char *const CheckedGlyph = "checkedGlyph";

// Gives a stylesheet declaration with alpha first: 0xFFD9D9D9 becomes
// "background-color:#ffd9d9d9;", and 0x00000000 is fully transparent.
QString Fill(quint32 argb)
{
    return QStringLiteral("background-color:%1;").arg(QColor::fromRgba(argb).name(QColor::HexArgb));
}
} // namespace

TFrame_LibButtonBar::TFrame_LibButtonBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frame_LibButtonBar"));
    setFixedHeight(24);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Rect_Title = new QWidget(this);
    Rect_Title->setObjectName(QStringLiteral("Rect_Title"));
    Rect_Title->setAttribute(Qt::WA_StyledBackground);
    // The #Rect_Title selector confines the rule to this widget; without it the children would
    // take on the border too.
    Rect_Title->setStyleSheet(QStringLiteral("#Rect_Title{") + Fill(0xFFD9D9D9) +
                              QStringLiteral("border-bottom:1px solid #C8C8C8;}"));
    outer->addWidget(Rect_Title);
    auto *h = new QHBoxLayout(Rect_Title);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    // Builds a button with two stacked glyphs, grey on page 0 and coloured on page 1.
    // RefreshButtons and ShowsCheckedGlyph rely on that page order, and the object name serves as
    // the selector of the button's stylesheet.
    auto makeButton = [&](QWidget *&target, const char *name, int tag, const QString &glyph) {
        target = new QWidget(Rect_Title);
        target->setObjectName(QLatin1String(name));
        target->setAttribute(Qt::WA_StyledBackground);
        target->setFixedSize(35, 24);
        target->setProperty(TagProperty, tag);
        target->setCursor(Qt::PointingHandCursor);
        auto *stack = new QStackedLayout(target);
        auto *normal = new QLabel(target);
        normal->setAlignment(Qt::AlignCenter);
        normal->setPixmap(QPixmap::fromImage(ShellGlyph(glyph, QColor(0x59, 0x59, 0x59))));
        auto *checked = new QLabel(target);
        checked->setAlignment(Qt::AlignCenter);
        checked->setPixmap(QPixmap::fromImage(ShellGlyph(glyph, QColor(0xFE, 0x40, 0x66))));
        stack->addWidget(normal);
        stack->addWidget(checked);
        target->setProperty(NormalGlyph, QVariant::fromValue<QObject *>(normal));
        target->setProperty(CheckedGlyph, QVariant::fromValue<QObject *>(checked));
        // A plain QWidget has no clicked signal, so the bar listens to the button's events itself.
        target->installEventFilter(this);
        h->addWidget(target);
    };
    makeButton(Rect_Components, "Rect_Components", LtCom, QStringLiteral("lib_components"));
    makeButton(Rect_Icons, "Rect_Icons", LtIcon, QStringLiteral("lib_icons"));
    makeButton(Rect_Masters, "Rect_Masters", LtMaster, QStringLiteral("lib_masters"));
    makeButton(Rect_Libs, "Rect_Libs", LtUserLibs, QStringLiteral("lib_mine"));
    // The stretch pushes the expand button to the right edge.
    h->addStretch(1);
    Rect_Layout = new QWidget(Rect_Title);
    Rect_Layout->setObjectName(QStringLiteral("Rect_Layout"));
    Rect_Layout->setFixedSize(24, 24);
    Rect_Layout->setCursor(Qt::PointingHandCursor);
    Rect_Layout->installEventFilter(this);
    auto *lay = new QHBoxLayout(Rect_Layout);
    lay->setContentsMargins(0, 0, 0, 0);
    Img_Max = new QLabel(Rect_Layout);
    Img_Max->setPixmap(QPixmap::fromImage(ShellGlyph(QStringLiteral("expand_up"), QColor(0x59, 0x59, 0x59), 12)));
    Img_Restore = new QLabel(Rect_Layout);
    Img_Restore->setPixmap(QPixmap::fromImage(ShellGlyph(QStringLiteral("expand_down"), QColor(0x59, 0x59, 0x59), 12)));
    lay->addWidget(Img_Max, 0, Qt::AlignCenter);
    lay->addWidget(Img_Restore, 0, Qt::AlignCenter);
    h->addWidget(Rect_Layout);

    FLibsExpandState = esNormal;
    ResetString();
    // The callbacks are still empty during construction, so this run only styles the buttons. An
    // owner learns the initial library from LibType(), not from a notification.
    RefreshButtons();
    Img_Max->setVisible(true);
    Img_Restore->setVisible(false);
}

bool TFrame_LibButtonBar::eventFilter(QObject *obj, QEvent *e)
{
    // The type is tested first, since only then may the event be cast to QMouseEvent.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        auto *w = qobject_cast<QWidget *>(obj);
        if (w == Rect_Layout)
            Rect_LayoutClick();
        else if (w && w->property(TagProperty).isValid())
            LibButtonClick(w);
    }
    return QWidget::eventFilter(obj, e);
}

void TFrame_LibButtonBar::ResetString()
{
    const QString suffix = QStringLiteral(" (Ctrl+Tab)");
    HintManager()->SetHint(Rect_Components, MessageStrs[msgComs] + suffix);
    HintManager()->SetHint(Rect_Icons, MessageStrs[msgIcon] + suffix);
    HintManager()->SetHint(Rect_Libs, MessageStrs[msgUserLib] + suffix);
    HintManager()->SetHint(Rect_Masters, MessageStrs[msgMaster] + suffix);
    UpdateExpandHint();
}

void TFrame_LibButtonBar::UpdateExpandHint()
{
    // The hint names what a click will do, not the present state: at esMax it offers to restore.
    HintManager()->SetHint(Rect_Layout,
                           FLibsExpandState == esMax ? MessageStrs[msgRestore] : MessageStrs[msgMaximize]);
}

void TFrame_LibButtonBar::LibButtonClick(QWidget *AButton)
{
    // No comparison with the old value, so a click on the selected button notifies the owner
    // again; SetLibType behaves alike.
    FLibType = TLibType(AButton->property(TagProperty).toInt());
    RefreshButtons();
}

void TFrame_LibButtonBar::SetLibType(TLibType Value)
{
    FLibType = Value;
    RefreshButtons();
}

bool TFrame_LibButtonBar::ShowsCheckedGlyph(QWidget *AButton) const
{
    auto *stack = qobject_cast<QStackedLayout *>(AButton->layout());
    return stack && stack->currentIndex() == 1;
}

void TFrame_LibButtonBar::RefreshButtons()
{
    // Stays true through the callback below, so code called from there can see through IsBlocked()
    // that a switch is still running.
    FIsBlocked = true;
    for (QWidget *button : {Rect_Components, Rect_Icons, Rect_Libs, Rect_Masters}) {
        // Compares the tag with FLibType, so the member must be set before this method is called.
        const bool selected = button->property(TagProperty).toInt() == FLibType;
        button->setStyleSheet(QLatin1Char('#') + button->objectName() + QLatin1Char('{') +
                              Fill(selected ? 0xFFFAFAFA : 0x00000000) + QLatin1Char('}'));
        if (selected)
            button->raise();
        else
            button->lower();
        if (auto *stack = qobject_cast<QStackedLayout *>(button->layout()))
            stack->setCurrentIndex(selected ? 1 : 0);
    }
    // At most one callback runs: LibTypeChangedProc is used only when OnLibTypeChanged is not set.
    if (OnLibTypeChanged)
        OnLibTypeChanged(FLibType);
    else if (LibTypeChangedProc)
        LibTypeChangedProc(FLibType);
    FIsBlocked = false;
}

void TFrame_LibButtonBar::Rect_LayoutClick()
{
    // A state other than esMax goes to esMax, so repeated clicks alternate between esMax and
    // esNormal.
    SetLibsExpandState(FLibsExpandState == esMax ? esNormal : esMax);
}

void TFrame_LibButtonBar::SetLibsExpandState(TLibsExpandState Value)
{
    // The owner is told only of a real change, and the member is set first so that the callback
    // already reads the new state.
    if (Value != FLibsExpandState) {
        FLibsExpandState = Value;
        if (OnLibsExpandStateChageProc)
            OnLibsExpandStateChageProc(Value);
    }
    // Hint and glyphs are refreshed even without a change and read the member instead of Value, so
    // they also fit if the callback has set another state meanwhile.
    UpdateExpandHint();
    // The two tests are opposites, so exactly one glyph is switched on: Img_Restore at esMax,
    // otherwise Img_Max.
    Img_Max->setVisible(FLibsExpandState != esMax);
    Img_Restore->setVisible(FLibsExpandState == esMax);
}
