/*
 * Builds the widgets around the diagram and passes user input on to the presenter. Control runs
 * both ways: toolbar controls and menu actions call FPresenter, while the presenter's view calls
 * set the controls, the scale label and the background. The zoom value lives in the presenter and
 * is read back for display, whereas theme, gradient and number settings are read straight from the
 * controls. The theme list depends on order, because a row number is cast directly to
 * TWorkerTheme. FPresenter is used without a null check, so it has to be valid for as long as the
 * frame can receive input.
 */
#include "ViewMindMap.h"

#include "UMindMapContent.h"
#include "dialogs/UAlert.h"
#include "pcommon/language/UMessageID.h"
#include "properties/colors/BrimColorboxs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

TFrame_MindMap::TFrame_MindMap(TMindMapPresenter *APresenter, QWidget *AParent)
    : QWidget(AParent), FPresenter(APresenter)
{
    setObjectName(QStringLiteral("Frame_MindMap"));
    // The frame lies over its host widget, so it fills its own background instead of letting the
    // host show through.
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Rect_Top = new QWidget(this);
    Rect_Top->setObjectName(QStringLiteral("Rect_Top"));
    Rect_Top->setFixedHeight(36);
    Rect_Top->setAttribute(Qt::WA_StyledBackground, true);
    // The #Rect_Top selector matches by object name, which keeps the bottom border off the child
    // widgets in the bar. Renaming the object would drop the style.
    Rect_Top->setStyleSheet(QStringLiteral("#Rect_Top{background-color:#D9D9D9;border-bottom:1px solid #B9B9B9;}"));
    auto *bar = new QHBoxLayout(Rect_Top);
    bar->setContentsMargins(8, 2, 8, 2);
    auto tool = [this](const char *AName, const QString &AText) {
        auto *b = new QToolButton(Rect_Top);
        b->setObjectName(QLatin1String(AName));
        b->setText(AText);
        b->setAutoRaise(true);
        return b;
    };
    // The action value is captured by copy because the connection outlives this call. Each menu
    // entry made here ends in ExecuteAction with its own value.
    auto action = [this](const char *AName, TMindMapAction AAction) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(AName));
        connect(a, &QAction::triggered, this, [this, AAction] { FPresenter->ExecuteAction(AAction); });
        return a;
    };
    Act_ExportImage = new QAction(this);
    Act_ExportImage->setObjectName(QStringLiteral("Act_ExportImage"));
    connect(Act_ExportImage, &QAction::triggered, this, [this] { FPresenter->ExportImage(); });
    Act_Close = new QAction(this);
    Act_Close->setObjectName(QStringLiteral("Act_Close"));
    connect(Act_Close, &QAction::triggered, this, [this] { FPresenter->DoCloseEvent(); });

    Btn_ExportBitmap = tool("Btn_ExportBitmap", QStringLiteral("⇩"));
    // With a default action the button takes its text, tool tip and enabled state from the action,
    // so SetTexts only has to update the action. The text given to tool() is replaced here.
    Btn_ExportBitmap->setDefaultAction(Act_ExportImage);
    bar->addWidget(Btn_ExportBitmap);
    bar->addSpacing(12);
    Lab_BackgroundColor = new QLabel(Rect_Top);
    bar->addWidget(Lab_BackgroundColor);
    Color_background = new TVxComboColorBox(Rect_Top);
    Color_background->setObjectName(QStringLiteral("Color_background"));
    Color_background->setFixedSize(40, 22);
    // This runs before OnChanged is assigned further down, so the starting white is not reported
    // to the presenter as a user's choice.
    Color_background->SetColor(0xFFFFFFFF);
    bar->addWidget(Color_background);
    bar->addSpacing(12);
    Lab_theme = new QLabel(Rect_Top);
    bar->addWidget(Lab_theme);
    Cmb_Theme = new QComboBox(Rect_Top);
    Cmb_Theme->setObjectName(QStringLiteral("Cmb_Theme"));
    bar->addWidget(Cmb_Theme);
    Chk_Gradient = new QCheckBox(Rect_Top);
    Chk_Gradient->setObjectName(QStringLiteral("Chk_Gradient"));
    bar->addWidget(Chk_Gradient);
    Chk_ShowNumber = new QCheckBox(Rect_Top);
    Chk_ShowNumber->setObjectName(QStringLiteral("Chk_ShowNumber"));
    bar->addWidget(Chk_ShowNumber);
    bar->addSpacing(12);
    Btn_ScaleSubstract = tool("Btn_ScaleSubstract", QStringLiteral("−"));
    bar->addWidget(Btn_ScaleSubstract);
    Txt_ScaleDisplay = new QLabel(QStringLiteral("100%"), Rect_Top);
    Txt_ScaleDisplay->setObjectName(QStringLiteral("Txt_ScaleDisplay"));
    Txt_ScaleDisplay->setMinimumWidth(40);
    Txt_ScaleDisplay->setAlignment(Qt::AlignCenter);
    bar->addWidget(Txt_ScaleDisplay);
    Btn_ScaleAdd = tool("Btn_ScaleAdd", QStringLiteral("+"));
    bar->addWidget(Btn_ScaleAdd);
    Btn_Trash = tool("Btn_Trash", QString());
    Btn_Trash->setCheckable(true);
    {
        // A small bin drawn here, so the button needs no font glyph.
        QPixmap bin(16, 16);
        bin.fill(Qt::transparent);
        QPainter p(&bin);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0x39, 0x39, 0x39), 1.2));
        p.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
        p.drawLine(QPointF(6, 2), QPointF(10, 2));
        p.drawRect(QRectF(4, 5, 8, 9));
        p.drawLine(QPointF(6.5, 7), QPointF(6.5, 12));
        p.drawLine(QPointF(9.5, 7), QPointF(9.5, 12));
        // The painter has to finish before the pixmap is copied into the icon.
        p.end();
        Btn_Trash->setIcon(QIcon(bin));
    }
    bar->addWidget(Btn_Trash);
    bar->addStretch(1);
    Btn_Close = tool("Btn_Close", QStringLiteral("✕"));
    Btn_Close->setDefaultAction(Act_Close);
    bar->addWidget(Btn_Close);
    outer->addWidget(Rect_Top);

    Lay_Background = new QWidget(this);
    Lay_Background->setObjectName(QStringLiteral("Lay_Background"));
    auto *body = new QHBoxLayout(Lay_Background);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    Rect_MindMap = new QWidget(Lay_Background);
    Rect_MindMap->setObjectName(QStringLiteral("Rect_MindMap"));
    auto *mapLayout = new QVBoxLayout(Rect_MindMap);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    // The map gets all the stretch and the bin panel has a fixed width, so showing the panel takes
    // its 150 pixels from the map.
    body->addWidget(Rect_MindMap, 1);
    Rect_Trash = new QWidget(Lay_Background);
    Rect_Trash->setObjectName(QStringLiteral("Rect_Trash"));
    Rect_Trash->setAttribute(Qt::WA_StyledBackground, true);
    Rect_Trash->setStyleSheet(QStringLiteral("#Rect_Trash{border-left:1px solid #B9B9B9;}"));
    Rect_Trash->setFixedWidth(150);
    auto *trashLayout = new QVBoxLayout(Rect_Trash);
    // The one-pixel left margin keeps the panel's content off the border drawn by the style sheet.
    trashLayout->setContentsMargins(1, 0, 0, 0);
    // Hidden to match Btn_Trash, which starts unchecked. From then on the toggled handler keeps
    // the two in step.
    Rect_Trash->hide();
    body->addWidget(Rect_Trash);
    outer->addWidget(Lay_Background, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Act_NewChild = action("Act_NewChild", maNewChild);
    Act_NewSibling = action("Act_NewSibling", maNewSibling);
    Act_NewChildModul = action("Act_NewChildModul", maNewChildModul);
    Act_NewSiblingModul = action("Act_NewSiblingModul", maNewSiblingModul);
    Act_Delete = action("Act_Delete", maDelete);
    Act_Copy = action("Act_Copy", maCopy);
    Act_Cut = action("Act_Cut", maCut);
    Act_PasteChild = action("Act_PasteChild", maPasteChild);
    Act_Rename = action("Act_Rename", maRename);
    PopupMenu1->addAction(Act_NewChild);
    PopupMenu1->addAction(Act_NewSibling);
    PopupMenu1->addAction(Act_NewChildModul);
    PopupMenu1->addAction(Act_NewSiblingModul);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Act_Rename);
    PopupMenu1->addAction(Act_Delete);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Act_Copy);
    PopupMenu1->addAction(Act_Cut);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Act_PasteChild);
    // Enabled states are worked out each time the menu opens, so they follow the selection and
    // clipboard as the presenter sees them at that moment.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TFrame_MindMap::UpdateActionList);

    connect(Btn_ScaleAdd, &QToolButton::clicked, this, [this] { StepScale(0.1); });
    connect(Btn_ScaleSubstract, &QToolButton::clicked, this, [this] { StepScale(-0.1); });
    // A combo box reports index -1 when it has no current entry, and that must not be cast to a
    // theme.
    connect(Cmb_Theme, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (AIndex >= 0)
            FPresenter->SetTheme(TWorkerTheme(AIndex));
    });
    Color_background->OnChanged = [this](QObject *) {
        FPresenter->SetBackgroundColor(Color_background->Color());
    };
    connect(Chk_Gradient, &QCheckBox::toggled, this, [this](bool on) { FPresenter->SetIsNodeGradient(on); });
    // The tool tip names what the next click will do: hide while the panel is shown, show while it
    // is hidden.
    connect(Btn_Trash, &QToolButton::toggled, this, [this](bool on) {
        Rect_Trash->setVisible(on);
        Btn_Trash->setToolTip(MessageStrs[on ? msgProjectHidePageTrash : msgProjectShowPageTrash]);
        if (on)
            Rect_Trash->raise();
    });
    // Watching the host's resize events is how the frame keeps covering it, as no layout of the
    // host is used here. See eventFilter.
    if (AParent)
        AParent->installEventFilter(this);
    SetTexts();
    Cmb_Theme->setCurrentIndex(0);
}

