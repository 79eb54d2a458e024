// The assist toolbar over real components: the image's items with and
// without a picture, a click that turns the image, and the content panel's
// list of its items.
#include "editor/SelectFrameTestFixture.h"

#include "components/basic/UBrimComExtsImage.h"
#include "components/basic/UBrimContentPanel.h"
#include "editor/tools/UComAssistToolbar.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"

#include <QDir>

using framefixture::FrameTest;

namespace {

// A small picture in the temp folder, where project pictures live.
QString Picture(const QString &AName)
{
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(0xFF3366CC);
    // Saving does not create folders, so the folder must exist first; mkpath also succeeds when it
    // is already there.
    QDir().mkpath(GetTempDir());
    const QString path = GetTempDir() + QLatin1Char('/') + AName;
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

// The panel starts with no items and the selected index -1, so its list in the toolbar begins
// empty.
const QByteArray Controls = R"(<controls>
  <control controlID="IM" controlTypeID="Image" x="300" y="300" w="150" h="100" zOrder="0"/>
  <control controlID="CP" controlTypeID="ContentPanel" x="600" y="300" w="200" h="200" zOrder="1">
    <selectedIndex>-1</selectedIndex><groupChildrenDescriptors/>
  </control>
</controls>)";

// Puts an image and an empty content panel on one page. The tests select one of them, which makes
// the toolbar offer that component's items, and then read the visible items or click them through
// the view.
class AssistToolbarComs : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Build(MtDesktop, QSize(1024, 768), Controls);
    }

    void SelectNow(const char *AID)
    {
        // Clearing first leaves the component as the sole selected one. UpdateSelection comes
        // last, once the selection is complete, and the tests read the toolbar right after it.
        Group()->SelNone(false);
        Group()->AddComToSelItems(Com(AID));
        W->UpdateSelection(true);
    }

    TAssistToolbar *Bar() const { return W->AssistToolbar(); }

    QList<int> ShownKinds() const
    {
        QList<TControl *> shown;
        for (TControl *c : Bar()->ControlList())
            if (c->Visible())
                shown << c;
        // Sorted by position, so the result is the order seen from left to right, whatever the
        // order of the control list.
        std::sort(shown.begin(), shown.end(), [](TControl *a, TControl *b) { return a->X() < b->X(); });
        QList<int> kinds;
        for (TControl *c : shown)
            kinds << TAssistToolbar::KindOf(c);
        return kinds;
    }

    void ClickItem(TBrimComAssistActionKind AKind)
    {
        TControl *item = Bar()->ItemOfKind(AKind);
        // A failed assertion leaves just this helper, not the calling test, which goes on with its
        // own checks.
        ASSERT_TRUE(item && item->Visible());
        // The centre of the item goes from its own coordinates to the scene and then to view
        // pixels, since the mouse event is sent to the viewport.
        QTest::mouseClick(Port(), Qt::LeftButton, {},
                          View->mapFromScene(item->LocalToAbsolute(QPointF(item->Width() / 2, item->Height() / 2))));
    }
};

TEST_F(AssistToolbarComs, ImageOffersImportOnlyUntilItHasAPicture)
{
    auto *image = dynamic_cast<TBrimImage *>(Com("IM"));
    ASSERT_NE(image, nullptr);
    SelectNow("IM");
    ASSERT_TRUE(Bar()->Visible());
    EXPECT_EQ(ShownKinds(), (QList<int>{asImg}));

    image->SetURL(Picture(QStringLiteral("assist.png")));
    // The selection has not changed since the picture was set, so the toolbar is asked directly to
    // choose its items again.
    W->updateAssistToolbar();
    EXPECT_EQ(ShownKinds(), (QList<int>{asImg, asCrop, asBreak, asRotation, asVFlip, asHFlip}));
    // Above the image, left-aligned with it.
    const QRectF r = image->AbsoluteRect(), b = Bar()->AbsoluteRect();
    EXPECT_DOUBLE_EQ(b.bottom(), r.top() - 4);
    EXPECT_DOUBLE_EQ(b.left(), r.left());
}

TEST_F(AssistToolbarComs, ClickingRotationTurnsTheImageOneQuarterWithUndo)
{
    auto *image = dynamic_cast<TBrimImage *>(Com("IM"));
    ASSERT_NE(image, nullptr);
    image->SetURL(Picture(QStringLiteral("turn.png")));
    SelectNow("IM");
    QList<int> reported;
    // The handler refers to local variables of this test, so it must not be called after the test
    // body has ended.
    W->OnAssistActionExecute = [&](QObject *, TBrimComponent *C, TBrimComAssistActionKind K) {
        EXPECT_EQ(C, image);
        reported << K;
    };
    const TRotationAngle before = image->GetRotationAngle();
    ClickItem(asRotation);
    // The angles count from 0 to 3 in quarter turns, and the remainder takes 3 back to 0.
    EXPECT_EQ(static_cast<int>(image->GetRotationAngle()), (static_cast<int>(before) + 1) % 4);
    ClickItem(asHFlip);
    EXPECT_TRUE(image->property("FlipHorizontal").toBool());
    EXPECT_EQ(reported, (QList<int>{asRotation, asHFlip}));
    // Each click is one undo step: the first call takes back the flip, the second the rotation.
    W->UndoManager()->Undo();
    W->UndoManager()->Undo();
    EXPECT_EQ(image->GetRotationAngle(), before);
    EXPECT_FALSE(image->property("FlipHorizontal").toBool());
}

TEST_F(AssistToolbarComs, ContentPanelListsItsItemsAndAddsOne)
{
    auto *panel = dynamic_cast<TBrimContentPanel *>(Com("CP"));
    ASSERT_NE(panel, nullptr);
    SelectNow("CP");
    ASSERT_TRUE(Bar()->Visible());
    EXPECT_EQ(ShownKinds(), (QList<int>{asList, asAdd, asDelete, asColor, asUp, asDown}));
    auto *combo = dynamic_cast<TCustomEditComboBox *>(Bar()->ItemOfKind(asList));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->Items().isEmpty());
    // With nothing selected the box shows no text.
    EXPECT_EQ(combo->Text(), QString());

    ClickItem(asAdd);
    ClickItem(asAdd);
    ASSERT_EQ(panel->Items().size(), 2);
    // The panel stays selected while items are added, so the open toolbar must refresh its list by
    // itself. The names are numbered from 1, while the indexes start at 0.
    EXPECT_EQ(combo->Items(), (QStringList{MessageStrs[msgLayer] + " 1", MessageStrs[msgLayer] + " 2"}));
    EXPECT_EQ(combo->ItemIndex(), panel->AssistToolbar_GetValue(asList).toInt());
    EXPECT_EQ(combo->Text(), panel->SelectedItem()->Alias());

    // Choosing the first entry selects that item.
    combo->SelectRow(0);
    // Read from the panel rather than the box, which shows that the choice has reached the
    // component.
    EXPECT_EQ(panel->AssistToolbar_GetValue(asList).toInt(), 0);
}

} // namespace
