// The look of the main window: every command, tool button and drawer entry
// shows a real picture of the program's set (never an empty square or the
// stand-in), every component type has its drawer thumbnail, and at the
// common screen sizes no panel's content runs past its visible area.
// Pictures of the start page, the editor with a button selected and every
// drawer section go to the build's screenshots folder, named by window size
// and pixel density (ctest runs the suite offscreen, under Xvfb and under
// Xvfb with QT_SCALE_FACTOR=2).
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "app/UComLibrary.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxcoms/VxPanelListView.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UUiPictures.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "navigation/FrameProjectPanel.h"
#include "mindmap/PresenterMindMap.h"
#include "mindmap/UMindMapContent.h"
#include "flowchart/UPageFlowChartContent.h"
#include "flowchart/UFlowChartPresenter.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QDialog>
#include <QApplication>
#include <QScopeGuard>
#include <QToolButton>
#include <QTimer>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// Pixels of a picture that are not (nearly) transparent.
int LookInkedPixels(const QImage &AImage)
{
    const QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) > 64)
                ++n;
    }
    return n;
}

// Why a picture is not a real one of the set; empty when it is.
QString LookPictureFault(const QImage &AImage)
{
    if (AImage.isNull())
        return QStringLiteral("no picture");
    if (LookInkedPixels(AImage) < 6)
        return QStringLiteral("an empty picture");
    if (AImage.text(QLatin1String(UiPictureTextKey)) == QLatin1String(UiMissingPictureName))
        return QStringLiteral("the stand-in picture");
    return QString();
}

// The visible parts of APanel (widgets without visible children of their
// own: texts, buttons, fields, pictures) that are cut by the area their
// parents leave them, and the labels whose one-line text is cut; each named
// with AWhere. Inside a scrolled view only the sides count: its content may
// run on below the visible part.
QStringList LookClippedParts(QWidget *APanel, const QString &AWhere)
{
    QStringList faults;
    if (!APanel->isVisible())
        return faults;
    QWidget *top = APanel->window();
    const QRect inWindow(APanel->mapTo(top, QPoint(0, 0)), APanel->size());
    if (!top->rect().contains(inWindow))
        faults << AWhere + QStringLiteral(": ") + APanel->objectName() + QStringLiteral(" runs out of the window");
    auto nameOf = [](const QWidget *w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    for (QWidget *w : APanel->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(APanel) || w->width() <= 2 || w->height() <= 2)
            continue;
        bool leaf = true;
        for (QObject *o : w->children())
            if (auto *c = qobject_cast<QWidget *>(o); c && !c->isWindow() && c->isVisibleTo(w))
                leaf = false;
        if (!leaf && !qobject_cast<QAbstractScrollArea *>(w))
            continue;
        // The part of w that its ancestors up to the panel leave visible.
        QRect own(w->mapTo(APanel, QPoint(0, 0)), w->size());
        QRect visible = own;
        bool scrolled = false;
        QString cutBy;
        bool collapsed = false;
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect area(p->mapTo(APanel, QPoint(0, 0)), p->size());
            // A section folded to no height hides its content.
            collapsed = collapsed || p->height() == 0;
            if (auto *s = qobject_cast<QAbstractScrollArea *>(p->parentWidget()); s && s->viewport() == p)
                scrolled = true;
            QRect clip = area;
            if (scrolled) {
                clip.setTop(std::min(clip.top(), visible.top()));
                clip.setBottom(std::max(clip.bottom(), visible.bottom()));
            }
            const QRect next = visible.intersected(clip);
            if (next != visible && cutBy.isEmpty())
                cutBy = nameOf(p);
            visible = next;
            if (p == APanel)
                break;
        }
        // A pixel of a frame line may lie under its neighbour by design.
        if (!collapsed && (visible.width() < own.width() - 2 || visible.height() < own.height() - 2))
            faults << AWhere + QStringLiteral(": ") + nameOf(w) + QStringLiteral(" in ") + nameOf(w->parentWidget()) +
                          QStringLiteral(" is cut by ") + cutBy + QStringLiteral(" (") +
                          QString::number(visible.width()) + QLatin1Char('x') + QString::number(visible.height()) +
                          QStringLiteral(" of ") + QString::number(own.width()) + QLatin1Char('x') +
                          QString::number(own.height()) + QLatin1Char(')');
        // Labels that shorten their text themselves show it whole as a tooltip.
        if (auto *label = qobject_cast<QLabel *>(w);
            label && !label->property("elides").toBool() && !label->wordWrap() && label->pixmap().isNull() && !label->text().contains(QLatin1Char('<'))) {
            const int need = label->fontMetrics().horizontalAdvance(label->text());
            if (need > label->contentsRect().width() + 1)
                faults << AWhere + QStringLiteral(": the text \"") + label->text() + QStringLiteral("\" of ") +
                              nameOf(w) + QStringLiteral(" is cut (") + QString::number(need) + QStringLiteral(" > ") +
                              QString::number(label->contentsRect().width()) + QLatin1Char(')');
        }
    }
    return faults;
}

