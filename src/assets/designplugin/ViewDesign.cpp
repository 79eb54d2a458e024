/*
 * Builds the floating panel and links it to its presenter. User actions (library choice, entity
 * choice, refresh, adding or applying a resource) go out to FPersenter, and the presenter answers
 * through the view methods, where ShowLib stores the library in FCurrentLib and calls Rebuild.
 * Rebuild fills the resource panel from FCurrentLib, the type chosen in the entity bar and the
 * search text. Typing and scrolling pass through two single-shot timers, so a burst of events ends
 * in one rebuild or one round of picture loading. FCurrentLib is a plain pointer, which Clear
 * resets after emptying the panel.
 */
#include "assets/designplugin/ViewDesign.h"

#include "assets/designplugin/FormDesignDialogs.h"
#include "assets/designplugin/UDesignPluginComponents.h"
#include "assets/designplugin/UDesignSystemPluginManager.h"
#include "assets/designsystem/UDesignSystemUtils.h"
#include "assets/designsystem/UResDownloader.h"
#include "components/core/UBrimGroup.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/USysEffects.h"
#include "options/UBrimLakeOptions.h"
#include "resources/UBrimTypes.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

// Characters with codes 0 to 32 go, so tabs and line breaks are cut as well as blanks. For "\t
// logo " from stops at 2 and to at 6, which gives "logo".
QString DesignSearchText(const QString &AText)
{
    // Trimmed of everything below the blank at both ends.
    int from = 0, to = int(AText.size());
    while (from < to && AText.at(from).unicode() < 33)
        ++from;
    // The lower bound is from, not 0: for a text of blanks only, from already equals to, the
    // result is empty, and Rebuild treats it as no search.
    while (to > from && AText.at(to - 1).unicode() < 33)
        --to;
    return AText.mid(from, to - from);
}

} // namespace

