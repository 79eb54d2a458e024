/*
 * Runs two input dialogs in which one check, UpdateYes, decides whether OK is enabled and whether
 * the callout under the name box shows. Edits lead into UpdateYes, while the OK button and Return
 * both end in Btn_YesClick, which goes by the button's enabled state. The first dialog is filled
 * through SetUserLibGroup and SetComName, the second through SetUserLib when an existing library
 * is edited. Neither creates or changes a library itself; the first only stores the chosen
 * library's ID in the application options.
 */
#include "libraries/userlibs/FormAddComToLibDlg.h"

#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Both UpdateYes methods test for an empty name separately, so an empty box turns OK off without
// bringing up the callout.
bool IsValidUserLibName(const QString &AName)
{
    return IsValidFileName(AName, true);
}

TUserLibPromptLabel::TUserLibPromptLabel(QWidget *AParent) : QLabel(AParent)
{
    setStyleSheet(QStringLiteral("color: #403102; background: #FACF4E; border: 1px solid #725603; padding: 3px 6px;"));
    hide();
}

// The label belongs to no layout, so it sizes and places itself on each call. AControl must be a
// descendant of the label's parent, because mapTo only maps to an ancestor.
void TUserLibPromptLabel::ShowUnder(QWidget *AControl, const QString &AText)
{
    setText(AText);
    adjustSize();
    // Adds 12 pixels for either side of the text: a text 180 pixels wide gives a label 204 wide.
    // The height is the one adjustSize has just found, so the text must be set first.
    resize(fontMetrics().horizontalAdvance(AText) + 12 + 12, height());
    move(AControl->mapTo(parentWidget(), QPoint(0, AControl->height())));
    show();
    raise();
}

// ---------------------------------------------------------------- add to library

TFrm_AddComToLibDlg::TFrm_AddComToLibDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    // No stock buttons are requested, because the dialog lays out its own OK and Cancel in the
    // client area.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(400, 200);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 16, 20, 16);
    auto *grid = new QGridLayout;
    Lab_Name = new QLabel(ClientArea());
    Edt_Name = new QLineEdit(ClientArea());
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    Edt_Name->setMaxLength(50);
    Lab_AddTo = new QLabel(ClientArea());
    Combo_UserLibs = new TVxComboBox(ClientArea());
    Combo_UserLibs->setObjectName(QStringLiteral("Combo_UserLibs"));
    Combo_UserLibs->setMaxVisibleItems(5);
    Edt_AddUserLibName = new QLineEdit(ClientArea());
    Edt_AddUserLibName->setObjectName(QStringLiteral("Edt_AddUserLibName"));
    Edt_AddUserLibName->setMaxLength(50);
    // LoadUserLibs shows either this box or the combo box, never both.
    Edt_AddUserLibName->hide();
    grid->addWidget(Lab_Name, 0, 0);
    grid->addWidget(Edt_Name, 0, 1);
    grid->addWidget(Lab_AddTo, 1, 0);
    grid->addWidget(Combo_UserLibs, 1, 1);
    grid->addWidget(Edt_AddUserLibName, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(12);
    layout->addLayout(grid);
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Yes = new QPushButton(ClientArea());
    Btn_Yes->setObjectName(QStringLiteral("ButtonRedstyle"));
    Btn_Yes->setEnabled(false);
    Btn_Cancel = new QPushButton(ClientArea());
    buttons->addWidget(Btn_Yes);
    buttons->addSpacing(10);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    Pop_Prompt = new TUserLibPromptLabel(ClientArea());
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Yes, &QPushButton::clicked, this, [this] { Btn_YesClick(); });
    connect(Edt_Name, &QLineEdit::textChanged, this, [this] { UpdateYes(); });
    // Also fires while LoadUserLibs clears and refills the combo box, so UpdateYes must cope with
    // a list that is still being built.
    connect(Combo_UserLibs, &QComboBox::currentIndexChanged, this, [this] { UpdateYes(); });
    connect(Edt_AddUserLibName, &QLineEdit::textChanged, this, [this] { UpdateYes(); });
    // Return in either box acts as OK while OK is enabled.
    connect(Edt_Name, &QLineEdit::returnPressed, this, [this] { Btn_YesClick(); });
    connect(Edt_AddUserLibName, &QLineEdit::returnPressed, this, [this] { Btn_YesClick(); });
    // Needed although the base has already called it: that call returned early, before there were
    // controls to label.
    InitStringResource();
}