class MainWindowLook : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
    void ShowAt(int AWidth, int AHeight)
    {
        // Both side panels shown, the library area at its usual place, as
        // a new user sees them (other suites of this program change them).
        GetAppOption()->IsLeftPanelVisible = true;
        GetAppOption()->IsRightPanelVisible = true;
        GetAppOption()->LeftPanelExpandWidth = 300;
        GetAppOption()->MainView.LibsPanelExpandState = esNormal;
        Window = std::make_unique<TFrm_Main>();
        // A plain window of the given size, not the maximized one of a start.
        Window->overrideWindowState(Qt::WindowNoState);
        Window->resize(AWidth, AHeight);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        // The first placement keeps a window inside a small screen.
        Window->resize(AWidth, AHeight);
        ASSERT_TRUE(QTest::qWaitFor([this, AWidth] { return Window->width() == AWidth; }, 60000))
            << Window->width() << "x" << Window->height() << " min " << Window->minimumSizeHint().width();
    }
    // The picture file for one view: look-<width>x<height>@<density>-<what>.png.
    void Shot(const QString &AWhat)
    {
        QCoreApplication::processEvents();
        const QString file = QStringLiteral(BRIM_SCREENSHOT_DIR "/look-%1x%2@%3x-%4.png")
                                 .arg(Window->width())
                                 .arg(Window->height())
                                 .arg(Window->devicePixelRatio())
                                 .arg(AWhat);
        QFile::remove(file);
        const QPixmap picture = Window->grab();
        EXPECT_GE(picture.width(), int(Window->width() * Window->devicePixelRatio()));
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
    }
    QStringList Clipped(const QString &AWhere)
    {
        QStringList faults;
        for (const char *panel : {"ToolBar_Main", "Rect_LeftPanel", "Lay_RightPanel", "Rect_StatusBar"})
            if (QWidget *w = Window->Control(QLatin1String(panel)))
                faults += LookClippedParts(w, AWhere);
        return faults;
    }
    TBrimDrawerGroup *Drawer() const { return Window->ComDrawer(); }
    void SettleDrawer()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return Drawer()->RunningAnimations() == 0; }, 60000));
        QCoreApplication::processEvents();
    }
};

