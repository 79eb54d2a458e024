#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include <algorithm>

#include "AppSignIn.h"

#include "components/basic/UBrimBasicComs.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/core/UBrimGroup.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimAniClock.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "app/FrameLibButtonBar.h"
#include "navigation/FrameMasterDisplay.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "preview/UBrimPreviewController.h"
#include "preview/ULocalWbSvr.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/UPropPanelContainer.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/colors/UBrimColorSelectors.h"
#include "support/TestSupport.h"
#include "app/UStartup.h"
#include "vx/VxTestUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTest>

namespace brim::test {

// The window tests run under the program's own application object, so that
// an error that reaches the event loop meets the program's handler (which
// stays off unless a test turns it on).
extern QApplication *(*MakeApplication)(int &, char **);
namespace {
[[maybe_unused]] const bool ProgramApplication = [] {
    MakeApplication = [](int &argc, char **argv) -> QApplication * { return new TBrimApplication(argc, argv); };
    return true;
}();
} // namespace

void EnsureMainWindowServices()
{
    static bool registered = false;
    if (registered)
        return;
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    RegisterProjectDisplayFactory(std::make_shared<TBrimProjectTreeFactory>());
    RegisterBasicComponents();
    RegisterWebComponents();
    RegisterDataComponents();
    RegisterPropertyPanel();
    RegisterPageSnapshots();
    registered = true;
}

void MainWindowFixture::SetUp()
{
    EnsureInterfaceTexts();
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
    EnsureMainWindowServices();
    // The program's own choosers, as the start-up registers them; a case
    // that puts its own in their place gets them back here.
    RegisterFileChoosers();
    UseProjectUI(std::make_shared<TProjectSilentUserInterface>());
    // The property area opens on the tab chosen last; every test starts where
    // a new user does, on the properties.
    GetAppOption()->Properties.ComPropertiesShow = PtProperty;
    ASSERT_TRUE(Dir.isValid());
    // The program opens its window only for a logged-in user.
    ASSERT_TRUE(EnsureSignedIn());
}

void MainWindowFixture::TearDown()
{
    if (Window && Window->ProjectManager())
        Window->CloseProject(false);
    Window.reset();
    RegisterProjectUserInterface(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void MainWindowFixture::ClickMenuEntry(const QString &ASubmenu, const QString &AAction)
{
    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
    QMenu *sub = Window->Menu(ASubmenu);
    ASSERT_NE(sub, nullptr) << ASubmenu.toStdString();
    const QRect r = main->actionGeometry(sub->menuAction());
    ASSERT_TRUE(r.isValid());
    QTest::mouseMove(main, r.center());
    brim::test::UserClick(main, Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 60000));
    QAction *entry = Window->Action(AAction);
    ASSERT_TRUE(entry->isEnabled()) << AAction.toStdString();
    const QRect e = sub->actionGeometry(entry);
    ASSERT_TRUE(e.isValid());
    QTest::mouseMove(sub, e.center());
    brim::test::UserClick(sub, Qt::LeftButton, {}, e.center());
}

void MainWindowFixture::UseProjectUI(std::shared_ptr<IProjectUserInterface> AUI)
{
    RegisterProjectUserInterface(std::move(AUI));
}

void MainWindowFixture::ShowWindow(int AWidth, int AHeight)
{
    Window = std::make_unique<TFrm_Main>();
    if (AWidth > 0 && AHeight > 0)
        Window->resize(AWidth, AHeight);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // The editing tests reach page points up to about x 1000 at 100 %: the
    // window is at least as wide as a desktop screen's usual 1550 pixels,
    // whatever the size of the test display.
    if (AWidth > 0 && AHeight > 0)
        Window->resize(std::max(AWidth, 1550), Window->height());
}

QString MainWindowFixture::NewProject(const QString &AName, const QStringList &AExtra)
{
    const QString path = Dir.filePath(AName);
    QProcess tool;
    tool.start(QStringLiteral(BRIMTOOL_EXE), QStringList{QStringLiteral("new"), path} + AExtra);
    return tool.waitForFinished(120000) && tool.exitCode() == 0 ? path : QString();
}

TBrimPageWorker *MainWindowFixture::OpenNewProject(const QString &AName, const QStringList &AExtra)
{
    if (!Window)
        ShowWindow();
    const QString file = NewProject(AName, AExtra);
    if (file.isEmpty() || !Window->OpenProjectFromFile(file, true))
        return nullptr;
    TBrimPageWorker *worker = Window->PageWorker();
    return worker && worker->CurrentPage() ? worker : nullptr;
}

bool MainWindowFixture::PressCommandKey(const QString &AButton, Qt::Key AKey, Qt::KeyboardModifiers AMods)
{
    QWidget *button = Window->Control(AButton);
    if (!button || !QTest::qWaitFor([button] { return button->isEnabled(); }, 10000)) {
        ADD_FAILURE() << "the window does not offer " << AButton.toStdString();
        return false;
    }
    // Keys go to the active window. The offscreen platform activates every
    // window it shows, popup menus too, and that activation stays queued if
    // the menu closed before events ran: it would land during the key press
    // (QTest runs events between Ctrl and the key) and make the closed menu the
    // active window, so no window shortcut matches. Let it land first. Then,
    // where the offscreen platform left no window active after a popup, make
    // the window active again, as a desktop gives the focus back to it.
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() != Window.get()) {
        Window->activateWindow();
        if (!QTest::qWaitForWindowActive(Window.get())) {
            ADD_FAILURE() << "the window cannot be made the active one";
            return false;
        }
    }
    QTest::keyClick(static_cast<QWidget *>(nullptr), AKey, AMods);
    return true;
}

TBrimPreviewController *MainWindowFixture::StartPreviewWithF5(QWidget *AView)
{
    QTest::keyClick(AView, Qt::Key_F5);
    auto *preview = dynamic_cast<TBrimPreviewController *>(Window->PreviewController());
    if (!preview) {
        ADD_FAILURE() << "F5 started no preview";
        return nullptr;
    }
    AniClock().Advance(1000);
    // The host continues 1000 ms later on its own timer; doing it now saves the wait.
    preview->ContinueAndShow();
    QApplication::processEvents();
    return preview;
}

void MainWindowFixture::PickFileWhenAsked(const QString &APath, QStringList *AFilters)
{
    vxtest::WhenModalOf<QFileDialog>([APath, AFilters](QFileDialog *AFiles) {
        if (AFilters)
            *AFilters = AFiles->nameFilters();
        auto *name = AFiles->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The dialog goes into typed folders as it can; start in the file's own.
        AFiles->setDirectory(QFileInfo(APath).absolutePath());
        QTest::keyClicks(name, QFileInfo(APath).fileName());
        // The completer's pop-up would take the next key or click.
        if (name->completer() && name->completer()->popup())
            name->completer()->popup()->hide();
        auto *box = AFiles->findChild<QDialogButtonBox *>();
        ASSERT_NE(box, nullptr);
        QPushButton *open = box->button(QDialogButtonBox::Open);
        ASSERT_TRUE(QTest::qWaitFor([open] { return open && open->isEnabled(); }, 60000));
        ASSERT_TRUE(brim::test::UserClick(open, Qt::LeftButton));
    });
}

std::pair<QListWidget *, QListWidgetItem *> MainWindowFixture::DrawerEntry(const QString &ATypeID) const
{
    // The strip of basic components above the drawer holds the Button and its kin.
    QList<QListWidget *> lists{static_cast<QListWidget *>(Window->Lst_BasicComs)};
    lists += Window->CalloutRectangle_Coms->findChildren<QListWidget *>();
    for (QListWidget *list : std::as_const(lists))
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == ATypeID)
                return {list, list->item(i)};
    return {nullptr, nullptr};
}

