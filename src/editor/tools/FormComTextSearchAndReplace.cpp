/*
 * Swaps one text for another in text components and offers this in a small dialog. Each click
 * makes a TTextSearchReplacer, which calls SavePageComsData on the open page first, then changes
 * the page's components in memory and the other pages and masters in their XML. Both routes note
 * old and new texts in a TTextReplaceCmd, whose entries name components by ID or key, so a step
 * can be replayed after the components were rebuilt. The dialog's button state decides when a
 * replacement may run, and the returned counts become its prompt.
 */
#include "editor/tools/FormComTextSearchAndReplace.h"

#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace {

const char *const ReplaceControlTag = "control";

// "%d" in order by the numbers.
QString ReplaceFormatNumbers(QString AText, std::initializer_list<int> ANumbers)
{
    // Each pass fills the first "%d" still left: "%d in %d" with {7, 3} becomes "7 in %d" and then
    // "7 in 3". Numbers without a placeholder are dropped, and a placeholder without a number
    // stays in the text.
    for (int n : ANumbers) {
        const qsizetype at = AText.indexOf(QLatin1String("%d"));
        if (at < 0)
            break;
        AText.replace(at, 2, QString::number(n));
    }
    return AText;
}

// The live text components below a group; AInMaster tells the ones a master
// instance shows.
void ForEachLiveText(TBrimGroup *AGroup, bool AInMaster,
                     const std::function<void(TBrimTextComponent *, bool)> &AProc)
{
    if (!AGroup)
        return;
    // The loop runs over its own copy of the list, so it does not depend on the group's list
    // staying as it is while AProc changes components.
    const QList<TBrimComponent *> items = AGroup->Items();
    for (TBrimComponent *c : items) {
        if (auto *text = dynamic_cast<TBrimTextComponent *>(c))
            AProc(text, AInMaster);
        // Not an else branch: a component that is both a text and a group is reported and then
        // entered too. Once a master instance is entered the flag stays true for everything below
        // it, however deep.
        if (auto *group = dynamic_cast<TBrimGroup *>(c))
            ForEachLiveText(group, AInMaster || dynamic_cast<IBrimMasterInstance *>(c) != nullptr, AProc);
    }
}

// Every "control" element below ANode (document order), with the IDs of the
// controls above it as a group path. Master instances of a page are not
// entered: their content is a copy of their master, rebuilt on loading.
void ForEachStoredControl(pugi::xml_node ANode, const QString &APath, bool AEnterInstances,
                          const std::function<void(pugi::xml_node, const QString &)> &AProc)
{
    for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // An element that is no control is looked through: it adds nothing to the path and passes
        // AEnterInstances on unchanged.
        if (qstrcmp(child.name(), ReplaceControlTag) != 0) {
            ForEachStoredControl(child, APath, AEnterInstances, AProc);
            continue;
        }
        AProc(child, APath);
        const bool instance = ReadAttrStr(child, QStringLiteral("controlTypeID")) == QLatin1String("Master");
        if (instance && !AEnterInstances)
            continue;
        const QString id = ReadAttrStr(child, QStringLiteral("controlID"));
        // A control "5" inside a top control "2" is reported with the path "2", and anything
        // inside "5" with "2,5"; top controls get an empty path. Passing false means that even
        // with AEnterInstances set only an instance with no control above it is entered; deeper
        // ones are reported but their content is left alone.
        ForEachStoredControl(child, APath.isEmpty() ? id : APath + u',' + id, false, AProc);
    }
}

pugi::xml_node FindStoredControl(pugi::xml_node ANode, const QString &AControlID)
{
    pugi::xml_node found;
    // Walks as ReplaceStored does for a master, instances entered, so a control recorded there is
    // within reach here. The first match in document order wins; without one the result is a null
    // node, which callers must test.
    ForEachStoredControl(ANode, QString(), true, [&](pugi::xml_node c, const QString &) {
        if (!found && ReadAttrStr(c, QStringLiteral("controlID")) == AControlID)
            found = c;
    });
    return found;
}

