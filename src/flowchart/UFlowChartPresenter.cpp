/*
 * Runs the flowchart view that covers a host window: a tool bar panel, the scrolling page content,
 * a remark column, a settings dialog and the image export. The presenter creates the panel at
 * once, but the content and its parameters exist only after LoadPages, so the panel stays disabled
 * until then. User input goes from the widgets to the presenter or straight into TFlowChartParams,
 * which announces the refresh. Closing saves the settings, stops the loading, calls the owner back
 * and only then releases the presenter.
 */
#include "flowchart/UFlowChartPresenter.h"

#include "dialogs/UAlert.h"
#include "flowchart/UPageFlowChartContent.h"
#include "flowchart/UPageFlowItem.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectTeamLocks.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectEvents.h"
#include "platform/ShellLauncher.h"
#include "libs/vxlib/USysUtils.h"
#include "properties/colors/BrimColorboxs.h"
#include "resources/UUiPictures.h"
#include "talvik/TalvikSystemUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

// A tool button of the view's bar with a picture of the program's set.
QToolButton *PanelButton(QWidget *AParent, const char *AName, const char *APicture, const QString &AHint)
{
    // The caller connects the click and may override the size, as the remark column does for its
    // small close button. AHint is the only text the user sees, since just the icon is shown.
    auto *b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setIcon(UiIcon(QLatin1String(APicture), 16));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setToolTip(AHint);
    b->setFixedSize(32, 32);
    b->setAutoRaise(true);
    return b;
}

// A check box of the kit's look.
QCheckBox *PanelCheckBox(QWidget *AParent, const char *AName, const QString &AText)
{
    auto *c = new TVxCheckBox(AParent);
    c->setObjectName(QLatin1String(AName));
    c->setStyleSheet(VxTheme::CheckStyleSheet());
    c->SetText(AText);
    return c;
}

// Rounding hides float error from repeated steps: a scale of 0.7000001 is shown as 70%, where
// cutting could turn 0.6999999 into 69%.
QString PanelScaleText(float AScale) { return QString::number(qRound(AScale * 100)) + QLatin1Char('%'); }

} // namespace

// ---------------------------------------------------------------- page remark

TFrameFlowChartPageRemark::TFrameFlowChartPageRemark(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("FrameFlowChartPageRemark"));
    setAutoFillBackground(true);
    // The rule selects by object name, so the border and background apply to this frame and are
    // not inherited by the label and text box inside it.
    setStyleSheet(QStringLiteral("#FrameFlowChartPageRemark { background: white; border-left: 1px solid #BBBBBB; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = new QHBoxLayout();
    auto *label = new QLabel(MessageStrs[msgPagePropertyRemark], this);
    label->setObjectName(QStringLiteral("Txt_PageRemark_Title"));
    title->addWidget(label, 1);
    auto *close = PanelButton(this, "Btn_Close", "close", MessageStrs[msgClose]);
    close->setFixedSize(16, 16);
    title->addWidget(close);
    layout->addLayout(title);
    Memo_Remark = new QPlainTextEdit(this);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    layout->addWidget(Memo_Remark, 1);
    // Hides the surrounding column rather than this frame. That frees the column's width for the
    // pages, and it is the same widget that CallShowPageRemark toggles and SaveSettings looks at.
    connect(close, &QToolButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->hide();
    });
    // Only text typed by the user is passed on; text put in by SetPageRemarkText is held back by
    // FFilling.
    connect(Memo_Remark, &QPlainTextEdit::textChanged, this, [this] {
        if (!FFilling && TextChangeProc)
            TextChangeProc(Memo_Remark->toPlainText());
    });
}

void TFrameFlowChartPageRemark::SetPageRemarkText(const QString &AText)
{
    // setPlainText emits textChanged before it returns. Without the flag, merely selecting a page
    // would write its remark back and mark the page as modified.
    FFilling = true;
    Memo_Remark->setPlainText(AText);
    FFilling = false;
}

QString TFrameFlowChartPageRemark::GetPageRemarkText() const { return Memo_Remark->toPlainText(); }

// ---------------------------------------------------------------- panel