void TFrm_AddComToLibDlg::InitStringResource()
{
    // The base runs this before the controls exist.
    if (!Btn_Yes)
        return;
    SetTitle(MessageStrs[msgUserLibAddComToLibTitle]);
    Btn_Cancel->setText(MessageStrs[msgCancel]);
    Btn_Yes->setText(MessageStrs[msgOK]);
    Lab_AddTo->setText(MessageStrs[msgUserLibAddComToLib]);
    Lab_Name->setText(MessageStrs[msgUserLibComName]);
}

// Until this runs, OK cannot be enabled: FNewLibMode is still false and the empty combo box has
// index -1. A null group is accepted and leads to new library mode.
void TFrm_AddComToLibDlg::SetUserLibGroup(TBrimUserLibGroup *AGroup)
{
    FUserLibGroup = AGroup;
    LoadUserLibs();
}

// Offers just the libraries that pass CheckPermission. If there are none, a text box for the name
// of a new library takes the place of the combo box.
void TFrm_AddComToLibDlg::LoadUserLibs()
{
    FItems.clear();
    if (FUserLibGroup)
        for (TBrimUserLibAsset *lib : FUserLibGroup->ShowUserLibList())
            if (lib->CheckPermission())
                FItems << TComItemInfo{lib->Info().Name, lib->Info().ID};
    // Must be set before the combo box is touched: clear and addItem can fire currentIndexChanged,
    // and UpdateYes picks its branch by this flag.
    FNewLibMode = FItems.isEmpty();
    Combo_UserLibs->clear();
    if (FNewLibMode) {
        Combo_UserLibs->hide();
        Edt_AddUserLibName->show();
    } else {
        Edt_AddUserLibName->hide();
        Combo_UserLibs->show();
        // Preselects the library used last. With three items and the remembered ID on the third,
        // index 2 is selected; an empty or no longer listed ID leaves index 0.
        int selected = 0;
        const QString last = GetAppOption()->UserLibAddComLibGuid;
        for (int i = 0; i < FItems.size(); ++i) {
            Combo_UserLibs->addItem(FItems[i].Name, FItems[i].ID);
            if (!last.isEmpty() && FItems[i].ID == last)
                selected = i;
        }
        Combo_UserLibs->setCurrentIndex(selected);
    }
    // Switching modes changes the rule for OK even when no text or index changed and so no signal
    // came.
    UpdateYes();
}

// Selects the proposed name, so that the first key typed replaces it.
void TFrm_AddComToLibDlg::SetComName(const QString &AName)
{
    Edt_Name->setText(AName);
    Edt_Name->selectAll();
    Edt_Name->setFocus();
}

// An empty result means that the target is a new library, whose name is in Edt_AddUserLibName.
QString TFrm_AddComToLibDlg::UserLibID() const
{
    if (FNewLibMode)
        return QString();
    return Combo_UserLibs->currentData().toString();
}

// An existing library needs just an entry name and a selected item; a new one needs a valid
// library name too. With entry "Logo" and library "a/b", OK is off and the callout shows; with the
// library box empty, OK is off and the callout is hidden.
void TFrm_AddComToLibDlg::UpdateYes()
{
    const QString name = Edt_Name->text().trimmed();
    if (!FNewLibMode) {
        Btn_Yes->setEnabled(!name.isEmpty() && Combo_UserLibs->currentIndex() >= 0);
        return;
    }
    const QString lib = Edt_AddUserLibName->text().trimmed();
    const bool valid = IsValidUserLibName(lib);
    Btn_Yes->setEnabled(!name.isEmpty() && !lib.isEmpty() && valid);
    if (valid || lib.isEmpty())
        Pop_Prompt->hide();
    else
        Pop_Prompt->ShowUnder(Edt_AddUserLibName, MessageStrs[msgUserLibNameErrorByFormatHint]);
}

// Return reaches this method without passing through the button, so a disabled OK has to be
// checked here.
void TFrm_AddComToLibDlg::Btn_YesClick()
{
    if (!Btn_Yes->isEnabled())
        return;
    // In new library mode this stores an empty ID, which LoadUserLibs treats as no remembered
    // choice.
    GetAppOption()->UserLibAddComLibGuid = UserLibID();
    done(mrOk);
}