void TFrame_MindMap::SetTexts()
{
    Act_ExportImage->setToolTip(MessageStrs[msgExportPictureCaption]);
    Act_ExportImage->setText(QStringLiteral("⇩"));
    Act_Close->setText(QStringLiteral("✕"));
    Act_Close->setToolTip(MessageStrs[msgClose]);
    Lab_BackgroundColor->setText(MessageStrs[msgBackColor]);
    Lab_theme->setText(MessageStrs[msgTheme]);
    Chk_Gradient->setText(MessageStrs[msgGradient]);
    Chk_ShowNumber->setText(MessageStrs[msgProjectPageShowNumber]);
    Btn_Trash->setToolTip(MessageStrs[msgProjectShowPageTrash]);
    // Read before clear(), which resets the index. On the first call the combo is empty, so the
    // index is -1 and qMax turns it into 0, the blue theme.
    const int current = Cmb_Theme->currentIndex();
    // Clearing and refilling would emit index changes, and the handler would send a theme the user
    // never picked to the presenter. The block lasts until the method returns.
    const QSignalBlocker block(Cmb_Theme);
    Cmb_Theme->clear();
    // The order has to match TWorkerTheme, since the row is cast to the enum: row 3 is red and
    // wtRed is 3.
    for (TBrimMessageID id : {msgColorBlue, msgColorGreen, msgColorYellow, msgColorRed, msgColorGrey, msgColorBlack})
        Cmb_Theme->addItem(MessageStrs[id]);
    Cmb_Theme->setCurrentIndex(qMax(0, current));
    // The key of an entry is shown beside it (the menu's shortcut column)
    // as the diagram's own key; the menu itself takes no keys.
    auto entry = [](QAction *AAction, TBrimMessageID AText, const char *AKey) {
        // Text after a tab is drawn in the menu's shortcut column. No shortcut is registered on
        // the action.
        AAction->setText(AKey ? MessageStrs[AText] + QLatin1Char('\t') + QLatin1String(AKey) : MessageStrs[AText]);
    };
    entry(Act_NewChild, msgProjectNewChildPage, nullptr);
    entry(Act_NewSibling, msgMindMapNewSiblingPage, "Enter");
    entry(Act_NewChildModul, msgProjectNewChildModule, nullptr);
    entry(Act_NewSiblingModul, msgMindMapNewSiblingModule, nullptr);
    entry(Act_Delete, msgDelete, "Delete");
    entry(Act_Rename, msgRename, "F2");
    entry(Act_Copy, msgCopy, "Ctrl+C");
    entry(Act_Cut, msgCut, "Ctrl+X");
    entry(Act_PasteChild, msgMindMapPasteChild, "Ctrl+V");
}