TFrameFlowChartPanel::TFrameFlowChartPanel(QWidget *AParent, TFlowChartPresenter *APresenter)
    : QWidget(AParent), FPresenter(APresenter)
{
    setObjectName(QStringLiteral("FrameFlowChartPanel"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Rect_Top"));
    top->setFixedHeight(36);
    top->setStyleSheet(QStringLiteral("#Rect_Top { background: #D9D9D9; border-bottom: 1px solid #BBBBBB; }"));
    auto *bar = new QHBoxLayout(top);
    bar->setContentsMargins(4, 2, 4, 2);
    Btn_Setting = PanelButton(top, "Btn_Setting", "settings", MessageStrs[msgOption]);
    auto *lineTitle = new QLabel(MessageStrs[msgFlowChartConnectLineTitle], top);
    lineTitle->setObjectName(QStringLiteral("Txt_ConnectLineTitle"));
    ComboBox_ShowLinkMode = new QComboBox(top);
    ComboBox_ShowLinkMode->setObjectName(QStringLiteral("ComboBox_ShowLinkMode"));
    ComboBox_ShowLinkMode->addItems({MessageStrs[msgFlowChartShowAllLinkLine],
                                     MessageStrs[msgFlowChartShowCurrentPageLinkLine],
                                     MessageStrs[msgFlowChartNotShowLinkLink]});
    Chk_ShowDeviceShell = PanelCheckBox(top, "Chk_ShowDeviceShell", MessageStrs[msgFlowChartShowDeviceShell]);
    Chk_LineWrap = PanelCheckBox(top, "Chk_LineWrap", MessageStrs[msgFlowChartLinePageWrap]);
    Edt_FixedRowPageCount = new QLineEdit(top);
    Edt_FixedRowPageCount->setObjectName(QStringLiteral("Edt_FixedRowPageCount"));
    Edt_FixedRowPageCount->setMaxLength(2);
    // The validator only keeps out what is not a number of two digits. The real limits of 1 to 20
    // are applied when the edit is finished.
    Edt_FixedRowPageCount->setValidator(new QIntValidator(0, 99, Edt_FixedRowPageCount));
    Edt_FixedRowPageCount->setFixedWidth(32);
    Edt_FixedRowPageCount->setToolTip(MessageStrs[msgFlowChartLinePageCount]);
    Btn_ScaleSubstract = PanelButton(top, "Btn_ScaleSubstract", "zoom_out",
                                     MessageStrs[msgFlowChartScaleZoomOut] + QStringLiteral(" (Ctrl + -)"));
    Txt_ScaleDisplay = new QLabel(top);
    Txt_ScaleDisplay->setObjectName(QStringLiteral("Txt_ScaleDisplay"));
    Txt_ScaleDisplay->setFixedWidth(44);
    Txt_ScaleDisplay->setAlignment(Qt::AlignCenter);
    // A label has no click signal, so the press that opens the scale box is caught in eventFilter,
    // as are the hover colours.
    Txt_ScaleDisplay->installEventFilter(this);
    // The box is a child of the label, so it lies exactly over the text it replaces and stays
    // hidden until the label is pressed.
    Edt_ScaleDisplay = new QLineEdit(Txt_ScaleDisplay);
    Edt_ScaleDisplay->setObjectName(QStringLiteral("Edt_ScaleDisplay"));
    Edt_ScaleDisplay->setMaxLength(3);
    Edt_ScaleDisplay->setValidator(new QIntValidator(0, 999, Edt_ScaleDisplay));
    Edt_ScaleDisplay->setAlignment(Qt::AlignCenter);
    Edt_ScaleDisplay->hide();
    Edt_ScaleDisplay->installEventFilter(this);
    Btn_ScaleAdd = PanelButton(top, "Btn_ScaleAdd", "zoom_in",
                               MessageStrs[msgFlowChartScaleZoomIn] + QStringLiteral(" (Ctrl + +)"));
    Btn_ShowPageRemark = PanelButton(top, "Btn_ShowPageRemark", "remark", MessageStrs[msgPagePropertyRemark]);
    Btn_ExportBitmap = PanelButton(top, "Btn_ExportBitmap", "export_images", MessageStrs[msgFlowChartExportImageTitle]);
    Btn_Close = PanelButton(top, "Btn_Close", "close", MessageStrs[msgClose] + QStringLiteral(" (Esc)"));
    for (QWidget *w : std::initializer_list<QWidget *>{Btn_Setting, lineTitle, ComboBox_ShowLinkMode, Chk_ShowDeviceShell,
                                                      Chk_LineWrap, Edt_FixedRowPageCount, Btn_ScaleSubstract,
                                                      Txt_ScaleDisplay, Btn_ScaleAdd, Btn_ShowPageRemark,
                                                      Btn_ExportBitmap})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(Btn_Close);
    layout->addWidget(top);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("Lay_Conent"));
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    Lay_FlowContent = new QWidget(body);
    Lay_FlowContent->setObjectName(QStringLiteral("Lay_FlowContent"));
    auto *flowLayout = new QVBoxLayout(Lay_FlowContent);
    flowLayout->setContentsMargins(0, 0, 0, 0);
    Lay_PageRemark = new QWidget(body);
    Lay_PageRemark->setObjectName(QStringLiteral("Lay_PageRemark"));
    // The remark column keeps its width while the page area takes the rest; hiding the column
    // gives all the width to the pages.
    Lay_PageRemark->setFixedWidth(260);
    auto *remarkLayout = new QVBoxLayout(Lay_PageRemark);
    remarkLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(Lay_FlowContent, 1);
    bodyLayout->addWidget(Lay_PageRemark);
    layout->addWidget(body, 1);

    Act_PageScale_Add = new QAction(this);
    Act_PageScale_Add->setObjectName(QStringLiteral("Act_PageScale_Add"));
    // Plus shares a key with the equals sign on many keyboards and would need Shift, so Ctrl with
    // the equals sign zooms in as well.
    Act_PageScale_Add->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    // Limits the shortcut to times when the focus is in this panel or its children, so the keys
    // keep their other meanings elsewhere. It works only because the action is also added to the
    // panel below.
    Act_PageScale_Add->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Act_PageScale_Add);
    Act_PageScale_Substract = new QAction(this);
    Act_PageScale_Substract->setObjectName(QStringLiteral("Act_PageScale_Substract"));
    Act_PageScale_Substract->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    Act_PageScale_Substract->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Act_PageScale_Substract);

    // Shared by the buttons and the shortcuts. The scale is read back for display because the
    // setter may cut it: 0.95 plus 0.1 shows as 100%, not 105%. Without loaded pages there are no
    // parameters and nothing changes.
    auto zoom = [this](float ADelta) {
        if (TFlowChartParams *p = FPresenter->Params())
            p->SetPageScale(p->PageScale() + ADelta);
        RefreshScaleText();
        UpdateActions();
    };
    connect(Act_PageScale_Add, &QAction::triggered, this, [this, zoom] {
        if (Act_PageScale_Add->isEnabled())
            zoom(0.1f);
    });
    connect(Act_PageScale_Substract, &QAction::triggered, this, [this, zoom] {
        if (Act_PageScale_Substract->isEnabled())
            zoom(-0.1f);
    });
    // The buttons call zoom without asking whether the action is enabled; at either end of the
    // range the setter's limits make the click do nothing.
    connect(Btn_ScaleAdd, &QToolButton::clicked, this, [zoom] { zoom(0.1f); });
    connect(Btn_ScaleSubstract, &QToolButton::clicked, this, [zoom] { zoom(-0.1f); });
    connect(Btn_Setting, &QToolButton::clicked, this, [this] { FPresenter->OpenSettingDialog(); });
    connect(Btn_ShowPageRemark, &QToolButton::clicked, this, [this] { FPresenter->CallShowPageRemark(); });
    connect(Btn_ExportBitmap, &QToolButton::clicked, this, [this] { FPresenter->CallExportBitmap(); });
    connect(Btn_Close, &QToolButton::clicked, this, [this] { FPresenter->DoCloseEvent(); });
    // FBinding tells a click from BindDataSource filling the box, which must not be written back.
    connect(Chk_ShowDeviceShell, &QCheckBox::toggled, this, [this](bool v) {
        if (!FBinding && FPresenter->Params())
            FPresenter->Params()->SetIsShowDeviceShell(v);
    });
    connect(Chk_LineWrap, &QCheckBox::toggled, this, [this](bool v) {
        if (!FBinding)
            FPresenter->SetIsLineWrap(v);
        // Runs during binding too, because the row count box is usable only while wrapping is off
        // and has to follow the check box in both cases.
        UpdateActions();
    });
    // The item's index is used as the enum value, so the order of the items added above must match
    // TShowLinkLineMode. An index of -1, meaning no selection, is left out.
    connect(ComboBox_ShowLinkMode, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!FBinding && i >= 0 && FPresenter->Params())
            FPresenter->Params()->SetShowLinkLineMode(static_cast<TShowLinkLineMode>(i));
    });
    // The count typed is taken when confirmed (Enter or leaving the box), not
    // digit by digit: "25" is one count, not 2 and then 25.
    connect(Edt_FixedRowPageCount, &QLineEdit::editingFinished, this, [this] {
        TFlowChartParams *p = FPresenter->Params();
        if (!p || FBinding)
            return;
        bool ok = false;
        int v = Edt_FixedRowPageCount->text().toInt(&ok);
        if (!ok)
            v = p->FixedRowPageCount();
        // Clamped here because the setter ignores a count out of range: 0 becomes 1 and 25 becomes
        // 20, instead of leaving the old count.
        p->SetFixedRowPageCount(std::clamp(v, 1, 20));
    });
    // No pages are loaded yet, so Params() is null and the controls start disabled.
    UpdateActions();
}

