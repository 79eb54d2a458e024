#pragma once
// Editing component properties in the main window's property panels the way
// a user does: a click selects the component, each row's own editor takes
// the new value (typing with Enter or Tab, a click on an icon button or a
// check box, a list entry, a colour typed into the colour popup).
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "app/UWorkArea.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxNumbers.h"
#include "navigation/FrameOutlineTreeView.h"
#include "navigation/UOutlineTreeItem.h"
#include "options/UBrimLakeOptions.h"
#include "properties/UBrimControls.h"
#include "properties/UBrimPropDescriptions.h"
#include "properties/UBrimPropertyBuilder.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/UPropPanelContainer.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/colors/UBrimColorSelectors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace brim::test {

inline bool SameValue(const TPropDescription &ADesc, const QVariant &A, const QVariant &B)
{
    const QVariant a = ADesc.ToValueType(A);
    const QVariant b = ADesc.ToValueType(B);
    if (!a.isValid() || !b.isValid())
        return false;
    if (ADesc.Kind == TPropValueKind::Range || ADesc.Kind == TPropValueKind::Number)
        return std::fabs(a.toDouble() - b.toDouble()) < 0.01;
    return a == b;
}

inline std::string Show(const QVariant &AValue)
{
    return AValue.toString().toStdString();
}

class PropertyEditingFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GetAppOption()->IsRightPanelVisible = true;
        ShowWindow(1400, 1000);
        // The text dialog of long texts answers as a user typing into it would.
        TPropertyValueBuidler::InputTextHook = [this](const QString &, QString &AText, bool AIsMultiLine) {
            if (!TypedLongText.isEmpty())
                AText = TypedLongText;
            else
                AText = AIsMultiLine ? QStringLiteral("Walk one\r\nWalk two\r\nWalk three") : QStringLiteral("Walk one");
            return true;
        };
    }
    void TearDown() override
    {
        TPropertyValueBuidler::InputTextHook = SavedHook;
        MainWindowFixture::TearDown();
    }

    TBrimComponent *ComByID(const QString &AID) const
    {
        for (TBrimComponent *item : W()->RootGroup()->Items())
            if (item->ID() == AID)
                return item;
        return nullptr;
    }

    // The editor of a property's shown row, or none.
    QWidget *RowEditor(const QString &AProp) const
    {
        for (TBrimPropPanelBase *panel : Panels())
            if (TBrimPropObject *obj = panel->Builder()->FindPropObject(AProp))
                if (TPropLayout *row = panel->RowOf(AProp); row && row->isVisible())
                    return obj->PropControl();
        return nullptr;
    }

    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    TBrimPageWorker *W() const { return Window->PageWorker(); }

    QList<TBrimPropPanelBase *> Panels() const
    {
        TBrimPropPanelContainer *c = Window->PropPanelContainer();
        return {c->PositionPanel(), c->SizePanel(), c->TextFontNamePanel(), c->TextPanel2(), c->CommonPropPanel()};
    }

    // No shown panel holds another component.
    bool PanelsShowNoOther(TBrimComponent *ACom) const
    {
        for (TBrimPropPanelBase *panel : Panels())
            if (panel->isVisible() && panel->Builder()->ComList() != QList<TBrimComponent *>{ACom})
                return false;
        return true;
    }

    // The panels have loaded the selected component; one that offers no row
    // at all leaves every panel hidden.
    bool PanelsLoad(TBrimComponent *ACom) const
    {
        return QTest::qWaitFor([&] { return PanelsShow(ACom); }, 5000) || PanelsShowNoOther(ACom);
    }

    // Every shown panel has loaded the component, and one at least is shown
    // (panels load on their own turn).
    bool PanelsShow(TBrimComponent *ACom) const
    {
        int shown = 0;
        for (TBrimPropPanelBase *panel : Panels()) {
            if (!panel->isVisible())
                continue;
            if (panel->Builder()->ComList() != QList<TBrimComponent *>{ACom})
                return false;
            ++shown;
        }
        return shown > 0;
    }

    // The part of the page view that shows the page: inside the rulers and
    // the scroll bars.
    QRectF ShownArea() const
    {
        const QRectF area = PageWorkContainerOf(View())->ScrollArea()->AbsoluteRect();
        return area.adjusted(0, 0, -ScrollBarSize, -ScrollBarSize);
    }

    // A spot of the shown page that no component covers: a corner of the
    // part of the page the view shows (a tall page's own corner may lie out
    // of sight).
    QPointF EmptySpot() const
    {
        TBrimGroup *root = W()->RootGroup();
        const QRectF page(root->LocalToAbsolute(QPointF(0, 0)), root->LocalToAbsolute(QPointF(root->Width(), root->Height())));
        const QRectF shown = ShownArea().intersected(page);
        const auto &items = root->Items();
        for (const QPointF &corner : {shown.bottomRight() + QPointF(-8, -8), shown.bottomLeft() + QPointF(8, -8),
                                      shown.topRight() + QPointF(-8, 8)}) {
            if (std::none_of(items.begin(), items.end(),
                             [&corner](TBrimComponent *c) { return c->AbsoluteRect().adjusted(-4, -4, 4, 4).contains(corner); })) {
                return corner;
            }
        }
        return shown.bottomRight() - QPointF(8, 8);
    }

    // Turns the wheel over an empty spot of the page until the component's
    // point lies in the shown area, as a user scrolls to a component (Shift
    // turns it sideways).
    bool ScrollToShow(TBrimComponent *ACom, const QPointF &ALocal)
    {
        const QRectF inner = ShownArea().adjusted(20, 20, -20, -20);
        for (int turn = 0; turn < 5000; ++turn) {
            const QPointF at = ACom->LocalToAbsolute(ALocal);
            if (inner.contains(at))
                return true;
            const bool sideways = at.y() >= inner.top() && at.y() <= inner.bottom();
            const qreal off = sideways ? (at.x() < inner.left() ? 1 : -1) : (at.y() < inner.top() ? 1 : -1);
            const QPoint spot = View()->mapFromScene(EmptySpot());
            if (!brim::test::UserWheel(View()->viewport(), spot, QPoint(0, int(off * 120)),
                                       sideways ? Qt::ShiftModifier : Qt::NoModifier))
                return false;
            if (!QTest::qWaitFor([&] { return ACom->LocalToAbsolute(ALocal) != at; }, 2000)) {
                ADD_FAILURE() << "the wheel does not scroll the page towards " << ACom->TypeID().toStdString();
                return false;
            }
        }
        return false;
    }

    // A click where the component shows, as a user selects it.
    bool ClickToSelect(TBrimComponent *ACom)
    {
        // The window has the focus, as it has for a user at work in it.
        Window->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(Window.get())); // offscreen windows may never report it
        TBrimGroup *root = W()->RootGroup();
        // A click on the empty page first, so that another component's
        // selection frame does not take the click.
        const QPointF empty = EmptySpot();
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(empty));
        EXPECT_TRUE(QTest::qWaitFor([root] { return root->SelItems().isEmpty(); }, 60000)) << "a click on empty canvas selects nothing";
        const QRectF r(QPointF(0, 0), QSizeF(ACom->Width(), ACom->Height()));
        const QList<QPointF> points = {r.center(), QPointF(r.left() + 3, r.top() + 3),
                                       QPointF(r.right() - 3, r.bottom() - 3), QPointF(r.center().x(), r.top() + 3)};
        for (const QPointF &p : points) {
            if (!ScrollToShow(ACom, p))
                continue;
            const QPointF scene = ACom->LocalToAbsolute(p);
            brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(scene));
            if (QTest::qWaitFor([&] { return root->SelItems() == QList<TBrimComponent *>{ACom}; }, 2000))
                return PanelsLoad(ACom);
        }
        // Components that show nothing on the canvas (a timer) are chosen in
        // the outline, as a user does.
        {
            QStringList sel;
            for (TBrimComponent *c : root->SelItems())
                sel << c->TypeID();
            QWidget *popup = QApplication::activePopupWidget();
            std::printf("  %s: canvas clicks selected [%s], popup %s, at %g,%g size %gx%g\n", qPrintable(ACom->TypeID()),
                        qPrintable(sel.join(QLatin1Char(','))), popup ? popup->metaObject()->className() : "none",
                        ACom->X(), ACom->Y(), ACom->Width(), ACom->Height());
        }
        auto *outline = qobject_cast<TOutlineTreeView *>(Window->OutlineTree());
        if (!outline)
            return false;
        TOutlineTreeItem *row = nullptr;
        if (!QTest::qWaitFor([&] { return (row = outline->RootItem()->FindItemByCom(ACom)) != nullptr; }, 3000))
            return false;
        outline->ScrollToItems({row});
        brim::test::UserClick(outline->ContentScollBox()->viewport(), Qt::LeftButton, {},
                          outline->ContentScollBox()->mapFromScene(row->LocalToAbsolute(QPointF(120, 12))));
        return QTest::qWaitFor([&] { return root->SelItems() == QList<TBrimComponent *>{ACom}; }, 2000) &&
               PanelsLoad(ACom);
    }

    // A click as soon as a user could give it: a panel that has just loaded
    // lays its rows out on its next turn.
    static bool ClickWhenReady(QWidget *AWidget, Qt::MouseButton AButton = Qt::LeftButton,
                               Qt::KeyboardModifiers AModifiers = {}, QPoint APos = QPoint())
    {
        static_cast<void>(QTest::qWaitFor([&] { return brim::test::IsUserClickable(AWidget, APos); }, 3000));
        return brim::test::UserClick(AWidget, AButton, AModifiers, APos);
    }

    // Nothing is typed when the click that gives the editor the focus is refused.
    static bool TypeInto(QWidget *AEditor, const QString &AText, Qt::Key AEnd)
    {
        if (!ClickWhenReady(AEditor, Qt::LeftButton))
            return false;
        AEditor->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(AEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(AEditor, AText);
        QTest::keyClick(AEditor, AEnd);
        return true;
    }

    // Closes what an edit that went wrong left open, as a user does, so that
    // one fault does not spoil the edits after it: Escape to the open list.
    static void DismissPopups()
    {
        for (int i = 0; i < 5; ++i) {
            QWidget *popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            QWidget *focus = popup->focusWidget();
            QTest::keyClick(focus ? focus : popup, Qt::Key_Escape);
            static_cast<void>(QTest::qWaitFor([popup] { return QApplication::activePopupWidget() != popup; }, 3000));
        }
    }

    // Opens the list with a click and moves to the entry with the arrow keys,
    // Return choosing it.
    static bool ChooseListEntry(QComboBox *ACombo, int AIndex)
    {
        ClickWhenReady(ACombo, Qt::LeftButton);
        QAbstractItemView *popup = ACombo->view();
        if (!QTest::qWaitFor([popup] { return popup->isVisible(); }, 3000))
            return false;
        const int from = popup->currentIndex().isValid() ? popup->currentIndex().row() : ACombo->currentIndex();
        for (int i = from; i < AIndex; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        for (int i = from; i > AIndex; --i)
            QTest::keyClick(popup, Qt::Key_Up);
        QTest::keyClick(popup, Qt::Key_Return);
        const bool closed = QTest::qWaitFor([popup] { return !popup->isVisible(); }, 3000);
        if (!closed || ACombo->currentIndex() != AIndex)
            std::printf("  list entry %d of %d: popup %s, current %d\n", AIndex, int(ACombo->count()),
                        closed ? "closed" : "open", ACombo->currentIndex());
        return closed && ACombo->currentIndex() == AIndex;
    }

    static int OtherEntry(const QComboBox *ACombo)
    {
        for (int i = 0; i < ACombo->count(); ++i)
            if (i != ACombo->currentIndex())
                return i;
        return -1;
    }

    // Gives the row a new value through its editor; the value the component
    // must then hold, or an invalid value with AWhy set.
    QVariant Edit(TBrimComponent *ACom, const TPropDescription &ADesc, QWidget *AEditor, std::string &AWhy)
    {
        const QVariant old = ADesc.Read(ACom);
        switch (ADesc.Kind) {
        case TPropValueKind::Boolean: {
            auto *box = qobject_cast<QCheckBox *>(AEditor);
            ClickWhenReady(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
            return !old.toBool();
        }
        case TPropValueKind::Enumeration:
        case TPropValueKind::ItemIndex:
        case TPropValueKind::FontWeight: {
            auto *combo = qobject_cast<QComboBox *>(AEditor);
            const int i = OtherEntry(combo);
            if (i < 0) {
                AWhy = "the list offers no other entry";
                return {};
            }
            if (!ChooseListEntry(combo, i)) {
                AWhy = "the list entry could not be chosen";
                return {};
            }
            if (ADesc.Kind == TPropValueKind::Enumeration)
                return ADesc.Enum.value(combo->itemData(i).toInt());
            if (ADesc.Kind == TPropValueKind::FontWeight)
                return combo->itemText(i);
            return ACom->inherits("TBrimComboBox") ? i + 1 : i - 1;
        }
        case TPropValueKind::IconEnumeration:
        case TPropValueKind::IconObject: {
            auto *group = qobject_cast<TIconEnumGroup *>(AEditor);
            for (int v = 0; v < group->Items().size(); ++v) {
                TVXSpeedButton *b = group->Items()[v];
                if (b->IsChecked() || !b->isVisible())
                    continue;
                ClickWhenReady(b, Qt::LeftButton);
                if (group->DataTypeKind() == tkSet)
                    return int(SetTextToValue(group->SetType(), group->CheckedSetText()));
                return group->DataPropInfo().isValid() ? group->DataPropInfo().enumerator().value(v) : v;
            }
            AWhy = "no icon button left to press";
            return {};
        }
        case TPropValueKind::Set: {
            auto *panel = qobject_cast<TSetPropPanel *>(AEditor);
            // An unchecked member is checked; when all are, the first is unchecked.
            for (const bool checked : {false, true})
                for (const QString &member : panel->TypeInfo().Members)
                    if (TVxCheckBox *box = panel->Box(member); box && box->isVisible() && box->isChecked() == checked) {
                        ClickWhenReady(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                        return panel->Value();
                    }
            AWhy = "the set shows no member";
            return {};
        }
        case TPropValueKind::BorderSides: {
            auto *sel = qobject_cast<TRectangleBorderModeSelector *>(AEditor);
            ClickWhenReady(sel, Qt::LeftButton);
            if (!QTest::qWaitFor([sel] { return sel->PopupFrame()->isVisible(); }, 3000)) {
                AWhy = "the sides popup did not open";
                return {};
            }
            TRectangleBorderShower *left = sel->Panel()->FLeftBorder;
            ClickWhenReady(left, Qt::LeftButton, {}, left->rect().center());
            // A click outside closes the popup.
            ClickWhenReady(sel, Qt::LeftButton);
            if (sel->PopupFrame()->isVisible())
                sel->PopupFrame()->hide();
            TShapeBorderModes modes;
            for (TShapeBorderMode m : {bmLeft, bmTop, bmRight, bmBottom})
                if (sel->Border() & (1 << int(m)))
                    modes.Include(m);
            return ShapeBorderModesToStr(modes);
        }
        case TPropValueKind::Range:
        case TPropValueKind::Number: {
            auto *spin = qobject_cast<TVxSpinBox *>(AEditor);
            const double step = spin->singleStep() > 0 ? spin->singleStep() : 1;
            // One step up, else down (some bounds follow the size: a corner
            // radius), else three.
            double v = old.toDouble();
            for (const double d : {step, -step, 3 * step, -3 * step}) {
                v = std::clamp(old.toDouble() + d, spin->minimum(), spin->maximum());
                if (std::fabs(v - old.toDouble()) >= 1e-6)
                    break;
            }
            if (std::fabs(v - old.toDouble()) < 1e-6) {
                AWhy = "the spin box allows no other value than " + Show(old) + " (" +
                       std::to_string(spin->minimum()) + " to " + std::to_string(spin->maximum()) + ")";
                return {};
            }
            QLineEdit *edit = spin->findChild<QLineEdit *>();
            if (!TypeInto(edit, spin->locale().toString(v, 'f', spin->decimals()), Qt::Key_Return)) {
                AWhy = "the spin box could not be clicked";
                return {};
            }
            return v;
        }
        case TPropValueKind::FontSize: {
            auto *combo = qobject_cast<TNumberComboEdit *>(AEditor);
            const int v = old.toInt() == 18 ? 20 : 18;
            if (!TypeInto(combo->lineEdit(), QString::number(v), Qt::Key_Return)) {
                AWhy = "the size could not be clicked";
                return {};
            }
            return v;
        }
        case TPropValueKind::Text: {
            const QString text = ADesc.Name == QLatin1String("ExternalURL")
                                     ? QStringLiteral("https://walk.example/page")
                                     : QStringLiteral("Walk ") + ADesc.Name;
            if (!TypeInto(AEditor, text, Qt::Key_Return)) {
                AWhy = "the text could not be clicked";
                return {};
            }
            return text;
        }
        case TPropValueKind::LongText: {
            // A chart takes data lines (a value and a colour); a text without
            // a value gives its default data back.
            TypedLongText = ACom->inherits("TBrimChartBase") ? QStringLiteral("30,#3A7B5C\r\n50\r\n20") : QString();
            ClickWhenReady(AEditor, Qt::LeftButton);
            const QString typed = TypedLongText;
            TypedLongText.clear();
            if (!typed.isEmpty())
                return typed;
            return HasMultilineText(ACom) || ADesc.Name == QLatin1String("RemarkText")
                       ? QStringLiteral("Walk one\r\nWalk two\r\nWalk three")
                       : QStringLiteral("Walk one");
        }
        case TPropValueKind::FontFamily: {
            auto *font = qobject_cast<TFontSelector *>(AEditor);
            // The face gives way to the list once the list has been opened.
            ClickWhenReady(font->Face()->isVisible() ? font->Face() : static_cast<QWidget *>(font->Combobox()));
            TVxComboBox *combo = font->Combobox();
            if (!QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 3000)) {
                AWhy = "the font list did not open";
                return {};
            }
            int i = OtherEntry(combo);
            combo->hidePopup();
            if (i < 0 || !ChooseListEntry(combo, i)) {
                AWhy = "no other font could be chosen";
                return {};
            }
            return combo->itemText(i);
        }
        case TPropValueKind::Color: {
            auto *box = qobject_cast<TVxComboColorBox *>(AEditor);
            ClickWhenReady(box, Qt::LeftButton);
            if (!QTest::qWaitFor([box] { return box->IsPopupShown(); }, 3000)) {
                QWidget *top = Window->childAt(box->mapTo(Window.get(), box->rect().center()));
                AWhy = std::string("the colour popup did not open; at the box: ") +
                       (top ? top->metaObject()->className() : "nothing") + " " +
                       std::to_string(box->width()) + "x" + std::to_string(box->height()) +
                       (box->isVisibleTo(Window.get()) ? " visible" : " hidden");
                QWidget *aw = QApplication::activeWindow();
                AWhy += std::string(" active window ") + (aw ? aw->metaObject()->className() : "none") +
                        (aw && aw->isVisible() ? " shown" : " not shown") + " popup parent " +
                        (box->PopupPanel()->parentWidget() ? box->PopupPanel()->parentWidget()->metaObject()->className() : "none");
                return {};
            }
            const QString hex = (old.toUInt() & 0xFFFFFF) == 0x3A7B5C ? QStringLiteral("5C3A7B") : QStringLiteral("3A7B5C");
            const bool typed = TypeInto(box->HexEdit(), hex, Qt::Key_Return);
            const quint32 shown = box->Color();
            box->Close(true);
            if (!typed) {
                AWhy = "the colour's hex field could not be clicked";
                return {};
            }
            return QVariant::fromValue<quint32>(shown);
        }
        case TPropValueKind::TextEnumeration:
        case TPropValueKind::None:
            break;
        }
        AWhy = std::string("no editing gesture for ") + PropValueKindName(ADesc.Kind);
        return {};
    }

    // The rows the panels show for the selection, the panel's order.
    QList<QPair<TBrimPropPanelBase *, TBrimPropObject *>> OfferedRows() const
    {
        QList<QPair<TBrimPropPanelBase *, TBrimPropObject *>> rows;
        for (TBrimPropPanelBase *panel : Panels())
            for (TBrimPropObject *obj : panel->Builder()->PropObjects())
                if (TPropLayout *row = panel->RowOf(obj->PropName()); row && row->isVisible() && obj->PropControl())
                    rows.append({panel, obj});
        return rows;
    }


    const std::function<bool(const QString &, QString &, bool)> SavedHook = TPropertyValueBuidler::InputTextHook;
    // What the long-text dialog answers next, when not the walk's own text.
    QString TypedLongText;
};

} // namespace brim::test
