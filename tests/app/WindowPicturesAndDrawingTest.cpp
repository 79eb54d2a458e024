// An icon bar read from its page and resized in the property panel; the
// pictures of an image carousel chosen, deleted and reordered in its dialog;
// a graffiti drawn in its editor, kept, erased and cancelled; a repeater
// made, grown, opened and previewed; a carousel swiped in the preview.
#include "PropertyEditing.h"
#include "components/basic/FormMultiImgSelect.h"
#include "components/basic/UBrimComExtsGraffiti.h"
#include "components/basic/UBrimComExtsRepeater.h"
#include "components/basic/UBrimComRapid.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UGraffitiEditor.h"
#include "dialogs/FormConfirmDlg.h"
#include "dialogs/FormPromptAgain.h"
#include "editor/UBrimRepeaterHander.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UUndo.h"
#include "editor/tools/UComAssistToolbar.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "support/UserInput.h"
#include "app/UPreviewControllerIntf.h"
#include "preview/UBrimPreviewController.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "interactions/UBrimAniClock.h"
#include "vx/VxTestUtil.h"
#include "interactions/UBrimInteractiveData.h"
#include "libs/vxcoms/VXControls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

class WindowPicturesAndDrawingTest : public brim::test::PropertyEditingFixture
{
protected:
    void SetUp() override
    {
        // The window offers F5 from its start when the preview is there.
        RegisterPreviewControllerFactory(&CreateBrimPreviewController);
        AniClock().SetVirtual(true);
        InstallInteractionRuntime();
        PropertyEditingFixture::SetUp();
        ASSERT_NE(OpenNewProject(QStringLiteral("Drawing.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}),
                  nullptr);
    }

    void TearDown() override
    {
        if (Window && Window->PreviewController() && Window->PreviewController()->IsStarted())
            Window->StopPreview();
        RegisterPreviewControllerFactory({});
        RegisterInteractionStarter({});
        AniClock().SetVirtual(false);
        PropertyEditingFixture::TearDown();
    }

    // Drags a type from the drawer to a point of the page; the new component.
    TBrimComponent *DragOnto(const QString &AType, const QPointF &AOnPage)
    {
        const int before = W()->RootGroup()->Items().size();
        const QPoint at = View()->mapFromScene(W()->RootGroup()->LocalToAbsolute(AOnPage));
        if (!DragFromDrawer(AType, at) || W()->RootGroup()->Items().size() != before + 1)
            return nullptr;
        return W()->RootGroup()->Items().last();
    }

    QPoint OnView(TControl *AControl, const QPointF &ALocal) const
    {
        return View()->mapFromScene(AControl->LocalToAbsolute(ALocal));
    }

    // Picture files of the given names in the test's folder.
    QStringList Pictures(int ACount, const QString &APrefix)
    {
        QStringList paths;
        for (int i = 0; i < ACount; ++i) {
            QImage picture(40 + i, 30, QImage::Format_ARGB32);
            picture.fill(QColor(20 * i, 100, 200));
            paths << Dir.filePath(QStringLiteral("%1%2.png").arg(APrefix).arg(i));
            EXPECT_TRUE(picture.save(paths.last()));
        }
        return paths;
    }

    // When the open-file dialog shows next, clicks into its name field, types
    // the quoted names of the files (all in one folder; with ABaseNames
    // without their extensions) and clicks Open. The
    // field must have the keyboard: without it the dialog writes the names it
    // has selected so far over the typing.
    static void PickFilesWhenAsked(const QStringList &APaths, QStringList *AFilters = nullptr, bool ABaseNames = false)
    {
        vxtest::WhenModalOf<QFileDialog>([APaths, AFilters, ABaseNames](QFileDialog *AFiles) {
            if (AFilters)
                *AFilters = AFiles->nameFilters();
            auto *name = AFiles->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            AFiles->setDirectory(QFileInfo(APaths.first()).absolutePath());
            AFiles->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(AFiles));
            ASSERT_TRUE(brim::test::UserClick(name, Qt::LeftButton));
            ASSERT_TRUE(QTest::qWaitFor([name] { return name->hasFocus(); }, 60000));
            QStringList quoted;
            for (const QString &p : APaths)
                quoted << QLatin1Char('"') + (ABaseNames ? QFileInfo(p).completeBaseName() : QFileInfo(p).fileName()) +
                              QLatin1Char('"');
            QTest::keyClicks(name, quoted.join(QLatin1Char(' ')));
            if (name->completer() && name->completer()->popup())
                name->completer()->popup()->hide();
            EXPECT_EQ(name->text(), quoted.join(QLatin1Char(' ')));
            auto *box = AFiles->findChild<QDialogButtonBox *>();
            ASSERT_NE(box, nullptr);
            QPushButton *open = box->button(QDialogButtonBox::Open);
            ASSERT_TRUE(QTest::qWaitFor([open] { return open && open->isEnabled(); }, 60000));
            ASSERT_TRUE(brim::test::UserClick(open, Qt::LeftButton));
        });
    }

    // A picture that decodes, padded to exactly ASize bytes.
    QString PaddedPicture(const QString &AName, qint64 ASize)
    {
        const QString path = Dir.filePath(AName);
        QImage picture(60, 40, QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        EXPECT_TRUE(picture.save(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::Append));
        EXPECT_LT(f.size(), ASize);
        f.write(QByteArray(ASize - f.size(), '\0'));
        f.close();
        EXPECT_EQ(QFileInfo(path).size(), ASize);
        return path;
    }

    // A double click where the component shows.
    void DoubleClick(TBrimComponent *ACom, const QPointF &ALocal)
    {
        const QPoint at = OnView(ACom, ALocal);
        brim::test::UserDClick(View()->viewport(), Qt::LeftButton, {}, at);
        brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, at);
    }

    // Opens the drop-down of a choice row with a click and clicks the entry
    // of the enumeration value named AKey.
    ::testing::AssertionResult PickChoice(TBrimComponent *ACom, const QString &AProp, const char *AKey)
    {
        QComboBox *combo = nullptr;
        if (!QTest::qWaitFor([&] { return (combo = qobject_cast<QComboBox *>(RowEditor(AProp))) && combo->isEnabled(); },
                             60000))
            return ::testing::AssertionFailure() << "no enabled drop-down";
        const QMetaEnum values = TPropDescription::Of(ACom, AProp).Enum;
        int ordinal = -1;
        for (int i = 0; i < values.keyCount(); ++i)
            if (qstrcmp(values.key(i), AKey) == 0)
                ordinal = i;
        const int row = combo->findData(ordinal);
        if (row < 0)
            return ::testing::AssertionFailure() << "no entry " << AKey;
        BringIntoView(combo);
        if (!ClickWhenReady(combo, Qt::LeftButton))
            return ::testing::AssertionFailure() << "the click on the drop-down was refused";
        QAbstractItemView *popup = combo->view();
        if (!QTest::qWaitFor([popup] { return popup->isVisible(); }, 60000))
            return ::testing::AssertionFailure() << "the list did not open";
        const QRect item = popup->visualRect(popup->model()->index(row, 0));
        QTest::mouseMove(popup->viewport(), item.center());
        brim::test::UserClick(popup->viewport(), Qt::LeftButton, {}, item.center());
        if (!QTest::qWaitFor([&] { return !popup->isVisible() && combo->currentIndex() == row; }, 60000))
            return ::testing::AssertionFailure() << "the entry was not taken";
        return ::testing::AssertionSuccess();
    }

    // Types a number into the spin box of a property's row.
    ::testing::AssertionResult TypeNumber(const QString &AProp, float AValue)
    {
        auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(AProp));
        if (!spin || !spin->isEnabled())
            return ::testing::AssertionFailure() << "no enabled spin box for " << AProp.toStdString();
        BringIntoView(spin);
        if (!TypeInto(spin->findChild<QLineEdit *>(), QString::number(AValue), Qt::Key_Return))
            return ::testing::AssertionFailure() << "the click on the spin box was refused";
        return ::testing::AssertionSuccess();
    }