// The order matters: widgets first, then the hooks that use them, then the presenter, and the
// sign-in only when title and hooks are ready, because the presenter talks back through this view.
TFrameDesign::TFrameDesign(QWidget *AOwner) : QFrame(AOwner)
{
    setObjectName(QStringLiteral("FrameDesign"));
    resize(320, 590);
    setAutoFillBackground(true);

    Rect_TitleBar = new QWidget(this);
    Rect_TitleBar->setObjectName(QStringLiteral("Rect_TitleBar"));
    Rect_TitleBar->setAttribute(Qt::WA_StyledBackground);
    Rect_TitleBar->setStyleSheet(QStringLiteral("#Rect_TitleBar{background:#505050;border:1px solid #393939;border-bottom:none;}"));
    Rect_TitleBar->setFixedHeight(20);
    // Mouse events of the bar are handled in eventFilter, which moves the whole panel.
    Rect_TitleBar->installEventFilter(this);
    auto *titleLayout = new QHBoxLayout(Rect_TitleBar);
    titleLayout->setContentsMargins(6, 0, 0, 0);
    titleLayout->setSpacing(0);
    Lab_Title = new QLabel(Rect_TitleBar);
    Lab_Title->setObjectName(QStringLiteral("Lab_Title"));
    Lab_Title->setStyleSheet(QStringLiteral("color:white;"));
    // Mouse events pass the label by and reach the bar itself, so a drag can start on the title
    // text with positions measured from the bar.
    Lab_Title->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLayout->addWidget(Lab_Title, 1);
    Btn_Close = new QToolButton(Rect_TitleBar);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setFixedSize(20, 19);
    Btn_Close->setAutoRaise(true);
    Btn_Close->setText(QStringLiteral("\u00D7"));
    Btn_Close->setStyleSheet(QStringLiteral("color:white;border:none;"));
    titleLayout->addWidget(Btn_Close);

    Rect_Background = new QWidget(this);
    Rect_Background->setObjectName(QStringLiteral("Rect_Background"));
    Rect_Background->setAttribute(Qt::WA_StyledBackground);
    Rect_Background->setStyleSheet(QStringLiteral("#Rect_Background{background:white;border:1px solid #393939;border-top:none;}"));
    auto *bg = new QVBoxLayout(Rect_Background);
    bg->setContentsMargins(1, 0, 1, 1);
    bg->setSpacing(0);

    auto *rectTitle = new QWidget(Rect_Background);
    rectTitle->setObjectName(QStringLiteral("Rect_Title"));
    rectTitle->setFixedHeight(42);
    auto *search = new QHBoxLayout(rectTitle);
    search->setContentsMargins(10, 10, 10, 10);
    search->setSpacing(10);
    Edt_Search = new QLineEdit(rectTitle);
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #CCCCCC;padding-left:4px;}"));
    search->addWidget(Edt_Search, 1);
    Btn_Menu = new QToolButton(rectTitle);
    Btn_Menu->setObjectName(QStringLiteral("Btn_Menu"));
    Btn_Menu->setFixedSize(36, 22);
    Btn_Menu->setText(QStringLiteral("\u2261"));
    Btn_Menu->setPopupMode(QToolButton::InstantPopup);
    Pop_Libs = new QMenu(Btn_Menu);
    Pop_Libs->setObjectName(QStringLiteral("Pop_Libs"));
    Btn_Menu->setMenu(Pop_Libs);
    search->addWidget(Btn_Menu);
    bg->addWidget(rectTitle);
    auto *line = new QFrame(Rect_Background);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#CCCCCC;"));
    bg->addWidget(line);

    Lay_Middle = new QWidget(Rect_Background);
    auto *middle = new QHBoxLayout(Lay_Middle);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    FEntityBar = new TEntityBar(Lay_Middle);
    FEntityBar->setObjectName(QStringLiteral("EntityBar"));
    middle->addWidget(FEntityBar);
    Scroll_Resource = new QScrollArea(Lay_Middle);
    Scroll_Resource->setObjectName(QStringLiteral("Scroll_Resource"));
    Scroll_Resource->setFrameShape(QFrame::NoFrame);
    Scroll_Resource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar shows even for short content, so the viewport width that Rebuild reads does not
    // depend on how many resources are listed.
    Scroll_Resource->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll box does not stretch its content; Rebuild gives the panel the viewport width
    // itself.
    Scroll_Resource->setWidgetResizable(false);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    FResPanel = new TResPanel(nullptr);
    FResPanel->setObjectName(QStringLiteral("ResPanel"));
    Scroll_Resource->setWidget(FResPanel);
    FResPanel->setAttribute(Qt::WA_StyledBackground);
    Scroll_Resource->setStyleSheet(QStringLiteral("QScrollArea{background:white;border:none;}"
                                                  "QWidget#qt_scrollarea_viewport{background:white;}"
                                                  "QWidget#ResPanel{background:white;}"));
    middle->addWidget(Scroll_Resource, 1);
    // Shares the row with Scroll_Resource; ShowLibs shows one of the two and hides the other.
    Lay_NoRes = new QWidget(Lay_Middle);
    Lay_NoRes->setObjectName(QStringLiteral("Lay_NoRes"));
    auto *noRes = new QVBoxLayout(Lay_NoRes);
    noRes->setContentsMargins(5, 5, 5, 5);
    Lab_NoRes = new QLabel(Lay_NoRes);
    Lab_NoRes->setObjectName(QStringLiteral("Lab_NoRes"));
    Lab_NoRes->setStyleSheet(QStringLiteral("color:#009CFF;"));
    Lab_NoRes->setCursor(Qt::PointingHandCursor);
    Lab_NoRes->installEventFilter(this);
    noRes->addWidget(Lab_NoRes);
    noRes->addStretch(1);
    middle->addWidget(Lay_NoRes, 1);
    Lay_NoRes->hide();
    bg->addWidget(Lay_Middle, 1);

    auto *state = new QWidget(Rect_Background);
    state->setObjectName(QStringLiteral("Rect_State"));
    state->setAttribute(Qt::WA_StyledBackground);
    state->setStyleSheet(QStringLiteral("#Rect_State{background:#EEEEEE;border-top:1px solid #CCCCCC;}"));
    state->setFixedHeight(24);
    auto *stateLayout = new QHBoxLayout(state);
    stateLayout->setContentsMargins(10, 0, 0, 0);
    Lab_ConnectionState = new QLabel(state);
    Lab_ConnectionState->setObjectName(QStringLiteral("Lab_ConnectionState"));
    stateLayout->addWidget(Lab_ConnectionState, 1);
    Btn_Refresh = new QPushButton(state);
    Btn_Refresh->setObjectName(QStringLiteral("Btn_Refresh"));
    Btn_Refresh->setFixedWidth(80);
    stateLayout->addWidget(Btn_Refresh);
    bg->addWidget(state);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(Rect_TitleBar);
    outer->addWidget(Rect_Background, 1);

    // The mask belongs to no layout, since it has to lie over the other widgets. SetLoaded and the
    // resize branch of eventFilter keep it as large as Rect_Background.
    Lay_Mask = new QWidget(Rect_Background);
    Lay_Mask->setObjectName(QStringLiteral("Lay_Mask"));
    Lay_Mask->setAttribute(Qt::WA_StyledBackground);
    Lay_Mask->setStyleSheet(QStringLiteral("#Lay_Mask{background:rgba(255,255,255,128);}"));
    auto *mask = new QVBoxLayout(Lay_Mask);
    Ani_Indicator = new TAniIndicator(Lay_Mask);
    Ani_Indicator->setObjectName(QStringLiteral("Ani_Indicator"));
    Ani_Indicator->setFixedSize(32, 32);
    mask->addWidget(Ani_Indicator, 0, Qt::AlignCenter);
    Lay_Mask->hide();
    Rect_Background->installEventFilter(this);

    // Both timers are single-shot, so calling start() again while one runs only pushes its timeout
    // back.
    Timer_Delay.setInterval(100);
    Timer_Delay.setSingleShot(true);
    Timer_DelayLoadImage.setInterval(50);
    Timer_DelayLoadImage.setSingleShot(true);

    // Texts.
    Edt_Search->setPlaceholderText(MessageStrs[msgSearch]);
    Lab_NoRes->setText(MessageStrs[msgDesignSystemNoRes]);
    Btn_Refresh->setText(MessageStrs[msgRefresh]);
    Btn_Menu->setToolTip(MessageStrs[msgDesignSystemLibrary]);

    // The hook reads FPersenter when it is called, not now: the presenter is made further down, so
    // the entity selection must not change before that.
    FEntityBar->OnChanged = [this] {
        FPersenter->SetSelectedEntity(FEntityBar->SelectedType());
        Rebuild();
    };
    connect(&Timer_Delay, &QTimer::timeout, this, [this] { Rebuild(); });
    // Loads pictures for the scroll position at the time of the timeout, not for the one that
    // started the timer.
    connect(&Timer_DelayLoadImage, &QTimer::timeout, this, [this] {
        FResPanel->LoadResWhenInViewPort(QPointF(0, Scroll_Resource->verticalScrollBar()->value()));
    });
    // Letters typed 60 ms apart keep restarting the 100 ms wait, so a whole word costs one
    // rebuild, 100 ms after its last letter.
    connect(Edt_Search, &QLineEdit::textChanged, this, [this] { Timer_Delay.start(); });
    connect(Scroll_Resource->verticalScrollBar(), &QScrollBar::valueChanged, this, &TFrameDesign::ScrollChanged);
    connect(Btn_Refresh, &QPushButton::clicked, this, [this] { FPersenter->Refresh(); });
    connect(Btn_Close, &QToolButton::clicked, this, [] { TDesignSystemPluginManager::I().HideView(); });
    connect(Pop_Libs, &QMenu::triggered, this, &TFrameDesign::LibMenuClick);

    FPersenter = std::make_unique<TDesignPersenter>(this);
    FResPanel->OnAddSection = [this](const QString &ALibID, TEntityType AType) { FPersenter->AddNewSection(ALibID, AType); };
    FResPanel->OnAddResource = [this](const QString &ASectionID, const QString &ALibID, TEntityType AType) {
        FPersenter->AddNewResourceFromCom(ASectionID, ALibID, AType);
    };
    FResPanel->OnApplyResource = [this](TResDataBase *AData, const QString &AProp) {
        FPersenter->ApplyResToComponent(AData, AProp);
    };
    UpdateTitle();
    // Comes after the hooks and UpdateTitle, since the sign-in may report its state through the
    // view methods at once.
    FPersenter->SignInDesign();
    USysEffects::AddShadowEffect(this);
    // The observable is given this object, so the destructor has to take it out again.
    TopIndexMessages()->RegObserver(this);
}

