/*
 * A small notice that slides up from the bottom edge of the main form and rests 50 pixels above
 * it, 30 from the right. SetUpdateEntity has to come before AniShow, since the texts and Ignore
 * depend on the stored entity. One timer drives both the first rise and the second one after
 * ViewNotes makes the panel taller; FStep sets the pixels per tick. While it runs, main form
 * resizes are left to MoveUp, and afterwards the event filter keeps the panel inside. Close hides
 * the panel at once and frees it shortly after.
 */
#include "pcommon/update/FrameMinorVersionUpdate.h"

#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int KMinorPanelWidth = 400;
constexpr int KMinorPanelHeight = 90;
// The full height with the notes open, including the 90 pixels at the top.
constexpr int KMinorPanelNotesHeight = 244;

TVxlabel *MinorPanelLink(QWidget *AParent, const char *AName)
{
    auto *l = new TVxlabel(AParent);
    l->setObjectName(QLatin1String(AName));
    l->SetIsLink(true);
    l->SetIsUnderLineAlways(true);
    l->SetLinkColor(QColor(Qt::white));
    l->SetFontNormalColor(QColor(Qt::white));
    l->setCursor(Qt::PointingHandCursor);
    return l;
}
} // namespace

TFrame_MinorVersionUpdate::TFrame_MinorVersionUpdate(QWidget *AMainForm) : QWidget(AMainForm)
{
    setObjectName(QStringLiteral("Frame_MinorVersionUpdate"));
    setAttribute(Qt::WA_StyledBackground, false);
    resize(KMinorPanelWidth, KMinorPanelHeight);
    // The texts and links keep the top 90 pixels; the notes open below them.
    auto *top = new QWidget(this);
    top->setGeometry(0, 0, KMinorPanelWidth, KMinorPanelHeight);
    auto *layout = new QVBoxLayout(top);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(6);
    Lab_Info = new QLabel(MessageStrs[msgUpdateMinorInfo], top);
    Lab_Info->setObjectName(QStringLiteral("Lab_Info"));
    Lab_Info->setStyleSheet(QStringLiteral("color: white; font-weight: bold"));
    Lab_recommand = new QLabel(top);
    Lab_recommand->setObjectName(QStringLiteral("Lab_recommand"));
    Lab_recommand->setStyleSheet(QStringLiteral("color: #FFD54F"));
    auto *links = new QHBoxLayout;
    Lab_IgnoreThis = MinorPanelLink(top, "Lab_IgnoreThis");
    Lab_IgnoreThis->setText(MessageStrs[msgUpdateMinorIgnoreThisVersion]);
    Lab_ViewNotes = MinorPanelLink(top, "Lab_ViewNotes");
    Lab_ViewNotes->setText(MessageStrs[msgUpdateMinorViewNotes]);
    Lab_Update = MinorPanelLink(top, "Lab_Update");
    Lab_Update->setText(MessageStrs[msgUpdateUpdateNow]);
    Lab_Update->SetLinkColor(QColor::fromRgba(0xFFFE4066));
    Lab_Update->SetFontNormalColor(QColor::fromRgba(0xFFFE4066));
    links->addWidget(Lab_IgnoreThis);
    links->addWidget(Lab_ViewNotes);
    links->addStretch(1);
    links->addWidget(Lab_Update);
    layout->addWidget(Lab_Info);
    layout->addWidget(Lab_recommand);
    layout->addLayout(links);
    Mem_Notes = new QPlainTextEdit(this);
    Mem_Notes->setObjectName(QStringLiteral("Mem_Notes"));
    Mem_Notes->setReadOnly(true);
    // Leaves a margin of 10 pixels at the left, right and bottom: 380 wide and 244 - 90 - 10 = 144
    // high.
    Mem_Notes->setGeometry(10, KMinorPanelHeight, KMinorPanelWidth - 20, KMinorPanelNotesHeight - KMinorPanelHeight - 10);
    Mem_Notes->hide();
    FTimer = new QTimer(this);
    FTimer->setInterval(1);
    connect(FTimer, &QTimer::timeout, this, [this] { MoveUp(FStep); });
    connect(Lab_IgnoreThis, &TVxlabel::clicked, this, [this] { Ignore(); });
    connect(Lab_ViewNotes, &TVxlabel::clicked, this, [this] { ViewNotes(); });
    connect(Lab_Update, &TVxlabel::clicked, this, [this] {
        if (OnImmediateUpdate)
            OnImmediateUpdate();
    });
    // Resize events go to the main form, not to this child, so they have to be watched there.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    // A child not hidden explicitly would appear together with its parent; AniShow decides when it
    // is seen.
    hide();
}

