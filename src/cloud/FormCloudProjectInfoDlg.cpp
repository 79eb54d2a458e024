/*
 * Lists the stored revisions of a cloud project in a modal dialog, and lets the user save one to
 * disk or copy its preview address. ShowCloudProjectInfo opens the dialog, whose first show
 * fetches the list through TCloudProjectNet and builds one row per revision. A row's buttons call
 * back into the dialog, which asks for a file name and downloads. If the user then agrees to open
 * the file, the dialog closes with mrOk and the manager passes the name on. Replies arrive later,
 * so the dialog's callbacks hold a QPointer and do nothing once it is gone.
 */
#include "cloud/FormCloudProjectInfoDlg.h"

#include "cloud/UPublishManager.h"
#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UBrimTypes.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Falls back to the built-in English text when the language table has an empty entry, so labels
// and toasts do not come out blank.
QString RevisionText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// The service's own wording for a reset that did not go through.
QString ResetURLFailedText() { return QStringLiteral("#\u91CD\u7F6E\u94FE\u63A5\u5730\u5740\u5931\u8D25\u3002"); }

} // namespace

// ---------------------------------------------------------------- TCloudProjectNet

QList<TCloudRevisionInfo> TCloudProjectNet::ParseRevisions(const QJsonObject &AReply)
{
    // A reply whose "revisions" is missing or not an array gives an empty list, which the dialog
    // shows as having no revisions.
    QList<TCloudRevisionInfo> list;
    const QJsonArray revisions = AReply.value(QStringLiteral("revisions")).toArray();
    int number = 0;
    // Numbers are not read from the reply but counted from its last entry. For A, B, C the result
    // is C as 1, B as 2 and A as 3, so the highest version stands last; ShowRevisions relies on
    // that order.
    for (qsizetype i = revisions.size() - 1; i >= 0; --i) {
        const QJsonObject o = revisions[i].toObject();
        TCloudRevisionInfo r;
        r.Version = ++number;
        r.SyncTime = QDateTime::fromString(o.value(QStringLiteral("AddTime")).toString(), Qt::ISODateWithMs);
        // A missing or unreadable time stays invalid; a valid one is held in UTC and turned to
        // local time by the row.
        if (r.SyncTime.isValid())
            r.SyncTime = r.SyncTime.toUTC();
        r.Comments = o.value(QStringLiteral("Message")).toString();
        r.DownloadURL = o.value(QStringLiteral("URL")).toString();
        // A missing address becomes "-", the mark by which SetIsSelected hides the copy button. An
        // empty string in the reply stays empty and is caught in Preview.
        r.PreviewURL = o.value(QStringLiteral("PreviewURL")).toString(QStringLiteral("-"));
        list.append(r);
    }
    return list;
}

void TCloudProjectNet::GetProjectInfoList(
    QObject *AOwner, const QString &AName,
    std::function<void(const QList<TCloudRevisionInfo> &, const TNetCallBackInfo &)> AResult, const QString &ACloudID)
{
    const THeaderParams params = {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("title"), AName),
                                  UHttpUtilsEx::MakeHeaderParam(QStringLiteral("ID"), ACloudID)};
    // The request belongs to AOwner, and its handlers are set before Get sends it, so they are in
    // place for any reply.
    auto *http = new THTTP(AOwner, TURLHelper::Endpoint(seSyncRevisions), params);
    http->ShowIndicator = false;
    http->OnSuccess = [AResult, ACloudID](const QJsonObject &AReply) {
        TNetCallBackInfo info;
        info.ProjectID = ACloudID;
        info.ServerMessage = AReply.value(QStringLiteral("message")).toString();
        if (AResult)
            AResult(ParseRevisions(AReply), info);
    };
    http->OnErrorCode = [AResult, ACloudID](const QString &AText, int ACode) {
        TNetCallBackInfo info;
        info.ProjectID = ACloudID;
        // The dialog reads code 0 as success, so an error reported with 0 is passed on as 1.
        info.Code = ACode == 0 ? 1 : ACode;
        info.ServerMessage = AText;
        if (AResult)
            AResult({}, info);
    };
    http->Get();
}

