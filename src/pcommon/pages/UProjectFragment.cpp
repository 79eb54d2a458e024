/*
 * Exports selected nodes as a fragment file, packs a project into a template zip and imports
 * fragments. A fragment is a separate TBrimDocument: it gets the project's settings, clones of the
 * nodes and the masters their pages use, and is then written to bytes. Import reads such a
 * document, checks platform and size, fits the pages, and clones masters and then nodes into the
 * open project. Cloning runs between BeforeClone and AfterClone, and scope guards restore that
 * state and the worker status on failure too.
 */
#include "UProjectFragment.h"

#include "UBrimDocumentReader.h"
#include "UBrimProjectFile.h"
#include "UBrimZipFile.h"
#include "UProjectManager.h"
#include "UProjectMessages.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"

#include <QBuffer>
#include <QFileInfo>
#include <QScopeGuard>
#include <pugixml.hpp>

namespace {

// These two platforms form one group on import: they may be mixed, and their pages are fitted to
// the project's size.
bool IsMobileOrPad(TBrimPlatform APlatform) { return APlatform == MtMobile || APlatform == MtPad; }

QString PlatformText(TBrimPlatform APlatform)
{
    // When the lookup throws, the switch below supplies the text, and a value unknown to it falls
    // back to its plain name.
    try {
        return EnumStrManager().GetEnumNameStr(QStringLiteral("TBrimPlatform"), PlatformToName(APlatform));
    } catch (...) {
    }
    switch (APlatform) {
    case MtMobile: return ProjectMsg(msgNewProjectMobile, "Mobile");
    case MtPad: return ProjectMsg(msgNewProjectTabletpc, "Tablet");
    case MtWeb: return ProjectMsg(msgNewProjectWeb, "Web");
    case MtDesktop: return ProjectMsg(msgNewProjectDesktop, "Desktop");
    case MtBlank: return ProjectMsg(msgNewProjectWhiteBoard, "Whiteboard");
    case MtCustom: return ProjectMsg(msgNewProjectCustom, "Custom");
    }
    return PlatformToName(APlatform);
}

// Yes and OK both count as consent; any other answer is a refusal.
bool IsYes(int AAnswer) { return AAnswer == BrimResultYes || AAnswer == BrimResultOK; }

// Children come before their parent: page A with the pages B and C below it, followed by D, gives
// B, C, A, D. Folders add only what lies below them, and the start node itself is not added.
void CollectPostOrder(TBrimAbstractNode *ANode, QList<TBrimPage *> &APages)
{
    const QList<TBrimAbstractNode *> children = ANode->NodeItems();
    for (TBrimAbstractNode *child : children) {
        CollectPostOrder(child, APages);
        if (child->NodeDataType() == ndtPageData)
            APages << static_cast<TBrimPage *>(child);
    }
}

} // namespace

// Makes a fragment without pages or masters, which the callers add. The type is set after Assign,
// which could otherwise bring in the project's own type. A document must be open, as source is not
// tested here.
std::unique_ptr<TBrimDocument> TProjectFragment::NewFragmentDocument() const
{
    TBrimDocument *source = FManager->Document();
    auto fragment = std::make_unique<TBrimDocument>();
    fragment->SetDocumentType(dtFragment);
    fragment->PageParam()->Version = BrimPageFormatVersion;
    fragment->PageParam()->MinAllowVersion = BrimPageFormatVersion;
    fragment->ProjectParam()->Assign(source->ProjectParam());
    // A fragment carries pages, not a team's membership.
    fragment->ProjectParam()->ProjectType = ptPersonalProject;
    fragment->PreviewParam()->Assign(source->PreviewParam());
    fragment->MainModule()->SetTitle(source->ProjectParam()->Title);
    return fragment;
}

// Copies into the fragment the masters the page refers to. IDs the project does not know are
// skipped, and so are masters the fragment already has, so two pages with the same master lead to
// one copy. That test goes by ID and relies on a clone keeping the ID of its original.
void TProjectFragment::AddMastersOfPage(TBrimDocument &AFragment, TBrimPage *APage) const
{
    TBrimPageDocument *pd = APage ? APage->PageDocument() : nullptr;
    if (!pd)
        return;
    TBrimDocument *source = FManager->Document();
    for (const QString &id : pd->GetAllRefMasterID()) {
        TBrimMasterPage *master = source->FindMasterByID(id);
        if (!master || AFragment.FindMasterByID(id))
            continue;
        TBrimAbstractNode *clone = master->Clone(false, false);
        if (!clone)
            throw ETalvikError(QStringLiteral("The master \"%1\" can not be copied.").arg(master->Title()));
        AFragment.MasterModule()->AddNode(clone, false, true);
    }
}