    // The toolbar's save button, once the window offers it.
    bool SaveWithTheButton()
    {
        QWidget *save = Window->Control(QStringLiteral("Btn_Save"));
        return save && QTest::qWaitFor([save] { return save->isVisible() && save->isEnabled(); }, 60000) &&
               brim::test::UserClick(save, Qt::LeftButton);
    }

    // A carousel from the drawer given three pictures with a double click,
    // as its dialog hands them over, the last one selected.
    TBrimImageCarousel *CarouselOfThreePictures(const QString &APrefix)
    {
        auto *carousel = dynamic_cast<TBrimImageCarousel *>(DragOnto(QStringLiteral("ImageCarousel"), QPointF(60, 320)));
        EXPECT_NE(carousel, nullptr);
        if (!carousel || !ClickToSelect(carousel))
            return nullptr;
        const QStringList files = Pictures(3, APrefix);
        RegisterCarouselPictureChooser([files](int, const QStringList &, int) { return TCarouselPictureChoice{true, files, 2}; });
        auto noChooser = qScopeGuard([] { RegisterCarouselPictureChooser(nullptr); });
        DoubleClick(carousel, QPointF(60, 50));
        EXPECT_TRUE(QTest::qWaitFor([&] { return int(carousel->Items().size()) == 3; }, 60000));
        return carousel;
    }

    // The selected carousel's autoplay box unticked in the panel.
    void AutoPlayOff(TBrimImageCarousel *ACarousel)
    {
        auto *play = qobject_cast<QCheckBox *>(RowEditor(QStringLiteral("IsAutoPlay")));
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(play->isChecked());
        BringIntoView(play);
        ASSERT_TRUE(ClickWhenReady(play, Qt::LeftButton, {}, QPoint(6, play->height() / 2)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ACarousel->IsAutoPlay(); }, 60000));
    }

    // A click on the control of an assist toolbar's action, once it shows.
    ::testing::AssertionResult ClickAssist(TBrimComAssistActionKind AKind)
    {
        TAssistToolbar *bar = W()->AssistToolbar();
        TControl *item = nullptr;
        if (!QTest::qWaitFor([&] { return bar && bar->Visible() && (item = bar->ItemOfKind(AKind)) && item->Visible() &&
                                          item->isEnabled(); }, 60000))
            return ::testing::AssertionFailure() << "no assist control of kind " << int(AKind);
        if (!brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, OnView(item, item->LocalRect().center())))
            return ::testing::AssertionFailure() << "the click was refused";
        return ::testing::AssertionSuccess();
    }

    // Opens the assist toolbar's list of items with a click and clicks its row.
    ::testing::AssertionResult PickAssistRow(int ARow)
    {
        if (auto r = ClickAssist(asList); !r)
            return r;
        auto *combo = dynamic_cast<TCustomEditComboBox *>(W()->AssistToolbar()->ItemOfKind(asList));
        if (!combo || !QTest::qWaitFor([combo] { return combo->IsPopupOpen(); }, 60000))
            return ::testing::AssertionFailure() << "the list did not open";
        QListWidget *list = combo->PopupList();
        if (ARow >= list->count())
            return ::testing::AssertionFailure() << "the list has " << list->count() << " rows";
        const QPoint at = list->visualItemRect(list->item(ARow)).center();
        if (!brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, at))
            return ::testing::AssertionFailure() << "the click on the row was refused";
        if (!QTest::qWaitFor([combo] { return !combo->IsPopupOpen(); }, 60000))
            return ::testing::AssertionFailure() << "the list stayed open";
        return ::testing::AssertionSuccess();
    }

    int UndoSteps() const { return W()->UndoManager()->CurrentPage()->Header(); }
};

// ---------------------------------------------------------------- icon bar

// The drawer does not offer the icon bar; a page that holds one shows its
// four buttons, each centred in an equal cell of the width and vertically,
// and a width typed into the panel spreads them again at once.
TEST_F(WindowPicturesAndDrawingTest, AnIconBarSpreadsItsFourButtonsOverTheWidthTypedIntoThePanel)
{
    EXPECT_EQ(DrawerEntry(QStringLiteral("IconBar")).second, nullptr);
    // A page that holds one, saved and opened again.
    auto *made = W()->RootGroup()->CreateNewCom(QStringLiteral("IconBar"), QPointF(60, 60), false, QString());
    ASSERT_NE(made, nullptr);
    const QString id = made->ID();
    const QString file = Window->ProjectManager()->FileName();
    W()->MarkCurrentPageChanged();
    ASSERT_TRUE(SaveWithTheButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->CurrentPage()->IsModified(); }, 60000));
    ASSERT_TRUE(Window->CloseProject(false));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W() && W()->RootGroup() && ComByID(id); }, 60000));
    auto *bar = dynamic_cast<TBrimIconbar *>(ComByID(id));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Items().size(), 4);
    EXPECT_EQ(bar->Size(), QSizeF(300, 56));
    const QStringList aliases{QStringLiteral("btn1"), QStringLiteral("btn2"), QStringLiteral("btn3"),
                              QStringLiteral("btn4")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->Items()[i]->TypeID(), QStringLiteral("IconButtonCommon")) << i;
        EXPECT_EQ(bar->Items()[i]->Alias(), aliases[i]) << i;
    }
    const auto xs = [bar] {
        QList<float> list;
        for (TBrimComponent *b : bar->Items())
            list << b->X();
        return list;
    };
    // Each button keeps its own size and is centred in its cell, X and Y
    // rounded half to even.
    const float bw = bar->Items()[0]->Width();
    const auto spread = [bw](float AWidth) {
        QList<float> list;
        const float cell = AWidth / 4;
        for (int i = 0; i < 4; ++i)
            list << std::nearbyint((cell - bw) / 2 + i * cell);
        return list;
    };
    EXPECT_EQ(xs(), spread(300));
    for (TBrimComponent *b : bar->Items())
        EXPECT_FLOAT_EQ(b->Y(), std::nearbyint((56 - b->Height()) / 2));

    ASSERT_TRUE(ClickToSelect(bar));
    const struct
    {
        const char *Width;
    } cases[] = {{"600"}, {"200"}, {"301"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Width);
        auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("Width")));
        ASSERT_NE(spin, nullptr);
        ASSERT_TRUE(spin->isEnabled());
        BringIntoView(spin);
        ASSERT_TRUE(TypeInto(spin->findChild<QLineEdit *>(), QLatin1String(c.Width), Qt::Key_Return));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->Width() == QString::fromLatin1(c.Width).toFloat(); }, 60000));
        EXPECT_EQ(xs(), spread(QString::fromLatin1(c.Width).toFloat()));
    }
}