void TCloudProjectNet::DownloadProject(QObject *AOwner, const QString &AProjectID, TCloudSycnProgressProc AProgress,
                                       std::function<void(const TNetCallBackInfo &)> ADone, const QString &AFileName,
                                       const QString &AURL)
{
    // Wraps the optional callback, so that each outcome below can report without checking it. Code
    // 0 means the file is saved, 1 that it is not.
    auto done = [ADone, AProjectID](int ACode, const QString &AText) {
        if (ADone)
            ADone(TNetCallBackInfo{AProjectID, ACode, AText});
    };
    TCloudRequest::DownloadFile(
        AOwner, AURL,
        [done, AFileName](const QByteArray &ABytes) {
            // The save returns an error text, empty on success. A download that arrives but cannot
            // be written therefore also ends as a failure, with the save's own message.
            const QString error = UCloudFiles::SaveDownloadedProject(ABytes, AFileName);
            if (error.isEmpty())
                done(0, RevisionText(msgCloudProjectIsDownloaded, "Downloaded. Open it now?"));
            else
                done(1, error);
        },
        [done](const QString &) {
            // The transfer's own error text is dropped in favour of the translated hint.
            done(1, RevisionText(msgCloudProjectDownloadFailedHint, "Failed to download."));
        },
        std::move(AProgress));
}

// Asks the service for a new share address and reports address and key, or a code other than 0
// with a text to show.
void TCloudProjectNet::ResetProjectURL(QObject *AOwner, const QString &ACloudID,
                                       std::function<void(const TCloudProjectResetURLCallBackInfo &)> ADone)
{
    const THeaderParams params = {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("ID"), ACloudID)};
    auto *http = new THTTP(AOwner, TURLHelper::Endpoint(seSyncResetShareInfo), params);
    http->OnSuccess = [ADone](const QJsonObject &AReply) {
        TCloudProjectResetURLCallBackInfo info;
        const QJsonObject payload = AReply.value(QStringLiteral("payload")).toObject();
        info.URL = payload.value(QStringLiteral("URL")).toString();
        info.Key = payload.value(QStringLiteral("Key")).toString();
        info.ServerMessage = AReply.value(QStringLiteral("message")).toString();
        // A reply without the new address would leave the project unshared.
        if (info.URL.isEmpty()) {
            info.Code = 1;
            info.ServerMessage = ResetURLFailedText();
        }
        if (ADone)
            ADone(info);
    };
    // The service's own refusal is shown as it says it; a request that got
    // no usable reply is a failed reset.
    http->OnErrorCode = [ADone](const QString &AText, int ACode) {
        TCloudProjectResetURLCallBackInfo info;
        // Zero and negative codes become 1, so a failure cannot pass for success. Code 403 with a
        // text keeps both; 403 without a text keeps the code but gets the fixed wording; -1
        // becomes 1 with the fixed wording.
        info.Code = ACode > 0 ? ACode : 1;
        info.ServerMessage = ACode > 0 && !AText.isEmpty() ? AText : ResetURLFailedText();
        if (ADone)
            ADone(info);
    };
    http->Post();
}

// ---------------------------------------------------------------- rows

