/*
 * Runs the upload dialog as a stack of layers over one client area: the main form, progress,
 * project creation, message and waiting. User actions go to FPersenter, and the Show methods are
 * its way back: they refill the boxes or bring a layer to the front. The first show starts the
 * sign-in; Btn_Upload saves the project and hands its file name to CheckShouldUpdate. Progress and
 * the creation panel lock the closing of the form with SetFormCanClose, and the methods that end
 * those states unlock it again.
 */
#include "pcommon/peltis/ViewUploadToPeltis.h"

#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/USysEffects.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/peltis/UPeltisControls.h"
#include "resources/UURLHelper.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QPushButton *PeltisButton(QWidget *AParent, const QString &AName, bool ARed = false)
{
    auto *b = new QPushButton(AParent);
    b->setObjectName(AName);
    // An auto-default button would answer the Enter key of a dialog, for example while a name is
    // typed.
    b->setAutoDefault(false);
    b->setMinimumHeight(28);
    if (ARed)
        VxTheme::ApplyButtonStyle(b, QStringLiteral("ButtonRedstyle"));
    return b;
}

QWidget *PeltisLayer(QWidget *AParent, const QString &AName, const QString &AStyle)
{
    auto *w = new QWidget(AParent);
    w->setObjectName(AName);
    w->setAttribute(Qt::WA_StyledBackground);
    // The selector with the object name keeps the style off child widgets; a bare rule would be
    // inherited by the labels and buttons inside.
    w->setStyleSheet(QStringLiteral("QWidget#%1 { %2 }").arg(AName, AStyle));
    // An explicit hide also holds when the parent is shown, so the layer waits for its own show
    // call.
    w->hide();
    return w;
}
} // namespace

