// Shows every control of the kit on one page. With --out FILE.png the page is
// rendered off screen to FILE.png and the program fails when the picture is
// blank.
#include "libs/vxlib/USysUtils.h"
#include "dialogs/FormAlert.h"
#include "dialogs/FormConfirmDlg.h"
#include "dialogs/FormMemStrInput.h"
#include "dialogs/FormPromptAgain.h"
#include "libs/vxcoms/UBrimForm.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/VxCallout.h"
#include "pcommon/language/UBrimLanguage.h"
#include "libs/vxlib/kit/VxTheme.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <cstdio>

// Both are defined in the other gallery sources and declared here by hand, so a change of
// signature there has to be repeated here.
QWidget *BuildKitTwoGallery();
QWidget *BuildColorGallery();

namespace {

// Draws an outline with a pen 3 wide on a transparent 32 x 32 image. A kind that matches none of
// the names gives the triangle, which is how "tri" works.
QImage Glyph(const QString &kind, QColor c)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 3));
    if (kind == QLatin1String("circle"))
        p.drawEllipse(QRectF(5, 5, 22, 22));
    else if (kind == QLatin1String("square"))
        p.drawRect(QRectF(6, 6, 20, 20));
    else if (kind == QLatin1String("plus")) {
        p.drawLine(16, 5, 16, 27);
        p.drawLine(5, 16, 27, 16);
    } else {
        const QPointF tri[3] = {{16, 5}, {27, 27}, {5, 27}};
        p.drawPolygon(tri, 3);
    }
    return img;
}

// The box takes over the layout, and the widgets in it become children of the box. A layout that
// already belongs to another widget must not be passed.
QGroupBox *Section(const QString &title, QLayout *content)
{
    auto *box = new QGroupBox(title);
    box->setLayout(content);
    return box;
}

// A picture of a dialog: dialogs are windows of their own, so the page shows
// what they look like.
QLabel *DialogShot(QDialog *dlg)
{
    // Uses show() and not exec(), so building the page does not block. The events must run before
    // the grab to let the dialog lay itself out, and the dialog is hidden only afterwards. The
    // height follows the width: 720 x 400 becomes 360 x 200.
    dlg->show();
    QApplication::processEvents();
    auto *l = new QLabel;
    const QPixmap pix = dlg->grab().scaledToWidth(360, Qt::SmoothTransformation);
    l->setPixmap(pix);
    dlg->hide();
    return l;
}