bool MainWindowFixture::DragFromDrawer(const QString &ATypeID, QPoint AViewportPoint)
{
    const auto [list, entry] = DrawerEntry(ATypeID);
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    if (!entry || !view)
        return false;
    // The strip of basic components above the drawer shows what fits in it;
    // any other entry lies in a section of the drawer, which opens with a
    // click on its title.
    const bool strip = list == static_cast<QListWidget *>(Window->Lst_BasicComs);
    if (!strip)
        for (QWidget *w = list; w; w = w->parentWidget())
            if (auto *section = qobject_cast<TBrimDrawerItem *>(w)) {
                if (!section->IsOpen() && !brim::test::UserClick(section->Title()))
                    return false;
                break;
            }
    QWidget *from = list->viewport();
    // The section opens animated; its list scrolls to the entry once it has room.
    const auto shown = [from, list = list, entry = entry] {
        list->scrollToItem(entry);
        return brim::test::IsUserClickable(from, list->visualItemRect(entry).center());
    };
    if (!QTest::qWaitFor(shown, 60000)) {
        ADD_FAILURE() << "the drawer entry " << ATypeID.toStdString() << " cannot be reached: "
                      << brim::test::WhyUnclickable(from, list->visualItemRect(entry).center()).toStdString();
        return false;
    }
    const QPoint start = list->visualItemRect(entry).center();
    const QPoint target = from->mapFromGlobal(view->viewport()->mapToGlobal(AViewportPoint));
    brim::test::UserPress(from, Qt::LeftButton, {}, start);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(from, start + (target - start) * i / 4);
    brim::test::UserRelease(from, Qt::LeftButton, {}, target);
    return true;
}