void TProjectFragment::AddMastersBelow(TBrimDocument &AFragment, TBrimAbstractNode *ANode) const
{
    for (TBrimAbstractNode *node : ANode->GetAllNodes(true, {ndtPageData}))
        AddMastersOfPage(AFragment, static_cast<TBrimPage *>(node));
}

QByteArray TProjectFragment::WriteFragment(TBrimDocument &AFragment) const
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    AFragment.Write(buffer, true, true);
    return buffer.data();
}

// --- export ----------------------------------------------------------------------------------------

void TProjectFragment::ExportFragmentThrowError(const QString &AFileName)
{
    // Set before the checks, so that the guard puts the status back however the method ends, also
    // when it throws.
    FManager->SetWorkerStatus(TWorkerStatus::psWorking);
    auto normal = qScopeGuard([this] { FManager->SetWorkerStatus(TWorkerStatus::psNormal); });
    IProjectDisplay *display = FManager->Display();
    TBrimDocument *source = FManager->Document();
    // The lines below use both pointers untested and depend on RaiseUnknownError not returning.
    if (!display || !source)
        RaiseUnknownError();
    display->UpdatePageItemIndex();
    display->RefreshSelectedPages();
    const QList<TBrimAbstractNode *> selected = display->GetSelectedPages();
    if (AFileName.isEmpty() || selected.isEmpty())
        RaiseUnknownError();

    std::unique_ptr<TBrimDocument> fragment = NewFragmentDocument();
    // Notifications of the open document are held back while its nodes are cloned. The inner block
    // ends before the fragment is written, so the project is back in its normal state by then.
    source->SuspendNotification();
    source->CloneHubs()->BeforeClone();
    {
        // Undoes the two calls above in reverse order, also when a clone fails halfway.
        auto restore = qScopeGuard([source] {
            source->CloneHubs()->AfterClone();
            source->RestartNotification();
        });
        auto addClone = [&](TBrimAbstractNode *node) {
            TBrimAbstractNode *clone = node->Clone(true, true);
            if (!clone)
                throw ETalvikError(QStringLiteral("\"%1\" can not be copied.").arg(node->Title()));
            fragment->MainModule()->AddNode(clone, true, true);
        };
        // The main module is not cloned itself, since the fragment has its own. Its direct
        // children go in instead: with Home and Shop below it, both end up at the top of the
        // fragment.
        if (selected.size() == 1 && selected.constFirst() == source->MainModule()) {
            const QList<TBrimAbstractNode *> top = source->MainModule()->NodeItems();
            for (TBrimAbstractNode *node : top)
                addClone(node);
            AddMastersBelow(*fragment, source->MainModule());
        } else {
            for (TBrimAbstractNode *node : selected) {
                addClone(node);
                AddMastersBelow(*fragment, node);
            }
        }
    }
    const QByteArray bytes = WriteFragment(*fragment);
    // The file appears only when complete; a failure leaves nothing half-written.
    ForceFileDirectory(AFileName);
    QString reason;
    if (!WriteFileAtomic(AFileName, bytes, &reason))
        throw EInOutError(reason);
}