TFrame_CloudProjectInfoRender::TFrame_CloudProjectInfoRender(const TCloudRevisionInfo &AInfo, QWidget *AParent)
    : QFrame(AParent), FProjectInfo(AInfo)
{
    setObjectName(QStringLiteral("Frame_CloudProjectInfoRender"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(12, 4, 12, 4);
    Lab_Version = new QLabel(QString::number(AInfo.Version), this);
    // The widths 80 and 160 and the side margins of 12 repeat those of the dialog's column
    // headings; change them together or the columns no longer line up.
    Lab_Version->setFixedWidth(80);
    Lab_Time = new QLabel(QLocale().toString(AInfo.SyncTime.toLocalTime(), QLocale::ShortFormat), this);
    Lab_Time->setFixedWidth(160);
    QString comment = AInfo.Comments;
    // Line breaks are cut out, not replaced by spaces, to keep the comment on one line in a row of
    // fixed height: "a\r\nb" becomes "ab".
    comment.remove(QLatin1Char('\r'));
    comment.remove(QLatin1Char('\n'));
    Lab_Comment = new QLabel(comment, this);
    Btn_Download = new QPushButton(MessageStrs[msgDownload], this);
    Btn_Download->setObjectName(QStringLiteral("Btn_Download"));
    Btn_Download->setToolTip(MessageStrs[msgDownload]);
    Btn_Preview = new QPushButton(RevisionText(msgProjectCopyRevisionURL, "Copy the URL"), this);
    Btn_Preview->setObjectName(QStringLiteral("Btn_Preview"));
    for (QWidget *w : {static_cast<QWidget *>(Lab_Version), static_cast<QWidget *>(Lab_Time)})
        h->addWidget(w);
    h->addWidget(Lab_Comment, 1);
    h->addWidget(Btn_Preview);
    h->addWidget(Btn_Download);
    // The callback is looked up at click time, so AddRow can set it after the row is built; until
    // then a click does nothing.
    connect(Btn_Download, &QPushButton::clicked, this, [this] {
        if (OnDownLoad)
            OnDownLoad(FProjectInfo);
    });
    connect(Btn_Preview, &QPushButton::clicked, this, [this] {
        if (OnPreview)
            OnPreview(FProjectInfo);
    });
    // Hides both buttons until the list selects this row; it needs them to exist already.
    SetIsSelected(false);
}

void TFrame_CloudProjectInfoRender::SetIsSelected(bool AValue)
{
    FIsSelected = AValue;
    Btn_Download->setVisible(AValue);
    // Even a selected row keeps the copy button hidden when the revision came without a preview
    // address.
    Btn_Preview->setVisible(AValue && FProjectInfo.PreviewURL != QLatin1String("-"));
}

// ---------------------------------------------------------------- dialog

TFrm_CloudProjectInfoDlg::TFrm_CloudProjectInfoDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_CloudProjectInfoDlg"));
    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetTitle(RevisionText(msgCloudProjectRevisionTitle, "Revision history"));
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(20, 12, 20, 12);
    Lab_ProjectName = new QLabel(ClientArea());
    Lab_ProjectName->setObjectName(QStringLiteral("Lab_ProjectName"));
    v->addWidget(Lab_ProjectName);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(12, 0, 12, 0);
    auto *c1 = new QLabel(RevisionText(msgCloudProjectVersion, "Revision"), ClientArea());
    c1->setFixedWidth(80);
    auto *c2 = new QLabel(RevisionText(msgCloudProjectSyncTime, "Date"), ClientArea());
    c2->setFixedWidth(160);
    head->addWidget(c1);
    head->addWidget(c2);
    head->addWidget(new QLabel(RevisionText(msgCloudProjectComment, "Comments"), ClientArea()), 1);
    v->addLayout(head);
    Lst_Revisions = new QListWidget(ClientArea());
    Lst_Revisions->setObjectName(QStringLiteral("Lst_Revisions"));
    Lst_Revisions->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->addWidget(Lst_Revisions, 1);
    // Takes the place of the list when there is nothing to show; ShowRevisions keeps just one of
    // the two visible.
    Lab_NoRevision = new QLabel(RevisionText(msgCloudProjectNoRevisionsHint, "No revision."), ClientArea());
    Lab_NoRevision->setObjectName(QStringLiteral("Lab_NoRevision"));
    Lab_NoRevision->setAlignment(Qt::AlignCenter);
    Lab_NoRevision->setWordWrap(true);
    Lab_NoRevision->hide();
    v->addWidget(Lab_NoRevision, 1);
    Rect_Indicator = new QProgressBar(ClientArea());
    Rect_Indicator->setObjectName(QStringLiteral("Rect_Indicator"));
    // With minimum and maximum both 0, QProgressBar shows a moving busy bar instead of a
    // percentage. The cast is needed because setRange is not part of the member's declared type.
    static_cast<QProgressBar *>(Rect_Indicator)->setRange(0, 0);
    Rect_Indicator->hide();
    v->addWidget(Rect_Indicator);
    Lay_Progress = new QWidget(ClientArea());
    auto *ph = new QHBoxLayout(Lay_Progress);
    ph->setContentsMargins(0, 0, 0, 0);
    Pb_Progress = new QProgressBar(Lay_Progress);
    Pb_Progress->setRange(0, 100);
    // The percentage is written to the label beside the bar instead.
    Pb_Progress->setTextVisible(false);
    Lab_Progress = new QLabel(Lay_Progress);
    ph->addWidget(Pb_Progress, 1);
    ph->addWidget(Lab_Progress);
    Lay_Progress->hide();
    v->addWidget(Lay_Progress);
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    Btn_Close = new QPushButton(MessageStrs[msgClose], ClientArea());
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    foot->addWidget(Btn_Close);
    v->addLayout(foot);
    SetFormSize(720, 480);
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Keeps the row buttons on the current row, whether it was chosen by mouse, keyboard or code.
    connect(Lst_Revisions, &QListWidget::currentRowChanged, this, [this](int ARow) { SelectRow(ARow); });
    // Toast and question are reached through replaceable functions, so a caller can put its own in
    // place of these defaults after construction.
    ShowToast = [](const QString &AText) { TToast::ShowToast(AText); };
    AskYesNo = [](const QString &AText) {
        const int r = TAlert::YesNo(AText);
        return r == mrYes || r == mrOk;
    };
}

void TFrm_CloudProjectInfoDlg::SetProjectName(const QString &AValue)
{
    FProjectName = AValue;
    Lab_ProjectName->setText(AValue);
}

// Gives null for an index outside the list and for an item without a row widget, so callers have
// to check.
TFrame_CloudProjectInfoRender *TFrm_CloudProjectInfoDlg::Row(int AIndex) const
{
    QListWidgetItem *item = Lst_Revisions->item(AIndex);
    return item ? qobject_cast<TFrame_CloudProjectInfoRender *>(Lst_Revisions->itemWidget(item)) : nullptr;
}

// Reads the busy bar itself, and isVisible also depends on the parents: while the dialog is hidden
// this is false even after SetBusy(true).
bool TFrm_CloudProjectInfoDlg::IsBusy() const { return Rect_Indicator->isVisible(); }

void TFrm_CloudProjectInfoDlg::SetBusy(bool AValue)
{
    Rect_Indicator->setVisible(AValue);
    // A disabled list also disables its row buttons, so no second download can be clicked while
    // one is running.
    Lst_Revisions->setEnabled(!AValue);
}

void TFrm_CloudProjectInfoDlg::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Loads once per dialog, however often it is shown. Name, cloud ID and demo flag have to be
    // set before the first show, as the request is built from them here.
    if (FLoaded)
        return;
    FLoaded = true;
    LoadRevisions();
}