void TFrame_MinorVersionUpdate::SetUpdateEntity(const TUpdateEntity &AEntity)
{
    FEntity = AEntity;
    // Limits the stars shown to 1 to 5, so 0 shows one and 9 shows five. FEntity.Stars keeps its
    // raw value, which Ignore tests.
    Lab_recommand->setText(MessageStrs[msgUpdateMinorRecommandInfo] + u' '
                           + QString(std::clamp(FEntity.Stars, 1, 5), QChar(0x2605)));
    QString notes;
    for (const TVersionEntity &v : FEntity.VersionList) {
        notes += QStringLiteral("Brimlake ") + v.Version + u' ' + MessageStrs[msgUpdateFormUpdate] + u'\n';
        notes += MessageStrs[msgUpdateFormDate] + QChar(0xFF1A)
                 + v.UpdateTime.toUTC().toString(QStringLiteral("MM/dd/yyyy")) + u'\n';
        notes += v.UpdateRecord + u'\n';
        notes += QStringLiteral("\n\n");
    }
    Mem_Notes->setPlainText(notes);
}

void TFrame_MinorVersionUpdate::AniShow()
{
    QWidget *main = parentWidget();
    if (!main)
        return;
    // Starts just below the visible area. In a main form of 1200 by 800 that is x = 770, y = 800;
    // the panel then rises 140 pixels to y = 660, which takes 35 ticks of 4.
    move(main->width() - width() - 30, main->height());
    show();
    raise();
    FStep = 4;
    FTimer->start();
}

bool TFrame_MinorVersionUpdate::IsMoving() const
{
    return FTimer->isActive();
}

void TFrame_MinorVersionUpdate::MoveUp(int AStep)
{
    QWidget *main = parentWidget();
    if (!main) {
        FTimer->stop();
        return;
    }
    // Worked out on each tick, so a main form resized during the slide moves the end point too.
    // The maximum stops the last step from overshooting, and puts the panel straight on the target
    // if it is already above it.
    const int target = main->height() - height() - 50;
    const int y = std::max(target, this->y() - AStep);
    move(x(), y);
    if (y <= target) {
        FTimer->stop();
        // The slide changes only y. This corrects x if the main form became narrower while the
        // event filter was standing aside.
        KeepInsideMainForm();
    }
}

void TFrame_MinorVersionUpdate::KeepInsideMainForm()
{
    QWidget *main = parentWidget();
    if (!main)
        return;
    // Moves the panel only up or left, when it comes too close to the bottom or right edge. If the
    // main form grows, the panel stays where it is.
    QPoint p = pos();
    if (height() + p.y() + 50 > main->height())
        p.setY(main->height() - height() - 50);
    if (width() + p.x() + 30 > main->width())
        p.setX(main->width() - width() - 30);
    move(p);
}

void TFrame_MinorVersionUpdate::ViewNotes()
{
    // The top edge stays put, so the added height first hangs below the main form and the slide
    // brings it into view. At a form height of 800, y goes from 660 to 506 in 16 ticks. A further
    // click finds the target reached and stops after one tick.
    resize(width(), KMinorPanelNotesHeight);
    Mem_Notes->show();
    FStep = 10;
    FTimer->start();
}

void TFrame_MinorVersionUpdate::Ignore()
{
    // An important update asks first; anything but Yes keeps the panel.
    if (FEntity.Stars > 3 && !(AskYesNo && AskYesNo(MessageStrs[msgUpdateMinorIgnoreAlert])))
        return;
    // Remembers this version in the saved options before the panel goes.
    GetAppOption()->Update.NoneAlertVersion = FEntity.Version;
    GetAppOption()->Save();
    Close();
}

void TFrame_MinorVersionUpdate::Close()
{
    // A second call during the delay must not schedule another deletion.
    if (FClosing)
        return;
    FClosing = true;
    hide();
    // The main form may free the panel before the 100 ms are over; the guarded pointer then reads
    // null and nothing is deleted twice.
    QPointer<TFrame_MinorVersionUpdate> self(this);
    CallByTimeOut(100, [self] {
        if (self)
            self->deleteLater();
    }, this);
}

bool TFrame_MinorVersionUpdate::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize && isVisible() && !IsMoving())
        KeepInsideMainForm();
    // The event is only observed, so the main form still handles its own resize.
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrame_MinorVersionUpdate::paintEvent(QPaintEvent *)
{
    // The dark ground behind the white texts is painted here, as the constructor turns the styled
    // background off.
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0xFF404040));
}