// The cells of a stored table: each keeps its own text beside the table's,
// and the cells are read from theirs when the table's text does not fit
// them, so a stored replacement changes both.
std::vector<pugi::xml_node> StoredTableCells(pugi::xml_node AControl)
{
    std::vector<pugi::xml_node> cells;
    if (ReadAttrStr(AControl, QStringLiteral("controlTypeID")) != QLatin1String("Table"))
        return cells;
    // Only elements count towards the cell's place, so comments or white space between cells do
    // not shift it. ReplaceStored records this index and Apply resolves it, so both must take
    // their cells from here. A table without "cells" gives an empty list, as pugixml answers calls
    // on a null node with null nodes.
    for (pugi::xml_node cell = AControl.child("cells").first_child(); cell; cell = cell.next_sibling())
        if (cell.type() == pugi::node_element)
            cells.push_back(cell);
    return cells;
}

QString TextPropertyNameOf(TBrimComponent *ACom)
{
    return ACom->HasPublishedProperty(QStringLiteral("MultilineText")) ? QStringLiteral("MultilineText")
                                                                      : QStringLiteral("Text");
}

} // namespace

TTextReplaceOutcome ReplaceTextOccurrences(const QString &AText, const QString &AFind, const QString &AReplace)
{
    TTextReplaceOutcome out;
    // An empty search text has to stop here: indexOf would find it at every position and the loop
    // below would never move on.
    if (AFind.isEmpty() || AText.isEmpty()) {
        out.Text = AText;
        return out;
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype at = AText.indexOf(AFind, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        out.Text += QStringView(AText).mid(from, at - from);
        out.Text += AReplace;
        ++out.Count;
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: "a" to "aa" in "aaa" ends after 3 matches with "aaaaaa". Matches do not overlap
        // either: "aa" to "X" in "aaa" gives "Xa" and a count of 1.
        from = at + AFind.size();
    }
    // Adds the rest after the last match; without a match from is still 0 and this copies the
    // whole text.
    out.Text += QStringView(AText).mid(from);
    return out;
}

// ---------------------------------------------------------------- TTextReplaceCmd

void TTextReplaceCmd::AddLive(const QString &AKey, const QString &AOldText, const QString &ANewText)
{
    FLive.push_back({AKey, AOldText, ANewText});
}

void TTextReplaceCmd::AddStored(const QString &AMasterID, const QString &AControlID, const QString &AOldText,
                                const QString &ANewText, int ACell)
{
    FStored.push_back({AMasterID, AControlID, AOldText, ANewText, ACell});
}

// Writes one side of every entry: the old texts when called by Execute, the new ones when called
// by UnExecute. Live entries come first, because the stored ones need the current page's document
// and may end the method early.
void TTextReplaceCmd::Apply(bool AOld)
{
    IUndoWorker *w = Worker();
    for (const TLiveEntry &e : FLive) {
        QString path, id;
        ParseKey(e.Key, path, id);
        // The component is looked up afresh from its key, since the one that was changed may be
        // gone by now. An entry that no longer leads to a text component is skipped and the others
        // still apply.
        auto *text = dynamic_cast<TBrimTextComponent *>(w->GetComByGroupIDPath(path, id, false));
        if (!text)
            continue;
        const QString value = AOld ? e.OldText : e.NewText;
        text->SetMultilineText(value);
        text->Repaint();
        text->DispatchEvent(new TBrimComPropertyChangeMessage(TextPropertyNameOf(text), value, nullptr, false));
    }
    if (FStored.empty())
        return;
    TBrimAbstractPage *page = w->GetCurrentPage();
    // Masters are found through the document of the page open now, so without an open page the
    // stored entries are left untouched.
    TBrimAbstractDocument *doc = page ? page->GetDocument() : nullptr;
    if (!doc)
        return;
    for (const TStoredEntry &e : FStored) {
        TBrimMasterPage *master = doc->FindMasterByID(e.MasterID);
        if (!master || !master->MasterDocument())
            continue;
        pugi::xml_node c = FindStoredControl(master->MasterDocument()->ControlsData(), e.ControlID);
        pugi::xml_node holder = c;
        // A cell number of 0 or more moves the write from the table to that cell. If the table has
        // fewer cells by now, the holder becomes a null node and the entry is dropped below
        // instead of hitting another cell.
        if (c && e.Cell >= 0) {
            const std::vector<pugi::xml_node> cells = StoredTableCells(c);
            holder = size_t(e.Cell) < cells.size() ? cells[size_t(e.Cell)] : pugi::xml_node();
        }
        pugi::xml_node textNode = holder ? GetChildNode(holder, QStringLiteral("text")) : pugi::xml_node();
        if (!textNode)
            continue;
        // A master edited since keeps its newer text.
        if (URLDecode(XmlNodeText(textNode)) != (AOld ? e.NewText : e.OldText))
            continue;
        WriteChildStr(holder, QStringLiteral("text"), URLEncode(AOld ? e.OldText : e.NewText));
        master->SetIsModified(true);
    }
}

// ---------------------------------------------------------------- TTextSearchReplacer

TTextSearchReplacer::TTextSearchReplacer(TBrimPageWorker *AWorker, TProjectManager *AManager)
    : FWorker(AWorker), FManager(AManager)
{
}

bool TTextSearchReplacer::IsEditable(TBrimAbstractNode *ANode) const
{
    if (!ANode)
        return false;
    // Only a TBrimPage can be refused, and for it IsLockedEditor alone decides; the project type
    // is not looked at here. Masters are another type and pass.
    if (!dynamic_cast<TBrimPage *>(ANode))
        return true;
    return ANode->IsLockedEditor();
}

int TTextSearchReplacer::ReplaceLive(const QString &AFind, const QString &AReplace, TTextReplaceCmd &ACmd)
{
    if (!FWorker || !FWorker->CurrentPage() || !IsEditable(FWorker->CurrentPage()))
        return 0;
    if (TBrimGroup *active = FWorker->ActiveGroup())
        active->SelNone(true);
    int count = 0;
    bool changed = false;
    ForEachLiveText(FWorker->RootGroup(), false, [&](TBrimTextComponent *ACom, bool AInMaster) {
        const QString old = ACom->MultiLineText();
        const TTextReplaceOutcome out = ReplaceTextOccurrences(old, AFind, AReplace);
        // The texts are compared, not the count, so replacing a text by itself leaves no entry and
        // does not mark the page.
        if (out.Text == old)
            return;
        ACom->SetMultilineText(out.Text);
        ACom->Repaint();
        // The new text is read back from the component, so the entry holds what the component
        // really kept, even if its setter altered the value.
        ACmd.AddLive(GetComKey(ACom), old, ACom->MultiLineText());
        changed = true;
        // A master's texts are counted once, with the master.
        if (!AInMaster)
            count += out.Count;
    });
    // changed is kept apart from count: if only texts inside master instances changed, the method
    // returns 0 but the page is still marked and the command has entries.
    if (changed)
        FWorker->CurrentPage()->SetIsModified(true);
    return count;
}

int TTextSearchReplacer::ReplaceStored(TBrimAbstractPage *APage, const QString &AFind, const QString &AReplace,
                                       TTextReplaceCmd *APageCmd, TTextReplaceCmd *AMasterCmd)
{
    if (!APage || !IsEditable(APage))
        return 0;
    TBrimAbstractPageDocument *doc = nullptr;
    try {
        doc = APage->AbstractPageDocument();
    } catch (const std::exception &e) {
        // A page that cannot be read is left as it is stored.
        TLogger::GetInstance()->Error(QStringLiteral("Replace text: ") + QString::fromUtf8(e.what()));
        return 0;
    }
    if (!doc)
        return 0;
    // Decides two things below: whether master instances are entered, and which of the two
    // commands receives the changes.
    const bool isMaster = dynamic_cast<TBrimMasterPage *>(APage) != nullptr;
    int count = 0;
    bool changed = false;
    ForEachStoredControl(doc->ControlsData(), QString(), isMaster, [&](pugi::xml_node c, const QString &APath) {
        const QString id = ReadAttrStr(c, QStringLiteral("controlID"));
        // Replaces in the "text" child of AHolder; the number replaced.
        auto replaceIn = [&](pugi::xml_node AHolder, int ACell) {
            const pugi::xml_node textNode = GetChildNode(AHolder, QStringLiteral("text"));
            if (!textNode)
                return 0;
            // The XML holds the text URL-encoded, so the search runs on the decoded form and the
            // result is encoded again. Otherwise a match could be missed or could cut an escape in
            // two.
            const QString old = URLDecode(XmlNodeText(textNode));
            const TTextReplaceOutcome out = ReplaceTextOccurrences(old, AFind, AReplace);
            if (out.Count == 0)
                return 0;
            WriteChildStr(AHolder, QStringLiteral("text"), URLEncode(out.Text));
            changed = true;
            // A master's entries are later written back into its XML, so cells need entries of
            // their own. A page's entries go through its live components, with keys in the form
            // that ParseKey splits: control "5" inside "2" is "2|5", a top control "5" is "|5".
            if (isMaster && AMasterCmd)
                AMasterCmd->AddStored(APage->ID(), id, old, out.Text, ACell);
            else if (!isMaster && APageCmd && ACell < 0)
                APageCmd->AddLive(APath + u'|' + id, old, out.Text);
            return out.Count;
        };
        const int own = replaceIn(c, -1);
        // A live table's cells follow its text (undone with it on a page);
        // they count only when its own text did not hold the match.
        int inCells = 0;
        const std::vector<pugi::xml_node> cells = StoredTableCells(c);
        for (size_t i = 0; i < cells.size(); ++i)
            inCells += replaceIn(cells[i], int(i));
        // A table with 2 matches in its own text and the same 2 in its cells counts 2, not 4; with
        // none in its own text and 3 in its cells it counts 3.
        count += own > 0 ? own : inCells;
    });
    if (changed)
        APage->SetIsModified(true);
    return count;
}

void TTextSearchReplacer::RecordPageStep(TBrimAbstractPage *APage, std::unique_ptr<TTextReplaceCmd> ACmd)
{
    // A command without entries is dropped here, so callers may pass one without checking and no
    // empty undo step appears.
    if (!FWorker || !FWorker->UndoManager() || !ACmd || ACmd->ContentCount() == 0)
        return;
    // The step is filed under the page's ID and the undo manager takes ownership, so this also
    // works for pages that are not open.
    FWorker->UndoManager()->AddCommandToPage(APage->ID(), std::move(ACmd));
}

TTextSearchReplacer::TResult TTextSearchReplacer::ReplaceInCurrentPage(const QString &AFind, const QString &AReplace)
{
    TResult result;
    if (!FWorker || !FManager || !FManager->Document() || !FWorker->CurrentPage() || AFind.isEmpty())
        return result;
    TBrimPage *page = FWorker->CurrentPage();
    // A refused page is reported apart from a count of 0, so the dialog can tell "not allowed"
    // from "not found". Its masters are not touched either.
    if (!IsEditable(page)) {
        result.Denied = true;
        return result;
    }
    FWorker->SavePageComsData(false);
    auto cmd = std::make_unique<TTextReplaceCmd>();
    result.Count = ReplaceLive(AFind, AReplace, *cmd);
    if (result.Count > 0)
        result.ChangedPages = 1;
    TBrimDocument *doc = FManager->Document();
    for (const QString &id : page->PageDocument()->GetAllRefMasterID()) {
        // An ID without a master gives null, which ReplaceStored answers with 0. The changes go
        // into the same command as the live ones, so one undo step covers both.
        const int n = ReplaceStored(doc->FindMasterByID(id), AFind, AReplace, nullptr, cmd.get());
        result.Count += n;
        if (n > 0)
            ++result.ChangedPages;
    }
    // Called even when the count is 0, because texts inside master instances may have been changed
    // without being counted.
    RecordPageStep(page, std::move(cmd));
    return result;
}

TTextSearchReplacer::TResult TTextSearchReplacer::ReplaceInAllPages(const QString &AFind, const QString &AReplace)
{
    TResult result;
    if (!FWorker || !FManager || !FManager->Document() || AFind.isEmpty())
        return result;
    TBrimDocument *doc = FManager->Document();
    TBrimPage *current = FWorker->CurrentPage();
    auto openCmd = std::make_unique<TTextReplaceCmd>();
    if (current) {
        FWorker->SavePageComsData(false);
        // There is no Denied result here: an open page that may not be edited adds 0 and the other
        // pages are still worked through.
        const int n = ReplaceLive(AFind, AReplace, *openCmd);
        result.Count += n;
        if (n > 0)
            ++result.ChangedPages;
    }
    for (TBrimAbstractNode *node : doc->GetAllNodes({ndtPageData})) {
        auto *page = static_cast<TBrimAbstractPage *>(node);
        // The open page was already handled through its components; going over its XML as well
        // would count its matches twice.
        if (page == current)
            continue;
        auto pageCmd = std::make_unique<TTextReplaceCmd>();
        const int n = ReplaceStored(page, AFind, AReplace, pageCmd.get(), nullptr);
        if (n <= 0)
            continue;
        result.Count += n;
        ++result.ChangedPages;
        RecordPageStep(page, std::move(pageCmd));
    }
    // Takes the masters of the whole master module, whether or not a page uses them, unlike the
    // replacement in the current page.
    const QList<TBrimAbstractNode *> masters =
        TBrimDocumentFinder::GetAllNodes(doc->MasterModule(), false, false, {ndtMasterPageData});
    for (TBrimAbstractNode *node : masters) {
        const int n = ReplaceStored(static_cast<TBrimAbstractPage *>(node), AFind, AReplace, nullptr, openCmd.get());
        if (n <= 0)
            continue;
        result.Count += n;
        ++result.ChangedPages;
    }
    // Masters have no page of their own: their step goes with the open page.
    if (current)
        RecordPageStep(current, std::move(openCmd));
    return result;
}

// ---------------------------------------------------------------- TFrm_TextSearchAndReplace

TFrm_TextSearchAndReplace::TFrm_TextSearchAndReplace(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_TextSearchAndReplace"));
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(24, 12, 24, 0);
    l->setSpacing(6);
    Txt_Find = new QLabel(ClientArea());
    Txt_Find->setObjectName(QStringLiteral("Txt_Find"));
    l->addWidget(Txt_Find);
    Edt_Find = new QLineEdit(ClientArea());
    Edt_Find->setObjectName(QStringLiteral("Edt_Find"));
    l->addWidget(Edt_Find);
    Txt_Replace = new QLabel(ClientArea());
    Txt_Replace->setObjectName(QStringLiteral("Txt_Replace"));
    l->addWidget(Txt_Replace);
    Edt_Replace = new QLineEdit(ClientArea());
    Edt_Replace->setObjectName(QStringLiteral("Edt_Replace"));
    l->addWidget(Edt_Replace);
    auto *scopes = new QHBoxLayout;
    RadioButton_CurrentPage = new QRadioButton(ClientArea());
    RadioButton_CurrentPage->setObjectName(QStringLiteral("RadioButton_CurrentPage"));
    RadioButton_CurrentPage->setChecked(true);
    // Both radio buttons have the same parent, which is what makes Qt treat them as one exclusive
    // group.
    RadioButton_AllProject = new QRadioButton(ClientArea());
    RadioButton_AllProject->setObjectName(QStringLiteral("RadioButton_AllProject"));
    scopes->addWidget(RadioButton_CurrentPage);
    scopes->addSpacing(16);
    scopes->addWidget(RadioButton_AllProject);
    scopes->addStretch(1);
    l->addSpacing(6);
    l->addLayout(scopes);
    Txt_ReplacePrompt = new QLabel(ClientArea());
    Txt_ReplacePrompt->setObjectName(QStringLiteral("Txt_ReplacePrompt"));
    Txt_ReplacePrompt->setWordWrap(true);
    Txt_ReplacePrompt->setStyleSheet(QStringLiteral("color:#FE4066;"));
    Txt_ReplacePrompt->hide();
    l->addWidget(Txt_ReplacePrompt);
    l->addStretch(1);

    resize(420, 250);
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel}, {TDialogShortKeyType::StEscape}, false);
    Btn_Replace = ButtonOK();
    Btn_Cancel = ButtonCancel();
    // The OK button of the dialog base replaces instead of closing.
    QObject::disconnect(Btn_Replace, nullptr, this, nullptr);
    // Connected after the disconnect above, which removes every connection from the button to this
    // dialog and would take this one with it.
    connect(Btn_Replace, &QPushButton::clicked, this, [this] { Btn_ReplaceClick(); });
    InitStringResource();
    // Connected only now because UpdateReplaceButton uses Btn_Replace without a null check; a
    // signal before the button was fetched would crash.
    connect(Edt_Find, &QLineEdit::textChanged, this, [this] { UpdateReplaceButton(); });
    connect(Edt_Replace, &QLineEdit::textChanged, this, [this] { UpdateReplaceButton(); });
    connect(RadioButton_CurrentPage, &QRadioButton::toggled, this, [this] { UpdateReplaceButton(); });
    connect(RadioButton_AllProject, &QRadioButton::toggled, this, [this] { UpdateReplaceButton(); });
    UpdateReplaceButton();
    Edt_Find->setFocus();
}