// Leaves the observable first, so no message reaches a half-destroyed panel. The resource panel is
// emptied while the presenter still lives, and the presenter goes before QFrame deletes the child
// widgets.
TFrameDesign::~TFrameDesign()
{
    TopIndexMessages()->UnRegObserver(this);
    FResPanel->Clear();
    FPersenter.reset();
}

void TFrameDesign::SwitchUserLib(bool IsNeedLoad) { FPersenter->SwitchUser(IsNeedLoad); }

void TFrameDesign::DoObserverNotify(TMessageBase *AMessage)
{
    // A popup over the window stays under the floating panel.
    auto *top = dynamic_cast<TQueryTopIndexMessage *>(AMessage);
    // The answer is one place below this panel among its siblings: with the panel at index 5 the
    // asker is told 4. A hidden panel gives no answer.
    if (top && top->CallBack && isVisible())
        top->CallBack(ChildIndexOf(this) - 1);
}

QString TFrameDesign::Title() const { return Lab_Title->text(); }

// Appends the first checked library to the base title, so a library "Web" gives the base text
// followed by "-Web". With nothing checked the base text stands alone. It has to run after each
// change of the menu's actions or checks.
void TFrameDesign::UpdateTitle()
{
    QString title = MessageStrs[msgDesignSystem];
    for (QAction *a : Pop_Libs->actions())
        if (a->isChecked()) {
            title += QStringLiteral("-") + a->text();
            break;
        }
    Lab_Title->setText(title);
}