TForm_UploadPeltis::TForm_UploadPeltis(const TPeltisProjectSource &AProject, QWidget *parent)
    : TFrm_Dialog(parent), FProject(AProject)
{
    setObjectName(QStringLiteral("Form_UploadPeltis"));
    FPersenter = new TPeltisPersenter(this, this);
    QWidget *client = ClientArea();
    // The layers are in no layout; the filter sizes them when the client area is resized.
    client->installEventFilter(this);

    // Main layer.
    Lay_Main = new QWidget(client);
    Lay_Main->setObjectName(QStringLiteral("Lay_Main"));
    auto *grid = new QGridLayout(Lay_Main);
    grid->setContentsMargins(30, 30, 30, 20);
    grid->setVerticalSpacing(16);
    Lab_Team = new QLabel(Lay_Main);
    Cmb_Team = new QComboBox(Lay_Main);
    Cmb_Team->setObjectName(QStringLiteral("Cmb_Team"));
    Cmb_Team->setMinimumHeight(26);
    Lab_Project = new QLabel(Lay_Main);
    FProjectCombBox = new TProjectComboBox(Lay_Main);
    Btn_AddNewProject = PeltisButton(Lay_Main, QStringLiteral("Btn_AddNewProject"));
    Btn_AddNewProject->setText(QStringLiteral("+"));
    Btn_AddNewProject->setFixedWidth(30);
    Btn_RefreshProjects = PeltisButton(Lay_Main, QStringLiteral("Btn_RefreshProjects"));
    Btn_RefreshProjects->setText(QString(QChar(0x21BB)));
    Btn_RefreshProjects->setFixedWidth(30);
    Btn_Upload = PeltisButton(Lay_Main, QStringLiteral("Btn_Upload"), true);
    Btn_Cancel = PeltisButton(Lay_Main, QStringLiteral("Btn_Cancel"));
    grid->addWidget(Lab_Team, 0, 0);
    grid->addWidget(Cmb_Team, 0, 1, 1, 3);
    grid->addWidget(Lab_Project, 1, 0);
    grid->addWidget(FProjectCombBox, 1, 1);
    grid->addWidget(Btn_AddNewProject, 1, 2);
    grid->addWidget(Btn_RefreshProjects, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Btn_Upload);
    bottom->addWidget(Btn_Cancel);
    grid->addLayout(bottom, 3, 0, 1, 4);
    Btn_AddNewProject->setEnabled(false);
    Btn_RefreshProjects->setEnabled(false);
    Btn_Upload->setEnabled(false);

    // Progress panel.
    Pnl_Progress = PeltisLayer(client, QStringLiteral("Pnl_Progress"), QStringLiteral("background: white;"));
    auto *progress = new QVBoxLayout(Pnl_Progress);
    progress->setContentsMargins(60, 0, 60, 0);
    progress->addStretch(1);
    Progress_Upload = new QProgressBar(Pnl_Progress);
    Progress_Upload->setObjectName(QStringLiteral("Progress_Upload"));
    Progress_Upload->setRange(0, 100);
    Progress_Upload->setTextVisible(false);
    Lab_Upload = new QLabel(Pnl_Progress);
    Lab_Upload->setAlignment(Qt::AlignCenter);
    progress->addWidget(Progress_Upload);
    progress->addWidget(Lab_Upload);
    progress->addStretch(1);

    // Create-project panel over a dimmed layer.
    Lay_CreateProject =
        PeltisLayer(client, QStringLiteral("Lay_CreateProject"), QStringLiteral("background: rgba(0, 0, 0, 40);"));
    Pnl_CreateProject = PeltisLayer(Lay_CreateProject, QStringLiteral("Pnl_CreateProject"),
                                    QStringLiteral("background: white; border-radius: 4px;"));
    // PeltisLayer hid it; shown here once, it appears and vanishes with Lay_CreateProject.
    Pnl_CreateProject->show();
    auto *create = new QGridLayout(Pnl_CreateProject);
    create->setContentsMargins(20, 12, 20, 16);
    Lab_Title = new QLabel(Pnl_CreateProject);
    Btn_CloseCreate = PeltisButton(Pnl_CreateProject, QStringLiteral("Btn_CloseCreate"));
    Btn_CloseCreate->setText(QString(QChar(0x00D7)));
    Btn_CloseCreate->setFixedWidth(28);
    Edt_ProjectName = new QLineEdit(Pnl_CreateProject);
    Edt_ProjectName->setObjectName(QStringLiteral("Edt_ProjectName"));
    Edt_ProjectName->setMaxLength(200);
    Rb_Private = new QRadioButton(Pnl_CreateProject);
    Rb_Private->setObjectName(QStringLiteral("Rb_Private"));
    Rb_Private->setChecked(true);
    Lab_PrivateTips = new QLabel(Pnl_CreateProject);
    Rb_Team = new QRadioButton(Pnl_CreateProject);
    Rb_Team->setObjectName(QStringLiteral("Rb_Team"));
    Lab_PublicTips = new QLabel(Pnl_CreateProject);
    for (QLabel *tip : {Lab_PrivateTips, Lab_PublicTips}) {
        tip->setWordWrap(true);
        tip->setStyleSheet(QStringLiteral("color: #999999"));
    }
    auto *group = new QButtonGroup(Pnl_CreateProject);
    group->addButton(Rb_Private);
    group->addButton(Rb_Team);
    Btn_Create = PeltisButton(Pnl_CreateProject, QStringLiteral("Btn_Create"), true);
    Btn_Create->setEnabled(false);
    Btn_CancelCreateProject = PeltisButton(Pnl_CreateProject, QStringLiteral("Btn_CancelCreateProject"));
    create->addWidget(Lab_Title, 0, 0);
    create->addWidget(Btn_CloseCreate, 0, 1, Qt::AlignRight);
    create->addWidget(Edt_ProjectName, 1, 0, 1, 2);
    create->addWidget(Rb_Private, 2, 0, 1, 2);
    create->addWidget(Lab_PrivateTips, 3, 0, 1, 2);
    create->addWidget(Rb_Team, 4, 0, 1, 2);
    create->addWidget(Lab_PublicTips, 5, 0, 1, 2);
    auto *createButtons = new QHBoxLayout;
    createButtons->addStretch(1);
    createButtons->addWidget(Btn_Create);
    createButtons->addWidget(Btn_CancelCreateProject);
    create->addLayout(createButtons, 6, 0, 1, 2);

    // Message panel.
    Pnl_Message = PeltisLayer(client, QStringLiteral("Pnl_Message"), QStringLiteral("background: white;"));
    auto *message = new QVBoxLayout(Pnl_Message);
    message->setContentsMargins(40, 20, 40, 20);
    Img_Success = new QLabel(QString(QChar(0x2714)), Pnl_Message);
    Img_Success->setStyleSheet(QStringLiteral("color: #2DB84D; font-size: 36px"));
    Img_Error = new QLabel(QString(QChar(0x2716)), Pnl_Message);
    Img_Error->setStyleSheet(QStringLiteral("color: #FE4066; font-size: 36px"));
    Lab_Msg = new QLabel(Pnl_Message);
    Lab_Msg->setObjectName(QStringLiteral("Lab_Msg"));
    Lab_Msg->setWordWrap(true);
    Lab_Support = new QLabel(Pnl_Message);
    Lab_Support->setWordWrap(true);
    Btn_CheckProject = PeltisButton(Pnl_Message, QStringLiteral("Btn_CheckProject"), true);
    Btn_CancelCheck = PeltisButton(Pnl_Message, QStringLiteral("Btn_CancelCheck"));
    for (QLabel *l : {Img_Success, Img_Error, Lab_Msg, Lab_Support})
        l->setAlignment(Qt::AlignCenter);
    message->addStretch(1);
    message->addWidget(Img_Success);
    message->addWidget(Img_Error);
    message->addWidget(Lab_Msg);
    message->addWidget(Lab_Support);
    auto *messageButtons = new QHBoxLayout;
    messageButtons->addStretch(1);
    messageButtons->addWidget(Btn_CheckProject);
    messageButtons->addWidget(Btn_CancelCheck);
    messageButtons->addStretch(1);
    message->addLayout(messageButtons);
    message->addStretch(1);

    // Waiting layer.
    Lay_Wait = PeltisLayer(client, QStringLiteral("Lay_Wait"), QStringLiteral("background: rgba(255, 255, 255, 160);"));
    auto *wait = new QVBoxLayout(Lay_Wait);
    wait->setContentsMargins(200, 0, 200, 0);
    Ani_Wait = new QProgressBar(Lay_Wait);
    Ani_Wait->setTextVisible(false);
    // A range of 0 to 1 keeps the bar still; ShowWaiting switches it to 0 to 0, which Qt draws as
    // a busy bar.
    Ani_Wait->setRange(0, 1);
    wait->addStretch(1);
    wait->addWidget(Ani_Wait);
    wait->addStretch(1);

    FProjectCombBox->OnChange = [this] {
        if (TPeltisBlProject *p = FProjectCombBox->Selected())
            FPersenter->SwitchProject(p->ID);
        UpdateButtons();
    };
    connect(Cmb_Team, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (AIndex < 0)
            return;
        FPersenter->SwitchTeam(Cmb_Team->itemData(AIndex).toString());
        // Rebuilds the list around the presenter's chosen team. ShowTeams blocks the box's
        // signals, so this handler is not entered again.
        ShowTeams();
    });
    connect(Btn_AddNewProject, &QPushButton::clicked, this, [this] { ShowCreatePanel(); });
    connect(Btn_RefreshProjects, &QPushButton::clicked, this, [this] { FPersenter->LoadProjects(); });
    connect(Btn_Upload, &QPushButton::clicked, this, [this] { Btn_UploadClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Blanks alone do not count as a name; Btn_CreateClick makes the same test.
    connect(Edt_ProjectName, &QLineEdit::textChanged, this,
            [this](const QString &AText) { Btn_Create->setEnabled(!AText.trimmed().isEmpty()); });
    connect(Btn_Create, &QPushButton::clicked, this, [this] { Btn_CreateClick(); });
    // Cancel keeps the typed name, the close cross clears it.
    connect(Btn_CancelCreateProject, &QPushButton::clicked, this, [this] { HideCreatePanel(false); });
    connect(Btn_CloseCreate, &QPushButton::clicked, this, [this] { HideCreatePanel(true); });
    connect(Btn_CheckProject, &QPushButton::clicked, this, [this] { Btn_CheckProjectClick(); });
    connect(Btn_CancelCheck, &QPushButton::clicked, this, [this] { done(mrCancel); });

    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetFormSize(560, 420);
}

TForm_UploadPeltis::~TForm_UploadPeltis()
{
    // The presenter's callbacks must not reach a half-destroyed view.
    delete FPersenter;
    FPersenter = nullptr;
}

void TForm_UploadPeltis::InitStringResource()
{
    SetTitle(MessageStrs[msgPeltisShare]);
    Btn_Upload->setText(MessageStrs[msgUpload]);
    Btn_Cancel->setText(MessageStrs[msgCancel]);
    Btn_CancelCreateProject->setText(MessageStrs[msgCancel]);
    Btn_CancelCheck->setText(MessageStrs[msgClose]);
    Btn_Create->setText(MessageStrs[msgOK]);
    Lab_Title->setText(MessageStrs[msgPeltisCreateNewProject]);
    Lab_Team->setText(MessageStrs[msgPeltisSelectTeam]);
    Lab_Project->setText(MessageStrs[msgPeltisSelectProject]);
    Lab_Upload->setText(MessageStrs[msgPeltisUploading]);
    Lab_PublicTips->setText(MessageStrs[msgPeltisTeamTips]);
    Lab_PrivateTips->setText(MessageStrs[msgPeltisPrivateTips]);
    Rb_Team->setText(MessageStrs[msgPeltisTeamType]);
    Rb_Private->setText(MessageStrs[msgPeltisPrivateType]);
    Edt_ProjectName->setPlaceholderText(MessageStrs[msgPeltisProjectNamePrompt]);
    const QString support = MessageStrs[msgPeltisUploadErrorSupport];
    // The support text may hold a %s for the mail address; a translation without it is used as it
    // stands.
    Lab_Support->setText(support.contains(QLatin1String("%s")) ? QString(support).replace(QLatin1String("%s"), TURLHelper::SupportMail())
                                                               : support);
    HintManager()->SetHint(Btn_AddNewProject, MessageStrs[msgPeltisCreateNewProject]);
    HintManager()->SetHint(Btn_RefreshProjects, MessageStrs[msgPeltisRefreshProject]);
}

// Gives every layer the full client area, so the one on top covers the rest. The create panel
// keeps 400 by 260 and is centred: in an area 560 wide it starts at (560 - 400) / 2 = 80. The
// event is passed on in any case.
bool TForm_UploadPeltis::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == ClientArea() && AEvent->type() == QEvent::Resize) {
        const QRect r = ClientArea()->rect();
        for (QWidget *layer : {Lay_Main, Pnl_Progress, Lay_CreateProject, Pnl_Message, Lay_Wait})
            layer->setGeometry(r);
        Pnl_CreateProject->setGeometry(QRect(0, 0, 400, 260).translated((r.width() - 400) / 2, (r.height() - 260) / 2));
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}