TEST_F(MainWindowLook, EveryCommandToolButtonAndDrawerEntryShowsItsPicture)
{
    ShowAt(1280, 800);
    const QString file = Dir.filePath(QStringLiteral("gallery.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/basic/fixtures/gallery.bl"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));

    QStringList faults;
    auto actionFault = [&](QAction *AAction) {
        const QString picture = AAction->property("picture").toString();
        if (picture.isEmpty() || !HasUiPicture(picture))
            faults << AAction->objectName() + QStringLiteral(": no picture of the set");
        const QString fault = LookPictureFault(AAction->icon().pixmap(QSize(16, 16)).toImage());
        if (!fault.isEmpty())
            faults << AAction->objectName() + QStringLiteral(": ") + fault;
    };
    ASSERT_GT(Window->Actions().size(), 100);
    for (TAcrossAction *a : Window->Actions())
        actionFault(a);
    for (QAction *a : Window->MenuEntries())
        if (!a->isSeparator() && !a->objectName().startsWith(QLatin1String("Pop")))
            actionFault(a);

    const QList<TVXSpeedButton *> buttons = Window->findChildren<TVXSpeedButton *>();
    ASSERT_GT(buttons.size(), 25);
    for (TVXSpeedButton *b : buttons) {
        const QString fault = LookPictureFault(b->Bitmap());
        if (!fault.isEmpty() && b->text().isEmpty())
            faults << QStringLiteral("button ") + b->objectName() + QStringLiteral(" in ") +
                          [b] {
                              QString chain;
                              for (QWidget *w = b->parentWidget(); w && w->parentWidget(); w = w->parentWidget())
                                  chain += (w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className())
                                                                      : w->objectName()) + QLatin1Char('<');
                              return chain;
                          }() +
                          QStringLiteral(": ") + fault;
    }

    int entries = 0;
    QList<QListWidget *> lists{Window->findChild<QListWidget *>(QStringLiteral("Lst_BasicComs"))};
    lists += Drawer()->findChildren<QListWidget *>();
    for (QListWidget *list : lists) {
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i, ++entries) {
            QListWidgetItem *item = list->item(i);
            const QString type = item->data(Qt::UserRole).toString();
            QImage shown = item->icon().pixmap(QSize(48, 48)).toImage();
            shown.setText(QLatin1String(UiPictureTextKey), item->data(Qt::UserRole + 1).toString());
            const QString fault = LookPictureFault(shown);
            if (!fault.isEmpty())
                faults << QStringLiteral("drawer entry ") + type + QStringLiteral(": ") + fault;
        }
    }
    EXPECT_GE(entries, 100);

    // The property area of every component of the gallery's pages: each of
    // its buttons (pickers of text style, alignment, shape and avatar kinds,
    // directions; state buttons) shows a picture.
    QWidget *right = Window->Control(QStringLiteral("Lay_RightPanel"));
    ASSERT_NE(right, nullptr);
    IProjectDisplay *display = Window->ProjectManager()->Display();
    int selected = 0;
    for (TBrimPage *page : Window->ProjectManager()->Document()->GetAllPages()) {
        display->OpenPage(page);
        TBrimPageWorker *worker = Window->PageWorker();
        ASSERT_NE(worker, nullptr);
        const QList<TBrimComponent *> coms = worker->RootGroup()->Items();
        for (TBrimComponent *com : coms) {
            worker->ActiveGroup()->SelOneItem(com);
            worker->UpdateSelection(true);
            QCoreApplication::processEvents();
            ++selected;
            for (TVXSpeedButton *b : right->findChildren<TVXSpeedButton *>()) {
                if (!b->isVisibleTo(right) || !b->text().isEmpty())
                    continue;
                const QString fault = LookPictureFault(b->Bitmap());
                if (!fault.isEmpty())
                    faults << com->TypeID() + QStringLiteral(" selected: button ") + b->objectName() +
                                  QStringLiteral(" in ") + b->parentWidget()->objectName() + QStringLiteral(": ") +
                                  fault;
            }
        }
    }
    EXPECT_GE(selected, 80);
    faults.removeDuplicates();

    // Every type the factory can make has its thumbnail, also the ones
    // created as placeholders and the ones the drawer does not offer.
    const QStringList types = BrimFactory->AllTypeIDs();
    EXPECT_EQ(types.size(), 148);
    for (const QString &type : types) {
        const QString fault = LookPictureFault(ComLibraryThumb(type, QImage()));
        if (!fault.isEmpty())
            faults << QStringLiteral("thumbnail of ") + type + QStringLiteral(": ") + fault;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowLook, AMissingPictureIsTheDrawnStandInNeverAnEmptySquare)
{
    const QImage known = UiPicture(QStringLiteral("save"), 16, QColor(Qt::black), 2);
    EXPECT_EQ(known.size(), QSize(32, 32));
    EXPECT_EQ(known.devicePixelRatio(), 2);
    EXPECT_TRUE(LookPictureFault(known).isEmpty());
    // The ink colour is the one asked for; the accent stays.
    bool black = false;
    for (int y = 0; y < known.height() && !black; ++y)
        for (int x = 0; x < known.width() && !black; ++x)
            black = qAlpha(known.pixel(x, y)) == 255 && qRed(known.pixel(x, y)) < 20;
    EXPECT_TRUE(black);

    const QImage unknown = UiPicture(QStringLiteral("no_such_picture"), 16);
    EXPECT_FALSE(HasUiPicture(QStringLiteral("no_such_picture")));
    EXPECT_GT(LookInkedPixels(unknown), 6);
    EXPECT_EQ(LookPictureFault(unknown), QStringLiteral("the stand-in picture"));
    EXPECT_EQ(LookPictureFault(ComLibraryThumb(QStringLiteral("NoSuchType"), QImage())),
              QStringLiteral("the stand-in picture"));
}

// Action icons are drawn when first shown: what they show then is the
// picture at each density, in the normal and the disabled look.
TEST_F(MainWindowLook, AnIconDrawnOnFirstUseShowsItsPictureAtEachDensity)
{
    const QColor ink(Qt::darkBlue);
    QIcon eager;
    for (qreal dpr : {1.0, 2.0})
        eager.addPixmap(QPixmap::fromImage(UiPicture(QStringLiteral("save"), 16, ink, dpr)));
    const QIcon icon = UiIcon(QStringLiteral("save"), 16, ink);
    // A copy made before the first use shares what is drawn then.
    const QIcon copy = icon;
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), eager.availableSizes());
    for (qreal dpr : {1.0, 2.0})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage drawn = icon.pixmap(QSize(16, 16), dpr, mode).toImage();
            EXPECT_EQ(drawn.size(), QSize(16, 16) * dpr) << dpr;
            EXPECT_TRUE(drawn == eager.pixmap(QSize(16, 16), dpr, mode).toImage()) << dpr << " " << int(mode);
            EXPECT_GT(LookInkedPixels(drawn), 6);
        }
    EXPECT_FALSE(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage() == icon.pixmap(QSize(16, 16), 1.0).toImage());
    QImage painted(16, 16, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        QPainter p(&painted);
        copy.paint(&p, painted.rect());
    }
    EXPECT_TRUE(painted == eager.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(painted.format()));
}

