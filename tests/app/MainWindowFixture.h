#pragma once
// The main window built offscreen with the services a project needs: texts
// in English, the project factory, the project tree, the components, the
// property panels and the picture choosers of the start-up; projects are made
// by brimtool in a private folder. The
// user manager is signed in to the test program's brimservice (AppSignIn.h).
#include "app/FormMain.h"
#include "pcommon/pages/UProjectUserInterface.h"

class TBrimPreviewController;

#include <QList>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class IProjectUserInterface;
class QListWidget;
class QListWidgetItem;
class QWidget;
class TBrimImage;
class TFrame_MasterDisplay;
class TBrimPageWorker;
class TStateButton;
class TVxComboColorBox;

namespace brim::test {

// Registers the services above once per test program.
void EnsureMainWindowServices();

// A silent project interface whose Save As answers with the test's file.
class TSaveAsProjectUI : public TProjectSilentUserInterface
{
public:
    QString SaveName;
    QString AskSaveFileName(const QList<TFileDialogFilter> &, const QString &, const QString &) override
    {
        return SaveName;
    }
};

class MainWindowFixture : public ::testing::Test
{
protected:
    // Texts, services, a silent project user interface and the folder; no window yet.
    void SetUp() override;
    // Closes the project without asking, frees the window and unregisters the interface.
    void TearDown() override;
    void UseProjectUI(std::shared_ptr<IProjectUserInterface> AUI);
    // A shown and exposed window (AWidth <= 0 keeps the window's own size).
    void ShowWindow(int AWidth = 1200, int AHeight = 800);
    // A new project file made by brimtool in Dir; empty when the tool failed.
    QString NewProject(const QString &AName, const QStringList &AExtra = {});
    // A new project opened in the shown window; its worker with the first page, or none.
    TBrimPageWorker *OpenNewProject(const QString &AName, const QStringList &AExtra = {});

    // Opens the main menu with the mouse, then its submenu ASubmenu, and
    // clicks the entry of AAction, which must be enabled.
    void ClickMenuEntry(const QString &ASubmenu, const QString &AAction);

    // Presses the key of a window command where the keyboard focus is, once
    // the window offers the command: its toolbar button AButton is enabled
    // (the window takes a change in after the event that made it).
    bool PressCommandKey(const QString &AButton, Qt::Key AKey, Qt::KeyboardModifiers AMods = Qt::ControlModifier);

    // F5 as the user presses it on AView; the host's start delay passes on
    // the (virtual) animation clock and the preview shows. The controller, or
    // none with a test failure.
    TBrimPreviewController *StartPreviewWithF5(QWidget *AView);

    // The drawer entry of a component type, from any of the drawer's lists.
    std::pair<QListWidget *, QListWidgetItem *> DrawerEntry(const QString &ATypeID) const;
    // Drags a type's drawer entry with the mouse to a point of the page view's
    // viewport, as a user does; false when the entry is missing or never shown.
    bool DragFromDrawer(const QString &ATypeID, QPoint AViewportPoint);
    // The master list, opened with its button in the library bar, once it
    // shows ACount masters; none with a test failure.
    TFrame_MasterDisplay *OpenMasterList(int ACount);
    // An image component showing APicture at ABounds of the page, not selected.
    TBrimImage *InsertPicture(const QRectF &ABounds, const QImage &APicture);
    // The shown rows of a property in the property panels.
    QList<QWidget *> ShownPropRows(const QString &APropName) const;
    // Opens a colour box's popup with a click and clicks the palette's block
    // of AColor (opaque); false when the popup or the block did not show or
    // the box did not take the colour.
    static bool PickPaletteColour(TVxComboColorBox *ABox, quint32 AColor);
    // Scrolls the panel that holds AEditor until it is in sight, as a user
    // scrolls the property panel to a row below its visible part.
    static void BringIntoView(QWidget *AEditor);
    // The shown state button beside the property's row, or none.
    TStateButton *ShownStateFlag(const QString &APropName) const;
    // When the program's open-file dialog shows next: records its name
    // filters in AFilters (when given), goes to APath's folder, types the
    // file's name into its name field and clicks Open, as a user picks a file.
    static void PickFileWhenAsked(const QString &APath, QStringList *AFilters = nullptr);
    // The text of the newest toast on any window, empty with none; and
    // taking every toast away, so that the next one can be told apart.
    static QString LastToast();
    static void ClearToasts();
    // The first editor of type T in a shown row of the property.
    template <class T>
    T *PropEditor(const QString &APropName) const
    {
        for (QWidget *row : ShownPropRows(APropName))
            if (T *editor = row->findChild<T *>())
                return editor;
        return nullptr;
    }

    QTemporaryDir Dir;
    std::unique_ptr<TFrm_Main> Window;
};

// The phone preview served on 127.0.0.1 at any free port while in scope;
// the running preview is stopped and the providers taken back at its end.
class TLoopbackPhonePreview
{
public:
    TLoopbackPhonePreview();
    ~TLoopbackPhonePreview();
    TLoopbackPhonePreview(const TLoopbackPhonePreview &) = delete;
    TLoopbackPhonePreview &operator=(const TLoopbackPhonePreview &) = delete;
};

} // namespace brim::test