// Fills the page in an order that matters: the plain sections first, then the page is shown, then
// come the dialog pictures, the overlay and the toast, and last the prompt on the edit. The grid
// rows do not follow that order: rows 5 and 6 are filled before 3 and 4.
QWidget *BuildGallery(QWidget *page)
{
    auto *grid = new QGridLayout(page);

    // Speed buttons.
    auto *speed = new QHBoxLayout;
    const QStringList kinds = {QStringLiteral("circle"), QStringLiteral("square"), QStringLiteral("plus"),
                               QStringLiteral("tri")};
    auto *holder = new QWidget;
    auto *hl = new QHBoxLayout(holder);
    // The index chooses the look: 0 and 1 can be checked and share group 0, 2 has a border, and 3
    // has an arrow and is 44 wide where the others are 30.
    for (int i = 0; i < kinds.size(); ++i) {
        auto *b = new TVXSpeedButton(holder);
        b->setFixedSize(i == 3 ? 44 : 30, 30);
        b->SetBitmap(Glyph(kinds[i], QColor(60, 60, 60)));
        b->SetBitmapSize(18);
        b->SetCanChecked(i < 2);
        b->SetGroupIndex(i < 2 ? 0 : -1);
        b->SetBorderVisible(i == 2);
        b->SetArrowVisible(i == 3);
        hl->addWidget(b);
        if (i == 0)
            b->SetIsChecked(true);
    }
    speed->addWidget(holder);
    auto *group = new TVxButtonGroup;
    // Four buttons of 24 pixels side by side make 96. The loop below places them at x = 0, 24, 48
    // and 72, so the two sizes have to change together.
    group->setFixedSize(4 * 24, 24);
    group->SetIsMultiSelect(false);
    group->ButtonBitmapSize = 16;
    // The loop below indexes Items() from 0 to 3, so the count has to be set first.
    group->SetItemCount(4);
    for (int i = 0; i < 4; ++i) {
        auto *b = group->Items()[i];
        b->SetGroupIndex(0);
        b->SetBitmap(Glyph(kinds[i], VxTheme::Argb(VxTheme::Accent)));
        b->move(i * 24, 0);
    }
    group->SetSelectedIndex(1);
    speed->addWidget(group);
    speed->addStretch(1);
    grid->addWidget(Section(QStringLiteral("Speed buttons and button group"), speed), 0, 0);

    // Icon buttons.
    auto *icons = new QHBoxLayout;
    auto *ib1 = new TVxIconButton;
    ib1->SetText(QStringLiteral("New page"));
    ib1->SetBitmap(Glyph(QStringLiteral("plus"), QColor(40, 40, 40)));
    ib1->SetBitmapSize(16);
    ib1->SetAutoSize(true);
    auto *ib2 = new TVxIconButton;
    ib2->SetText(QStringLiteral("Export"));
    ib2->SetIconPosition(TVxIconPostion::ipRight);
    ib2->SetBitmap(Glyph(QStringLiteral("tri"), QColor(40, 40, 40)));
    ib2->SetBitmapSize(16);
    ib2->SetRadius(4);
    ib2->SetFill(VxTheme::Argb(VxTheme::HoverGrey));
    ib2->SetAutoSize(true);
    auto *ib3 = new TVxIconButton;
    ib3->SetText(QStringLiteral("Text only"));
    ib3->SetIconVisible(false);
    ib3->SetAutoSize(true);
    for (auto *b : {ib1, ib2, ib3}) {
        // The size hint is read after text, icon and icon size are set; taken earlier it would not
        // reflect them.
        b->setFixedSize(b->sizeHint());
        icons->addWidget(b);
    }
    icons->addStretch(1);
    grid->addWidget(Section(QStringLiteral("Icon buttons"), icons), 0, 1);

    // Check boxes, radio buttons, link label.
    auto *checks = new QVBoxLayout;
    auto *cb = new TVxCheckBox;
    cb->SetText(QStringLiteral("Snap to grid"));
    cb->setChecked(true);
    checks->addWidget(cb);
    auto *radios = new QHBoxLayout;
    for (const QString &t : {QStringLiteral("Mobile"), QStringLiteral("Web"), QStringLiteral("Desktop")}) {
        auto *r = new TVxRadioButton;
        // The three buttons carry the same group name, and just one of them, "Web", is checked.
        r->SetGroupName(QStringLiteral("Platform"));
        r->SetText(t);
        r->SetIsChecked(t == QLatin1String("Web"));
        radios->addWidget(r);
    }
    checks->addLayout(radios);
    auto *link = new TVxlabel;
    link->setText(QStringLiteral("Open the help page"));
    link->SetIsLink(true);
    link->SetIsUnderLineAlways(true);
    link->SetFontNormalColor(VxTheme::Argb(VxTheme::LinkRed));
    checks->addWidget(link);
    grid->addWidget(Section(QStringLiteral("Check box, radio buttons, link label"), checks), 1, 0);

    // Progress bars, spin box, lines.
    auto *values = new QVBoxLayout;
    for (double v : {0.0, 33.333, 75.0}) {
        auto *bar = new TVxProgressBar;
        bar->setFixedSize(260, 20);
        bar->SetValue(v);
        values->addWidget(bar);
    }
    auto *spin = new TVxSpinBox;
    // The range comes before the value, so that 42 is checked against the final limits.
    spin->setRange(0, 1000);
    spin->SetValue(42);
    values->addWidget(spin);
    auto *lines = new QHBoxLayout;
    for (TLineType t : {TLineType::Top, TLineType::Left, TLineType::Diagonal}) {
        auto *l = new TVxLine;
        l->setFixedSize(60, 24);
        l->SetLineType(t);
        l->SetStrokeColor(VxTheme::Argb(VxTheme::Accent));
        lines->addWidget(l);
    }
    lines->addStretch(1);
    values->addLayout(lines);
    grid->addWidget(Section(QStringLiteral("Progress bars, spin box, lines"), values), 1, 1);

    // Splitter between two panels.
    auto *splitHost = new QWidget;
    splitHost->setFixedHeight(90);
    auto *sh = new QHBoxLayout(splitHost);
    // Without margins and spacing the splitter touches the panels on both sides. The left panel
    // starts 120 wide, the splitter takes 6, and the stretch of 1 gives the right panel the rest.
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(0);
    auto *leftPanel = new QLabel(QStringLiteral("  left panel"));
    leftPanel->setFixedWidth(120);
    leftPanel->setStyleSheet(QStringLiteral("background:#F4F4F4;"));
    auto *split = new TVXSplitter;
    split->SetAlign(TAlignLayout::Left);
    split->setFixedWidth(6);
    split->SetMaxSize(300);
    auto *rightPanel = new QLabel(QStringLiteral("  work area"));
    rightPanel->setStyleSheet(QStringLiteral("background:#FFFFFF;"));
    sh->addWidget(leftPanel);
    sh->addWidget(split);
    sh->addWidget(rightPanel, 1);
    auto *splitLayout = new QVBoxLayout;
    splitLayout->addWidget(splitHost);
    grid->addWidget(Section(QStringLiteral("Splitter"), splitLayout), 2, 0);

    // Callouts: the hint bubble's look, a prompt, a page-name bubble, busy indicator.
    auto *calloutHost = new QWidget;
    // This host has no layout: its children are placed by fixed coordinates, so each must fit into
    // the 150 pixels of height.
    calloutHost->setFixedHeight(150);
    auto *hint = new TCalloutRectangle(calloutHost);
    hint->SetFill(VxTheme::Argb(VxTheme::Warm));
    hint->SetStroke(VxTheme::Argb(VxTheme::WarmStroke));
    hint->SetCalloutLength(6);
    hint->SetCalloutWidth(12);
    hint->SetCalloutOffset(12);
    hint->setGeometry(10, 10, 170, 32);
    // A child of the bubble, so its coordinates count from the bubble's corner and it moves along
    // with it.
    auto *hintText = new QLabel(QStringLiteral("Save the project (Ctrl+S)"), hint);
    hintText->setStyleSheet(QStringLiteral("color:#403102;"));
    hintText->setGeometry(6, 8, 160, 22);
    auto *edit = new QLineEdit(calloutHost);
    edit->setGeometry(200, 10, 160, 24);
    // The slash is what the prompt at the end of this function complains about.
    edit->setText(QStringLiteral("Page/1"));
    auto *rename = new TPageRenameAlert(calloutHost);
    rename->SetCalloutPosition(TCalloutPosition::Top);
    rename->move(10, 60);
    rename->ShowAlert(QStringLiteral("A page with this name exists."));
    auto *busyHost = new QWidget(calloutHost);
    busyHost->setGeometry(300, 90, 60, 50);
    ProgressIndicator()->Show(busyHost);
    auto *calloutLayout = new QVBoxLayout;
    calloutLayout->addWidget(calloutHost);
    grid->addWidget(Section(QStringLiteral("Hint bubble, prompt, page-name bubble, busy indicator"), calloutLayout), 2,
                    1);
    // The second half of the kit (lists, drawers, tabs, edits, accordion).
    grid->addWidget(BuildKitTwoGallery(), 5, 0, 1, 2);
    // The colour box and a picture of its popup.
    grid->addWidget(BuildColorGallery(), 6, 0, 1, 2);
    // From here on the page is visible, and its sections have their places before the dialogs are
    // shown and grabbed.
    page->show();
    QApplication::processEvents();

    // Dialogs.
    auto *dialogs = new QHBoxLayout;
    auto *confirm = new TFrm_ConfirmDlg;
    confirm->ConfigDlg({TDialogButtonType::BtYes, TDialogButtonType::BtNo, TDialogButtonType::BtCancel},
                       QStringLiteral("Save changes to the project before closing?"), QStringLiteral("Confirm"));
    dialogs->addWidget(DialogShot(confirm));
    auto *again = new TFrm_PromptAgain;
    again->Text1->setText(QStringLiteral("The format painter copies the style of the selection."));
    again->SetHelpText(QStringLiteral("Learn more"));
    again->ConfigDlg({TDialogButtonType::BtOk});
    again->SetTitle(QStringLiteral("Prompt"));
    dialogs->addWidget(DialogShot(again));
    auto *input = new TFrm_Input;
    input->SetTitle(QStringLiteral("Please input"));
    input->SetIsMultiLine(false);
    input->SetLabelText(QStringLiteral("Type \"delete\" to confirm"));
    input->SetFormHeight(230);
    input->SetResultText(QStringLiteral("delete"));
    // Switched off by hand; nothing here compares the typed text with the word asked for.
    input->ButtonOK()->setEnabled(false);
    dialogs->addWidget(DialogShot(input));
    auto *dialogBox = Section(QStringLiteral("Dialogs"), dialogs);
    grid->addWidget(dialogBox, 3, 0, 1, 2);

    // The full-window overlay, on a small stand-in window.
    auto *mini = new QWidget;
    mini->setFixedSize(420, 200);
    auto *ml = new QVBoxLayout(mini);
    auto *miniText = new QLabel(QStringLiteral("Main window content"));
    miniText->setStyleSheet(QStringLiteral("background:#FFFFFF;font-size:18px;"));
    ml->addWidget(miniText);
    auto *overlayLayout = new QHBoxLayout;
    overlayLayout->addWidget(mini);
    auto *toastHost = new QWidget;
    toastHost->setFixedSize(360, 200);
    // The name must match the selector in the style sheet below. That selector limits the grey
    // background to this widget, so children shown inside it do not inherit the rule.
    toastHost->setObjectName(QStringLiteral("ToastHost"));
    toastHost->setAttribute(Qt::WA_StyledBackground);
    toastHost->setStyleSheet(QStringLiteral("QWidget#ToastHost{background:#EAEAEA;}"));
    overlayLayout->addWidget(toastHost);
    overlayLayout->addStretch(1);
    grid->addWidget(Section(QStringLiteral("Full-window overlay and toast"), overlayLayout), 4, 0, 1, 2);
    page->adjustSize();
    // Toasts go to the active form.
    page->activateWindow();
    // Waits for any active window in up to 20 rounds of at most 10 ms, about 200 ms, and then goes
    // on without one.
    for (int i = 0; i < 20 && !QApplication::activeWindow(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    {
        // The main form is switched for each demonstration: to the small window for the overlay,
        // then to the toast's host, and finally back to the page. Leaving out the last switch
        // would keep the toast's host as the main form for the rest of the program.
        SetMainForm(mini);
        auto *overlay = new TFullScreenAlertWindow(mini);
        overlay->SetPrompt(QStringLiteral("Exporting"), QStringLiteral("Page 3 of 12 is being drawn."));
        overlay->SetCanCancel(true);
        SetMainForm(toastHost);
        TToast::ShowToast(QStringLiteral("The project was saved."), true, 60000);
        SetMainForm(page);
    }
    page->adjustSize();
    QApplication::processEvents();
    // Comes after the last resize and event round, when the edit has its final place on the page.
    TPromptMessage::ShowPrompt(edit, QStringLiteral("A name may not contain \"/\"."));
    return page;
}

// Counts different colours on every third pixel of every third row. With 51 of them the picture is
// not blank and the scan stops; 50 or fewer count as blank, as does an image of size zero, for
// which the loops never run.
bool IsBlank(const QImage &img)
{
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) {
            colours.insert(img.pixel(x, y));
            if (colours.size() > 50)
                return false;
        }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QString out;
    // Reads the raw arguments because the platform must be chosen before QApplication exists. The
    // extra ++i skips the file name, and an "--out" at the very end without a name is ignored,
    // which leaves the interactive mode.
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--out") && i + 1 < argc)
            out = QString::fromLocal8Bit(argv[++i]);
    // Applies only when a picture is wanted and the environment names no platform, so a caller can
    // still choose another one.
    if (!out.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Loaded before the first control is created; on failure the program ends with code 1 and
    // shows nothing.
    if (!LanguageManager->LoadDefaultLanguage())
        return 1;
    // Declared after app and therefore destroyed before it, as Qt requires of widgets. Its
    // children go with it.
    TBrimForm page;
    page.setWindowTitle(QStringLiteral("Control kit gallery"));
    page.setAutoFillBackground(true);
    // Set before the page is built; BuildGallery switches the main form for a while and ends by
    // setting this page again.
    SetMainForm(&page);
    BuildGallery(&page);
    if (out.isEmpty()) {
        page.show();
        return app.exec();
    }
    // Handles what the build left pending, such as layout requests, before the page is drawn.
    QApplication::processEvents();
    const QImage img = page.grab().toImage();
    // Creates the output folder when it is missing. The absolute path also covers a bare file
    // name, which then goes to the current folder.
    QDir().mkpath(QFileInfo(out).absolutePath());
    if (!img.save(out, "PNG")) {
        std::fprintf(stderr, "vxgallery: cannot write %s\n", qPrintable(out));
        return 1;
    }
    // Checked after saving, so a picture that fails the test is still on disk to look at while the
    // exit code is 1. A page smaller than 400 x 300 counts as a failure too.
    if (img.width() < 400 || img.height() < 300 || IsBlank(img)) {
        std::fprintf(stderr, "vxgallery: the rendered page is blank\n");
        return 1;
    }
    std::printf("vxgallery: wrote %s (%dx%d)\n", qPrintable(out), img.width(), img.height());
    return 0;
}