// ---------------------------------------------------------------- carousel pictures

// Ten files chosen for an empty carousel: eight tiles and the toast; the add
// tile is then disabled and a click on it shows the toast again. Delete
// takes the selected last picture away, enables the add tile and selects the
// picture now last. A picture dragged onto the third tile stands third, and
// OK gives the carousel the pictures in that order.
TEST_F(WindowPicturesAndDrawingTest, TheCarouselPicturesDialogKeepsEightPicturesInTheOrderDraggedTo)
{
    auto *carousel = dynamic_cast<TBrimImageCarousel *>(DragOnto(QStringLiteral("ImageCarousel"), QPointF(60, 60)));
    ASSERT_NE(carousel, nullptr);
    ASSERT_EQ(int(carousel->Items().size()), 0);
    ASSERT_TRUE(ClickToSelect(carousel));
    const QStringList files = Pictures(10, QStringLiteral("p"));
    const QString tooMany = QStringLiteral("You can only add up to 8 images at a time.");

    bool done = false;
    QStringList chosen;
    int selected = -2;
    vxtest::WhenModalOf<TForm_MultiImgSelected>([&](TForm_MultiImgSelected *dlg) {
        EXPECT_EQ(dlg->LabTitle()->text(), QStringLiteral("Import image"));
        ClearToasts();
        QStringList filters;
        PickFilesWhenAsked(files, &filters);
        ASSERT_TRUE(dlg->AddTile()->isEnabled());
        ASSERT_TRUE(brim::test::UserClick(dlg->AddTile(), Qt::LeftButton));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->ImgList().size() == 8; }, 60000)) << dlg->ImgList().size();
        EXPECT_EQ(filters, QStringList{QStringLiteral("Image Files (*.jpg *.png *.jpeg)")});
        EXPECT_EQ(dlg->ImgList(), files.mid(0, 8));
        // Square tiles, a fifth of the strip less its margins.
        const int side = (dlg->ImgBox()->width() - 20 - 40) / 5;
        for (TImgItem *tile : dlg->Tiles())
            EXPECT_EQ(tile->size(), QSize(side, side));
        EXPECT_TRUE(QTest::qWaitFor([] { return !LastToast().isEmpty(); }, 60000));
        EXPECT_EQ(LastToast(), tooMany);
        EXPECT_FALSE(dlg->AddTile()->isEnabled());
        EXPECT_TRUE(dlg->Tiles()[7]->IsChecked()) << "the last picture is selected";

        // A click where the disabled add tile shows.
        ClearToasts();
        ASSERT_TRUE(QTest::qWaitFor([] { return LastToast().isEmpty(); }, 60000));
        ASSERT_TRUE(brim::test::UserClickThroughWindow(dlg->AddTile(), Qt::LeftButton));
        EXPECT_TRUE(QTest::qWaitFor([] { return !LastToast().isEmpty(); }, 60000));
        EXPECT_EQ(LastToast(), tooMany);
        EXPECT_EQ(dlg->ImgList().size(), 8);

        // The click on the add tile left no tile chosen: Delete takes nothing.
        QWidget *focus = dlg->focusWidget() ? dlg->focusWidget() : dlg;
        QTest::keyClick(focus, Qt::Key_Delete);
        EXPECT_EQ(dlg->ImgList().size(), 8);
        // The last picture clicked once the toast is gone, then Delete where
        // the dialog's keyboard focus is.
        ClearToasts();
        ASSERT_TRUE(QTest::qWaitFor([] { return LastToast().isEmpty(); }, 60000));
        ASSERT_TRUE(brim::test::UserClick(dlg->Tiles()[7], Qt::LeftButton, {}, QPoint(20, dlg->Tiles()[7]->height() / 2)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->BoxItemIndex() == 7; }, 60000));
        focus = dlg->focusWidget() ? dlg->focusWidget() : dlg;
        QTest::keyClick(focus, Qt::Key_Delete);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->ImgList().size() == 7; }, 60000));
        EXPECT_EQ(dlg->ImgList(), files.mid(0, 7));
        EXPECT_TRUE(dlg->AddTile()->isEnabled());
        EXPECT_TRUE(dlg->Tiles()[6]->IsChecked()) << "the picture now last is selected";

        // The wheel turned up over the strip brings its start back into view,
        // one tile a notch.
        for (int turn = 0; turn < 10 && dlg->Tiles()[0]->x() < 0; ++turn) {
            TImgItem *under = nullptr;
            for (TImgItem *t : dlg->Tiles())
                if (!under && t->x() >= 0)
                    under = t;
            ASSERT_NE(under, nullptr);
            const int before = dlg->ScrollIndex();
            ASSERT_TRUE(brim::test::UserWheel(under, under->rect().center(), QPoint(0, 120)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->ScrollIndex() == before - 1; }, 60000)) << dlg->ScrollIndex();
        }
        ASSERT_GE(dlg->Tiles()[0]->x(), 0);
        // The first picture dragged onto the third.
        TImgItem *first = dlg->Tiles()[0];
        TImgItem *third = dlg->Tiles()[2];
        const QPoint from = first->rect().center();
        const QPoint to = first->mapFromGlobal(third->mapToGlobal(third->rect().center()));
        ASSERT_TRUE(brim::test::UserPress(first, Qt::LeftButton, {}, from));
        for (int step = 1; step <= 5; ++step)
            ASSERT_TRUE(brim::test::UserMove(first, from + (to - from) * step / 5));
        ASSERT_TRUE(brim::test::UserRelease(first, Qt::LeftButton, {}, to));
        const QStringList reordered{files[1], files[2], files[0], files[3], files[4], files[5], files[6]};
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->ImgList() == reordered; }, 60000)) << dlg->ImgList().join(u',').toStdString();
        EXPECT_TRUE(dlg->Tiles()[2]->IsChecked()) << "the dropped picture is selected";
        chosen = dlg->ImgList();
        selected = dlg->ItemIndex();
        ASSERT_TRUE(brim::test::UserClick(dlg->ButtonOK(), Qt::LeftButton));
        done = true;
    });
    DoubleClick(carousel, QPointF(60, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && int(carousel->Items().size()) == 7; }, 60000)) << int(carousel->Items().size());
    // Each picture is named after its file, in the order of the strip.
    QStringList names, expected;
    for (int i = 0; i < int(carousel->Items().size()); ++i)
        names << carousel->Items().at(i)->Caption();
    for (const QString &path : std::as_const(chosen))
        expected << QFileInfo(path).completeBaseName();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(carousel->GetSelectedIndex(), 2);
}