// Return is handled here when the focus is outside the line edits, for example on the combo box.
// Without the line edit test, one keystroke could confirm twice, on press and again on release.
void TFrm_AddComToLibDlg::keyReleaseEvent(QKeyEvent *e)
{
    // The boxes answer Return themselves as it is pressed.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !qobject_cast<QLineEdit *>(focusWidget())) {
        Btn_YesClick();
        return;
    }
    TFrm_Dialog::keyReleaseEvent(e);
}

// A click on the dialog dismisses the callout, but OK stays disabled; the next edit that leaves
// the name invalid shows it again.
void TFrm_AddComToLibDlg::mousePressEvent(QMouseEvent *e)
{
    Pop_Prompt->hide();
    TFrm_Dialog::mousePressEvent(e);
}

// ---------------------------------------------------------------- library dialog

TFrm_AddLibDlg::TFrm_AddLibDlg(QWidget *AParent) : TFrm_Dialog(AParent)
{
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(600, 330);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 16, 20, 16);
    auto *grid = new QGridLayout;
    Lab_Name = new QLabel(ClientArea());
    Edt_Name = new QLineEdit(ClientArea());
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    Edt_Name->setMaxLength(50);
    Lab_Description = new QLabel(ClientArea());
    Memo_Description = new QPlainTextEdit(ClientArea());
    Memo_Description->setObjectName(QStringLiteral("Memo_Description"));
    Memo_Description->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Lab_Thumb = new QLabel(ClientArea());
    Img_Thumb = new QLabel(ClientArea());
    Img_Thumb->setObjectName(QStringLiteral("Img_Thumb"));
    Img_Thumb->setFixedSize(96, 96);
    Img_Thumb->setCursor(Qt::PointingHandCursor);
    Img_Thumb->setStyleSheet(QStringLiteral("background: white; border: 1px solid #999999; padding: 6px;"));
    // QLabel has no clicked signal, so eventFilter turns a mouse release on the picture into the
    // file chooser.
    Img_Thumb->installEventFilter(this);
    grid->addWidget(Lab_Name, 0, 0);
    grid->addWidget(Edt_Name, 0, 1);
    grid->addWidget(Lab_Description, 1, 0, Qt::AlignTop);
    grid->addWidget(Memo_Description, 1, 1);
    grid->addWidget(Lab_Thumb, 2, 0, Qt::AlignTop);
    grid->addWidget(Img_Thumb, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Yes = new QPushButton(ClientArea());
    Btn_Yes->setObjectName(QStringLiteral("ButtonRedstyle"));
    Btn_Yes->setEnabled(false);
    Btn_Cancel = new QPushButton(ClientArea());
    buttons->addWidget(Btn_Yes);
    buttons->addSpacing(10);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    Pop_Prompt = new TUserLibPromptLabel(ClientArea());
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Yes, &QPushButton::clicked, this, [this] { Btn_YesClick(); });
    connect(Edt_Name, &QLineEdit::textChanged, this, [this] { UpdateYes(); });
    connect(Edt_Name, &QLineEdit::returnPressed, this, [this] { Btn_YesClick(); });
    connect(Memo_Description, &QPlainTextEdit::textChanged, this, [this] {
        // At most 200 characters.
        const QString text = Memo_Description->toPlainText();
        // setPlainText fires textChanged again, but the nested call finds 200 characters and
        // stops. Pasting up to a total of 230 drops the last 30, wherever the paste went in.
        if (text.size() > 200) {
            Memo_Description->setPlainText(text.left(200));
            // setPlainText puts the cursor at the start, so it is moved to the end to let typing
            // go on there.
            QTextCursor c = Memo_Description->textCursor();
            c.movePosition(QTextCursor::End);
            Memo_Description->setTextCursor(c);
        }
    });
    // Gives ShowThumb its first picture and LoadThumb something to fall back on.
    FThumb = UserLibDefaultThumb();
    ShowThumb();
    InitStringResource();
}

void TFrm_AddLibDlg::InitStringResource()
{
    if (!Btn_Yes)
        return;
    SetTitle(MessageStrs[msgUserLibCreateLib]);
    Lab_Name->setText(MessageStrs[msgUserLibLibName]);
    Lab_Description->setText(MessageStrs[msgUserLibLibDescription]);
    Btn_Yes->setText(MessageStrs[msgUserLibLibCreate]);
    Lab_Thumb->setText(MessageStrs[msgUserLibLibThumb]);
    Btn_Cancel->setText(MessageStrs[msgCancel]);
    FIsThumbMotified = false;
}

