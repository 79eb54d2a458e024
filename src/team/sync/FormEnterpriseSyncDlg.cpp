/*
 * Asks the user to confirm a synchronisation, to describe it and, when pages or masters conflict,
 * to choose whose changes win. The constructor builds all widgets once; the state and the check
 * result then decide whether the conflict area shows and how tall the window is. The check result
 * is the shared data: it fills the conflict list, controls the preview link and decides whether
 * the Sync button closes the dialog at once or first asks for a typed word. After an OK result the
 * caller can read the choice and the trimmed description from the dialog.
 */
#include "team/sync/FormEnterpriseSyncDlg.h"

#include "dialogs/UAlert.h"
#include <QMenu>

#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectMessages.h"
#include "resources/UUiPictures.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Falls back to the built-in English text when the language table has an empty entry, so a missing
// translation does not leave a blank label or button.
QString SyncDlgText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

constexpr int SyncDlgWidth = 520;

// Blanks and control characters count as blank at either end.
bool IsSyncBlank(QChar AChar) { return AChar.isSpace() || AChar.category() == QChar::Other_Control; }

QFrame *SyncDlgRule(QWidget *AParent, const QString &AName)
{
    auto *rule = new QFrame(AParent);
    rule->setObjectName(AName);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background-color: #E0E0E0; border: none;"));
    return rule;
}

} // namespace

// ---------------------------------------------------------------- conflict rows

QRect TConflictInfoItemDelegate::ElementRect(const QString &AElement, const QRect &ARow)
{
    // Only "text.text" is known; another name gives an empty rectangle. The margins come off both
    // sides: a row 460 pixels wide starting at x = 0 gives a text area from x = 12 that is 436
    // wide.
    if (AElement == QLatin1String("text.text"))
        return ARow.adjusted(12, 0, -12, 0);
    return {};
}

void TConflictInfoItemDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                      const QModelIndex &AIndex) const
{
    // The painter is shared with the rest of the view, so the pen and font set here are undone by
    // restore() at the end.
    APainter->save();
    const QRect row = AOption.rect;
    APainter->fillRect(row, Qt::white);
    APainter->setPen(QColor(0xEE, 0xEE, 0xEE));
    APainter->drawLine(row.bottomLeft(), row.bottomRight());
    APainter->setPen(QColor(0x33, 0x33, 0x33));
    APainter->setFont(AOption.font);
    const QRect text = ElementRect(QStringLiteral("text.text"), row);
    // A message wider than the text area is cut with an ellipsis at its end; the full message
    // stays readable in the tooltip that FillConflictList sets.
    const QString shown =
        AOption.fontMetrics.elidedText(AIndex.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
    APainter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, shown);
    APainter->restore();
}

QSize TConflictInfoItemDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    Q_UNUSED(AIndex);
    return {AOption.rect.width(), ItemHeight};
}

// ---------------------------------------------------------------- dialog