// A file over 3,000,000 bytes adds nothing from there on and says the
// picture is too large, one of exactly 3,000,000 is taken; a file that does
// not decode becomes a tile without a picture that is left out of the list,
// and a click on it asks for files as the add tile does, names typed without
// an extension taking the PNG files of those names. The delete button
// of the selected last picture takes it away and selects the one before.
TEST_F(WindowPicturesAndDrawingTest, TheCarouselPicturesDialogRefusesALargeFileAndLeavesAnUndecodableOneOut)
{
    auto *carousel = dynamic_cast<TBrimImageCarousel *>(DragOnto(QStringLiteral("ImageCarousel"), QPointF(60, 60)));
    ASSERT_NE(carousel, nullptr);
    ASSERT_TRUE(ClickToSelect(carousel));
    const QStringList good = Pictures(2, QStringLiteral("g"));
    const QString big = PaddedPicture(QStringLiteral("big.png"), 3000001);
    const QString limit = PaddedPicture(QStringLiteral("limit.png"), 3000000);
    const QString broken = Dir.filePath(QStringLiteral("broken.png"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_GT(f.write("not a picture"), 0);
    }

    bool done = false;
    vxtest::WhenModalOf<TForm_MultiImgSelected>([&](TForm_MultiImgSelected *dlg) {
        // The first good file, then the large one, then the second good one.
        QString alert;
        vxtest::WhenModalOf<TFrm_ConfirmDlg>([&alert](TFrm_ConfirmDlg *box) {
            alert = box->Label1->text();
            ASSERT_TRUE(brim::test::UserClick(box->ButtonOK(), Qt::LeftButton));
        });
        PickFilesWhenAsked({good[0], big, good[1]});
        ASSERT_TRUE(brim::test::UserClick(dlg->AddTile(), Qt::LeftButton));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alert.isEmpty(); }, 60000));
        EXPECT_EQ(alert, QStringLiteral("The image is too large, please reduce its size before using."));
        EXPECT_EQ(dlg->ImgList(), QStringList{good[0]});

        PickFilesWhenAsked({broken});
        ASSERT_TRUE(brim::test::UserClick(dlg->AddTile(), Qt::LeftButton));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->Tiles().size() == 3; }, 60000));
        TImgItem *empty = dlg->Tiles()[1];
        EXPECT_FALSE(empty->HasPicture());
        EXPECT_TRUE(empty->URL().isEmpty());
        EXPECT_EQ(empty->DeleteButton(), nullptr);
        EXPECT_EQ(dlg->ImgList(), QStringList{good[0]});

        // A click on it asks for files, their names typed without ".png";
        // the picture of the largest size taken comes after it.
        PickFilesWhenAsked({limit, good[1]}, nullptr, true);
        ASSERT_TRUE(empty->isEnabled());
        ASSERT_TRUE(brim::test::UserClick(empty, Qt::LeftButton));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->ImgList() == QStringList({good[0], limit, good[1]}); }, 60000))
            << dlg->ImgList().join(u',').toStdString();
        EXPECT_TRUE(dlg->Tiles()[3]->IsChecked()) << "the last picture added is selected";

        // The selected last picture's own delete button.
        TVXSpeedButton *del = dlg->Tiles()[3]->DeleteButton();
        ASSERT_NE(del, nullptr);
        ASSERT_TRUE(del->isEnabled());
        ASSERT_TRUE(brim::test::UserClick(del, Qt::LeftButton));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->ImgList() == QStringList({good[0], limit}); }, 60000));
        EXPECT_TRUE(dlg->Tiles()[2]->IsChecked()) << "the picture now last is selected";
        EXPECT_TRUE(dlg->AddTile()->isEnabled());
        ASSERT_TRUE(brim::test::UserClick(dlg->ButtonOK(), Qt::LeftButton));
        done = true;
    });
    DoubleClick(carousel, QPointF(60, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && int(carousel->Items().size()) == 2; }, 60000)) << int(carousel->Items().size());
    EXPECT_EQ(carousel->Items().at(0)->Caption(), QStringLiteral("g0"));
    EXPECT_EQ(carousel->Items().at(1)->Caption(), QStringLiteral("limit"));
}

// ---------------------------------------------------------------- content panel items

// A content panel's items chosen in its assist toolbar's list: another row
// shows that item and marks the page changed, the row shown already changes
// nothing; the selected item removed from the toolbar is one undo step that
// Ctrl+Z takes back; a drag on the panel moves the panel, never an item.
TEST_F(WindowPicturesAndDrawingTest, AContentPanelSwitchesItsItemsFromItsListAndMarksThePageOnlyOnAChange)
{
    auto *panel = dynamic_cast<TBrimContentPanel *>(DragOnto(QStringLiteral("ContentPanel"), QPointF(60, 60)));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Items().size(), 1);
    ASSERT_TRUE(ClickToSelect(panel));
    for (int n = 2; n <= 3; ++n) {
        ASSERT_TRUE(ClickAssist(asAdd));
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(panel->Items().size()) == n; }, 60000));
    }
    EXPECT_EQ(panel->GetSelectedIndex(), 2);
    QStringList names;
    for (TBrimComponent *item : panel->Items())
        names << item->Alias();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Layer 1"), QStringLiteral("Layer 2"), QStringLiteral("Layer 3")}));

    ASSERT_TRUE(SaveWithTheButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->CurrentPage()->IsModified(); }, 60000));
    // The row shown already.
    ASSERT_TRUE(PickAssistRow(2));
    EXPECT_EQ(panel->GetSelectedIndex(), 2);
    EXPECT_FALSE(W()->CurrentPage()->IsModified());
    // Another row: that item in front, the page changed.
    ASSERT_TRUE(PickAssistRow(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->GetSelectedIndex() == 0; }, 60000));
    EXPECT_EQ(panel->SelectedItem(), panel->Items().at(0));
    TControl *holder = panel->Items().at(0)->ParentControl();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Controls().back(), static_cast<TControl *>(panel->Items().at(0)))
        << "the item shown stands in front of the others";
    EXPECT_TRUE(W()->CurrentPage()->IsModified());

    // The selected first item removed, then back with Ctrl+Z.
    const QString firstID = panel->Items().at(0)->ID();
    const int steps = UndoSteps();
    ASSERT_TRUE(ClickAssist(asDelete));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Items().size() == 2; }, 60000));
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(panel->GetSelectedIndex(), 0);
    EXPECT_EQ(panel->SelectedItem(), panel->Items().at(0));
    EXPECT_EQ(panel->SelectedItem()->Alias(), QStringLiteral("Layer 2"));
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Items().size() == 3; }, 60000));
    EXPECT_NE(W()->RootGroup()->GetComByID(firstID, true), nullptr) << "the removed item is back";

    // A drag from the middle of the panel takes the panel along; every item
    // stays where it stands in it.
    ASSERT_TRUE(ClickToSelect(panel));
    const QPointF was = panel->Position();
    const QPoint from = OnView(panel, QPointF(150, 150));
    const QPoint to = from + QPoint(40, 30);
    QWidget *port = View()->viewport();
    ASSERT_TRUE(brim::test::UserPress(port, Qt::LeftButton, {}, from));
    for (int step = 1; step <= 5; ++step)
        ASSERT_TRUE(brim::test::UserMove(port, from + (to - from) * step / 5));
    ASSERT_TRUE(brim::test::UserRelease(port, Qt::LeftButton, {}, to));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Position() != was; }, 60000));
    EXPECT_EQ(W()->RootGroup()->SelItems(), QList<TBrimComponent *>{panel});
    for (TBrimComponent *item : panel->Items()) {
        EXPECT_EQ(item->Position(), QPointF(0, 0)) << item->Alias().toStdString();
        EXPECT_FALSE(item->CanMove());
        EXPECT_FALSE(item->CanEdited());
    }
}