// The interactive export: asks for a file name, leaves the work to ExportFragmentThrowError and
// turns its exceptions into messages. An empty name means the user cancelled.
void TProjectFragment::ExportFragment()
{
    IProjectDisplay *display = FManager->Display();
    if (!display)
        return;
    // The open page is asked to save first, so that its latest edits are part of what gets cloned.
    FManager->Events()->DoProjectPageChangeEvent(display->GetCurrentOpenPage(), PmOnlySave);
    display->RefreshSelectedPages();
    const QList<TBrimAbstractNode *> selected = display->GetSelectedPages();
    const QString proposed = selected.isEmpty() ? QString() : selected.constFirst()->Title();
    QString name = ProjectUI()->AskSaveFileName({{QString(), {QStringLiteral("*.bx")}}}, BrimFragmentExtension, proposed);
    if (name.isEmpty())
        return;
    name = ExpandPath(name);
    try {
        ExportFragmentThrowError(name);
        FManager->Alert(ProjectMsg(msgProjectFragmentExportSuccess, "Export completed."));
    } catch (const ETalvikError &e) {
        // These errors carry a text meant for the user and are shown as they are, so this handler
        // stands before the general one, which files a report as well.
        FManager->Alert(e.Message());
    } catch (const std::exception &e) {
        const QString reason = ErrorText(e);
        ProjectUI()->SubmitErrorReport(QStringLiteral("TProjectFragment.ExportFragment"), reason);
        // Under the fixed text, why (a full disk, no permission).
        FManager->Alert(ProjectMsg(msgFragmentExportFailure, "Export error.")
                        + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
    }
}

// The order in which a template package lists its pages. Writing the fragments and writing
// pages.xml both use it, so the two agree.
QList<TBrimPage *> TProjectFragment::PackagePageOrder() const
{
    QList<TBrimPage *> pages;
    if (TBrimDocument *doc = FManager->Document())
        CollectPostOrder(doc->MainModule(), pages);
    return pages;
}

// Writes one fragment per page into the archive, each with the masters of that page. The entry
// name is built from the page ID, and BuildTemplatePackage puts the same name into pages.xml, so
// both places must change together.
void TProjectFragment::ExportEveryPageFragment(TBrimZipFile &AZip)
{
    TBrimDocument *source = FManager->Document();
    try {
        for (TBrimPage *page : PackagePageOrder()) {
            FManager->SetWorkerStatus(TWorkerStatus::psWorking);
            auto normal = qScopeGuard([this] { FManager->SetWorkerStatus(TWorkerStatus::psNormal); });
            std::unique_ptr<TBrimDocument> fragment = NewFragmentDocument();
            {
                // The project is suspended for the cloning of one page only; the block ends before
                // the fragment is written and the next page begins.
                source->SuspendNotification();
                source->CloneHubs()->BeforeClone();
                auto restore = qScopeGuard([source] {
                    source->CloneHubs()->AfterClone();
                    source->RestartNotification();
                });
                TBrimAbstractNode *clone = page->Clone(false, true);
                if (!clone)
                    RaiseUnknownError();
                fragment->MainModule()->AddNode(clone, true, true);
                AddMastersOfPage(*fragment, page);
            }
            AZip.Write(QStringLiteral("pages/") + page->ID() + BrimFragmentExtension, WriteFragment(*fragment));
        }
    } catch (const std::exception &e) {
        // The cause goes to the log while the caller gets a fixed text. The first page that fails
        // ends the whole export.
        TLogger::GetInstance()->Error(QStringLiteral("ExportEveryPageFragment ") + ErrorText(e));
        throw ETalvikError(QStringLiteral("#导出项目失败。"));
    }
}

// Returns the path of a new zip in the temporary folder, named by a GUID so that packages do not
// collide. The file is left in place for the caller. The archive is put together in memory and
// reaches the disk only at the end, so a failure before that leaves no file.
QString TProjectFragment::BuildTemplatePackage()
{
    const QString folder = GetTempDir();
    ForceDirectories(folder);
    const QString path = folder + u'/' + NewGUIDString() + QStringLiteral(".zip");
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    ExportEveryPageFragment(zip);
    pugi::xml_document list;
    pugi::xml_node root = list.append_child("pages");
    for (TBrimPage *page : PackagePageOrder()) {
        // A page without an image still gets an entry, with no bytes in it, so that the name under
        // "thumbfile" exists in the archive.
        const QImage image = ProjectUI()->PageImage(page);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.isNull())
            image.save(&buffer, "PNG");
        zip.Write(QStringLiteral("pages/") + page->ID() + QStringLiteral(".png"), png);
        TBrimPageDocument *pd = page->PageDocument();
        // Without a page document the size is an empty QSize, so width and height are written as
        // -1.
        const QSize size = pd ? pd->PageSize() : QSize();
        pugi::xml_node item = root.append_child("pageitem");
        WriteAttrStr(item, QStringLiteral("title"), page->Title());
        WriteAttrInt(item, QStringLiteral("width"), size.width());
        WriteAttrInt(item, QStringLiteral("height"), size.height());
        WriteAttrStr(item, QStringLiteral("filename"), page->ID() + BrimFragmentExtension);
        WriteAttrStr(item, QStringLiteral("thumbfile"), page->ID() + QStringLiteral(".png"));
        WriteAttrStr(item, QStringLiteral("islandscape"),
                     BoolToStr(pd && pd->ScreenOrientation() == MoLandscape));
    }
    zip.Write(QStringLiteral("pages/pages.xml"), ProjectEntryBytes(list));
    // Read from the project file on disk, while the fragments come from the open document. The
    // project must have been saved before for the two to match.
    zip.Write(QStringLiteral("data.bl"), ProjectBytesWithoutTrash(ReadProjectFile(FManager->FileName())));
    QString reason;
    if (!WriteFileAtomic(path, zip.Close(), &reason))
        throw ETalvikError(reason);
    return path;
}