TFrm_EnterpriseSyncDlg::TFrm_EnterpriseSyncDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseSyncDlg"));
    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);

    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    Lay_Top = new QWidget(ClientArea());
    Lay_Top->setObjectName(QStringLiteral("Lay_Top"));
    auto *top = new QVBoxLayout(Lay_Top);
    top->setContentsMargins(30, 20, 30, 16);
    top->setSpacing(8);
    Img_Upload = new QLabel(Lay_Top);
    Img_Upload->setObjectName(QStringLiteral("Img_Upload"));
    Img_Upload->setAlignment(Qt::AlignHCenter);
    Img_Upload->setPixmap(QPixmap::fromImage(UiPicture(QStringLiteral("team_sync"), 64, QColor(0xF0, 0x4E, 0x4E))));
    Txt_Sync = new QLabel(Lay_Top);
    Txt_Sync->setObjectName(QStringLiteral("Txt_Sync"));
    Txt_Sync->setAlignment(Qt::AlignHCenter);
    QFont big = Txt_Sync->font();
    big.setPixelSize(16);
    Txt_Sync->setFont(big);
    Txt_Project = new QLabel(Lay_Top);
    Txt_Project->setObjectName(QStringLiteral("Txt_Project"));
    Txt_Project->setAlignment(Qt::AlignHCenter);
    Txt_Project->setTextFormat(Qt::PlainText);
    top->addWidget(Img_Upload);
    top->addWidget(Txt_Sync);
    top->addWidget(Txt_Project);
    v->addWidget(Lay_Top);

    Rect_Top = SyncDlgRule(ClientArea(), QStringLiteral("Rect_Top"));
    v->addWidget(Rect_Top);

    Lay_Conflict = new QWidget(ClientArea());
    Lay_Conflict->setObjectName(QStringLiteral("Lay_Conflict"));
    auto *conflict = new QVBoxLayout(Lay_Conflict);
    conflict->setContentsMargins(30, 12, 30, 8);
    conflict->setSpacing(6);
    Lay_Preview = new QWidget(Lay_Conflict);
    Lay_Preview->setObjectName(QStringLiteral("Lay_Preview"));
    auto *preview = new QHBoxLayout(Lay_Preview);
    preview->setContentsMargins(0, 0, 0, 0);
    Txt_Conflict = new QLabel(Lay_Preview);
    Txt_Conflict->setObjectName(QStringLiteral("Txt_Conflict"));
    Lab_Preview = new QLabel(Lay_Preview);
    Lab_Preview->setObjectName(QStringLiteral("Lab_Preview"));
    Lab_Preview->setCursor(Qt::PointingHandCursor);
    Lab_Preview->setStyleSheet(QStringLiteral("color: #F04E4E;"));
    // A QLabel has no clicked signal, so the dialog watches its events and eventFilter turns a
    // left-button release into the click.
    Lab_Preview->installEventFilter(this);
    preview->addWidget(Txt_Conflict, 1);
    preview->addWidget(Lab_Preview);
    conflict->addWidget(Lay_Preview);
    Lst_Conflict = new TVXListBox(Lay_Conflict);
    Lst_Conflict->setObjectName(QStringLiteral("Lst_Conflict"));
    Lst_Conflict->setItemDelegate(new TConflictInfoItemDelegate(Lst_Conflict));
    // Lets the view assume one height for the whole list. It holds because both sizeHint and
    // FillConflictList use ItemHeight; rows of differing heights would need this removed.
    Lst_Conflict->setUniformItemSizes(true);
    Lst_Conflict->setSelectionMode(QAbstractItemView::NoSelection);
    Lst_Conflict->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #E0E0E0; background: white; }"));
    conflict->addWidget(Lst_Conflict, 1);
    Lay_Bottom = new QWidget(Lay_Conflict);
    Lay_Bottom->setObjectName(QStringLiteral("Lay_Bottom"));
    auto *bottom = new QHBoxLayout(Lay_Bottom);
    bottom->setContentsMargins(0, 4, 0, 0);
    Txt_SolveConflict = new QLabel(Lay_Bottom);
    Txt_SolveConflict->setObjectName(QStringLiteral("Txt_SolveConflict"));
    Radio_Mine = new QRadioButton(Lay_Bottom);
    Radio_Mine->setObjectName(QStringLiteral("Radio_Mine"));
    Radio_Theris = new QRadioButton(Lay_Bottom);
    Radio_Theris->setObjectName(QStringLiteral("Radio_Theris"));
    for (QRadioButton *radio : {Radio_Mine, Radio_Theris})
        radio->setStyleSheet(VxTheme::CheckStyleSheet());
    // The exclusive group together with the initial check on Radio_Mine keeps exactly one choice
    // selected, which is why Btn_SyncClick can treat "not mine" as "theirs".
    auto *group = new QButtonGroup(Lay_Bottom);
    group->setObjectName(QStringLiteral("Conflict"));
    group->addButton(Radio_Mine);
    group->addButton(Radio_Theris);
    Radio_Mine->setChecked(true);
    bottom->addWidget(Txt_SolveConflict);
    bottom->addStretch(1);
    bottom->addWidget(Radio_Mine);
    bottom->addWidget(Radio_Theris);
    conflict->addWidget(Lay_Bottom);
    v->addWidget(Lay_Conflict, 1);

    Lay_Comments = new QWidget(ClientArea());
    Lay_Comments->setObjectName(QStringLiteral("Lay_Comments"));
    auto *comments = new QVBoxLayout(Lay_Comments);
    comments->setContentsMargins(30, 12, 30, 12);
    Memo_Comments = new QPlainTextEdit(Lay_Comments);
    Memo_Comments->setObjectName(QStringLiteral("Memo_Comments"));
    Memo_Comments->setFixedHeight(110);
    // The hint text lies on the editor's viewport, outside any layout. It ignores the mouse so
    // that a click on it still reaches the editor and places the cursor.
    Txt_Comments = new QLabel(Memo_Comments->viewport());
    Txt_Comments->setObjectName(QStringLiteral("Txt_Comments"));
    Txt_Comments->setAttribute(Qt::WA_TransparentForMouseEvents);
    Txt_Comments->setStyleSheet(QStringLiteral("color: #A0A0A0;"));
    Txt_Comments->move(6, 4);
    comments->addWidget(Memo_Comments);
    v->addWidget(Lay_Comments);
    connect(Memo_Comments, &QPlainTextEdit::textChanged, this, [this] {
        // The description holds at most 100 characters.
        const QString text = Memo_Comments->toPlainText();
        if (text.size() > MaxCommentsLength) {
            // Without the blocker setPlainText would emit textChanged again and re-enter this
            // handler. Replacing the text also puts the cursor at the start, so it is moved back
            // to the end for further typing.
            QSignalBlocker block(Memo_Comments);
            Memo_Comments->setPlainText(text.left(MaxCommentsLength));
            Memo_Comments->moveCursor(QTextCursor::End);
        }
        // Called for short and shortened texts alike, since the blocked signal cannot update the
        // hint.
        Memo_CommentsChangeTracking();
    });

    Rect_Bottom = SyncDlgRule(ClientArea(), QStringLiteral("Rect_Bottom"));
    v->addWidget(Rect_Bottom);

    Lay_Button = new QWidget(ClientArea());
    Lay_Button->setObjectName(QStringLiteral("Lay_Button"));
    auto *buttons = new QHBoxLayout(Lay_Button);
    buttons->setContentsMargins(30, 12, 30, 16);
    buttons->addStretch(1);
    Btn_Sync = new QPushButton(Lay_Button);
    Btn_Sync->setObjectName(QStringLiteral("Btn_Sync"));
    VxTheme::ApplyButtonStyle(Btn_Sync, QStringLiteral("ButtonRedstyle"));
    Btn_Cancel = new QPushButton(Lay_Button);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    VxTheme::ApplyButtonStyle(Btn_Cancel, QStringLiteral("buttonstyle"));
    buttons->addWidget(Btn_Sync);
    buttons->addWidget(Btn_Cancel);
    v->addWidget(Lay_Button);
    connect(Btn_Sync, &QPushButton::clicked, this, [this] { Btn_SyncClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });

    // The question is a replaceable callback, so the confirmation can be answered without the
    // alert window. The default reads TAlert::ModalResult right after the input closes, because
    // the returned text alone does not tell whether the user accepted.
    AskConfirmWord = [](const QString &ALabel, const QString &AWord, bool &AAccepted) {
        const QString typed = TAlert::InputText(QString(), ALabel, AWord, QString());
        AAccepted = TAlert::ModalResult == mrOk || TAlert::ModalResult == mrYes;
        return typed;
    };

    // Must come after all widgets are made: the calls below use the labels, buttons, conflict area
    // and lower rule through their pointers.
    ApplyLanguageTexts();
    SetFormSize(SyncDlgWidth, PushClientHeight);
    ShowConflictArea(false);
}