void TForm_UploadPeltis::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // A dialog can get more than one show event, for instance when shown again after being hidden;
    // the flag keeps sign-in and the shadow to the first.
    if (FSignedInOnce)
        return;
    FSignedInOnce = true;
    USysEffects::AddShadowEffect(Pnl_CreateProject);
    FPersenter->SignIn();
}

// Raising a layer would put it above the waiting layer, so that one is raised again if it is
// visible; it has to cover the others to keep clicks from them.
void TForm_UploadPeltis::BringToFront(QWidget *ALayer)
{
    ALayer->show();
    ALayer->raise();
    if (Lay_Wait->isVisible() && ALayer != Lay_Wait)
        Lay_Wait->raise();
}

// Derives all three states from the two boxes, so it has to run after a change to either. Without
// a team nothing is enabled; with a team but no project only Btn_Upload stays off.
void TForm_UploadPeltis::UpdateButtons()
{
    const bool team = Cmb_Team->currentIndex() >= 0;
    Btn_AddNewProject->setEnabled(team);
    Btn_RefreshProjects->setEnabled(team);
    Btn_Upload->setEnabled(team && FProjectCombBox->Selected() != nullptr);
}

void TForm_UploadPeltis::ShowTeams()
{
    // Rebuilding the list changes the current index, and each report of that would call SwitchTeam
    // in the middle of the work.
    const QSignalBlocker block(Cmb_Team);
    Cmb_Team->clear();
    int selected = -1;
    for (const TTeam &t : FPersenter->Teams()) {
        Cmb_Team->addItem(t.Name, t.ID);
        // The row just added is count - 1: if the second team matches, count is 2 and selected
        // becomes 1.
        if (t.ID == FPersenter->SelectedTeamID())
            selected = Cmb_Team->count() - 1;
    }
    // With no match the first row is displayed; -1 is left only for an empty list, and
    // UpdateButtons then turns the buttons off.
    if (selected < 0 && Cmb_Team->count() > 0)
        selected = 0;
    Cmb_Team->setCurrentIndex(selected);
    UpdateButtons();
}