void TFrm_CloudProjectInfoDlg::LoadRevisions()
{
    SetBusy(true);
    // The demo needs no network: one made-up revision goes straight to ShowRevisions, which also
    // ends the busy state.
    if (FIsDemo) {
        TCloudRevisionInfo demo;
        demo.Version = 1;
        demo.SyncTime = QDateTime(QDate(2016, 12, 19), QTime(12, 0), Qt::UTC);
        demo.PreviewURL = GetDemoProjectFile();
        ShowRevisions({demo}, {});
        return;
    }
    // The guard turns null when the dialog is destroyed, so a late reply is dropped instead of
    // reaching a dead object.
    QPointer<TFrm_CloudProjectInfoDlg> self(this);
    TCloudProjectNet::GetProjectInfoList(
        this, FProjectName,
        [self](const QList<TCloudRevisionInfo> &AList, const TNetCallBackInfo &AInfo) {
            if (self)
                self->ShowRevisions(AList, AInfo);
        },
        FProjectCloudID);
}

void TFrm_CloudProjectInfoDlg::ShowRevisions(const QList<TCloudRevisionInfo> &AList, const TNetCallBackInfo &AInfo)
{
    SetBusy(false);
    Lst_Revisions->clear();
    // An error and an empty list look the same to the user: the hint replaces the list, and the
    // server's message is not shown.
    if (AInfo.Code != 0 || AList.isEmpty()) {
        Lab_NoRevision->setText(RevisionText(msgCloudProjectNoRevisionsHint, "No revision."));
        Lab_NoRevision->show();
        Lst_Revisions->hide();
        return;
    }
    Lab_NoRevision->hide();
    Lst_Revisions->show();
    // Walks backwards because the list runs from version 1 upwards: three revisions give rows 3,
    // 2, 1, with the highest on top.
    for (qsizetype i = AList.size() - 1; i >= 0; --i)
        AddRow(AList[i]);
    // Selects the highest version; the demo takes the last row, which is the same one when there
    // is a single revision. The change of row reaches SelectRow, which reveals the buttons.
    Lst_Revisions->setCurrentRow(FIsDemo ? Lst_Revisions->count() - 1 : 0);
}