// A carousel's pictures switched by their marks in the preview, for each
// switch animation: a slide moves only the new picture, a fade and no
// animation show the new one and hide the old one (a fade over 200 ms from
// its start value, no animation at once); the side a slide comes from
// follows whether the new picture stands after the old one, not how far.
// When a switch is over only the picture chosen shows, in place. The last
// picture taken away in the editor leaves the carousel without a selection.
TEST_F(WindowPicturesAndDrawingTest, ACarouselSwitchedByItsMarksBuildsTheSwitchOfItsAnimationType)
{
    TBrimImageCarousel *carousel = nullptr;
    ASSERT_NO_FATAL_FAILURE(carousel = CarouselOfThreePictures(QStringLiteral("m")));
    ASSERT_NE(carousel, nullptr);
    const QString id = carousel->ID();
    ASSERT_TRUE(ClickToSelect(carousel));
    ASSERT_NO_FATAL_FAILURE(AutoPlayOff(carousel));

    const struct
    {
        const char *AniType;
        TStackPanelAniType Type;
    } types[] = {{"spaSlide", spaSlide}, {"spaFade", spaFade}, {"spaNone", spaNone}};
    for (const auto &t : types) {
        SCOPED_TRACE(t.AniType);
        auto *shownInEditor = dynamic_cast<TBrimImageCarousel *>(ComByID(id));
        ASSERT_NE(shownInEditor, nullptr);
        ASSERT_TRUE(ClickToSelect(shownInEditor));
        ASSERT_TRUE(PickChoice(shownInEditor, QStringLiteral("AniType"), t.AniType));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownInEditor->AniType() == t.Type; }, 60000));
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().isEmpty(); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Window->Action(QStringLiteral("Act_Preview"))->isEnabled() &&
                                                    Window->CanStartPreview(); }, 60000));
        ASSERT_NE(StartPreviewWithF5(View()), nullptr);
        auto *shown = dynamic_cast<TBrimImageCarousel *>(ComByID(id));
        ASSERT_NE(shown, nullptr);
        const float w = shown->Width();
        const auto commandsOf = [&](int AItem) {
            QStringList list;
            TInteractiveEntry *entry = shown->EntryList()->Items.First();
            if (TInteractiveTarget *target = entry->FindTarget(QStringLiteral("atFire"), shown->Items().at(AItem)->ID()))
                for (int i = 0; i < target->CommandItems.Count(); ++i)
                    list << target->CommandItems[i]->CmdName;
            return list;
        };
        const auto commandOf = [&](int AItem) -> TInteractiveCommand * {
            TInteractiveEntry *entry = shown->EntryList()->Items.First();
            TInteractiveTarget *target = entry->FindTarget(QStringLiteral("atFire"), shown->Items().at(AItem)->ID());
            return target && target->CommandItems.Count() > 0 ? target->CommandItems.First() : nullptr;
        };
        // From the last picture to the first and back: two places either way.
        const struct
        {
            int From, To;
            float SlideFromX;
        } jumps[] = {{2, 0, -w}, {0, 2, w}};
        for (const auto &j : jumps) {
            SCOPED_TRACE(j.To);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                AniClock().Advance(50);
                return shown->CanSkip() && shown->GetSelectedIndex() == j.From;
            }, 60000));
            ASSERT_EQ(int(shown->IndicatorRects().size()), 3);
            ASSERT_TRUE(brim::test::UserClick(View()->viewport(), Qt::LeftButton, {},
                                              OnView(shown, shown->IndicatorRects()[j.To].center())));
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown->GetSelectedIndex() == j.To; }, 60000));
            TInteractiveCommand *in = commandOf(j.To);
            ASSERT_NE(in, nullptr);
            if (t.Type == spaSlide) {
                EXPECT_EQ(commandsOf(j.To), QStringList{QStringLiteral("Move")});
                EXPECT_TRUE(commandsOf(j.From).isEmpty()) << "the old picture stays where it is";
                EXPECT_FLOAT_EQ(in->GetValue("FromX").toFloat(), j.SlideFromX);
                EXPECT_FLOAT_EQ(in->GetValue("ToX").toFloat(), 0);
                EXPECT_EQ(in->GetValue("AniInterpolation").toInt(), aiLinear);
                EXPECT_EQ(in->GetValue("AniDuration").toInt(), 200);
            } else {
                EXPECT_EQ(commandsOf(j.To), QStringList{QStringLiteral("Change Visibility")});
                EXPECT_EQ(commandsOf(j.From), QStringList{QStringLiteral("Change Visibility")});
                TInteractiveCommand *out = commandOf(j.From);
                ASSERT_NE(out, nullptr);
                EXPECT_EQ(in->GetValue("Value").toInt(), vbShow);
                EXPECT_EQ(out->GetValue("Value").toInt(), vbHide);
                const int interpolation = t.Type == spaFade ? aiLinear : aiNone;
                EXPECT_EQ(in->GetValue("AniInterpolation").toInt(), interpolation);
                EXPECT_EQ(out->GetValue("AniInterpolation").toInt(), interpolation);
                if (t.Type == spaFade) {
                    EXPECT_TRUE(in->GetValue("ForceFromInitValue").toBool());
                    EXPECT_TRUE(out->GetValue("ForceFromInitValue").toBool());
                    EXPECT_EQ(in->GetValue("AniDuration").toInt(), 200);
                    EXPECT_EQ(out->GetValue("AniDuration").toInt(), 200);
                }
            }
            // The switch played out: the chosen picture alone, in place.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                AniClock().Advance(50);
                return shown->CanSkip();
            }, 60000));
            for (int i = 0; i < 3; ++i) {
                TBrimComponent *item = shown->Items().at(i);
                EXPECT_EQ(item->Visible(), i == j.To) << i;
                if (i == j.To) {
                    EXPECT_EQ(item->Position(), QPointF(0, 0));
                    EXPECT_FLOAT_EQ(item->Opacity(), 1);
                }
            }
        }
        QTest::keyClick(View(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->PreviewController() || !Window->PreviewController()->IsStarted(); },
                                    60000));
    }

    // Every picture taken away with the toolbar's delete: none selected.
    auto *back = dynamic_cast<TBrimImageCarousel *>(ComByID(id));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(ClickToSelect(back));
    for (int left = 2; left >= 0; --left) {
        ASSERT_TRUE(ClickAssist(asDelete));
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(back->Items().size()) == left; }, 60000));
        EXPECT_EQ(back->GetSelectedIndex(), left - 1);
    }
    EXPECT_EQ(back->SelectedItem(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const TBrimComAssistActionKinds kinds = W()->AssistToolbar()->ActionKinds();
        return kinds.Contains(asMultiImage) && !kinds.Contains(asList) && !kinds.Contains(asDelete);
    }, 60000));
}