void TFrm_EnterpriseSyncDlg::ApplyLanguageTexts()
{
    TFrm_Dialog::ApplyLanguageTexts();
    SetTitle(SyncDlgText(msgEnterpriseSyncTitle, "Sync"));
    Txt_Sync->setText(SyncDlgText(msgEnterpriseSyncClickSyncToContinue, "Click \u201CSync\u201D to continue"));
    Txt_Conflict->setText(SyncDlgText(msgEnterpriseSyncPagesHavaConflictHint, "Conflicts exist in the pages below:"));
    Txt_SolveConflict->setText(
        SyncDlgText(msgEnterpriseSyncHowToSolveConflictHint, "How do you resolve the conflicts above?"));
    Radio_Mine->setText(SyncDlgText(msgEnterpriseSyncConflictUseMine, "Use mine"));
    Radio_Theris->setText(SyncDlgText(msgEnterpriseSyncConflictUseTheirs, "Use theirs"));
    Txt_Comments->setText(SyncDlgText(msgEnterpriseSyncInputComments, "Please enter description"));
    // The hint is not managed by a layout, so its size has to be fitted by hand whenever its text
    // changes.
    Txt_Comments->adjustSize();
    Btn_Sync->setText(SyncDlgText(msgEnterpriseSync, "Sync"));
    Btn_Cancel->setText(SyncDlgText(msgCancel, "Cancel"));
    Lab_Preview->setText(SyncDlgText(msgEnterpriseSyncViewLastestVersion, "Check the latest server revision"));
    // The project line mixes a translated pattern with the name, so it is built again from the
    // stored name after a language change.
    SetProjectName(FProjectName);
}