void TFrm_CloudProjectInfoDlg::AddRow(const TCloudRevisionInfo &AInfo)
{
    // Creating the item with the list as its parent appends it, so the order of the calls is the
    // order on screen.
    auto *item = new QListWidgetItem(Lst_Revisions);
    auto *row = new TFrame_CloudProjectInfoRender(AInfo);
    row->OnDownLoad = [this](const TCloudRevisionInfo &AValue) { Download(AValue); };
    row->OnPreview = [this](const TCloudRevisionInfo &AValue) { Preview(AValue); };
    item->setSizeHint(QSize(0, 40));
    // The list takes ownership of the row, which was created without a parent; clear() later
    // removes both.
    Lst_Revisions->setItemWidget(item, row);
}

// Runs over all rows, so the one selected before loses its buttons. An index of -1, meaning no
// current row, matches none and hides them all.
void TFrm_CloudProjectInfoDlg::SelectRow(int AIndex)
{
    for (int i = 0; i < Lst_Revisions->count(); ++i)
        if (TFrame_CloudProjectInfoRender *r = Row(i))
            r->SetIsSelected(i == AIndex);
}

void TFrm_CloudProjectInfoDlg::Download(const TCloudRevisionInfo &AInfo)
{
    const QString fileName = UCloudFiles::AskProjectFileName(this, FProjectName);
    // An empty name means no target was chosen; nothing has been changed up to here.
    if (fileName.isEmpty())
        return;
    // Stored before the outcome is known. ShowCloudProjectInfo reads it only after mrOk, so the
    // name left by a failed download is not used.
    FProjectFileName = fileName;
    SetBusy(true);
    // The demo file passes through the same save step as a real download. The error only decides
    // between success and failure; the toast has one wording for both failures.
    if (FIsDemo) {
        QFile demo(GetDemoProjectFile());
        const QString error = demo.open(QIODevice::ReadOnly)
                                  ? UCloudFiles::SaveDownloadedProject(demo.readAll(), fileName)
                                  : RevisionText(msgCloudProjectDownloadFailedHint, "Failed to download.");
        SetBusy(false);
        if (!error.isEmpty()) {
            ShowToast(RevisionText(msgCloudProjectDownloadFailedHint, "Failed to download."));
            return;
        }
        Downloaded();
        return;
    }
    Pb_Progress->setValue(0);
    Lab_Progress->clear();
    QPointer<TFrm_CloudProjectInfoDlg> self(this);
    TCloudProjectNet::DownloadProject(
        this, FProjectID,
        [self](int APercent) {
            if (!self)
                return;
            self->Pb_Progress->setValue(APercent);
            self->Lab_Progress->setText(QString::number(APercent) + QLatin1Char('%'));
            // The progress line shows from 1 to 99 only: at 0 it is hidden, at 42 it reads "42%",
            // and at 100 it disappears while the done callback is still to come.
            self->Lay_Progress->setVisible(APercent > 0 && APercent < 100);
        },
        [self](const TNetCallBackInfo &AInfo) {
            if (!self)
                return;
            // Unlocks the list on either outcome, before any message, so another revision can be
            // tried after a failure.
            self->SetBusy(false);
            self->Lay_Progress->hide();
            if (AInfo.Code != 0) {
                self->ShowToast(AInfo.ServerMessage);
                return;
            }
            self->Downloaded();
        },
        fileName, AInfo.DownloadURL);
}