void TFrameFlowChartPanel::ApplyScaleEdit()
{
    // Lets one edit be applied once. Enter applies and hides the box, hiding takes its focus away,
    // and the focus event calls this method again; by then the flag is down and the second call
    // ends here.
    if (!FIsReceivePageScaleChange)
        return;
    TFlowChartParams *p = FPresenter->Params();
    if (p) {
        bool ok = false;
        int v = Edt_ScaleDisplay->text().toInt(&ok);
        // Text that is no number, such as an empty box, falls back to the current scale, so
        // nothing changes.
        if (!ok)
            v = qRound(p->PageScale() * 100);
        // Typed percentages become a factor: 75 gives 0.75. The setter limits the rest, so 5 ends
        // as 10% and 300 as 100%.
        p->SetPageScale(v / 100.0f);
    }
    // Must come before hide(), since the loss of focus that hiding causes looks at this flag.
    FIsReceivePageScaleChange = false;
    Edt_ScaleDisplay->hide();
    RefreshScaleText();
}

bool TFrameFlowChartPanel::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A press on the label swaps it for the edit box. The flag stays down while the box is filled,
    // shown and focused, and goes up as the last step, so a focus event on the way cannot apply a
    // half prepared edit.
    if (AWatched == Txt_ScaleDisplay && AEvent->type() == QEvent::MouseButtonPress) {
        FIsReceivePageScaleChange = false;
        Edt_ScaleDisplay->setText(QString::number(qRound(FPresenter->Params()->PageScale() * 100)));
        Edt_ScaleDisplay->setGeometry(Txt_ScaleDisplay->rect());
        Edt_ScaleDisplay->show();
        Edt_ScaleDisplay->setFocus();
        Edt_ScaleDisplay->selectAll();
        FIsReceivePageScaleChange = true;
        // The press ends here, so it cannot move the focus away from the box just opened.
        return true;
    }
    if (AWatched == Txt_ScaleDisplay && AEvent->type() == QEvent::Enter)
        Txt_ScaleDisplay->setStyleSheet(QStringLiteral("color: #FE4066;"));
    if (AWatched == Txt_ScaleDisplay && AEvent->type() == QEvent::Leave)
        Txt_ScaleDisplay->setStyleSheet(QStringLiteral("color: #000000;"));
    if (AWatched == Edt_ScaleDisplay) {
        if (AEvent->type() == QEvent::FocusOut) {
            // Leaving the box takes what was typed, as Enter does.
            ApplyScaleEdit();
            FIsReceivePageScaleChange = false;
            Edt_ScaleDisplay->hide();
        } else if (AEvent->type() == QEvent::KeyPress &&
                   (static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Return ||
                    static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Enter)) {
            // Also an empty box, which the validator would not pass on.
            ApplyScaleEdit();
            // Enter is consumed so that it does not travel on to the widgets around the box.
            return true;
        } else if (AEvent->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Escape) {
            // Dropping the flag before hiding is what makes Escape a cancel: the focus loss that
            // follows then finds nothing to apply. The key is consumed as well, so it does not
            // reach the view itself.
            FIsReceivePageScaleChange = false;
            Edt_ScaleDisplay->hide();
            return true;
        }
    }
    // Other events, and the focus loss handled above, still get their normal treatment.
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrameFlowChartPanel::BindDataSource()
{
    TFlowChartParams *p = FPresenter->Params();
    if (!p)
        return;
    // Filling the controls fires the same signals as a user's click. The flag keeps those handlers
    // from sending the values back into the parameters.
    FBinding = true;
    Chk_ShowDeviceShell->setChecked(p->IsShowDeviceShell());
    Chk_LineWrap->setChecked(FPresenter->IsLineWrap());
    Edt_FixedRowPageCount->setText(QString::number(p->FixedRowPageCount()));
    // Relies on the same match of item order and enum values as the combo box handler.
    ComboBox_ShowLinkMode->setCurrentIndex(p->ShowLinkLineMode());
    FBinding = false;
    SetBackgroundColor(p->BackgroundColor());
    RefreshScaleText();
    UpdateActions();
}