void TFrm_TextSearchAndReplace::InitStringResource()
{
    SetTitle(MessageStrs[msgReplaceCaption]);
    // Before the constructor has made the fields only the title can be set. The two buttons are
    // assigned later than the labels, hence their own checks below.
    if (!Txt_Find)
        return;
    Txt_Find->setText(MessageStrs[msgReplaceFindTitle]);
    Txt_Replace->setText(MessageStrs[msgReplaceReplaceToTitle]);
    RadioButton_CurrentPage->setText(MessageStrs[msgReplaceScopeCurrentPage]);
    // In the constructor no project is known yet, so the plain caption is used first;
    // SetProjectManager runs this method again to correct it.
    const bool team = FProjectManager && FProjectManager->IsTeamProject();
    RadioButton_AllProject->setText(team ? MessageStrs[msgReplaceScopeHaveEditorAllPages]
                                         : MessageStrs[msgReplaceScopeAllPages]);
    if (Btn_Replace)
        Btn_Replace->setText(MessageStrs[msgReplace]);
    if (Btn_Cancel)
        Btn_Cancel->setText(MessageStrs[msgClose]);
}

void TFrm_TextSearchAndReplace::ApplyLanguageTexts() { TFrm_Dialog::ApplyLanguageTexts(); }

void TFrm_TextSearchAndReplace::SetPageWorker(TBrimPageWorker *AValue)
{
    FPageWorker = AValue;
    UpdateReplaceButton();
}

