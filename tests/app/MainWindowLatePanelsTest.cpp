// The window starts without the component face of the property area and
// without any colour popup: both are made when first needed. The first click
// on a component must still show its values at once, the first click on a
// colour box must open a working popup, a panel made after a language
// switch reads the new language, and its editors take their place in the
// tab order where the property area stands.
#include "PropertyEditing.h"

#include "pcommon/language/UBrimLanguage.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UPageLinkPanel.h"

#include <QLabel>

namespace {

class MainWindowLatePanelsTest : public brim::test::PropertyEditingFixture
{
protected:
    void TearDown() override
    {
        PropertyEditingFixture::TearDown();
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
    }

    // A shape on a new project's page, with colours and a size of its own,
    // put there without selecting it.
    TBrimComponent *PlaceShape()
    {
        if (!OpenNewProject(QStringLiteral("Late.bl")))
            return nullptr;
        TBrimComponent *shape = W()->RootGroup()->CreateNewCom(QStringLiteral("Shape"), QPointF(60, 80), true, QString());
        if (!shape)
            return nullptr;
        shape->SetWidth(137);
        shape->SetHeight(59);
        shape->SetColor(0xFF2060C0);
        return shape;
    }

    TPropLayout *ShownRow(const QString &AProp) const
    {
        for (TBrimPropPanelBase *panel : Panels())
            if (TPropLayout *row = panel->RowOf(AProp); row && row->isVisible())
                return row;
        return nullptr;
    }
};

TEST_F(MainWindowLatePanelsTest, TheFirstClickOnAComponentShowsItsValues)
{
    TBrimComponent *shape = PlaceShape();
    ASSERT_NE(shape, nullptr);
    TBrimPropPanelContainer *props = Window->PropPanelContainer();
    EXPECT_FALSE(props->ArePartsBuilt()) << "the window and a new project come up without the component face";

    ASSERT_TRUE(ClickToSelect(shape));
    ASSERT_TRUE(props->ArePartsBuilt());
    auto *width = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("Width")));
    auto *height = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("Height")));
    ASSERT_NE(width, nullptr);
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(width->value(), 137);
    EXPECT_EQ(height->value(), 59);
    EXPECT_TRUE(brim::test::IsUserClickable(width)) << qPrintable(brim::test::WhyUnclickable(width));

    // The editors work: a width typed in reaches the shape.
    ASSERT_TRUE(TypeInto(width->findChild<QLineEdit *>(), QStringLiteral("150"), Qt::Key_Return));
    EXPECT_TRUE(QTest::qWaitFor([&] { return qRound(shape->Width()) == 150; }, 60000)) << shape->Width();
}

TEST_F(MainWindowLatePanelsTest, AColourBoxOpensItsPopupOnTheFirstClick)
{
    TBrimComponent *shape = PlaceShape();
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(ClickToSelect(shape));
    auto *box = qobject_cast<TVxComboColorBox *>(RowEditor(QStringLiteral("Color")));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsPopupBuilt()) << "showing the panel makes no colour popup";
    EXPECT_EQ(box->Color(), 0xFF2060C0u);

    BringIntoView(box);
    ASSERT_TRUE(ClickWhenReady(box));
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->IsPopupShown(); }, 60000));
    // The popup shows the box's colour lists as it would have from the start.
    EXPECT_EQ(box->RecentSelector()->Colors(), GlobalRecentColors);
    EXPECT_EQ(box->GlobalFavorites()->Colors(), GlobalFavoriteColors);
    TColorBlock *red = nullptr;
    for (TColorBlock *b : box->Palette()->Items())
        if (!red && b->Color() == AlphaColorToColor(0xFFFF0000u))
            red = b;
    ASSERT_NE(red, nullptr);
    ASSERT_TRUE(ClickWhenReady(red));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shape->GetColor() == 0xFFFF0000u; }, 60000))
        << std::hex << shape->GetColor();
    EXPECT_EQ(box->Color(), 0xFFFF0000u);
    EXPECT_EQ(box->HexEdit()->text(), QStringLiteral("FF0000"));
}