void TFrame_MindMap::StepScale(double ADelta)
{
    // The presenter owns the scale, so the label is refreshed from its value and not from the sum
    // passed in. From 1.0, a step of 0.1 asks for 1.1, shown as 110% if the presenter takes it.
    FPresenter->SetContentScale(FPresenter->GetContentScale() + ADelta);
    SetScaleLable();
}

void TFrame_MindMap::SetScaleLable()
{
    // Rounded because repeated steps of 0.1 are not exact in binary floating point; the label
    // shows whole percents.
    Txt_ScaleDisplay->setText(QString::number(qRound(FPresenter->GetContentScale() * 100)) + QLatin1Char('%'));
}

TMindMapSettingParams TFrame_MindMap::GetMindMapParams()
{
    TMindMapSettingParams p;
    // With no current entry the index is -1, which is bounded to 0 and reads as wtBlue.
    p.Theme = TWorkerTheme(qBound(0, Cmb_Theme->currentIndex(), int(wtBlack)));
    p.IsNodeGradient = Chk_Gradient->isChecked();
    p.IsShowNumber = Chk_ShowNumber->isChecked();
    return p;
}

void TFrame_MindMap::SetMindMapParams(const TMindMapSettingParams &AParams)
{
    // Changing the theme or gradient here emits the same signals as a click, so the presenter is
    // called back through SetTheme or SetIsNodeGradient. Setting a value the control already has
    // emits nothing, which ends the round trip.
    Cmb_Theme->setCurrentIndex(int(AParams.Theme));
    Chk_Gradient->setChecked(AParams.IsNodeGradient);
    Chk_ShowNumber->setChecked(AParams.IsShowNumber);
}