void TFrm_TextSearchAndReplace::SetProjectManager(TProjectManager *AValue)
{
    FProjectManager = AValue;
    InitStringResource();
    UpdateReplaceButton();
}

void TFrm_TextSearchAndReplace::UpdateReplaceButton()
{
    const QString find = Edt_Find->text();
    Btn_Replace->setEnabled(FPageWorker && FProjectManager && !find.isEmpty() && find != Edt_Replace->text());
}

void TFrm_TextSearchAndReplace::Btn_ReplaceClick()
{
    if (!Btn_Replace->isEnabled())
        return;
    const QString find = Edt_Find->text();
    const QString replace = Edt_Replace->text();
    TTextSearchReplacer replacer(FPageWorker, FProjectManager);
    QString prompt;
    if (RadioButton_AllProject->isChecked()) {
        const TTextSearchReplacer::TResult r = replacer.ReplaceInAllPages(find, replace);
        // The first "%d" gets the number of replacements and the second the number of pages, so a
        // translated prompt has to keep that order.
        prompt = r.Count > 0 ? ReplaceFormatNumbers(MessageStrs[msgReplaceAllPagesResultPromptEnglish],
                                                    {r.Count, r.ChangedPages})
                             : MessageStrs[msgReplaceNotFoundFindText];
    } else {
        const TTextSearchReplacer::TResult r = replacer.ReplaceInCurrentPage(find, replace);
        if (r.Denied)
            prompt = MessageStrs[msgReplaceCurrentPageLockEditorAlert];
        else
            prompt = r.Count > 0 ? ReplaceFormatNumbers(MessageStrs[msgReplaceCurrentPageResultPrompt], {r.Count})
                                 : MessageStrs[msgReplaceNotFoundFindText];
    }
    if (FPageWorker)
        FPageWorker->Repaint();
    // Stays off until a text, the scope, the worker or the project is set anew;
    // UpdateReplaceButton then decides again.
    Btn_Replace->setEnabled(false);
    Txt_ReplacePrompt->setText(prompt);
    Txt_ReplacePrompt->show();
}

void TFrm_TextSearchAndReplace::keyPressEvent(QKeyEvent *e)
{
    // Enter is used up here even while the button is off, so the dialog base never sees it and
    // cannot close the dialog on it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        if (Btn_Replace->isEnabled())
            Btn_ReplaceClick();
        return;
    }
    TFrm_Dialog::keyPressEvent(e);
}