void TFrameFlowChartPanel::SetBackgroundColor(quint32 ABackgroundColor)
{
    // The panel fills itself from the palette's window colour, since autoFillBackground is on. The
    // value is read as ARGB, so its alpha is kept.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(ABackgroundColor));
    setPalette(pal);
}

void TFrameFlowChartPanel::RefreshScaleText()
{
    if (TFlowChartParams *p = FPresenter->Params())
        Txt_ScaleDisplay->setText(PanelScaleText(p->PageScale()));
}

void TFrameFlowChartPanel::UpdateActions()
{
    TFlowChartParams *p = FPresenter->Params();
    // While pages are loading the controls are off. Loading state changes call this method again
    // through OnLoadingStateChanged, which turns them back on.
    const bool enabled = p && !FPresenter->IsContentWorking();
    for (QWidget *w : std::initializer_list<QWidget *>{Btn_ShowPageRemark, Btn_Setting, Btn_Close, Btn_ExportBitmap,
                                                      Chk_ShowDeviceShell, Chk_LineWrap})
        w->setEnabled(enabled);
    // A step is offered only if it fits whole, with 0.001 of room for float error: 0.9 can grow to
    // 1.0, and 1.0 cannot grow. The test of enabled comes first and also protects the access to p,
    // which may be null.
    Act_PageScale_Add->setEnabled(enabled && p->PageScale() + 0.1f <= 1.001f);
    // The same for the lower end: 0.2 can shrink to 0.1, but 0.1 would reach 0 and is refused.
    Act_PageScale_Substract->setEnabled(enabled && p->PageScale() - 0.1f >= 0.099f);
    Edt_FixedRowPageCount->setEnabled(enabled && !Chk_LineWrap->isChecked());
}

// ---------------------------------------------------------------- setting dialog