// Each known state is stored inside its own case, so an unknown value throws before anything has
// changed. Visibility and height are also set by SetSyncCheckInfo; of the two, the later call
// decides what shows.
void TFrm_EnterpriseSyncDlg::SetSyncState(TEnterpriseSyncState AValue)
{
    switch (AValue) {
    case ssPush:
        FSyncState = AValue;
        ShowConflictArea(false);
        SetFormSize(0, PushClientHeight);
        break;
    case ssSync:
        FSyncState = AValue;
        ShowConflictArea(true);
        SetFormSize(0, SyncClientHeight);
        break;
    // Only records the state; the conflict area and the height stay as they were.
    case ssCheck:
        FSyncState = AValue;
        break;
    default:
        throw ETalvikError(QStringLiteral("FormEnterpriseSyncDlg state missed"));
    }
}

void TFrm_EnterpriseSyncDlg::SetSyncCheckInfo(const TSyncCheckInfo &AValue)
{
    // Stored first, because HasConflict and FillConflictList read the field, not the argument.
    FSyncCheckInfo = AValue;
    if (HasConflict()) {
        ShowConflictArea(true);
        SetFormSize(0, SyncClientHeight);
        FillConflictList();
    } else {
        ShowConflictArea(false);
        SetFormSize(0, PushClientHeight);
    }
}

void TFrm_EnterpriseSyncDlg::SetProjectName(const QString &AValue)
{
    FProjectName = AValue;
    Txt_Project->setText(
        FormatMsg(SyncDlgText(msgEnterpriseSyncCurrentProject, "Current project\uFF1A%s"), {FProjectName}));
}