// ---------------------------------------------------------------- graffiti

// A new graffiti is 400 by 400, red, strokes 6 wide. A double click opens the
// editor over the page with the graffiti's rectangle as its surface and the
// toolbar under it. A stroke dragged out of the surface and back in is split:
// a line to the exit point, a new stroke from the entry point. OK hands the
// points over moved by 2 and records one step; opening and OK again keeps
// them and records nothing; erasing and OK records one step to no points;
// cancel keeps them but marks the page changed; a click on the grey area
// acts as OK.
TEST_F(WindowPicturesAndDrawingTest, TheGraffitiEditorSplitsStrokesAtTheBorderAndHandsThemOver)
{
    auto *graffiti = dynamic_cast<TBrimGraffiti *>(DragOnto(QStringLiteral("Graffiti"), QPointF(40, 40)));
    ASSERT_NE(graffiti, nullptr);
    EXPECT_EQ(graffiti->Size(), QSizeF(400, 400));
    EXPECT_EQ(graffiti->GetColor(), 0xFFFF0000u);
    EXPECT_FLOAT_EQ(graffiti->StrokeThickness()->Value(), 6);
    ASSERT_TRUE(ScrollToShow(graffiti, QPointF(200, 200)));
    QWidget *port = View()->viewport();

    const auto open = [&]() -> TGraffitiCanvas * {
        EXPECT_TRUE(ClickToSelect(graffiti));
        DoubleClick(graffiti, QPointF(200, 200));
        TGraffitiCanvas *editor = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (editor = dynamic_cast<TGraffitiCanvas *>(W()->GetCurrentComEditor())); },
                                    60000));
        return editor;
    };
    const auto closed = [&] { return W()->GetCurrentComEditor() == nullptr; };
    const auto clickButton = [&](TControl *AButton) {
        return brim::test::UserClick(port, Qt::LeftButton, {},
                                     OnView(AButton, QPointF(AButton->Width() / 2, AButton->Height() / 2)));
    };

    TGraffitiCanvas *editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(graffiti->IsEditStatus());
    TGraffitiSurface *surface = editor->Surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->AbsoluteRect(), graffiti->AbsoluteRect());
    ASSERT_NE(editor->OkButton(), nullptr);
    EXPECT_GE(editor->Toolbar()->AbsoluteRect().top(), surface->AbsoluteRect().bottom());
    EXPECT_NEAR(editor->Toolbar()->AbsoluteRect().right(), surface->AbsoluteRect().right(), 1.5);

    // In at the left, right, out over the right edge, back in lower down.
    const QPoint press = OnView(surface, QPointF(100, 100));
    ASSERT_TRUE(brim::test::UserPress(port, Qt::LeftButton, {}, press));
    ASSERT_TRUE(brim::test::UserMove(port, OnView(surface, QPointF(150, 100))));
    ASSERT_TRUE(brim::test::UserMove(port, OnView(surface, QPointF(460, 100))));
    ASSERT_TRUE(brim::test::UserMove(port, OnView(surface, QPointF(300, 200))));
    ASSERT_TRUE(brim::test::UserRelease(port, Qt::LeftButton, {}, OnView(surface, QPointF(300, 200))));
    const QList<TGraffitiPoint> drawn = editor->Points();
    ASSERT_EQ(drawn.size(), 5);
    const QList<int> types{drawn[0].CoordinateType(), drawn[1].CoordinateType(), drawn[2].CoordinateType(),
                           drawn[3].CoordinateType(), drawn[4].CoordinateType()};
    EXPECT_EQ(types, (QList<int>{1, 2, 2, 1, 2}));
    const float w = surface->Width();
    // The exit point: on the right edge at the height of the point before.
    EXPECT_FLOAT_EQ(drawn[2].X(), w);
    EXPECT_FLOAT_EQ(drawn[2].Y(), drawn[1].Y());
    // The entry point: on the right edge, on the line from the outside point
    // to the point inside.
    const QPointF outside = surface->AbsoluteToLocal(View()->mapToScene(OnView(surface, QPointF(460, 100))));
    const QPointF inside(drawn[4].X(), drawn[4].Y());
    EXPECT_FLOAT_EQ(drawn[3].X(), w);
    EXPECT_NEAR(drawn[3].Y(), inside.y() + (w - inside.x()) * (outside.y() - inside.y()) / (outside.x() - inside.x()), 0.01);
    EXPECT_TRUE(graffiti->PointList().isEmpty()) << "nothing reaches the graffiti before OK";

    int steps = UndoSteps();
    ASSERT_TRUE(clickButton(editor->OkButton()));
    ASSERT_TRUE(QTest::qWaitFor(closed, 60000));
    EXPECT_FALSE(graffiti->IsEditStatus());
    ASSERT_EQ(graffiti->PointList().size(), drawn.size());
    for (int i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(graffiti->PointList()[i], drawn[i].Clone(2, 2)) << i;
    EXPECT_EQ(UndoSteps(), steps + 1);
    const QString text = graffiti->PointListContent();

    // Open and OK: the same points, no step.
    editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Points(), drawn);
    steps = UndoSteps();
    ASSERT_TRUE(clickButton(editor->OkButton()));
    ASSERT_TRUE(QTest::qWaitFor(closed, 60000));
    EXPECT_EQ(graffiti->PointListContent(), text);
    EXPECT_EQ(UndoSteps(), steps);

    // Cancel after a new stroke: the points stay, the page is changed.
    ASSERT_TRUE(SaveWithTheButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->CurrentPage()->IsModified(); }, 60000));
    editor = open();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(brim::test::UserPress(port, Qt::LeftButton, {}, OnView(surface = editor->Surface(), QPointF(50, 300))));
    ASSERT_TRUE(brim::test::UserMove(port, OnView(surface, QPointF(90, 320))));
    ASSERT_TRUE(brim::test::UserRelease(port, Qt::LeftButton, {}, OnView(surface, QPointF(90, 320))));
    ASSERT_GT(editor->Points().size(), drawn.size());
    ASSERT_TRUE(clickButton(editor->CancelButton()));
    ASSERT_TRUE(QTest::qWaitFor(closed, 60000));
    EXPECT_EQ(graffiti->PointListContent(), text);
    EXPECT_TRUE(W()->CurrentPage()->IsModified());

    // Erase and OK: one step to no points; Ctrl+Z brings them back.
    editor = open();
    ASSERT_NE(editor, nullptr);
    steps = UndoSteps();
    ASSERT_TRUE(clickButton(editor->EraseButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->Points().isEmpty(); }, 60000));
    ASSERT_TRUE(clickButton(editor->OkButton()));
    ASSERT_TRUE(QTest::qWaitFor(closed, 60000));
    EXPECT_TRUE(graffiti->PointList().isEmpty());
    EXPECT_EQ(UndoSteps(), steps + 1);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ASSERT_TRUE(QTest::qWaitFor([&] { return graffiti->PointListContent() == text; }, 60000));

    // A new stroke, then a click on the grey area: kept as by OK.
    editor = open();
    ASSERT_NE(editor, nullptr);
    surface = editor->Surface();
    ASSERT_TRUE(brim::test::UserPress(port, Qt::LeftButton, {}, OnView(surface, QPointF(50, 300))));
    ASSERT_TRUE(brim::test::UserMove(port, OnView(surface, QPointF(90, 320))));
    ASSERT_TRUE(brim::test::UserRelease(port, Qt::LeftButton, {}, OnView(surface, QPointF(90, 320))));
    const int withNew = editor->Points().size();
    ASSERT_GT(withNew, drawn.size());
    ASSERT_TRUE(brim::test::UserClick(port, Qt::LeftButton, {}, OnView(surface, QPointF(420, 200))));
    ASSERT_TRUE(QTest::qWaitFor(closed, 60000));
    EXPECT_EQ(graffiti->PointList().size(), withNew);
}

