/*
 * Builds a small modal form for a library's name and description and hands the texts back through
 * a TLibraryRec. Execute drives the whole exchange: it fills the widgets with SetRecord, runs the
 * dialog and reads them back with GetRecord after OK. The name must hold something once trimmed,
 * and that one test decides the OK button, the red prompt and whether OkClick may close the form.
 * Nothing is stored here; the caller decides what to do with the changed record.
 */
#include "libraries/styles/FormComStyleLibraryInfo.h"

#include "libraries/styles/UComStyleLibraryDatas.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikFileReader.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

TFormComStyleLibraryInfo::TFormComStyleLibraryInfo(bool AIsNew, QWidget *AParent) : TFrm_Dialog(AParent), FIsNew(AIsNew)
{
    setObjectName(QStringLiteral("FormComStyleLibraryInfo"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(400, 260);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 16, 20, 16);
    auto *grid = new QGridLayout;
    Lab_Name = new QLabel(ClientArea());
    Edt_Name = new QLineEdit(ClientArea());
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    // The limit holds for setText as well, so a name longer than 20 characters is cut when
    // SetRecord loads it.
    Edt_Name->setMaxLength(KNameMax);
    Lab_Description = new QLabel(ClientArea());
    Mmo_Description = new QPlainTextEdit(ClientArea());
    Mmo_Description->setObjectName(QStringLiteral("Mmo_Description"));
    grid->addWidget(Lab_Name, 0, 0);
    grid->addWidget(Edt_Name, 0, 1);
    grid->addWidget(Lab_Description, 1, 0, Qt::AlignTop);
    grid->addWidget(Mmo_Description, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(12);
    layout->addLayout(grid, 1);
    Lab_Prompt = new QLabel(ClientArea());
    Lab_Prompt->setObjectName(QStringLiteral("Lab_Prompt"));
    Lab_Prompt->setStyleSheet(QStringLiteral("color: #E04B4B;"));
    Lab_Prompt->hide();
    layout->addWidget(Lab_Prompt);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_OK = new QPushButton(ClientArea());
    Btn_OK->setObjectName(QStringLiteral("ButtonRedstyle"));
    Btn_Cancel = new QPushButton(ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addWidget(Btn_OK);
    buttons->addSpacing(10);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Edt_Name, &QLineEdit::returnPressed, this, [this] { OkClick(); });
    // OK needs a name; the description is cut at its limit as it is typed or pasted.
    connect(Edt_Name, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    // The text is cut from its end, wherever the typing happened: 30 characters pasted in front of
    // 90 make 120, and the last 20 go. Signals are blocked because setPlainText would emit
    // textChanged again, and the cursor is moved because setPlainText puts it back at the start.
    connect(Mmo_Description, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = Mmo_Description->toPlainText();
        if (text.size() <= KDescriptionMax)
            return;
        const QSignalBlocker block(Mmo_Description);
        Mmo_Description->setPlainText(text.left(KDescriptionMax));
        Mmo_Description->moveCursor(QTextCursor::End);
    });
    Edt_Name->installEventFilter(this);
    UpdateOk();
    InitStringResource();
}

void TFormComStyleLibraryInfo::UpdateOk()
{
    Btn_OK->setEnabled(!TrimBlanksAndControls(Edt_Name->text()).isEmpty());
}

void TFormComStyleLibraryInfo::ShowEmptyNamePrompt()
{
    Lab_Prompt->setText(MessageStrs[msgComStyleLibraryNameIsNotEmpty]);
    Lab_Prompt->show();
}

bool TFormComStyleLibraryInfo::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Edt_Name) {
        if (AEvent->type() == QEvent::FocusIn)
            Lab_Prompt->hide();
        else if (AEvent->type() == QEvent::FocusOut && TrimBlanksAndControls(Edt_Name->text()).isEmpty())
            ShowEmptyNamePrompt();
    }
    // The focus events are only watched here; the edit still needs them for its own cursor and
    // selection.
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}

void TFormComStyleLibraryInfo::InitStringResource()
{
    SetTitle(FIsNew ? MessageStrs[msgComStyleLibraryInfoNew] : MessageStrs[msgComStyleLibraryInfoUpdate]);
    // The labels are null until the constructor has built them, so a call before that sets the
    // title only.
    if (!Lab_Name)
        return;
    Lab_Name->setText(MessageStrs[msgUserLibLibName]);
    Lab_Description->setText(MessageStrs[msgUserLibLibDescription]);
    Btn_OK->setText(MessageStrs[msgOK]);
    Btn_Cancel->setText(MessageStrs[msgCancel]);
}

void TFormComStyleLibraryInfo::SetRecord(const TLibraryRec &ARec)
{
    Edt_Name->setText(ARec.Name);
    Mmo_Description->setPlainText(ARec.Description);
    UpdateOk();
}

// The description is trimmed too. No other field is written, so an edited copy of a record keeps
// its ID, owner and state flags.
void TFormComStyleLibraryInfo::GetRecord(TLibraryRec &ARec) const
{
    ARec.Name = TrimBlanksAndControls(Edt_Name->text());
    ARec.Description = TrimBlanksAndControls(Mmo_Description->toPlainText());
}

void TFormComStyleLibraryInfo::OkClick()
{
    // Return in the name field comes here without passing the button, so a disabled OK is not
    // enough to keep a blank name out.
    if (TrimBlanksAndControls(Edt_Name->text()).isEmpty()) {
        // Focus goes first: gaining it runs eventFilter, which hides the prompt, so a prompt shown
        // earlier would vanish at once.
        Edt_Name->setFocus();
        ShowEmptyNamePrompt();
        return;
    }
    done(mrOk);
}

// On any result but OK, ARec keeps the values it came with.
bool TFormComStyleLibraryInfo::Execute(TLibraryRec &ARec, bool AIsNew)
{
    TFormComStyleLibraryInfo dlg(AIsNew, QApplication::activeWindow());
    dlg.SetRecord(ARec);
    if (dlg.exec() != mrOk)
        return false;
    dlg.GetRecord(ARec);
    return true;
}