// Drawer pictures darken grey line work only: colours, light fills and
// transparency stay as drawn.
TEST_F(MainWindowLook, DrawerThumbnailsDarkenGreyLinesOnly)
{
    const struct
    {
        QRgb In;
        QRgb Out;
    } cases[] = {
        {qRgba(0x99, 0x99, 0x99, 255), qRgba(0x5B, 0x5B, 0x5B, 255)}, // grey line
        {qRgba(0x66, 0x66, 0x70, 255), qRgba(0x3D, 0x3D, 0x43, 255)}, // bluish grey
        {qRgba(0xFF, 0xFF, 0xFF, 255), qRgba(0xFF, 0xFF, 0xFF, 255)}, // white fill
        {qRgba(0xDD, 0xDD, 0xDD, 255), qRgba(0xDD, 0xDD, 0xDD, 255)}, // light fill
        {qRgba(0x4C, 0xD9, 0x64, 255), qRgba(0x4C, 0xD9, 0x64, 255)}, // green switch
        {qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0)},                       // transparent
    };
    QImage in(int(std::size(cases)), 1, QImage::Format_ARGB32);
    for (int i = 0; i < in.width(); ++i)
        in.setPixel(i, 0, cases[i].In);
    in.setText(QLatin1String(UiPictureTextKey), QStringLiteral("thumbs/x"));
    const QImage out = ComDrawerThumb(in);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out.text(QLatin1String(UiPictureTextKey)), QStringLiteral("thumbs/x"));
    for (int i = 0; i < in.width(); ++i) {
        EXPECT_EQ(QColor::fromRgba(out.pixel(i, 0)).name(QColor::HexArgb),
                  QColor::fromRgba(cases[i].Out).name(QColor::HexArgb))
            << i;
    }
}

// The library's pictures are drawn once and kept; a kept picture that its
// caller changed gets the drawer look of the change, not of the kept one.
TEST_F(MainWindowLook, AKeptLibraryPictureChangedByItsCallerIsDarkenedAsChanged)
{
    const QImage thumb = ComLibraryThumb(QStringLiteral("Button"), QImage());
    ASSERT_FALSE(thumb.isNull());
    EXPECT_TRUE(ComLibraryThumb(QStringLiteral("Button"), QImage()) == thumb);
    const QImage drawer = ComDrawerThumb(thumb);
    EXPECT_TRUE(ComDrawerThumb(thumb) == drawer);

    QImage changed = thumb;
    changed.setPixel(0, 0, qRgba(0x99, 0x99, 0x99, 255));
    const QImage out = ComDrawerThumb(changed);
    EXPECT_EQ(QColor::fromRgba(out.pixel(0, 0)).name(QColor::HexArgb), QStringLiteral("#ff5b5b5b"));
    EXPECT_EQ(ComDrawerThumb(thumb).pixel(0, 0), drawer.pixel(0, 0));
    // A picture of another size is drawn for that size.
    EXPECT_EQ(ComLibraryThumb(QStringLiteral("Button"), QImage(), 24).width(), thumb.width() / 2);
}