TFrm_FlowChartSetting::TFrm_FlowChartSetting(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("Frm_FlowChartSetting"));
    setWindowTitle(MessageStrs[msgOption]);
    resize(750, 661);
    auto *layout = new QVBoxLayout(this);
    // Four groups, each under its caption: background and lines, text, the
    // device frame, others.
    auto group = [this, layout](const char *AName, TBrimMessageID AText) {
        // Adds a bold caption and an indented column below it, and returns that column so that
        // rows can be added later, when the presenter is known.
        auto *caption = new QLabel(MessageStrs[AText], this);
        caption->setObjectName(QLatin1String(AName));
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        layout->addWidget(caption);
        auto *rows = new QVBoxLayout();
        rows->setContentsMargins(12, 0, 0, 8);
        layout->addLayout(rows);
        return rows;
    };
    Lay_Background = group("Lab_FlowwBackground", msgPagePropertyBackground);
    Lay_Text = group("Lab_TextTitle", msgText);
    Lay_Shell = group("Lab_Shell", msgFlowChartDeviceShell);
    QVBoxLayout *others = group("Lab_Other", msgOthers);
    auto check = [this](QVBoxLayout *ARows, const char *AName, TBrimMessageID AText) {
        auto *c = new QCheckBox(MessageStrs[AText], this);
        c->setObjectName(QLatin1String(AName));
        ARows->addWidget(c);
        return c;
    };
    // This box enters the frame group first, yet ends below the colour rows, because SetPresenter
    // inserts those from the top.
    Chk_ShowScreenBorder = check(Lay_Shell, "Chk_ShowScreenBorder", msgFlowChartDeviceShellScreenBorderVisible);
    Chk_ShowSelPageLinks = check(others, "Chk_ShowSelPageLinks", msgFlowChartOnlyShowSelectPageLinkLine);
    Chk_ExportTransparentBackground =
        check(others, "Chk_ExportTransparentBackground", msgFlowChartExportImageBackgrounTransparent);
    Chk_ExportShowLinks = check(others, "Chk_ExportShowLinks", msgFlowChartExportImageShowLinkLine);
    Chk_ShowAllPages = check(others, "Chk_ShowAllPages", msgFlowChartShowHidePage);
    Chk_ShowHideChildPages = check(others, "Chk_ShowHideChildPages", msgFlowChartShowPageParentHidden);
    layout->addStretch(1);
    auto *close = new QPushButton(MessageStrs[msgClose], this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// The two export choices have no field in TFlowChartParams, so they go straight into the
// application options, whichever way the dialog was closed. The check boxes still exist here, as
// child widgets are destroyed after this body. Writing to disk is left to SaveSettings.
TFrm_FlowChartSetting::~TFrm_FlowChartSetting()
{
    TFlowChartData &data = GetAppOption()->FlowChart;
    data.ExportImageBackgroundTransparent = Chk_ExportTransparentBackground->isChecked();
    data.ExportImageContainLinkLine = Chk_ExportShowLinks->isChecked();
}

void TFrm_FlowChartSetting::SetPresenter(TFlowChartPresenter *APresenter)
{
    FPresenter = APresenter;
    // The pages must be loaded before this call, since p is used without a check. The handlers
    // below also keep this plain pointer, so the dialog must not outlive the content that owns the
    // parameters.
    TFlowChartParams *p = APresenter->Params();
    // Initial states are set before the signals are connected, so showing the current values
    // changes nothing.
    Chk_ShowSelPageLinks->setChecked(p->SelectedPageFreezeLinkLine());
    Chk_ShowScreenBorder->setChecked(p->ShellScreenBorderVisible());
    Chk_ShowAllPages->setChecked(p->IsShowHidePage());
    Chk_ShowHideChildPages->setChecked(p->IsShowHideChildPage());
    // The choice about child pages counts only while hidden pages are left out; LoadPages does not
    // ask for it otherwise. The handler of the other box keeps this state current.
    Chk_ShowHideChildPages->setEnabled(!p->IsShowHidePage());
    Chk_ExportTransparentBackground->setChecked(GetAppOption()->FlowChart.ExportImageBackgroundTransparent);
    Chk_ExportShowLinks->setChecked(GetAppOption()->FlowChart.ExportImageContainLinkLine);
    connect(Chk_ShowSelPageLinks, &QCheckBox::toggled, this, [p](bool v) { p->SetSelectedPageFreezeLinkLine(v); });
    connect(Chk_ShowScreenBorder, &QCheckBox::toggled, this, [p](bool v) { p->SetShellScreenBorderVisible(v); });
    connect(Chk_ShowHideChildPages, &QCheckBox::toggled, this, [p](bool v) { p->SetIsShowHideChildPage(v); });
    connect(Chk_ShowAllPages, &QCheckBox::toggled, this, [this, p](bool v) {
        p->SetIsShowHidePage(v);
        Chk_ShowHideChildPages->setEnabled(!v);
    });
    // One row per colour: where it goes, its names and caption, and how to read and write the
    // value. A new colour needs only a new entry in the table below.
    struct ColorEntry
    {
        QVBoxLayout *Group;
        const char *Name;
        const char *Label;
        TBrimMessageID Text;
        std::function<quint32()> Get;
        std::function<void(quint32)> Set;
    };
    // Most entries write to the parameters directly. The background goes through the presenter,
    // because the panel behind the pages has to take the same colour.
    const QList<ColorEntry> colors = {
        {Lay_Background, "Color_FlowBackground", "Lab_FlowBackgroundColor", msgFlowChartBackgroundColor,
         [p] { return p->BackgroundColor(); }, [this](quint32 c) { FPresenter->SetBackgroundColor(c); }},
        {Lay_Background, "Color_AllLinks", "Lab_AllLinkColor", msgFlowChartLinkLineColor,
         [p] { return p->LinkLineColor(); }, [p](quint32 c) { p->SetLinkLineColor(c); }},
        {Lay_Background, "Color_CurrentLinks", "Lab_CurrentLinkColor", msgFlowChartSelectLinkLineColor,
         [p] { return p->PageSelectedLinkLineColor(); }, [p](quint32 c) { p->SetPageSelectedLinkLineColor(c); }},
        {Lay_Text, "Color_PageIndexTitle", "Lab_PageIndexTitle", msgFlowChartPageNumber,
         [p] { return p->PageIndexTitleColor(); }, [p](quint32 c) { p->SetPageIndexTitleColor(c); }},
        {Lay_Text, "Color_PageTitle", "Lab_PageTitle", msgComDefaultTextTitle, [p] { return p->PageTitleColor(); },
         [p](quint32 c) { p->SetPageTitleColor(c); }},
        {Lay_Shell, "Color_ShellBackground", "Lab_ShellBgColor", msgPagePropertyBackground,
         [p] { return p->ShellBackgroundColor(); }, [p](quint32 c) { p->SetShellBackgroundColor(c); }},
        {Lay_Shell, "Color_ShellBorder", "Lab_ShellBorderColor", msgBorder, [p] { return p->ShellBorderColor(); },
         [p](quint32 c) { p->SetShellBorderColor(c); }},
        {Lay_Shell, "Color_ScreenBorder", "Lab_ScreenBorderColor", msgFlowChartDeviceShellScreenBorderColor,
         [p] { return p->ShellScreenBorderColor(); }, [p](quint32 c) { p->SetShellScreenBorderColor(c); }},
    };
    // The rows of a group go above what the group holds already.
    QHash<QVBoxLayout *, int> rowOf;
    for (const ColorEntry &e : colors) {
        auto *line = new QHBoxLayout();
        auto *label = new QLabel(MessageStrs[e.Text], this);
        label->setObjectName(QLatin1String(e.Label));
        line->addWidget(label, 1);
        auto *box = new TVxComboColorBox(this);
        box->setObjectName(QLatin1String(e.Name));
        box->setFixedSize(40, 22);
        // The colour is set before OnChanged is assigned, so filling the box does not report a
        // change.
        box->SetColor(e.Get());
        // The setter is copied into the handler because the table is local and gone when the user
        // later picks a colour.
        auto set = e.Set;
        box->OnChanged = [box, set](QObject *) { set(box->Color()); };
        line->addWidget(box);
        // A group missing from the hash starts at 0, so its rows are inserted at 0, 1, 2 and so
        // on. In the frame group the three colours take rows 0 to 2 and push the check box down to
        // row 3.
        e.Group->insertLayout(rowOf[e.Group]++, line);
        FColorBoxes.append(box);
    }
    // Device-frame looks: wireframe, filled, wireframe without side buttons.
    auto *tiles = new QHBoxLayout();
    const QStringList names = {QStringLiteral("Rect_PhoneStyleOne"), QStringLiteral("Rect_PhoneStyleTwo"),
                               QStringLiteral("Rect_PhoneStyleThree")};
    // Hidden side buttons decide first: with them off the third tile is marked even if the style
    // is sSimulation. Only with the buttons on does the style choose between the first two.
    const int selected = !p->ShellIsShowVolumnButtons() ? 2 : (p->ShellStyle() == sSimulation ? 1 : 0);
    // Marks one tile and clears the others. It reads FStyleTiles when called, so it can be defined
    // before the tiles exist and copied into each click handler.
    auto outline = [this](int AIndex) {
        for (int i = 0; i < FStyleTiles.size(); ++i)
            FStyleTiles[i]->setStyleSheet(i == AIndex ? QStringLiteral("border: 2px solid #41C7D6; border-radius: 4px;")
                                                      : QStringLiteral("border: none;"));
    };
    for (int i = 0; i < 3; ++i) {
        auto *t = new QToolButton(this);
        t->setObjectName(names[i]);
        t->setFixedSize(86, 86);
        // A picture of the frame in the colours the view draws it with.
        const QSize picture(48, 76);
        // The filled look in a darker body than the view's light one, so
        // that the tile tells it from the wireframe at this size.
        const quint32 body = i == 1 ? 0xFF5A5E5F : p->ShellBackgroundColor();
        // The first flag asks for the filled look and the second for the side buttons, in step
        // with what a click on the same tile sets. The border colours are those at the time the
        // dialog opens.
        t->setIcon(QIcon(QPixmap::fromImage(FlowShellStylePicture(i == 1, i != 2, picture, UiPictureDpr(), body,
                                                                  p->ShellBorderColor(),
                                                                  p->ShellScreenBorderColor()))));
        t->setIconSize(picture);
        t->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(t, &QToolButton::clicked, this, [p, i, outline] {
            // One tile sets two values: the third gives the wireframe style without side buttons,
            // the second the filled style with them. Each setter announces a frame refresh only if
            // its value really changed.
            p->SetShellStyle(i == 1 ? sSimulation : sWireframe);
            p->SetShellIsShowVolumnButtons(i != 2);
            outline(i);
        });
        tiles->addWidget(t);
        FStyleTiles.append(t);
    }
    // Called after the loop, when the tiles it marks have been added to the list.
    outline(selected);
    tiles->addStretch(1);
    Lay_Shell->addLayout(tiles);
}

// ---------------------------------------------------------------- presenter

TFlowChartPresenter::TFlowChartPresenter(QWidget *AHost, TProjectManager *AProjectManager, const QString &ACacheFolder)
    : QObject(AHost), FHost(AHost), FProjectManager(AProjectManager), FCacheFolder(ACacheFolder)
{
    // Checked before the view is created, so a refused presenter leaves no widget behind on the
    // host.
    if (!AProjectManager)
        throw std::logic_error("the flowchart needs a project manager");
    // The panel's constructor already calls back into this presenter, so it may use only what is
    // valid without content.
    FView = new TFrameFlowChartPanel(AHost, this);
    // Without a host the panel has no parent, nothing follows a resize, and ShowOverlay does
    // nothing.
    if (AHost) {
        FView->setGeometry(AHost->rect());
        AHost->installEventFilter(this);
    }
}

bool TFlowChartPresenter::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The view covers the whole host window.
    if (AWatched == FHost && AEvent->type() == QEvent::Resize && FView) {
        // The host has no layout for the view, so it is resized by hand, together with an overlay
        // that may be showing.
        FView->setGeometry(FHost->rect());
        if (FOverlay)
            FOverlay->setGeometry(FHost->rect());
    }
    return QObject::eventFilter(AWatched, AEvent);
}