// The file is already saved here. A no leaves the dialog open for further downloads; a yes closes
// it with mrOk, which tells the manager to open the file.
void TFrm_CloudProjectInfoDlg::Downloaded()
{
    if (AskYesNo(RevisionText(msgCloudProjectIsDownloaded, "Downloaded. Open it now?")))
        done(mrOk);
}

void TFrm_CloudProjectInfoDlg::Preview(const TCloudRevisionInfo &AInfo)
{
    // The demo revision carries a local file path as its preview address, which is of no use to
    // anybody else and is not copied.
    if (FIsDemo || AInfo.PreviewURL.isEmpty())
        return;
    QApplication::clipboard()->setText(AInfo.PreviewURL);
    ShowToast(RevisionText(msgCloudCopyURLSuccess, "Copied to clipboard."));
}

// ---------------------------------------------------------------- manager

TBrimCloudProjectManager &TBrimCloudProjectManager::I()
{
    // Created on the first call and shared by all callers, so the flag that blocks a second dialog
    // holds for the whole program.
    static TBrimCloudProjectManager manager;
    return manager;
}

void TBrimCloudProjectManager::ShowCloudProjectInfo(bool AIsDemo, const QString &ACloudID,
                                                    std::function<void(const QString &)> ADownloaded,
                                                    const QString &AProjectName)
{
    // exec() below runs its own event loop, in which this method can be called again; such a call
    // returns without opening a second dialog.
    if (FIsShowProjectManagerDlg)
        return;
    FIsShowProjectManagerDlg = true;
    // Uses the active modal window as parent if there is one, so the new dialog opens above it;
    // otherwise the main form.
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : MainForm;
    TFrm_CloudProjectInfoDlg dialog(parent);
    dialog.SetProjectName(AProjectName);
    dialog.SetProjectCloudID(ACloudID);
    dialog.SetIsDemo(AIsDemo);
    const int r = dialog.exec();
    // Cleared before the result is passed on, so the receiver may open the dialog again.
    FIsShowProjectManagerDlg = false;
    if (r != mrOk || dialog.ProjectFileName().isEmpty())
        return;
    // A caller's own callback takes precedence; the general open event is raised only without one.
    if (ADownloaded)
        ADownloaded(dialog.ProjectFileName());
    else
        DispatchOpenDownloadProjectEvent(dialog.ProjectFileName());
}

// Without a handler nothing is opened, but the downloaded file stays on disk.
void TBrimCloudProjectManager::DispatchOpenDownloadProjectEvent(const QString &AFileName)
{
    if (OnOpenDownloadProject)
        OnOpenDownloadProject(AFileName);
}