// The drawer's entries: pictures shown at their drawn size (not the list's
// small default, which blurs their lines), grey line work dark enough to read
// on the light ground, and names whole.
TEST_F(MainWindowLook, DrawerEntriesShowLargeReadablePicturesAndWholeNames)
{
    ShowAt(1280, 800);
    if (HasFatalFailure())
        return;
    QStringList faults;
    const QList<QListWidget *> lists = Drawer()->findChildren<QListWidget *>();
    ASSERT_EQ(lists.size(), 7);
    int checked = 0;
    for (QListWidget *list : lists) {
        EXPECT_EQ(list->iconSize(), QSize(48, 48)) << list->objectName().toStdString();
        for (int i = 0; i < list->count(); ++i) {
            const QImage shown = list->item(i)->icon().pixmap(list->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
            int darkest = 255;
            int grey = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QRgb c = shown.pixel(x, y);
                    if (qAlpha(c) < 200 || qGray(c) > 192 ||
                        std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 24)
                        continue;
                    ++grey;
                    darkest = std::min(darkest, qGray(c));
                }
            if (grey < 10)
                continue; // colours and light fills only
            ++checked;
            if (darkest > 90)
                faults << list->item(i)->data(Qt::UserRole).toString() + QStringLiteral(": lines no darker than ") +
                              QString::number(darkest);
        }
    }
    EXPECT_GE(checked, 80);

    // Every name shows whole: its lines fit the entry's cell beside the
    // style's margins (a long line may take a type down to three quarters), and the
    // cell has room for the picture and every line.
    for (QListWidget *list : lists) {
        auto *delegate = qobject_cast<QStyledItemDelegate *>(list->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        const QFontMetrics metrics(list->font());
        QFont smallest = list->font();
        smallest.setPointSizeF(smallest.pointSizeF() * 0.75);
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            const QRect cell = list->visualItemRect(item);
            const QStringList lines = delegate->displayText(item->text(), QLocale()).split(QLatin1Char('\n'));
            const QString name = item->data(Qt::UserRole).toString();
            if (lines.size() > 2)
                faults << name + QStringLiteral(": more than two lines");
            for (const QString &line : lines) {
                if (QFontMetrics(smallest).horizontalAdvance(line) > cell.width() - 2 * margin)
                    faults << name + QStringLiteral(": \"") + line + QStringLiteral("\" is cut");
            }
            if (list->iconSize().height() + int(lines.size()) * metrics.height() > cell.height())
                faults << name + QStringLiteral(": the cell is too low for its lines");
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A drawer list shows Trunc(width / 120) + 1 columns at any panel width the
// user drags the left panel's splitter to, the default one among them.
TEST_F(MainWindowLook, DrawerListsShowOneColumnPer120PixelsAndOneMore)
{
    ShowAt(1400, 800);
    if (HasFatalFailure())
        return;
    ASSERT_NE(OpenNewProject(QStringLiteral("Columns.bl")), nullptr);
    SettleDrawer();
    if (HasFatalFailure())
        return;
    QListWidget *list = nullptr;
    for (TBrimDrawerItem *item : Drawer()->Items())
        if (QListWidget *l = item->findChild<QListWidget *>(); l && l->isVisible() && l->count() >= 5)
            list = l;
    ASSERT_NE(list, nullptr) << "an open drawer list with entries";
    const auto shownColumns = [list] {
        const int top = list->visualItemRect(list->item(0)).top();
        int n = 0;
        for (int i = 0; i < list->count(); ++i)
            n += list->visualItemRect(list->item(i)).top() == top ? 1 : 0;
        return n;
    };
    const auto expected = [list] { return std::min(list->width() / 120 + 1, list->count()); };
    // The default width first, as a new user sees it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownColumns() == expected(); }, 60000))
        << list->width() << " wide shows " << shownColumns() << " columns";
    EXPECT_EQ(expected(), 3) << list->width();

    TVXSplitter *splitter = Window->Splitter_Left;
    const int extra = Window->Rect_LeftPanel->width() - list->width();
    for (const int width : {239, 240, 359, 360, 300}) {
        // The splitter follows the pointer: each point is given where the
        // splitter is at that moment.
        const QPoint from = splitter->mapToGlobal(splitter->rect().center());
        const int delta = width + extra - Window->Rect_LeftPanel->width();
        const auto at = [splitter](QPoint AGlobal) { return splitter->mapFromGlobal(AGlobal); };
        QTest::mousePress(splitter, Qt::LeftButton, {}, at(from));
        QTest::mouseMove(splitter, at(from + QPoint(delta / 2, 0)));
        QTest::mouseMove(splitter, at(from + QPoint(delta, 0)));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, at(from + QPoint(delta, 0)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->width() == width; }, 60000))
            << "asked " << width << ", the list is " << list->width() << " wide";
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownColumns() == width / 120 + 1; }, 60000))
            << width << " wide shows " << shownColumns() << " columns";
    }
}