TFrame_MasterDisplay *MainWindowFixture::OpenMasterList(int ACount)
{
    if (!UserClick(Window->LibsButtonBar()->Rect_Masters, Qt::LeftButton))
        return nullptr;
    TFrame_MasterDisplay *masters = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (TFrame_MasterDisplay *d : Window->findChildren<TFrame_MasterDisplay *>())
                if (d->isVisible() && d->Lst_Master->count() == ACount)
                    masters = d;
            return masters != nullptr;
        },
        60000);
    if (!shown)
        ADD_FAILURE() << "the master list shows no " << ACount << " masters";
    return masters;
}

TBrimImage *MainWindowFixture::InsertPicture(const QRectF &ABounds, const QImage &APicture)
{
    auto *img = dynamic_cast<TBrimImage *>(Window->InsertComFromLibrary(QStringLiteral("Image"), false,
                                                                        float(ABounds.x()), float(ABounds.y())));
    if (!img)
        return nullptr;
    img->CropSetBitmap(APicture, QStringLiteral(".png"));
    img->SetSize(float(ABounds.width()), float(ABounds.height()));
    img->SetPosition(ABounds.topLeft());
    Window->PageWorker()->ActiveGroup()->SelNone(true);
    return img;
}

bool MainWindowFixture::PickPaletteColour(TVxComboColorBox *ABox, quint32 AColor)
{
    if (!ABox || !UserClick(ABox, Qt::LeftButton))
        return false;
    if (!QTest::qWaitFor([ABox] { return ABox->IsPopupShown(); }, 3000))
        return false;
    for (TColorBlock *b : ABox->Palette()->Items())
        if (b->Color() == AlphaColorToColor(AColor))
            // The box takes a clicked colour once the click has been handled.
            return QTest::qWaitFor([b] { return IsUserClickable(b, b->rect().center()); }, 3000)
                && UserClick(b, Qt::LeftButton)
                && QTest::qWaitFor([ABox, AColor] { return ABox->Color() == AColor; }, 3000);
    return false;
}

void MainWindowFixture::BringIntoView(QWidget *AEditor)
{
    for (QWidget *w = AEditor->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(AEditor);
            break;
        }
}

QString MainWindowFixture::LastToast()
{
    QString text;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *own = qobject_cast<TToast *>(top))
            text = own->Label()->text();
        for (TToast *toast : top->findChildren<TToast *>())
            text = toast->Label()->text();
    }
    return text;
}

void MainWindowFixture::ClearToasts()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<TToast *>(top))
            top->deleteLater();
        qDeleteAll(top->findChildren<TToast *>());
    }
}

QList<QWidget *> MainWindowFixture::ShownPropRows(const QString &APropName) const
{
    QList<QWidget *> rows;
    for (TBrimPropPanelBase *panel : Window->PropPanelContainer()->findChildren<TBrimPropPanelBase *>())
        if (TPropLayout *row = panel->RowOf(APropName); row && row->isVisible())
            rows << row;
    return rows;
}

TStateButton *MainWindowFixture::ShownStateFlag(const QString &APropName) const
{
    if (!Window)
        return nullptr;
    TStateButton *flag = nullptr;
    for (TStateButton *b : Window->PropPanelContainer()->findChildren<TStateButton *>())
        if (b->isVisible() && b->PropObject() && b->PropObject()->PropName() == APropName)
            flag = b;
    return flag;
}

TLoopbackPhonePreview::TLoopbackPhonePreview()
{
    TLocalWebServerManager::AddressProvider() = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
    TWebPortProvider ports;
    ports.GetAvailablePort = [] { return 0; }; // any free port
    ports.SetUsePort = [](int) {};
    ports.ReleasePort = [](int) {};
    RegisterWebPortProvider(ports);
}

TLoopbackPhonePreview::~TLoopbackPhonePreview()
{
    FunctionModules()->StopMobilePreview();
    RegisterWebPortProvider({});
    TLocalWebServerManager::AddressProvider() = [] { return QStringList(); };
}

} // namespace brim::test