TFlowChartPresenter::~TFlowChartPresenter()
{
    // The overlay and the view are children of the host, not of this object, so they would stay on
    // screen if they were not removed here.
    HideOverlay();
    delete FView;
}

// Null until LoadPages has created the content. Callers in the panel use this as their test for
// whether there is anything to change.
TFlowChartParams *TFlowChartPresenter::Params() const { return FContent ? FContent->Params() : nullptr; }

// No content counts as working, which keeps the panel's controls disabled before the first load.
bool TFlowChartPresenter::IsContentWorking() const { return !FContent || FContent->LoadingState() == wsWorking; }

bool TFlowChartPresenter::IsLineWrap() const { return Params() && Params()->PageShowMode() == smAutoLineWarp; }

void TFlowChartPresenter::SetIsLineWrap(bool AValue)
{
    // Maps the check box to the two layout modes; the change makes the parameters announce a
    // reload. The row count is used with the fixed mode.
    if (Params())
        Params()->SetPageShowMode(AValue ? smAutoLineWarp : smFixedRowPageSize);
}

void TFlowChartPresenter::SetBackgroundColor(quint32 AValue)
{
    if (!Params())
        return;
    // The colour is needed twice: the parameters repaint the content, and the panel fills the area
    // around it.
    Params()->SetBackgroundColor(AValue);
    FView->SetBackgroundColor(AValue);
}