void TFrame_MindMap::ShowError(const QString &AError)
{
    if (ErrorSink)
        ErrorSink(AError);
    else
        TAlert::Ok(AError);
}

void TFrame_MindMap::SetBackgroundColor(QRgb AColor)
{
    // Emptied first because a style sheet on the widget would take precedence over the palette
    // colour set below.
    Rect_MindMap->setStyleSheet(QString());
    QPalette pal = Rect_MindMap->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(AColor));
    Rect_MindMap->setPalette(pal);
}

void TFrame_MindMap::UpdateActionList()
{
    Act_NewChild->setEnabled(FPresenter->CanExecuteAction(maNewChild));
    Act_NewSibling->setEnabled(FPresenter->CanExecuteAction(maNewSibling));
    // The module entries follow their page counterparts and the presenter is not asked about them
    // separately, so both page entries must be updated first.
    Act_NewChildModul->setEnabled(Act_NewChild->isEnabled());
    Act_NewSiblingModul->setEnabled(Act_NewSibling->isEnabled());
    Act_Delete->setEnabled(FPresenter->CanExecuteAction(maDelete));
    Act_Copy->setEnabled(FPresenter->CanExecuteAction(maCopy));
    Act_Cut->setEnabled(FPresenter->CanExecuteAction(maCut));
    Act_PasteChild->setEnabled(FPresenter->CanExecuteAction(maPasteChild));
    Act_Rename->setEnabled(FPresenter->CanExecuteAction(maRename));
}

bool TFrame_MindMap::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The frame covers its host whole.
    if (AWatched == parent() && AEvent->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget *>(AWatched)->rect());
    // The event is only observed; the base result lets the host go on to handle its own resize.
    return QWidget::eventFilter(AWatched, AEvent);
}