// ---------------------------------------------------------------- repeater

// A shape made into a repeater is its one cell, "Repeater" of "Cell"s. A
// width of 2.2 cells gives three columns and a height of 1.5 cells two rows,
// cells of the seed's size at steps of size and gap. One row laid out keeps
// every cell in row 0 and the height at the cell height, whatever height is
// typed. A double click on the second cell tells what editing a repeater means and
// opens that cell; in the preview the cells stand where they stood.
TEST_F(WindowPicturesAndDrawingTest, ARepeaterMadeFromAShapeGrowsItsGridAndOpensTheDoubleClickedCell)
{
    TBrimComponent *shape = DragOnto(QStringLiteral("Shape"), QPointF(40, 40));
    ASSERT_NE(shape, nullptr);
    const QSizeF seedSize = shape->Size();
    ASSERT_TRUE(ClickToSelect(shape));
    QWidget *convert = Window->Control(QStringLiteral("Btn_TransToRepeater"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return convert->isVisible() && convert->isEnabled(); }, 60000));
    ASSERT_TRUE(brim::test::UserClick(convert));
    TBrimRepeater *rep = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (rep = dynamic_cast<TBrimRepeater *>(W()->RootGroup()->Items().last())); },
                                60000));
    const QString id = rep->ID();
    ASSERT_EQ(rep->Cells().size(), 1);
    EXPECT_EQ(rep->DisplayName(), QStringLiteral("Repeater"));
    EXPECT_EQ(rep->Cells()[0]->DisplayName(), QStringLiteral("Cell"));
    const float cw = rep->Cells()[0]->Width(), ch = rep->Cells()[0]->Height();
    EXPECT_EQ(QSizeF(cw, ch), seedSize);
    EXPECT_EQ(rep->Size(), QSizeF(cw, ch));

    ASSERT_TRUE(ClickToSelect(rep));
    const auto grid = [rep] {
        QList<QPair<int, int>> cells;
        for (TBrimRepeaterItem *c : rep->Cells())
            cells << qMakePair(c->RowIndex(), c->ColIndex());
        std::sort(cells.begin(), cells.end());
        return cells;
    };
    const auto laidOut = [&] {
        for (TBrimRepeaterItem *c : rep->Cells())
            if (c->Position() != QPointF(c->ColIndex() * (cw + 20), c->RowIndex() * (ch + 20)) ||
                c->Size() != QSizeF(cw, ch))
                return false;
        return true;
    };
    const float wide = std::round(2.2f * (cw + 20));
    ASSERT_TRUE(TypeNumber(QStringLiteral("Width"), wide));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rep->Width() == wide; }, 60000));
    EXPECT_EQ(grid(), (QList<QPair<int, int>>{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_TRUE(laidOut());
    const float tall = std::round(1.5f * (ch + 20));
    ASSERT_TRUE(TypeNumber(QStringLiteral("Height"), tall));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rep->Height() == tall; }, 60000));
    EXPECT_EQ(grid(), (QList<QPair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    EXPECT_TRUE(laidOut());

    // The selection frame's tab appends a row: the first click completes
    // the last row, which the height cut short; the next adds one.
    THander *hander = W()->SelectFrame()->Hander();
    ASSERT_NE(hander, nullptr);
    for (const float h : {2 * ch + 20, 3 * ch + 40}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return hander->Visible() && hander->VertBtn()->Visible(); }, 60000));
        TControl *tab = hander->VertBtn();
        ASSERT_TRUE(brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, OnView(tab, tab->LocalRect().center())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rep->Height() == h; }, 60000)) << rep->Height();
    }
    EXPECT_EQ(grid().size(), 9);
    EXPECT_TRUE(laidOut());

    // A double click on the second cell: the note, then that cell is open.
    GetAppOption()->Worker.IsPromptWhenRepeaterEdited = true;
    TBrimRepeaterItem *third = nullptr;
    for (TBrimRepeaterItem *c : rep->Cells())
        if (!third && c->RowIndex() == 0 && c->ColIndex() == 1)
            third = c;
    ASSERT_NE(third, nullptr);
    QString note;
    vxtest::WhenModalOf<TFrm_PromptAgain>([&note](TFrm_PromptAgain *box) {
        note = box->Text1->text();
        ASSERT_TRUE(brim::test::UserClick(box->ButtonOK(), Qt::LeftButton));
    });
    ASSERT_TRUE(ClickToSelect(rep));
    DoubleClick(third, QPointF(third->Width() / 2, third->Height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rep->EditingItem() == third && !note.isEmpty(); }, 60000))
        << "open " << (rep->EditingItem() ? rep->EditingItem()->ColIndex() : -1) << " note " << note.toStdString();
    EXPECT_EQ(note, QStringLiteral("In repeater mode, all operations can't be restored untill the editing is ended."));
    // Escape closes the cell (one press a level), then the page is edited.
    for (int i = 0; i < 3 && W()->ActiveGroup() != W()->RootGroup(); ++i) {
        QTest::keyClick(View()->viewport(), Qt::Key_Escape);
        static_cast<void>(QTest::qWaitFor([&] { return W()->ActiveGroup() == W()->RootGroup(); }, 5000));
    }
    ASSERT_EQ(W()->ActiveGroup(), W()->RootGroup());
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().isEmpty(); }, 60000));

    QList<QPointF> where;
    for (TBrimRepeaterItem *c : rep->Cells())
        where << c->AbsoluteRect().topLeft() - rep->AbsoluteRect().topLeft();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->Action(QStringLiteral("Act_Preview"))->isEnabled(); }, 60000));
    // The note's dialog is gone: the window is the active one again.
    Window->activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(Window.get()));
    View()->setFocus(Qt::MouseFocusReason);
    ASSERT_NE(StartPreviewWithF5(View()), nullptr);
    auto *shown = dynamic_cast<TBrimRepeater *>(ComByID(id));
    ASSERT_NE(shown, nullptr);
    // The same grid of cells (the places, whichever cell holds each).
    QList<QPointF> there;
    for (TBrimRepeaterItem *c : shown->Cells())
        there << c->AbsoluteRect().topLeft() - shown->AbsoluteRect().topLeft();
    const auto byPlace = [](const QPointF &A, const QPointF &B) {
        return A.y() < B.y() || (A.y() == B.y() && A.x() < B.x());
    };
    std::sort(where.begin(), where.end(), byPlace);
    std::sort(there.begin(), there.end(), byPlace);
    EXPECT_EQ(there, where);

    QTest::keyClick(View(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->PreviewController() || !Window->PreviewController()->IsStarted(); },
                                60000));
    rep = dynamic_cast<TBrimRepeater *>(ComByID(id));
    ASSERT_NE(rep, nullptr);
    ASSERT_TRUE(ClickToSelect(rep));

    // One row: the height follows the cell height, rows stay one.
    ASSERT_TRUE(PickChoice(rep, QStringLiteral("RepeatLayout"), "rlHori"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rep->RepeatLayout() == rlHori; }, 60000));
    for (TBrimRepeaterItem *c : rep->Cells())
        EXPECT_EQ(c->RowIndex(), 0);
    EXPECT_FLOAT_EQ(rep->Height(), ch);
    ASSERT_TRUE(TypeNumber(QStringLiteral("Height"), 2 * ch + 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rep->Height() == 2 * ch + 100; }, 60000));
    for (TBrimRepeaterItem *c : rep->Cells()) {
        EXPECT_EQ(c->RowIndex(), 0);
        EXPECT_FLOAT_EQ(c->Height(), rep->Height());
    }

}