// The recycle bin takes no room from the tree until its button asks for it,
// and then opens at its stored height even while empty.
TEST_F(MainWindowLook, TheRecycleBinShowsWhenAskedAtItsStoredHeightEvenEmpty)
{
    ShowAt(1280, 800);
    if (HasFatalFailure())
        return;
    const QString file = Dir.filePath(QStringLiteral("gallery.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/basic/fixtures/gallery.bl"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    QCoreApplication::processEvents();
    auto *bin = dynamic_cast<QWidget *>(Window->ProjectManager()->TrashDisplay());
    ASSERT_NE(bin, nullptr);
    EXPECT_FALSE(bin->isVisible());
    QWidget *area = bin->parentWidget();
    auto *tree = dynamic_cast<QWidget *>(Window->ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    // The tree has its whole area.
    EXPECT_EQ(tree->geometry().bottom(), area->height() - 1);

    TVXSpeedButton *show = Window->MainProjectPanel()->Btn_ShowPageTrash;
    ASSERT_TRUE(show->isVisible() && show->isEnabled());
    brim::test::UserClick(show, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([bin] { return bin->isVisible(); }, 60000));
    EXPECT_EQ(bin->height(), GetAppOption()->Project.PageTrashHeight);
    EXPECT_EQ(bin->geometry().bottom(), area->height() - 1);
    Shot(QStringLiteral("empty-recycle-bin"));

    brim::test::UserClick(show, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([bin] { return !bin->isVisible(); }, 60000));
}

TEST_F(MainWindowLook, ANarrowLeftPanelOffersTheProjectToolsItCannotShowInAList)
{
    ShowAt(1280, 800);
    if (HasFatalFailure())
        return;
    // The narrowest left panel there is.
    Window->SetLeftPanelHidden(true);
    GetAppOption()->LeftPanelExpandWidth = 150;
    Window->SetLeftPanelHidden(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->Rect_LeftPanel->width() == 210; }, 60000))
        << Window->Rect_LeftPanel->width();
    ASSERT_NE(OpenNewProject(QStringLiteral("narrow.bl")), nullptr);
    TFrame_ProjectPanel *panel = Window->MainProjectPanel();
    TVxPanel *row = panel->VxPanel1;
    ASSERT_TRUE(QTest::qWaitFor([row] { return row->isVisible() && row->width() > 0; }, 60000));
    QCoreApplication::processEvents();
    // No tool is cut off: each is shown whole or offered in the list.
    const QStringList clipped = LookClippedParts(row->parentWidget(), QStringLiteral("210 wide"));
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    TVXSpeedButton *trash = panel->Btn_ShowPageTrash;
    ASSERT_TRUE(trash->isHidden()) << "the last tool does not fit";
    ASSERT_TRUE(row->PopupList().contains(trash));

    auto chooseFromList = [row](const QString &AText) {
        EXPECT_TRUE(brim::test::UserClick(row->MoreButton(), Qt::LeftButton));
        EXPECT_TRUE(QTest::qWaitFor([row] { return row->Popup()->isVisible(); }, 60000));
        for (TPanelListViewItem *item : row->ListView()->Items)
            if (item->Text() == AText)
                return brim::test::UserClick(item, Qt::LeftButton);
        ADD_FAILURE() << "no entry " << AText.toStdString();
        return false;
    };
    // The list names the tool by its hint and runs it.
    ASSERT_TRUE(chooseFromList(MessageStrs[msgProjectShowPageTrash]));
    auto *bin = dynamic_cast<QWidget *>(Window->ProjectManager()->TrashDisplay());
    ASSERT_NE(bin, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([bin] { return bin->isVisible(); }, 60000));
    EXPECT_TRUE(trash->isChecked());
    EXPECT_FALSE(row->Popup()->isVisible());
    // The entry follows the tool's hint, which now offers to hide the bin.
    ASSERT_TRUE(chooseFromList(MessageStrs[msgProjectHidePageTrash]));
    EXPECT_TRUE(QTest::qWaitFor([bin] { return !bin->isVisible(); }, 60000));
    EXPECT_FALSE(trash->isChecked());
}

TEST_F(MainWindowLook, PanelsFitAndPicturesAreTakenAtCommonScreenSizes)
{
    // A long project name: the status bar shortens it and keeps it as its tooltip.
    const QString file = Dir.filePath(QStringLiteral("gallery of every component type built so far, to judge "
                                                     "the look of the main window.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/basic/fixtures/gallery.bl"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    QStringList faults;
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
            (size.width() > available.width() || size.height() > available.height()))
            continue;
        const QString where = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        ShowAt(size.width(), size.height());
        if (HasFatalFailure())
            return;
        Shot(QStringLiteral("start-page"));
        faults += Clipped(where + QStringLiteral(" start page"));

        ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
        TBrimPageWorker *worker = Window->PageWorker();
        ASSERT_NE(worker, nullptr);
        QCoreApplication::processEvents();
        // The drawer may still be sliding a section open as the project comes up.
        SettleDrawer();
        Shot(QStringLiteral("editor-page"));
        QLabel *status = Window->Lab_PageWokeStatus;
        EXPECT_TRUE(status->text().startsWith(QStringLiteral("gallery of every component type built so far")));
        if (status->fontMetrics().horizontalAdvance(status->text()) > status->contentsRect().width())
            EXPECT_EQ(status->toolTip(), status->text()) << where.toStdString();
        else {
            EXPECT_TRUE(status->toolTip().isEmpty()) << where.toStdString();
        }
        faults += Clipped(where + QStringLiteral(" page properties"));

        // The page's button, clicked.
        QGraphicsView *view = worker->scene()->views().first();
        TBrimComponent *button = nullptr;
        for (TBrimComponent *c : worker->ActiveGroup()->Items())
            if (!button && c->TypeID() == QLatin1String("Button"))
                button = c;
        ASSERT_NE(button, nullptr);
        // At half size the whole width of the page is in sight.
        worker->SetScaleValue(0.5f);
        QCoreApplication::processEvents();
        const QPointF centre = button->LocalToAbsolute(QPointF(button->Width() / 2, button->Height() / 2));
        const QPoint at = view->mapFromScene(centre);
        ASSERT_TRUE(view->viewport()->rect().contains(at)) << where.toStdString();
        brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([worker, button] { return worker->ActiveGroup()->SelItems().contains(button); },
                                    60000));
        QCoreApplication::processEvents();
        Shot(QStringLiteral("editor-button-selected"));
        faults += Clipped(where + QStringLiteral(" editor"));

        // Each drawer section opened by a click on its title.
        const QList<TBrimDrawerItem *> items = Drawer()->Items();
        ASSERT_EQ(items.size(), 7);
        for (int i = 0; i < items.size(); ++i) {
            // A click on the open section's title would close it.
            if (Drawer()->OpenItemIndex() != i)
                brim::test::UserClick(items[i]->Title(), Qt::LeftButton, {}, QPoint(40, items[i]->TitleHeight() / 2));
            SettleDrawer();
            EXPECT_EQ(Drawer()->OpenItemIndex(), i) << where.toStdString();
            // Every title stays in sight, the open section between them.
            for (TBrimDrawerItem *item : items) {
                EXPECT_TRUE(Drawer()->rect().contains(item->geometry().topLeft() + QPoint(0, item->TitleHeight() - 1)))
                    << where.toStdString() << " section " << i;
            }
            Shot(QStringLiteral("drawer-%1").arg(i));
            faults += Clipped(where + QStringLiteral(" drawer ") + QString::number(i));
        }
        Window->CloseProject(false);
        Window.reset();
    }
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A tour of the program as a designer meets it, in English and in Chinese at
// both common sizes: the start page, the editor with the gallery, each drawer
// section, the property panel of ten component types, the flowchart, the mind
// map and three dialogs (look-<size>@<density>-<language>-<view>.png).
TEST_F(MainWindowLook, TourPicturesInEnglishAndChinese)
{
    // Pictures of a real display; offscreen the other tests of the look suffice.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "pictures are taken under an X display";
    const QString file = Dir.filePath(QStringLiteral("gallery.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/basic/fixtures/gallery.bl"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString phone = Dir.filePath(QStringLiteral("mobile.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/web/fixtures/mobile.bl"), phone));
    QFile(phone).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    auto restore = qScopeGuard([] { LanguageManager->SwitchLanguage(QStringLiteral("en-US")); });
    int pictures = 0;
    for (const char *language : {"en-US", "zh-CN"}) {
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QLatin1String(language)));
        const QString lang = QLatin1String(language);
        for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
            if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
                (size.width() > available.width() || size.height() > available.height()))
                continue;
            ShowAt(size.width(), size.height());
            if (HasFatalFailure())
                return;
            auto shot = [&](const QString &AWhat) {
                Shot(lang + QLatin1Char('-') + AWhat);
                ++pictures;
            };
            shot(QStringLiteral("start-page"));
            ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
            TBrimPageWorker *worker = Window->PageWorker();
            ASSERT_NE(worker, nullptr);
            QCoreApplication::processEvents();
            shot(QStringLiteral("editor"));

            const QList<TBrimDrawerItem *> sections = Drawer()->Items();
            for (int i = 0; i < sections.size(); ++i) {
                if (Drawer()->OpenItemIndex() != i)
                    brim::test::UserClick(sections[i]->Title(), Qt::LeftButton, {}, QPoint(40, sections[i]->TitleHeight() / 2));
                SettleDrawer();
                shot(QStringLiteral("drawer-%1").arg(i));
            }

            // The property panel of ten component types of different kinds;
            // the gallery has no picture or icon, so the first page gets them.
            const QStringList wanted{QStringLiteral("Button"),   QStringLiteral("Image"),
                                     QStringLiteral("Icon"),     QStringLiteral("Shape"),
                                     QStringLiteral("Label"),    QStringLiteral("TextInput"),
                                     QStringLiteral("RadioButtonGroup"), QStringLiteral("DataGrid"),
                                     QStringLiteral("PieChart"), QStringLiteral("Table")};
            {
                QList<TBrimComponent *> added;
                worker->RootGroup()->CreateComItemsByXMLStr(
                    QStringLiteral("<controls><control controlID=\"TourImage\" controlTypeID=\"Image\" x=\"40\" "
                                   "y=\"620\" w=\"160\" h=\"100\" zOrder=\"0\"/><control controlID=\"TourIcon\" "
                                   "controlTypeID=\"Icon\" x=\"240\" y=\"620\" w=\"48\" h=\"48\" zOrder=\"0\"/></controls>"),
                    &added, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmAuto, false);
                ASSERT_EQ(added.size(), 2);
            }
            QStringList types;
            IProjectDisplay *display = Window->ProjectManager()->Display();
            for (TBrimPage *page : Window->ProjectManager()->Document()->GetAllPages()) {
                display->OpenPage(page);
                worker = Window->PageWorker();
                const QList<TBrimComponent *> coms = worker->RootGroup()->Items();
                for (TBrimComponent *com : coms) {
                    if (!wanted.contains(com->TypeID()) || types.contains(com->TypeID()))
                        continue;
                    types << com->TypeID();
                    worker->ActiveGroup()->SelOneItem(com);
                    worker->UpdateSelection(true);
                    QCoreApplication::processEvents();
                    shot(QStringLiteral("properties-") + com->TypeID());
                }
            }
            types.sort();
            QStringList all = wanted;
            all.sort();
            EXPECT_EQ(types, all);

            // The mind map, opened by its button.
            TVXSpeedButton *mindMap = Window->MainProjectPanel()->Btn_MindMap;
            if (QTest::qWaitFor([mindMap] { return mindMap->isVisible() && mindMap->isEnabled(); }, 10000)) {
                brim::test::UserClick(mindMap, Qt::LeftButton);
                ASSERT_TRUE(QTest::qWaitFor([this] { return Window->MindMapPresenter() != nullptr; }, 60000));
                QCoreApplication::processEvents();
                shot(QStringLiteral("mind-map"));
                QTest::keyClick(Window->MindMapPresenter()->MindMapContent(), Qt::Key_Escape);
                ASSERT_TRUE(QTest::qWaitFor([this] { return Window->MindMapPresenter() == nullptr; }, 60000));
            }

            // Three dialogs, each pictured as it opens and closed again.
            for (const char *action : {"Act_Display_Setting", "Act_ExportImages", "Act_ExportTree"}) {
                TAcrossAction *a = Window->Action(QLatin1String(action));
                if (!a || !a->isEnabled())
                    continue;
                bool seen = false;
                QTimer::singleShot(0, Window.get(), [&] {
                    QWidget *dialog = QApplication::activeModalWidget();
                    if (!dialog)
                        return;
                    seen = QTest::qWaitForWindowExposed(dialog);
                    QCoreApplication::processEvents();
                    const QString name = QStringLiteral(BRIM_SCREENSHOT_DIR "/look-%1x%2@%3x-%4-dialog-%5.png")
                                             .arg(Window->width())
                                             .arg(Window->height())
                                             .arg(Window->devicePixelRatio())
                                             .arg(lang, QLatin1String(action).mid(4));
                    EXPECT_TRUE(dialog->grab().save(name));
                    ++pictures;
                    dialog->close();
                    if (auto *d = qobject_cast<QDialog *>(dialog))
                        d->reject();
                });
                a->trigger();
                EXPECT_TRUE(seen) << action;
            }

            Window->CloseProject(false);

            // The flowchart belongs to phone and tablet projects.
            ASSERT_TRUE(Window->OpenProjectFromFile(phone, true));
            auto *flow = Window->findChild<QWidget *>(QStringLiteral("Btn_ExportFlowChart"));
            ASSERT_TRUE(flow);
            ASSERT_TRUE(QTest::qWaitFor([flow] { return flow->isVisible() && flow->isEnabled(); }, 60000));
            brim::test::UserClick(flow, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor(
                [this] {
                    TFlowChartPresenter *p = Window->FlowChartPresenter();
                    return p && p->Content()->IsPagesLoadDone();
                },
                60000));
            QCoreApplication::processEvents();
            shot(QStringLiteral("flowchart"));
            brim::test::UserClick(Window->FlowChartPresenter()->View()->findChild<QToolButton *>(QStringLiteral("Btn_Close")),
                              Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([this] { return Window->FlowChartPresenter() == nullptr; }, 60000));
            Window->CloseProject(false);
            Window.reset();
        }
    }
    EXPECT_GE(pictures, 2 * 2 * (2 + 7 + 10 + 1 + 1 + 3));
}

} // namespace
