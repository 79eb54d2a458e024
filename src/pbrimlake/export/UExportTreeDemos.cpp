/*
 * Turns a starting node of the project into a preview widget and lets that widget write what it
 * last built. Build stores the hidden-node choice and calls the subclass's DoBuild, which asks
 * EntryNode where to start and then fills a label or drives a diagram worker. SaveToFile builds
 * nothing, so after a change of project, scope or hidden-node choice Build must run again before
 * saving.
 */
#include "pbrimlake/export/UExportTreeDemos.h"

#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectManager.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TCustomDemo::TCustomDemo(TExportKind AKind, QWidget *AParent) : QWidget(AParent), FKind(AKind) {}

void TCustomDemo::SetProject(TProjectManager *Value)
{
    // Set before the hook runs, so an override already sees the new project through Project().
    FProject = Value;
    DoSetProject(Value);
}

void TCustomDemo::Build(bool AForce, bool AIsShowHideNode)
{
    Q_UNUSED(AForce)
    FIsShowHideNode = AIsShowHideNode;
    DoBuild();
    // Not reached when DoBuild throws, so the flag then stays true.
    FIsFirstDo = false;
}

TBrimAbstractNode *TCustomDemo::EntryNode() const
{
    TBrimDocument *doc = FProject ? FProject->Document() : nullptr;
    if (!doc)
        return nullptr;
    if (FScope == esWhole)
        return doc->MainModule();
    // An exception while reading the selection counts as "no entry node", which both DoBuild
    // versions accept: the text becomes empty and the diagram is cleared.
    try {
        IProjectDisplay *display = FProject->Display();
        if (!display)
            return nullptr;
        display->RefreshSelectedPages();
        const QList<TBrimAbstractNode *> pages = display->GetSelectedPages();
        // With several pages selected only the first is answered.
        return pages.isEmpty() ? nullptr : pages.first();
    } catch (const std::exception &) {
        return nullptr;
    }
}

// ---------------------------------------------------------------- TTextDemo

TTextDemo::TTextDemo(TExportKind AKind, QWidget *AParent) : TCustomDemo(AKind, AParent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FScroll = new QScrollArea(this);
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setWidgetResizable(true);
    FTextControl = new QLabel(FScroll);
    FTextControl->setObjectName(QStringLiteral("TextControl"));
    FTextControl->setWordWrap(false);
    // Without this the label could detect the HTML outline as rich text and render it instead of
    // showing its source.
    FTextControl->setTextFormat(Qt::PlainText);
    FTextControl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FTextControl->setContentsMargins(10, 10, 0, 0);
    FTextControl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font(QStringLiteral("courier new"));
    // Picks some fixed-width font where the named family is not installed.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(14);
    FTextControl->setFont(font);
    FScroll->setWidget(FTextControl);
    layout->addWidget(FScroll);
}

void TTextDemo::DoBuild()
{
    // Kept in the field because SaveToFile writes this string, not the label's.
    FText = BuildTreeOutline(FKind, EntryNode(), FIsShowHideNode);
    // The label shows tabs as wide gaps; the file receives the text as built.
    FTextControl->setText(FText);
}

QString TTextDemo::SaveToFile(const QString &AFileName) { return SaveTreeOutline(AFileName, FText); }

// ---------------------------------------------------------------- TDiagramDemo

TDiagramDemo::TDiagramDemo(TExportKind AKind, QWidget *AParent)
    : TCustomDemo(AKind, AParent), FMode(AKind == etTreeViewImage ? BrimDiagram::dmTreeView : BrimDiagram::dmMindMap)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FWorker = new BrimDiagram::TDiagramWorker(this);
    FWorker->setObjectName(QStringLiteral("DiagramWorker"));
    FWorker->SetMode(FMode);
    FWorker->SetInnerPadding(4);
    FWorker->SetReadonly(true);
    FWorker->setFrameShape(QFrame::NoFrame);
    // With both scroll bars hidden, the hand drag set below moves the view.
    FWorker->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FWorker->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FWorker->setDragMode(QGraphicsView::ScrollHandDrag);
    layout->addWidget(FWorker);
}

void TDiagramDemo::DoSetProject(TProjectManager *AProject) { FWorker->SetProject(AProject); }

void TDiagramDemo::DoBuild()
{
    FWorker->SetEntryPage(EntryNode());
    // Without an entry page the picture is empty rather than the last one.
    if (!FWorker->EntryPage())
        FWorker->Clear();
    FWorker->BuildFromProject(FIsShowHideNode, FScope == esSelNodes);
}

QString TDiagramDemo::SaveToFile(const QString &AFileName)
{
    // Callers expect an error text, so a thrown failure is turned into one here.
    try {
        return BrimDiagram::WriteDiagramPicture(FWorker->DiagramContent(), AFileName);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}