// Refills the menu from scratch. The library ID travels in the action's data, where LibMenuClick
// picks it up, so two libraries with the same name stay distinct.
void TFrameDesign::ShowLibs(const std::vector<TLibRec> &ALibs)
{
    Pop_Libs->clear();
    for (const TLibRec &rec : ALibs) {
        QAction *a = Pop_Libs->addAction(rec.Name);
        a->setCheckable(true);
        a->setChecked(rec.IsChecked);
        a->setData(rec.ID);
    }
    // An empty list swaps the resource box for the hint label, whose click leads to GotoWeb.
    Lay_NoRes->setVisible(ALibs.empty());
    Scroll_Resource->setVisible(!ALibs.empty());
    UpdateTitle();
}

void TFrameDesign::LibMenuClick(QAction *AAction)
{
    if (!AAction)
        return;
    // Keeps exactly the clicked action checked. A click on the library already chosen would toggle
    // it off, and this puts the check back. setChecked does not emit triggered, so the slot is not
    // entered again.
    for (QAction *a : Pop_Libs->actions())
        a->setChecked(a == AAction);
    FPersenter->LoadLibDataFromLocalCache(AAction->data().toString());
    UpdateTitle();
}

// Keeps the pointer without taking ownership, so the library must stay alive until another ShowLib
// or Clear replaces it. Null is allowed and gives an empty panel with editing off.
void TFrameDesign::ShowLib(TLibData *ALib)
{
    FCurrentLib = ALib;
    Rebuild();
}

void TFrameDesign::SelectEntity(TEntityType AType) { FEntityBar->SetSelectedType(AType); }