void TForm_UploadPeltis::ShowProjects()
{
    // SetItems drops the old choice and its rows, so the choice has to be set after it. A null
    // project leaves the box empty and the upload disabled.
    FProjectCombBox->SetItems(FPersenter->ProjectList());
    FProjectCombBox->SetSelected(FPersenter->GetSelectedProject());
    UpdateButtons();
}

void TForm_UploadPeltis::ShowProgress(int APercent)
{
    // Visibility tells the first call of an upload from later ones: the first brings the panel up
    // and locks closing, the rest only move the bar.
    if (!Pnl_Progress->isVisible()) {
        BringToFront(Pnl_Progress);
        SetFormCanClose(false);
    }
    FProgressValues.append(APercent);
    Progress_Upload->setValue(APercent);
}

void TForm_UploadPeltis::ShowSuccess(const QString &AMessage)
{
    // A blank message changes nothing: the front layer and the closing lock stay as they are.
    if (AMessage.trimmed().isEmpty())
        return;
    BringToFront(Pnl_Message);
    Img_Success->show();
    Img_Error->hide();
    Lab_Support->hide();
    Lab_Msg->setText(AMessage);
    // The tag, not the translated caption, tells Btn_CheckProjectClick what the button has to do.
    Btn_CheckProject->setProperty("tag", QStringLiteral("checkProject"));
    Btn_CheckProject->setText(MessageStrs[msgPeltisCheckProject]);
    SetFormCanClose(true);
}