QString TFrm_EnterpriseSyncDlg::SyncComments() const
{
    // Narrows the range [from, to) from both ends and copies it once. For two blanks, "fix menu",
    // a blank and a line break, from stops at 2 and to at 10, giving the 8 characters of "fix
    // menu". Text of blanks alone makes from meet to and gives an empty string; blanks inside the
    // text are kept.
    const QString text = Memo_Comments->toPlainText();
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsSyncBlank(text[from]))
        ++from;
    while (to > from && IsSyncBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

bool TFrm_EnterpriseSyncDlg::IsUseMine() const { return Radio_Mine->isChecked(); }

bool TFrm_EnterpriseSyncDlg::HasConflict() const
{
    // One conflict of either kind is enough. This decides the layout as well as whether Sync asks
    // for the typed word, so both follow the same rule.
    return FSyncCheckInfo.PageHasConflict() || FSyncCheckInfo.MasterHasConflict();
}

int TFrm_EnterpriseSyncDlg::ClientHeight() const
{
    // The window's height includes the shadow around it. With a height of 320 and margins of 10
    // above and below, the client height is 300.
    const QMargins m = ShadowMargins();
    return height() - m.top() - m.bottom();
}

void TFrm_EnterpriseSyncDlg::ShowConflictArea(bool AValue)
{
    Lay_Conflict->setVisible(AValue);
    // The lower rule follows the conflict area, while the description and the buttons stay visible
    // in both layouts.
    Rect_Bottom->setVisible(AValue);
    if (AValue)
        Rect_Bottom->setFixedHeight(1);
}

void TFrm_EnterpriseSyncDlg::FillConflictList()
{
    // Painting is held back while the rows are replaced, and must be switched on again below or
    // the list would stop redrawing.
    Lst_Conflict->setUpdatesEnabled(false);
    Lst_Conflict->clear();
    // Works on a copy, so appending the master messages leaves the stored check result unchanged.
    // Page messages come first: two of them and one master message give three rows, the master's
    // last.
    QStringList messages = FSyncCheckInfo.PageConflictInfo.ServerMessage;
    messages += FSyncCheckInfo.MasterConflictInfo.ServerMessage;
    for (const QString &message : messages) {
        // Passing the list to the constructor appends the item and gives the list ownership, so
        // clear() frees it on the next fill.
        auto *item = new QListWidgetItem(message, Lst_Conflict);
        item->setData(ListItemDataRole, TConflictInfoItemDelegate::StyleLookup());
        item->setToolTip(message);
        item->setSizeHint(QSize(0, TConflictInfoItemDelegate::ItemHeight));
    }
    Lst_Conflict->setUpdatesEnabled(true);
    Lab_Preview->setVisible(!FSyncCheckInfo.ShareURL.isEmpty());
}

bool TFrm_EnterpriseSyncDlg::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Returning true stops the handled release here; other events, and those of other watched
    // objects, go on to the base class.
    if (AObject == Lab_Preview && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        Lab_PreviewClick();
        return true;
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}

void TFrm_EnterpriseSyncDlg::Lab_PreviewClick()
{
    const QString address = FSyncCheckInfo.ShareURL.trimmed();
    if (address.isEmpty())
        return;
    // The address comes from the service: only a web address is opened, never
    // a file, a program or another scheme.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    OpenURL(url.toString());
}

void TFrm_EnterpriseSyncDlg::Memo_CommentsChangeTracking()
{
    // Uses the trimmed text, so the hint stays visible while only blanks or line breaks have been
    // typed.
    Txt_Comments->setVisible(SyncComments().isEmpty());
}

void TFrm_EnterpriseSyncDlg::Btn_CancelClick() { done(mrCancel); }

bool TFrm_EnterpriseSyncDlg::IsConfirmedWord(const QString &AAnswer, const QString &AWord)
{
    // Only the answer is lowered, so AWord must be passed in lower case. "Mine" matches "mine",
    // but an answer with a blank before or after it does not.
    return AAnswer.toLower() == AWord;
}

void TFrm_EnterpriseSyncDlg::Btn_SyncClick()
{
    // With nothing to resolve there is nothing to confirm, so the dialog closes with OK directly.
    if (!HasConflict()) {
        done(mrOk);
        return;
    }
    QString label;
    QString word;
    if (Radio_Mine->isChecked()) {
        label = SyncDlgText(msgEnterpriseSyncConflictMineWarning,
                            "If your modifications are confirmed, modifications by others will be ignored.") +
                u'\n' + SyncDlgText(msgEnterpriseSyncConflictMineHint, "Please enter \u201Cmine\u201D to continue:");
        // The expected word is fixed while the label is translated, so each translated hint has to
        // name this same word.
        word = QStringLiteral("mine");
    } else {
        label = SyncDlgText(msgEnterpriseSyncConflictTheirWarning,
                            "If modifications by others are confirmed, your modifications will be ignored.") +
                u'\n' + SyncDlgText(msgEnterpriseSyncConflictTheirHint, "Please enter \u201Ctheirs\u201D to continue:");
        word = QStringLiteral("theirs");
    }
    // Starts as false so that an empty AskConfirmWord counts as a refusal. A cancelled question or
    // a wrong word leaves the dialog open with the choice and description kept; with "Use theirs"
    // selected, accepting "Theirs" closes it with OK.
    bool accepted = false;
    const QString answer = AskConfirmWord ? AskConfirmWord(label, word, accepted) : QString();
    if (accepted && IsConfirmedWord(answer, word))
        done(mrOk);
}