// Empties the resource panel and fills it again for the current library, entity type and search
// text. It ends by loading the pictures in view directly, without waiting for the scroll timer.
void TFrameDesign::Rebuild()
{
    ++FRebuildCount;
    // A search still waiting is covered by this rebuild, which reads the text itself, so its
    // timeout would only repeat the work.
    Timer_Delay.stop();
    // Downloads queued for the old content are dropped before the new content asks for its own.
    TDownloadQueue::I().Clear();
    // Back to the top before the viewport is set below, which assumes offset 0. If the value
    // changes, ScrollChanged runs here, still on the old content.
    Scroll_Resource->verticalScrollBar()->setValue(0);
    const int width = Scroll_Resource->viewport()->width();
    FResPanel->SetViewPort(QRectF(0, 0, width, Scroll_Resource->viewport()->height()));
    // No painting between Clear and Measure, so the half-filled panel does not flicker. Any early
    // return added below would have to switch updates on again.
    FResPanel->setUpdatesEnabled(false);
    FResPanel->Clear();
    FResPanel->resize(width, FResPanel->height());
    if (FCurrentLib) {
        FResPanel->SetEditEnabled(FCurrentLib->CanEdit());
        const TEntityType type = FEntityBar->SelectedType();
        FResPanel->FSelLibID = FCurrentLib->LibID();
        FResPanel->SetSelEntityType(type);
        const QString search = DesignSearchText(Edt_Search->text());
        // These live only until the method returns, so the panel must not hold on to a section
        // pointer it gets from here.
        std::vector<std::unique_ptr<TSectionData>> copies;
        if (TEntity *entity = FCurrentLib->GetEntity(type))
            for (const auto &section : entity->Sections()) {
                // A copy holding the matching resources of the library; the
                // library keeps owning them.
                std::vector<TResDataBase *> match = section->GetFilterResources(search);
                // While searching, a section without a match is left out. Without a search empty
                // sections stay, so resources can still be added to them.
                if (!search.isEmpty() && match.empty())
                    continue;
                // The copy carries only the ID and name; the matches are added to the panel one by
                // one under that ID. A section of 10 resources with 2 matches thus shows its
                // heading and those 2.
                if (!search.isEmpty()) {
                    auto copy = std::make_unique<TSectionData>();
                    copy->SetSectionID(section->SectionID());
                    copy->SetSectionName(section->SectionName());
                    copies.push_back(std::move(copy));
                    FResPanel->AppendSection(copies.back().get());
                    for (TResDataBase *res : match)
                        FResPanel->AppendRes(section->SectionID(), res);
                } else {
                    // Without a search the library's own section is used whole, so no copy is
                    // needed.
                    FResPanel->BuilderSections({section.get()});
                }
            }
    } else {
        FResPanel->SetEditEnabled(false);
    }
    FResPanel->Measure();
    FResPanel->setUpdatesEnabled(true);
    FResPanel->LoadResWhenInViewPort(QPointF(0, Scroll_Resource->verticalScrollBar()->value()));
}

// The visible area is updated first, then resources are recycled for the new offset. Loading waits
// for the timer: while scroll steps come less than 50 ms apart nothing is loaded, and pictures
// passed on the way are not fetched.
void TFrameDesign::ScrollChanged(int AValue)
{
    FResPanel->SetViewPort(
        QRectF(0, AValue, Scroll_Resource->viewport()->width(), Scroll_Resource->viewport()->height()));
    FResPanel->RecyclingResource(AValue);
    Timer_DelayLoadImage.start();
}

// Needs exactly one selected component. No page worker, no active group, none or several selected,
// or a cancelled dialog all give an empty list, which callers have to take as "nothing chosen".
std::vector<TAlphaColor> TFrameDesign::SelectColors()
{
    TBrimPageWorker *worker = TDesignSystemPluginManager::I().PageWorker();
    TBrimGroup *group = worker ? worker->ActiveGroup() : nullptr;
    if (!group || group->SelItems().size() != 1)
        return {};
    if (SelectColorsProc)
        return SelectColorsProc(group->SelItems().first());
    TForm_ColorSelector dlg(this);
    dlg.SetSelCom(group->SelItems().first());
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.Colors();
}

// A cancelled dialog leaves ARec as it came in, so the caller can tell it by a name that is still
// empty. The test hook replaces the dialog and sets only the name, trimmed.
void TFrameDesign::InputNewSection(TSectionRec &ARec)
{
    if (InputSectionProc) {
        ARec.SectionName = InputSectionProc().trimmed();
        return;
    }
    TForm_NewSection dlg(this);
    if (dlg.exec() == QDialog::Accepted)
        dlg.GetSectionRec(ARec);
}

void TFrameDesign::AppendSection(TSectionData *ASection) { FResPanel->AppendSection(ASection); }

void TFrameDesign::AppendRes(TResDataBase *ARes, const QString &ASectionID) { FResPanel->AppendRes(ASectionID, ARes); }

void TFrameDesign::ShowError(const QString &AText)
{
    if (ErrorProc)
        ErrorProc(AText);
    else
        TAlert::Ok(AText);
}