// ---------------------------------------------------------------- switching pictures

// A carousel of three pictures switching with a push: each swipe in the
// preview files a "Move" of the new picture from beyond the side it comes
// from to 0 and of the old one from 0 out to the other side, under the
// panel's own "atFire" event; the side follows whether the new picture comes
// before or after the old one. Escape leaves the preview and the commands
// go with it.
TEST_F(WindowPicturesAndDrawingTest, ACarouselSwipedInThePreviewPushesThePicturesTheWayOfTheSwipe)
{
    TBrimImageCarousel *carousel = nullptr;
    ASSERT_NO_FATAL_FAILURE(carousel = CarouselOfThreePictures(QStringLiteral("s")));
    ASSERT_NE(carousel, nullptr);
    const QString id = carousel->ID();
    // The last picture chosen is the one shown.
    ASSERT_EQ(carousel->GetSelectedIndex(), 2);
    ASSERT_TRUE(ClickToSelect(carousel));
    ASSERT_TRUE(PickChoice(carousel, QStringLiteral("AniType"), "spaPush"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return carousel->AniType() == spaPush; }, 60000));
    // No automatic switching in between: play off.
    ASSERT_NO_FATAL_FAILURE(AutoPlayOff(carousel));
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().isEmpty(); }, 60000));

    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->Action(QStringLiteral("Act_Preview"))->isEnabled(); }, 60000));
    ASSERT_NE(StartPreviewWithF5(View()), nullptr);
    auto *shown = dynamic_cast<TBrimImageCarousel *>(ComByID(id));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetSelectedIndex(), 2);
    const float w = shown->Width();
    QWidget *port = View()->viewport();
    const auto swipe = [&](float ADx) {
        const QPointF mid(shown->Width() / 2, shown->Height() / 2);
        const QPoint from = OnView(shown, mid);
        const QPoint to = OnView(shown, mid + QPointF(ADx, 0));
        return brim::test::UserPress(port, Qt::LeftButton, {}, from) &&
               brim::test::UserMove(port, (from + to) / 2) && brim::test::UserMove(port, to) &&
               brim::test::UserRelease(port, Qt::LeftButton, {}, to);
    };
    const auto moveOf = [&](int AItem) -> TInteractiveCommand * {
        TInteractiveEntry *entry = shown->EntryList()->Items.First();
        TInteractiveTarget *target = entry->FindTarget(QStringLiteral("atFire"), shown->Items().at(AItem)->ID());
        return target && target->CommandItems.Count() > 0 ? target->CommandItems.First() : nullptr;
    };
    const struct
    {
        float Dx;
        int From, To;
        float NewFromX, OldToX;
    } cases[] = {{120, 2, 1, -w, w}, {120, 1, 0, -w, w}, {-120, 0, 1, w, -w}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.To);
        // A swipe waits for the one before to end.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            AniClock().Advance(50);
            return shown->CanSkip();
        }, 60000));
        ASSERT_TRUE(swipe(c.Dx));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown->GetSelectedIndex() == c.To; }, 60000)) << shown->GetSelectedIndex();
        TInteractiveCommand *in = moveOf(c.To), *out = moveOf(c.From);
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(in->CmdName, QStringLiteral("Move"));
        EXPECT_EQ(out->CmdName, QStringLiteral("Move"));
        EXPECT_FLOAT_EQ(in->GetValue("FromX").toFloat(), c.NewFromX);
        EXPECT_FLOAT_EQ(in->GetValue("ToX").toFloat(), 0);
        EXPECT_FLOAT_EQ(out->GetValue("FromX").toFloat(), 0);
        EXPECT_FLOAT_EQ(out->GetValue("ToX").toFloat(), c.OldToX);
        EXPECT_EQ(in->GetValue("MoveMode").toInt(), mmMoveTo);
        EXPECT_EQ(in->GetValue("AniInterpolation").toInt(), aiLinear);
        EXPECT_EQ(in->GetValue("AniDuration").toInt(), 200);
    }

    QTest::keyClick(View(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->PreviewController() || !Window->PreviewController()->IsStarted(); },
                                60000));
    auto *back = dynamic_cast<TBrimImageCarousel *>(ComByID(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->EntryList()->Items.First()->Data.GetEvent(QStringLiteral("atFire")), nullptr);
}

} // namespace