void TFlowChartPresenter::ShowOverlay(const QString &AText)
{
    // At most one overlay exists. A second call keeps the first one and its text.
    if (!FHost || FOverlay)
        return;
    auto *overlay = new TFullScreenAlertWindow(FHost);
    overlay->SetPrompt(AText, QString());
    overlay->setGeometry(FHost->rect());
    overlay->show();
    FOverlay = overlay;
    // Lets the overlay paint before the long work that follows blocks the event loop. User input
    // is held back, so a click cannot start another action in the middle of it.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFlowChartPresenter::HideOverlay()
{
    // Deleting through the guarded pointer also clears it, so a later ShowOverlay can create a new
    // overlay.
    if (FOverlay)
        delete FOverlay.data();
}

// Needs the content to exist. LoadPages calls it after creating the content and before choosing
// the pages.
void TFlowChartPresenter::LoadSettings() { FContent->Params()->LoadFrom(GetAppOption()->FlowChart); }

void TFlowChartPresenter::SaveSettings()
{
    if (!FContent)
        return;
    TFlowChartData &data = GetAppOption()->FlowChart;
    FContent->Params()->SaveTo(data);
    // isVisible() is true only if the parents are visible too. Save while the view is still on
    // screen, or the remark column is stored as closed.
    data.IsShowPageRamarkPanel = FView->GetPageRemarkParent()->isVisible();
    GetAppOption()->Save();
}

void TFlowChartPresenter::LoadPages()
{
    TBrimAbstractDocument *doc = FProjectManager->Document();
    // Without an open document the view is not shown and no content is created.
    if (!doc)
        return;
    ShowOverlay(MessageStrs[msgFlowChartPrepareData]);
    FView->show();
    FView->raise();
    // The method may run again. The old scroll view is removed first, and FContent is then taken
    // from the new one.
    delete FScrollView;
    FScrollView = new TPageFlowScrollView(FView->GetScrollViewParent(), FCacheFolder);
    FView->GetScrollViewParent()->layout()->addWidget(FScrollView);
    FContent = FScrollView->Content();
    // The callbacks are connected before any page is loaded, so that no loading state or selection
    // change is missed.
    FContent->OnPageDbClick = [this](TBrimPage *APage) { PageDbClick(APage); };
    FContent->OnCloseEvent = [this](TPageFlowChartContent *) { DoCloseEvent(); };
    FContent->OnSelectedPageChangeEvent = [this](TBrimPage *APage) { SelectedPageChanged(APage); };
    FContent->OnLoadingStateChanged = [this] { FView->UpdateActions(); };
    FContent->OnPageRename = [this](TBrimPage *APage, const QString &ATitle) { RenamePage(APage, ATitle); };
    // Must precede the choice of pages below, which depends on the hidden page settings, and the
    // loading, which uses scale and layout.
    LoadSettings();
    delete FPageRemark;
    FPageRemark = new TFrameFlowChartPageRemark(FView->GetPageRemarkParent());
    FView->GetPageRemarkParent()->layout()->addWidget(FPageRemark);
    FView->GetPageRemarkParent()->setVisible(GetAppOption()->FlowChart.IsShowPageRamarkPanel);
    FPageRemark->TextChangeProc = [this](const QString &AText) {
        // The page is looked up at each edit, not remembered, so the text goes to the page
        // selected now. With no selection or no page document the text is dropped.
        TPageFlowItem *item = FContent ? FContent->CurrentSelected() : nullptr;
        if (!item || !item->Page() || !item->Page()->PageDocument())
            return;
        item->Page()->PageDocument()->SetRemark(AText);
        item->Page()->SetIsModified(true);
    };
    // This choice belongs to the project, not to the application options. Its setter announces
    // nothing, so it has to be in place before the pages are loaded.
    FContent->Params()->SetIsShowPageIndexTitle(doc->ProjectParam()->Params.FIsShowIndexTitle);
    // Gives the scroll view its size now and delivers the waiting layout events, so that loading
    // and the visibility test below work with the real viewport.
    FScrollView->resize(FView->GetScrollViewParent()->size());
    QApplication::sendPostedEvents();
    // With hidden pages shown the whole document is taken. Otherwise the second setting decides
    // about pages below a hidden parent.
    const QList<TBrimPage *> pages = FContent->Params()->IsShowHidePage()
                                         ? doc->GetAllPages()
                                         : doc->GetAllPagesWithoutHide(FContent->Params()->IsShowHideChildPage());
    FContent->LoadPages(doc, pages);
    // Finds the page open in the editor so that the view can start there. Without a display, or if
    // something other than a TBrimPage is open, the result is null and the view stays where it is.
    TBrimPage *open = FProjectManager->Display()
                          ? dynamic_cast<TBrimPage *>(FProjectManager->Display()->GetCurrentOpenPage())
                          : nullptr;
    if (TPageFlowItem *item = open ? FContent->FindChartItemByPage(open) : nullptr) {
        const QRect client(QPoint(), FScrollView->viewport()->size());
        // The item's position is moved by the scroll offset to compare it with the visible area.
        // An item at y 1500 in an 800 high viewport scrolled to 0 is outside; the view then
        // scrolls to 1500 less half the vertical interval, which leaves a gap above the page. A
        // page already wholly visible causes no scrolling.
        QRect bounds = item->geometry();
        bounds.translate(-FScrollView->horizontalScrollBar()->value(), -FScrollView->verticalScrollBar()->value());
        if (!client.contains(bounds)) {
            FScrollView->horizontalScrollBar()->setValue(item->x());
            FScrollView->verticalScrollBar()->setValue(item->y() - FContent->PageVerticalInterval() / 2);
        }
    }
    // Comes after the parameters are loaded, as the panel copies its states from them.
    FView->BindDataSource();
    HideOverlay();
}

void TFlowChartPresenter::RenamePage(TBrimPage *APage, const QString &ATitle)
{
    if (!APage || !FProjectManager)
        return;
    // A team member renames only a page they hold.
    if (!APage->IsLockedEditor()) {
        // A specific reason is preferred; the general message is used only if there is none. The
        // title is left unchanged.
        QString why = PageHeldRefusal(APage);
        if (why.isEmpty())
            why = MessageStrs[msgEnterpriseProjectCanNotEdit];
        TToast::ShowToast(why, true, 3000);
        return;
    }
    // A title is accepted only if it could also serve as a file name.
    if (!IsValidFileName(ATitle)) {
        TToast::ShowToast(MessageStrs[msgProjectRenamePageErrorByFormat], true, 3000);
        return;
    }
    // The same steps as a rename in the project tree.
    APage->SetTitle(ATitle);
    // The title is set before the page is marked and the listeners are told, so they read the new
    // name. The display is refreshed last and may be absent.
    APage->SetIsSpecialModified(true);
    if (FProjectManager->Events())
        FProjectManager->Events()->DoProjectPageChangeEvent(APage, PmRename);
    if (IProjectDisplay *display = FProjectManager->Display()) {
        display->UpdatePageItemTitle(APage);
        display->UpdatePageModified(APage);
    }
}

void TFlowChartPresenter::SelectedPageChanged(TBrimPage *APage)
{
    // With no page, or a page without a document, the box is emptied. SetPageRemarkText suppresses
    // the change signal, so this never erases a stored remark.
    if (FPageRemark)
        FPageRemark->SetPageRemarkText(APage && APage->PageDocument() ? APage->PageDocument()->Remark() : QString());
}

void TFlowChartPresenter::CallShowPageRemark()
{
    QWidget *area = FView->GetPageRemarkParent();
    // Only the visibility changes here; it is stored when SaveSettings runs.
    area->setVisible(!area->isVisible());
}

void TFlowChartPresenter::OpenSettingDialog()
{
    // The dialog is modal and lives on the stack, so its destructor stores the export choices
    // before this method returns.
    TFrm_FlowChartSetting dialog(FView);
    dialog.SetPresenter(this);
    dialog.exec();
}

void TFlowChartPresenter::CallExportBitmap()
{
    // A second export must not start during the first, because it would overwrite the saved
    // colours and scroll position with the temporary ones.
    if (!FContent || FExporting)
        return;
    const QString initial = FProjectManager->Name() + QStringLiteral(".png");
    QString file;
    // When set, this callback replaces the file dialog and receives the same suggested name.
    if (OnChooseExportFile)
        file = OnChooseExportFile(initial);
    else
        file = QFileDialog::getSaveFileName(FView, MessageStrs[msgFlowChartExportImageTitle], initial,
                                            QStringLiteral("Image Files (*.png)"));
    // An empty name means the user cancelled.
    if (file.isEmpty())
        return;
    // Only a name without a suffix is completed: "plan" becomes "plan.png", while "plan.v2" stays,
    // since "v2" counts as its suffix.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".png");
    // The export waits until the pages are loaded. The name is captured by value because this
    // method may have returned by then.
    FContent->WaitLoadingDone([this, file] { DoExportFlowChartBitmap(file); });
}

void TFlowChartPresenter::DoExportFlowChartBitmap(const QString &AFilename)
{
    if (!FContent)
        return;
    FExporting = true;
    // The export may move the view, so the scroll position is kept and put back afterwards.
    FViewport = QPointF(FScrollView->horizontalScrollBar()->value(), FScrollView->verticalScrollBar()->value());
    ShowOverlay(MessageStrs[msgFlowChartExportingImage]);
    TFlowChartParams *p = FContent->Params();
    // The export changes the live parameters, so the two values it touches are remembered here and
    // restored in the callback. They must be read before the lines below change them.
    FMemento = {p->BackgroundColor(), p->ShowLinkLineMode()};
    const TFlowChartData &data = GetAppOption()->FlowChart;
    // Alpha 0 makes the background fully transparent; otherwise the current background is
    // exported.
    if (data.ExportImageBackgroundTransparent)
        p->SetBackgroundColor(0x00FFFFFF);
    p->SetShowLinkLineMode(data.ExportImageContainLinkLine ? lmShowAll : lmNone);
    FContent->SelNone();
    // The callback may come after the presenter has been deleted. The guarded pointer is then null
    // and nothing is touched.
    QPointer<TFlowChartPresenter> self(this);
    ExportFlowChartImages(FContent, AFilename, [self](TFlowExportResult AResult, QStringList AFiles) {
        if (!self || !self->FContent)
            return;
        TFlowChartParams *params = self->FContent->Params();
        // Everything is put back whatever the result was, before any message is shown, so a failed
        // export also leaves the view as the user had it.
        params->SetBackgroundColor(self->FMemento.BackgroundColor);
        params->SetShowLinkLineMode(self->FMemento.ShowLineMode);
        self->FScrollView->horizontalScrollBar()->setValue(int(self->FViewport.x()));
        self->FScrollView->verticalScrollBar()->setValue(int(self->FViewport.y()));
        self->FContent->OnScrollViewViewportChange();
        self->HideOverlay();
        self->FExporting = false;
        // A listener takes over completely: the files are then neither registered nor shown, and
        // no alert appears.
        if (self->OnExportDone) {
            self->OnExportDone(AResult, AFiles);
            return;
        }
        // The pictures are the program's own: the desktop may show them.
        for (const QString &file : std::as_const(AFiles))
            brim::platform::RegisterOwnPath(file);
        if (AResult == TFlowExportResult::erOk) {
            // One picture is shown selected in the file manager; several in their folder.
            if (AFiles.size() == 1)
                brim::platform::ShowInFileManager(AFiles.first());
            else if (!AFiles.isEmpty())
                brim::platform::RevealInFolder(AFiles.first());
        } else {
            // Running out of memory gets its own message; other failures share the general one.
            TAlert::Ok(AResult == TFlowExportResult::erOutOfMemory ? MessageStrs[msgFlowChartExportFailureByMemory]
                                                                    : MessageStrs[msgFlowChartExportFailure]);
        }
    });
}

void TFlowChartPresenter::Release()
{
    if (FReleased)
        return;
    // Set before the deletion is queued, so later close or open requests end at their first test.
    FReleased = true;
    // Deletion is put off until control returns to the event loop, because this is reached from
    // callbacks of the very widgets and content that the destructor removes.
    deleteLater();
}

void TFlowChartPresenter::DoCloseEvent()
{
    if (FReleased)
        return;
    // Saved first, while the view is still visible and the parameters exist.
    SaveSettings();
    // Nothing was loaded, so there is nothing to stop, and the close finishes at once.
    if (!FContent) {
        if (OnCloseProc)
            OnCloseProc();
        Release();
        return;
    }
    FContent->SetEnable(false);
    QPointer<TFlowChartPresenter> self(this);
    // The owner is told only after loading has stopped. FReleased is tested again because another
    // close or page opening may have finished in the meantime, and OnCloseProc must run only once.
    FContent->TerminateLoadPages([self] {
        if (!self || self->FReleased)
            return;
        self->FContent->SetEnable(false);
        if (self->OnCloseProc)
            self->OnCloseProc();
        self->Release();
    });
}

void TFlowChartPresenter::PageDbClick(TBrimPage *APage)
{
    if (FReleased)
        return;
    // Settings are stored here as well, since opening a page also ends the view.
    SaveSettings();
    FContent->SetEnable(false);
    if (!OnDoubleClickPage)
        return;
    QPointer<TFlowChartPresenter> self(this);
    // The page is handed over after loading has stopped and before the release, so the presenter
    // still exists while the owner opens it. If a close request got there first, the page is not
    // opened.
    FContent->TerminateLoadPages([self, APage] {
        if (!self || self->FReleased)
            return;
        if (self->OnDoubleClickPage)
            self->OnDoubleClickPage(APage);
        self->Release();
    });
}