// Silent once the user has switched the prompt off. With ErrorProc set the text goes there and the
// option stays unchanged.
void TFrameDesign::ShowNoSelectionPrompt(const QString &AText)
{
    TDesignData &design = GetAppOption()->Design;
    if (!design.IsPropmtAddResWhenNoSelCom)
        return;
    if (ErrorProc) {
        ErrorProc(AText);
        return;
    }
    bool again = true;
    // WebAddress gives an empty text for anything but an http(s) address, so no other kind of link
    // is offered.
    const QString help = TDesignSystemPluginManager::WebAddress(TDesignUtils::HelpPageURL());
    TAlert::PromptAgain({TDialogButtonType::BtOk}, AText, again, MessageStrs[msgDesignSystemHelper], help);
    // The prompt's "again" choice goes back into the application option, which decides at the top
    // of this method whether the next call shows anything.
    design.IsPropmtAddResWhenNoSelCom = again;
}

void TFrameDesign::ShowToast(const QString &AText) { TToast::ShowToast(AText); }

void TFrameDesign::ShowState(const QString &AText, bool AIsError)
{
    Lab_ConnectionState->setText(AText);
    Lab_ConnectionState->setStyleSheet(AIsError ? QStringLiteral("color:#FF9555;") : QStringLiteral("color:#A0A0A0;"));
}

// Empties the resource panel before the library pointer is dropped. A later Rebuild, for example
// from a pending search, then finds no library and shows nothing. The search text and the busy
// mask are left alone.
void TFrameDesign::Clear()
{
    FResPanel->Clear();
    FResPanel->Measure();
    FCurrentLib = nullptr;
    Pop_Libs->clear();
    UpdateTitle();
}

void TFrameDesign::SetLoaded(bool ALoaded)
{
    // Sized here as well as on resize, so the mask fits from its first showing.
    Lay_Mask->setGeometry(Rect_Background->rect());
    Lay_Mask->setVisible(!ALoaded);
    Ani_Indicator->SetEnabled(!ALoaded); // spins only while the mask shows
    if (!ALoaded)
        Lay_Mask->raise();
}

// A press that reaches the frame brings the panel in front of its siblings; the title bar branch
// of eventFilter does this itself, as it consumes the press.
void TFrameDesign::mousePressEvent(QMouseEvent *e)
{
    QFrame::mousePressEvent(e);
    raise();
}

bool TFrameDesign::eventFilter(QObject *obj, QEvent *e)
{
    // The filter sees the event after the widget has its new size, so rect() is already current.
    // The event is not consumed, because the layout needs it too.
    if (obj == Rect_Background && e->type() == QEvent::Resize)
        Lay_Mask->setGeometry(Rect_Background->rect());
    if (obj == Lab_NoRes && e->type() == QEvent::MouseButtonRelease)
        FPersenter->GotoWeb();
    const bool mouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove ||
                       e->type() == QEvent::MouseButtonRelease;
    if (obj == Rect_TitleBar && mouse) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (e->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            FCanDrag = true;
            // Position inside the title bar. The bar moves along with the panel, so the difference
            // to this point is the distance still to move.
            FMouseDownPos = me->position().toPoint();
            raise();
            return true;
        }
        if (e->type() == QEvent::MouseMove && FCanDrag) {
            // With the panel at (100, 50), a press at (30, 8) and the mouse now at (45, 10), the
            // new place is (115, 52).
            QPoint p = pos() + me->position().toPoint() - FMouseDownPos;
            if (QWidget *parent = parentWidget()) {
                const QRect client = parent->rect();
                // The close button and 20 pixels stay inside on the left.
                p.setX(std::max(p.x(), 20 + Btn_Close->width() - width()));
                // The title bar cannot slip above the window, where it could no longer be grabbed.
                p.setY(std::max(p.y(), 0));
                // In a window 1000 wide right() is 999, so x ends at 979 and a strip of 21 pixels
                // stays visible. These upper limits come last and win when the window is too small
                // for both.
                p.setX(std::min(p.x(), client.right() - 20));
                p.setY(std::min(p.y(), client.bottom() - Rect_TitleBar->height()));
            }
            move(p);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease && FCanDrag) {
            FCanDrag = false;
            // Saved once at the end of a drag, in the parent's coordinates, and not on each move.
            GetAppOption()->Design.LastPosition = pos();
            return true;
        }
    }
    return QFrame::eventFilter(obj, e);
}