TEST_F(MainWindowLatePanelsTest, APanelMadeAfterALanguageSwitchReadsTheNewLanguage)
{
    TBrimComponent *shape = PlaceShape();
    ASSERT_NE(shape, nullptr);
    const QString english = TPropMap::GetItem(QStringLiteral("Color"))->Title;
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("ja-JP")));
    const QString japanese = TPropMap::GetItem(QStringLiteral("Color"))->Title;
    ASSERT_NE(japanese, english);
    ASSERT_FALSE(Window->PropPanelContainer()->ArePartsBuilt());

    ASSERT_TRUE(ClickToSelect(shape));
    TPropLayout *row = ShownRow(QStringLiteral("Color"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->TextControl->text(), japanese);
    auto *box = qobject_cast<TVxComboColorBox *>(RowEditor(QStringLiteral("Color")));
    ASSERT_NE(box, nullptr);
    BringIntoView(box);
    ASSERT_TRUE(ClickWhenReady(box));
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->IsPopupShown(); }, 60000));
    EXPECT_EQ(box->ProjectHeaderLabel()->text(), MessageStrs[msgColorProjectFav]);
    ASSERT_TRUE(brim::test::UserClick(box));

    // Switching back retranslates what was made in the other language.
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
    EXPECT_EQ(row->TextControl->text(), english);
}

// The editors made with the component face stand in the tab chain straight
// after the property area, before what was made after it with the window.
TEST_F(MainWindowLatePanelsTest, ThePanelsEditorsFollowThePropertyAreaInTheTabOrder)
{
    TBrimComponent *shape = PlaceShape();
    ASSERT_NE(shape, nullptr);
    TBrimPropPanelContainer *props = Window->PropPanelContainer();
    // The editors of the window made with the parts (rows and lists that
    // loading adds later join the chain's end, as they always did).
    QList<QWidget *> inside;
    const std::function<void()> hook = props->OnPartsBuilt;
    props->OnPartsBuilt = [&] {
        if (hook)
            hook();
        for (QWidget *w : props->findChildren<QWidget *>())
            if (w->window() == Window.get() && w->focusPolicy() != Qt::NoFocus && !w->focusProxy() &&
                !(props->PagePropertyPanel() && props->PagePropertyPanel()->isAncestorOf(w)))
                inside << w;
    };
    ASSERT_TRUE(ClickToSelect(shape));
    ASSERT_FALSE(inside.isEmpty());
    qsizetype met = 0;
    for (QWidget *w = props->nextInFocusChain(); w != Window.get() && met < inside.size(); w = w->nextInFocusChain()) {
        if (w->focusPolicy() == Qt::NoFocus || w->focusProxy())
            continue;
        if (!props->isAncestorOf(w)) {
            ADD_FAILURE() << "the tab chain leaves the property area at " << w->metaObject()->className() << " "
                          << w->objectName().toStdString() << " after " << met << " of " << inside.size() << " editors";
            break;
        }
        met += inside.contains(w) ? 1 : 0;
    }
    EXPECT_EQ(met, inside.size());

    // Tab from the width field goes on to the next editor of the area.
    auto *width = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("Width")));
    ASSERT_NE(width, nullptr);
    QLineEdit *field = width->findChild<QLineEdit *>();
    ASSERT_TRUE(ClickWhenReady(field));
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 60000));
    QTest::keyClick(field, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, field);
    EXPECT_TRUE(props->isAncestorOf(next)) << next->metaObject()->className();

    // Tab walks the position and size fields as they stand: X, Y, W, H.
    QList<TVxSpinBox *> boxes;
    for (const char *prop : {"X", "Y", "Width", "Height"}) {
        boxes << qobject_cast<TVxSpinBox *>(RowEditor(QString::fromLatin1(prop)));
        ASSERT_NE(boxes.last(), nullptr) << prop;
    }
    QLineEdit *first = boxes.first()->findChild<QLineEdit *>();
    ASSERT_TRUE(ClickWhenReady(first));
    ASSERT_TRUE(QTest::qWaitFor([first] { return first->hasFocus(); }, 60000));
    for (qsizetype i = 1; i < boxes.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        EXPECT_TRUE(now && (now == boxes.at(i) || boxes.at(i)->isAncestorOf(now))) << "Tab " << i;
    }
}

} // namespace