void TFrm_AddLibDlg::ShowThumb()
{
    // The 14 pixels are the label's padding and border, 6 + 1 on each side, so the 96 pixel label
    // shows a picture of at most 82 by 82.
    Img_Thumb->setPixmap(QPixmap::fromImage(
        FThumb.scaled(Img_Thumb->size() - QSize(14, 14), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QString TFrm_AddLibDlg::LibName() const
{
    return Edt_Name->text().trimmed();
}

QString TFrm_AddLibDlg::LibDescription() const
{
    return Memo_Description->toPlainText().trimmed();
}

// Switches from creating to editing. The name and description are kept trimmed as the baseline
// that Btn_YesClick compares with; LibName and LibDescription trim as well, so outer spaces never
// count as a change. Null leaves the empty fields for a new library.
void TFrm_AddLibDlg::SetUserLib(TBrimUserLibAsset *ALib)
{
    FUserLib = ALib;
    if (!ALib)
        return;
    QImage image;
    // If the library's thumbnail cannot be loaded, the current picture stays. FThumbPath is left
    // alone, so showing the stored picture does not count as an edit.
    if (image.load(ALib->GetThumbFile())) {
        FThumb = image;
        ShowThumb();
    }
    FLibName = ALib->Info().Name.trimmed();
    FLibDescription = ALib->Info().Description.trimmed();
    Edt_Name->setText(FLibName);
    Memo_Description->setPlainText(FLibDescription);
    UpdateYes();
}

void TFrm_AddLibDlg::UpdateYes()
{
    const QString name = LibName();
    const bool valid = IsValidUserLibName(name);
    Btn_Yes->setEnabled(valid && !name.isEmpty());
    if (valid || name.isEmpty())
        Pop_Prompt->hide();
    else
        Pop_Prompt->ShowUnder(Edt_Name, MessageStrs[msgUserLibNameErrorByFormatHint]);
}

void TFrm_AddLibDlg::LoadThumb(const QString &APath)
{
    QImage image;
    if (!APath.isEmpty() && QFile::exists(APath)) {
        QFile f(APath);
        if (f.open(QIODevice::ReadOnly))
            image.loadFromData(f.readAll());
    }
    // A missing or undecodable file leaves the image null, and the current picture is used again.
    if (image.isNull())
        image = FThumb;
    // The whole picture, centred on a square of at most 150 pixels.
    MakeSquareThumbnail(image, 150);
    // A path that is not empty is what makes Btn_YesClick see a changed thumbnail.
    FThumbPath = APath;
    FThumb = image;
    ShowThumb();
    FIsThumbMotified = true;
}

// Ends with mrOk only if something differs from the baseline; confirming an untouched library
// counts as Cancel. For a new library the baseline name is empty and OK requires a name, so the
// result is mrOk.
void TFrm_AddLibDlg::Btn_YesClick()
{
    if (!Btn_Yes->isEnabled())
        return;
    if (LibName() != FLibName || LibDescription() != FLibDescription || !FThumbPath.isEmpty())
        done(mrOk);
    else
        done(mrCancel);
}

// Return in the description belongs to the text as a line break, and the name box answers it
// through returnPressed, so both are left out here.
void TFrm_AddLibDlg::keyReleaseEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !Memo_Description->hasFocus()
        && !qobject_cast<QLineEdit *>(focusWidget())) {
        Btn_YesClick();
        return;
    }
    TFrm_Dialog::keyReleaseEvent(e);
}

void TFrm_AddLibDlg::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    Edt_Name->setFocus();
    Edt_Name->selectAll();
    // Keeps the callout above the sibling widgets it may overlap.
    Pop_Prompt->raise();
}

bool TFrm_AddLibDlg::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Img_Thumb && AEvent->type() == QEvent::MouseButtonRelease) {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          MessageStrs[msgImage] + QStringLiteral(" (*.png)"));
        // The chooser returns an empty name when cancelled; the present thumbnail then stays.
        if (!file.isEmpty())
            LoadThumb(file);
        // Brings the dialog back to the front after the chooser has closed.
        activateWindow();
        return true;
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}