// --- import ----------------------------------------------------------------------------------------

void TProjectFragment::ImportFragment()
{
    const QString path = ProjectUI()->AskOpenFileName(
        {{QString(), {QStringLiteral("*.bx"), QStringLiteral("*.bl")}},
         {QString(), {QStringLiteral("*.bx")}},
         {QString(), {QStringLiteral("*.bl")}}},
        BrimFragmentExtension);
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        FManager->Alert(ProjectMsg(msgFileNotFound, "File not found."));
        return;
    }
    ImportFragment(path);
}

void TProjectFragment::ImportFragment(const QString &AFilePath)
{
    // Ends without a message, unlike the variant with the dialog, which tells the user about a
    // missing file itself.
    if (!QFileInfo(AFilePath).isFile())
        return;
    try {
        DoImportFragment(AFilePath);
    } catch (const ETalvikError &e) {
        FManager->Alert(e.Message());
    } catch (const std::exception &e) {
        ProjectUI()->SubmitErrorReport(QStringLiteral("TProjectFragment.ImprotFragment"), ErrorText(e));
        FManager->Alert(ProjectMsg(msgFragmentImportFailure, "Import error."));
    }
}

// Does the import and throws on failure; ImportFragment turns that into messages. The nodes go
// below the first selected node, other selected nodes are ignored. Questions about the target come
// before BeforeImportFragment; from then on each way out must call AfterImportFragment once.
void TProjectFragment::DoImportFragment(const QString &AFilePath)
{
    IProjectDisplay *display = FManager->Display();
    TBrimDocument *source = FManager->Document();
    if (!display || !source)
        RaiseUnknownError();
    display->RefreshSelectedPages();
    const QList<TBrimAbstractNode *> selected = display->GetSelectedPages();
    if (selected.isEmpty())
        throw EBrimError(QStringLiteral("List index out of bounds (0)"));
    TBrimAbstractNode *target = selected.constFirst();
    if (!target)
        RaiseUnknownError();
    QString question;
    // Only pages and folders can take the nodes; another kind of target, such as a master, is
    // refused as an error.
    if (target->NodeDataType() == ndtPageData)
        question = ProjectMsg(msgProjectFragmentBeforePageChildAlert,
                              "The data will be imported under the selected page \"%s\". Are you sure you want to "
                              "continue?");
    else if (target->NodeDataType() == ndtModuleData || target->NodeDataType() == ndtMainModuleData)
        question = ProjectMsg(msgProjectFragmentBeforeFloderChildAlert,
                              "The data will be imported under the selected folder \"%s\". Are you sure you want to "
                              "continue?");
    else
        RaiseUnknownError();
    if (!IsYes(ProjectUI()->YesNo(FormatMsg(question, {target->Title()}), ProjectMsg(msgConfirm, "Confirm"))))
        return;

    FManager->SetWorkerStatus(TWorkerStatus::psWorking);
    auto normal = qScopeGuard([this] { FManager->SetWorkerStatus(TWorkerStatus::psNormal); });
    display->BeforeImportFragment();
    QList<TBrimAbstractNode *> remembered;
    // Whether the display has been told of the end. It is set before each call, so an exception
    // thrown inside AfterImportFragment does not lead to a second call in the handler below.
    bool told = false;
    try {
        QByteArray bytes = ReadProjectFile(AFilePath);
        auto fragment = std::make_unique<TBrimDocument>();
        fragment->SetDocumentType(dtFragment);
        {
            // QBuffer works on bytes itself and does not copy it, so bytes has to outlive the
            // buffer.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadWrite);
            fragment->Open(buffer, omReadWrite, QString());
        }
        // Exported fragments are marked as personal projects, so the type of the receiving project
        // is set before anything is cloned.
        fragment->ProjectParam()->ProjectType = source->ProjectParam()->ProjectType;

        const TBrimProjectParams &projectParams = source->ProjectParam()->Params;
        const TBrimProjectParams &fragmentParams = fragment->ProjectParam()->Params;
        const TBrimPlatform a = projectParams.BrimPlatform;
        const TBrimPlatform b = fragmentParams.BrimPlatform;
        // Equal platforms pass, and so do mobile and tablet in either direction. A web fragment in
        // a mobile project is refused, because only one of the two belongs to that group.
        if (a != b && (!IsMobileOrPad(a) || !IsMobileOrPad(b)))
            throw ETalvikError(FormatMsg(ProjectMsg(msgProjectFragmentPlatformNotCompatible,
                                                    "Cannot import this page, because you are trying to import a "
                                                    "\"%s\" page which is not compatible with the current project."),
                                         {PlatformText(b)}));
        if (!IsSameScreenSize(projectParams, fragmentParams)
            && !IsYes(ProjectUI()->YesNo(ProjectMsg(msgProjectFragmentPageSizeNotEqual,
                                                    "The imported page and current page are different in size. Are "
                                                    "you sure you want to import?"),
                                         ProjectMsg(msgConfirm, "Confirm")))) {
            // A refused size question is no error: the display hears of the end without a target,
            // and nothing was added yet.
            told = true;
            display->AfterImportFragment(nullptr, nullptr);
            return;
        }

        const int w = projectParams.FDefaultPageSize.width();
        const int h = projectParams.FDefaultPageSize.height();
        for (TBrimAbstractNode *node : fragment->MainModule()->GetAllNodes(false, {ndtPageData})) {
            TBrimPageDocument *pd = static_cast<TBrimPage *>(node)->PageDocument();
            if (!pd)
                continue;
            // The pages are changed inside the fragment, before cloning, so the clones arrive
            // already fitted.
            pd->SetDefaultPageSize(projectParams.FDefaultPageSize);
            if (IsMobileOrPad(b)) {
                const int pageHeight = pd->PageSize().height();
                // Width is fixed and height only grows. In a project of 375 x 667, a page of the
                // same orientation with height 1200 becomes 375 x 1200, and one with height 500
                // becomes 375 x 667. A page of the other orientation swaps the sides: height 300
                // becomes 667 x 375.
                if (pd->ScreenOrientation() == projectParams.ScreenOrientation)
                    pd->SetPageSize(QSize(w, std::max(pageHeight, h)));
                else
                    pd->SetPageSize(QSize(h, std::max(pageHeight, w)));
            } else if (b == MtCustom) {
                // Custom pages take exactly the project's size; pages of the platforms not named
                // here keep theirs.
                pd->SetPageSize(QSize(w, h));
            }
        }

        fragment->CloneHubs()->BeforeClone();
        // Declared after fragment, so it runs while the fragment still exists, also on an
        // exception.
        auto closeHubs = qScopeGuard([&] { fragment->CloneHubs()->AfterClone(); });
        // Masters come before the pages, so that the references can be resolved when evtAddPage is
        // sent below. A master whose ID the project already has is not replaced; the imported
        // pages then use the project's own.
        for (TBrimAbstractNode *node : fragment->MasterModule()->AllNodeItems()) {
            if (source->FindMasterByID(node->ID()))
                continue;
            TBrimAbstractNode *clone = node->Clone(false, false);
            if (!clone)
                throw ETalvikError(QStringLiteral("The master \"%1\" can not be copied.").arg(node->Title()));
            source->MasterModule()->AddNode(clone, true, true);
        }
        try {
            const QList<TBrimAbstractNode *> top = fragment->MainModule()->NodeItems();
            for (TBrimAbstractNode *node : top) {
                TBrimAbstractNode *clone = node->Clone(true, true);
                if (!clone)
                    throw ETalvikError(QStringLiteral("\"%1\" can not be copied.").arg(node->Title()));
                target->AddNode(clone, true, true);
                // Noted only after AddNode has succeeded, so the rollback below touches nothing
                // but nodes that are really in the target.
                remembered << clone;
            }
            // Sent once all nodes are in place. Through the adapter each page gets its master
            // references refreshed before the receiver hears of it.
            for (TBrimAbstractNode *node : remembered)
                for (TBrimAbstractNode *page : node->GetAllNodes(true, {ndtPageData}))
                    FManager->Events()->DoProjectPageEvent(page, evtAddPage);
        } catch (...) {
            // Takes back the nodes added so far, so a failure does not leave part of them under
            // the target. The list is emptied afterwards, as its pointers must not be used any
            // more.
            for (TBrimAbstractNode *node : remembered)
                target->RemoveNode(node, true);
            remembered.clear();
            throw;
        }
        // Comes after the page events, which refresh the references between pages and masters.
        for (TBrimAbstractNode *node : source->MasterModule()->AllNodeItems())
            static_cast<TBrimMasterPage *>(node)->CleanupPageReferences();
        told = true;
        // The list is a local variable, so the display may use the pointer only during this call.
        display->AfterImportFragment(target, &remembered);
    } catch (...) {
        // Reached on failure: the display gets its closing call with null for target and list,
        // unless it was already told, and the exception goes on to the caller.
        if (!told)
            display->AfterImportFragment(nullptr, nullptr);
        throw;
    }
}