void TForm_UploadPeltis::ShowToast(const QString &AMessage)
{
    FLastToast = AMessage;
    TToast::ShowToast(AMessage);
}

void TForm_UploadPeltis::ShowUploadError(const QString &AMessage)
{
    BringToFront(Pnl_Message);
    // Hidden here so that the next ShowProgress finds the panel invisible and locks closing again.
    Pnl_Progress->hide();
    Img_Success->hide();
    Img_Error->show();
    Lab_Msg->setText(AMessage);
    Lab_Support->show();
    SetFormCanClose(true);
    Btn_CheckProject->setProperty("tag", QStringLiteral("reUpload"));
    Btn_CheckProject->setText(MessageStrs[msgPeltisReUpload]);
}

void TForm_UploadPeltis::ShowAlert(const QString &AMessage)
{
    FLastAlert = AMessage;
    // A set AlertProc takes the place of the message box; the text is kept in FLastAlert either
    // way.
    if (AlertProc)
        AlertProc(AMessage);
    else
        TAlert::Ok(AMessage);
}

void TForm_UploadPeltis::ShowWaiting(bool AShow)
{
    Lay_Wait->setVisible(AShow);
    Ani_Wait->setRange(0, AShow ? 0 : 1); // a running bar while shown
    if (AShow)
        Lay_Wait->raise();
}

void TForm_UploadPeltis::ShowCreatePanel()
{
    BringToFront(Lay_CreateProject);
    // Offers the project's own name, or an empty field if the source has no Name function. A
    // changed text also fires textChanged, which enables Btn_Create when the name is not blank.
    Edt_ProjectName->setText(FProject.Name ? FProject.Name() : QString());
    Edt_ProjectName->setFocus();
    SetFormCanClose(false);
}

void TForm_UploadPeltis::HideCreatePanel(bool AClearName)
{
    Lay_CreateProject->hide();
    if (AClearName)
        Edt_ProjectName->clear();
    SetFormCanClose(true);
}

void TForm_UploadPeltis::Btn_CreateClick()
{
    const QString name = Edt_ProjectName->text().trimmed();
    if (name.isEmpty())
        return;
    // Without an IsPhone function the project counts as web.
    const QString type = FProject.IsPhone && FProject.IsPhone() ? QStringLiteral("phone") : QStringLiteral("web");
    // The callback may run after the dialog is gone; the QPointer is null then and nothing is
    // touched.
    QPointer<TForm_UploadPeltis> self(this);
    // The panel is not hidden here but in the success callback, so until then the name stays in
    // view.
    FPersenter->CreateNewProject(
        name, type,
        [self] {
            if (self) {
                self->Lay_CreateProject->hide();
                self->SetFormCanClose(true);
            }
        },
        Rb_Team->isChecked());
}

void TForm_UploadPeltis::Btn_UploadClick()
{
    const QString file = FProject.FileName ? FProject.FileName() : QString();
    // The project needs a file on disk first; with an empty name or a missing file the user gets
    // the alert and nothing is saved.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ShowAlert(MessageStrs[msgPeltisProjectNoExistTips]);
        return;
    }
    // Saving comes before the check, so the file handed to the presenter holds the latest changes.
    // The functions of the source may be unset, hence the tests before the calls.
    if (FProject.CanSave && FProject.CanSave() && FProject.Save)
        FProject.Save();
    FProgressValues.clear();
    FPersenter->CheckShouldUpdate(file);
}

void TForm_UploadPeltis::Btn_CheckProjectClick()
{
    // After a success the button opens the project's page. Otherwise both panels are hidden, which
    // uncovers Lay_Main, where Btn_Upload starts another try.
    if (Btn_CheckProject->property("tag").toString() == QLatin1String("checkProject")) {
        FPersenter->OpenProjectURL();
        return;
    }
    Pnl_Message->hide();
    Pnl_Progress->hide();
}

TPeltisProjectManager &TPeltisProjectManager::I()
{
    // Built at the first call and shared by all callers afterwards.
    static TPeltisProjectManager manager;
    return manager;
}

void TPeltisProjectManager::Execute(const TPeltisProjectSource &AProject, QWidget *AParent)
{
    // The form lives on the stack and exec returns only when it is closed, so the functions in
    // AProject must stay usable until then.
    TForm_UploadPeltis form(AProject, AParent);
    FForm = &form;
    form.exec();
}
