/*
 * Shows local and service-side team projects as rows of a dialog and carries out the actions
 * offered on them. A list item owns a render object, which owns the project, works out the enabled
 * actions and lays out the parts; the delegate paints, hit-tests and shows hints from that one
 * layout. A click runs from the delegate through OnButtonClick and the row's callback to
 * DoProjectAction, which checks the permission again. RefreshList fills the rows and also
 * FProjectList, a set of clones from which Search rebuilds the rows without a new request. Replies
 * from the service arrive later, so the callbacks hold a QPointer to the window.
 */
#include "FormTeamProjectList.h"

#include "FormForceDownloadTips.h"
#include "FormSendReview.h"
#include "FormUpdateSharePassword.h"
#include "UEnterpriseFileManager.h"
#include "UTeamProjectRequests.h"
#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "platform/ShellLauncher.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikSystemUtils.h"
#include "team/members/UEnterpriseMemberModel.h"
#include "team/members/UEnterpriseProjectContributors.h"
#include "libs/vxlib/kit/UBrimHints.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Ties a button's part name to its action and its glyph. Parts lays the buttons out from this
// table and Paint looks the glyph up in it again.
struct TProjectListButtonDef
{
    // Paint finds the glyph by comparing this with the part's name, so names must differ from one
    // another and must not begin with "Lab_", which Paint draws as text cells.
    const char *Name;
    TSyncProjectAction Action;
    QChar Glyph;
};

// The action buttons of the selected row, right to left.
const TProjectListButtonDef ProjectListActionButtons[] = {
    {"Btn_Del", paRemove, QChar(0x2716)},       {"Btn_Download", paDownload, QChar(0x2197)},
    {"Btn_Replace", paReplace, QChar(0x21BB)},  {"Btn_HistoryVersion", paHistory, QChar(0x25F7)},
    {"Btn_Review", paReview, QChar(0x2709)},    {"Btn_Copy", paCopyURL, QChar(0x2750)},
    {"Btn_Setting", paPassword, QChar(0x2699)},
};

// An action without a case, such as paPublished or paCheck, gives an empty string, and helpEvent
// passes over parts whose hint is empty.
QString ProjectListHint(TSyncProjectAction AAction)
{
    switch (AAction) {
    case paPassword: return MessageStrs[msgPublishPasswordProtect];
    case paCopyURL: return MessageStrs[msgTeamProjectCopyURL];
    case paDownload: return MessageStrs[msgTeamProjectOpenHint];
    case paHistory: return MessageStrs[msgCloudProjectViewHistory];
    case paRemove: return MessageStrs[msgTeamProjectDeleteHint];
    case paReview: return MessageStrs[msgEnterpriseProjectNotifyReview];
    case paTeam: return MessageStrs[msgEnterpriseContributors];
    case paReplace: return MessageStrs[msgTeamProjectReplaceHint];
    default: return QString();
    }
}

// The operation that guards an action.
TOperationName ProjectListOperation(TSyncProjectAction AAction)
{
    // Some actions share a right: following the link needs the one for copying it, and replacing
    // the local copy needs the one for opening. A new action needs a case here, or CheckAction
    // will ask about soNone.
    switch (AAction) {
    case paPublished: return soProjectPublish;
    case paPassword: return soProjectPassword;
    case paCopyURL:
    case paCheck: return soProjectCopyURL;
    case paHistory: return soProjectRevision;
    case paRemove: return soProjectRemove;
    case paReview: return soProjectNotify;
    case paTeam: return soProjectMember;
    case paDownload:
    case paReplace: return soProjectOpen;
    }
    return soNone;
}

// Formats a time for the list in local time; an invalid time gives an empty cell. 14:30 on 5 March
// 2024 becomes "03/05/2024 14:30", while exactly midnight becomes "03/05/2024".
QString ProjectListDate(const QDateTime &ATime)
{
    if (!ATime.isValid())
        return QString();
    const QDateTime local = ATime.toLocalTime();
    // Midnight is taken as a date without a time. The test is made after the change to local time,
    // so a UTC midnight still shows its hour in other time zones.
    if (local.time() == QTime(0, 0))
        return local.toString(QStringLiteral("MM/dd/yyyy"));
    return local.toString(QStringLiteral("MM/dd/yyyy hh:mm"));
}

// Called while a row is being painted, so a value without a name gives an empty cell instead of
// letting the exception leave the paint code.
QString ProjectListPlatformText(TBrimPlatform APlatform)
{
    try {
        return EnumStrManager().GetEnumNameStr(QMetaEnum::fromType<TBrimPlatform>(), int(APlatform));
    } catch (const std::exception &) {
        return QString();
    }
}

// Accepts only http and https addresses with a host. A file address fails on the scheme, and a
// bare host name without a scheme fails because QUrl reads it as a path. QUrl lower-cases the
// scheme, so capital letters in it do no harm.
bool ProjectListIsWebAddress(const QString &AURL)
{
    const QUrl url(AURL.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

// Made on the first call and kept until the program ends. The caller gets a plain pointer that it
// does not own.
IObservable *TeamProjectRemovedMessages()
{
    static std::shared_ptr<IObservable> value = NewObservable();
    return value.get();
}

// ------------------------------------------------------------------ row render

const QList<int> &TFrameProjectItemRender::ColumnWidths()
{
    // Widths in pixels, in the column order that Parts and BuildHeader both index, so a change of
    // order must be made in all three. The nine fixed columns add up to 1010; the 0 marks the last
    // column, which takes what is left.
    static const QList<int> widths = {175, 80, 140, 175, 70, 100, 80, 50, 140, 0};
    return widths;
}

TFrameProjectItemRender::TFrameProjectItemRender(QObject *AParent) : QObject(AParent), FWidths(ColumnWidths()) {}

// The handler comes off while the project still exists; the member itself is destroyed after this
// body has run.
TFrameProjectItemRender::~TFrameProjectItemRender()
{
    if (FProjectInfo)
        FProjectInfo->RemoveEvent(QStringLiteral("Change"),
                                  TDispatchEvent::Of(this, &TFrameProjectItemRender::ProjectChanged));
}

// Takes ownership of the project. Null is allowed and leaves a row with no parts and no enabled
// action.
void TFrameProjectItemRender::SetProjectInfo(std::unique_ptr<TProjectInfo> AValue)
{
    // This must come before the move below, which destroys the old project.
    if (FProjectInfo)
        FProjectInfo->RemoveEvent(QStringLiteral("Change"),
                                  TDispatchEvent::Of(this, &TFrameProjectItemRender::ProjectChanged));
    FProjectInfo = std::move(AValue);
    if (FProjectInfo)
        FProjectInfo->AddEvent(QStringLiteral("Change"),
                               TDispatchEvent::Of(this, &TFrameProjectItemRender::ProjectChanged));
    Refresh();
}

// Bound to the project's "Change" event, so a change to the project's data brings the flags and
// the drawn row up to date.
void TFrameProjectItemRender::ProjectChanged(TDispatcher *)
{
    Refresh();
}

// The flags do not depend on the selection, but Parts does: Refresh is called here for its
// OnChanged, which gets the row drawn again with or without its buttons.
void TFrameProjectItemRender::SetSelected(bool AValue)
{
    FSelected = AValue;
    Refresh();
}

// Works out the flags of all actions anew from the project and the access manager, then reports
// through OnChanged. Call it again after anything these depend on has changed, such as the owner,
// because painting and clicking read only the stored flags.
void TFrameProjectItemRender::Refresh()
{
    // Cleared first, so that a row without a project ends up with everything disabled.
    for (bool &e : FEnabled)
        e = false;
    if (FProjectInfo) {
        const TProjectInfo &p = *FProjectInfo;
        const bool mine = p.IsMine();
        const bool hasID = !p.ID().isEmpty();
        // The user's own project passes without a question to the access manager. The final false
        // keeps this check quiet, unlike the one in CheckAction, since it runs on each refresh and
        // not on a user's request.
        auto allowed = [&](TOperationName AOperation) {
            return mine || TAccessManager::I().HaveTeamProjectPermission(AOperation, p.TeamID(), false);
        };
        FEnabled[paPublished] = allowed(soProjectPublish);
        FEnabled[paPassword] = p.IsPublished() && allowed(soProjectPassword);
        FEnabled[paCopyURL] = p.IsPublished() && allowed(soProjectCopyURL);
        // The link depends only on there being one; no permission is asked here. For a project of
        // someone else, CheckAction asks for soProjectCopyURL when the link is clicked.
        FEnabled[paCheck] = p.IsPublished() && !p.ShareURL().isEmpty();
        FEnabled[paDownload] = allowed(soProjectOpen);
        FEnabled[paHistory] = hasID && allowed(soProjectRevision);
        FEnabled[paRemove] = allowed(soProjectRemove);
        FEnabled[paReview] = p.IsPublished() && allowed(soProjectNotify);
        FEnabled[paTeam] = hasID;
        // Reads the flag for paDownload, so it must stay below that line. Without an ID there is
        // no copy on the service to replace the local one with.
        FEnabled[paReplace] = FEnabled[paDownload] && hasID;
    }
    if (OnChanged)
        OnChanged();
}

// Gives the state as of the last Refresh, which is why eventFilter refreshes the row before it
// asks.
bool TFrameProjectItemRender::IsActionEnabled(TSyncProjectAction AAction) const
{
    return FEnabled[AAction];
}

// Maps a part's name to the text drawn in it. An empty result matters to Paint, which then looks
// for a glyph of that name, and to Parts, which disables the link cell when it has no text.
QString TFrameProjectItemRender::PartText(const QString &AName) const
{
    if (!FProjectInfo)
        return QString();
    const TProjectInfo &p = *FProjectInfo;
    const bool hasID = !p.ID().isEmpty();
    // Link, code and password are shown only for a project that has an ID and is published; a
    // local file leaves those cells empty.
    const bool published = hasID && p.IsPublished();
    if (AName == QLatin1String("Lab_Name"))
        return p.Title();
    if (AName == QLatin1String("Lab_Platform"))
        return hasID ? ProjectListPlatformText(p.Platform()) : QString();
    if (AName == QLatin1String("Lab_LastModifyDate"))
        return ProjectListDate(p.UpdateTime());
    if (AName == QLatin1String("Lab_URL"))
        return published ? p.ShareURL() : QString();
    // The key is shown only for the MtMobile and MtPad platforms; for others the cell stays blank
    // even when the project is published.
    if (AName == QLatin1String("Lab_Code"))
        return published && (p.Platform() == MtMobile || p.Platform() == MtPad) ? p.Key() : QString();
    if (AName == QLatin1String("Lab_Pwd"))
        return published ? p.Password() : QString();
    if (AName == QLatin1String("Btn_Publish"))
        return p.IsPublished() ? MessageStrs[msgCloudUnRelease] : MessageStrs[msgCloudRelease];
    if (AName == QLatin1String("Btn_Team"))
        return MessageStrs[msgEnterpriseContributors];
    return QString();
}

// Works out place, action and state of the parts for a row rectangle. Paint, editorEvent and
// helpEvent all use it with the row's rectangle, so what is drawn is also what reacts. An action
// of -1 marks a part that cannot be clicked.
QList<TFrameProjectItemRender::TPart> TFrameProjectItemRender::Parts(const QRect &ARect) const
{
    QList<TPart> parts;
    if (!FProjectInfo)
        return parts;
    const bool hasID = !FProjectInfo->ID().isEmpty();
    QList<QRect> cells;
    int x = ARect.left();
    for (int i = 0; i < FWidths.size(); ++i) {
        // QRect::right() is left plus width minus 1, hence the + 1. In a row 1200 px wide starting
        // at 0, the last column begins at 1010 and gets 1199 + 1 - 1010 = 190 px. In a row
        // narrower than the fixed columns it gets 0, not a negative width.
        const int w = FWidths[i] > 0 ? FWidths[i] : qMax(0, ARect.right() + 1 - x);
        cells.append(QRect(x, ARect.top(), w, ARect.height()));
        x += w;
    }
    auto add = [&](const char *AName, int AAction, const QRect &ARectOf, bool AEnabled, const QString &AHint = {}) {
        parts.append({QString::fromLatin1(AName), AAction, ARectOf, AEnabled, AHint});
    };
    const char *labels[] = {"Lab_Name", "Lab_Platform", "Lab_LastModifyDate", "Lab_URL", "Lab_Code", "Lab_Pwd"};
    for (int i = 0; i < 6; ++i) {
        const QRect text = cells[i].adjusted(8, 0, -8, 0);
        // Column 3 is the link, the one text cell with an action. PartText also requires an ID,
        // which the paCheck flag does not, so a cell without visible text does not react.
        if (i == 3)
            add(labels[i], paCheck, text, FEnabled[paCheck] && !PartText(QStringLiteral("Lab_URL")).isEmpty());
        else
            add(labels[i], -1, text, true);
    }
    const QRect team = cells[6];
    // 4 px are kept free on both sides: the 80 px column gives a button 72 px wide and 24 px high,
    // centred in the row.
    add("Btn_Team", paTeam, QRect(team.left() + 4, team.center().y() - 12, team.width() - 8, 24), FEnabled[paTeam],
        ProjectListHint(paTeam));
    const QRect state(cells[7].center().x() - 8, cells[7].center().y() - 8, 16, 16);
    // The state column has three cases: a local file gets the mark for a missing ID, a published
    // project gets the dot, and an unpublished one gets nothing.
    if (!hasID)
        add("Img_NoSync", paDownload, state, true, MessageStrs[msgTeamProjectUnsynchronized]);
    else if (FProjectInfo->IsPublished())
        add("Img_State", -1, state, true);
    // A local file has nothing on the service to publish, so its row never gets this button, even
    // when selected.
    if (FSelected && hasID)
        add("Btn_Publish", paPublished, QRect(cells[8].left() + 10, cells[8].center().y() - 13, 120, 26),
            FEnabled[paPublished]);
    if (FSelected) {
        // Buttons go leftwards from 10 px inside the row's end, 24 px wide in steps of 26. In a
        // 1200 px row the first starts at 1189 - 24 = 1165, the second at 1139 and the seventh at
        // 1009, just right of the publish button, which ends at 1000. An eighth would run into
        // that button.
        int right = cells[9].right() - 10;
        for (const TProjectListButtonDef &b : ProjectListActionButtons) {
            const QRect r(right - 24, cells[9].center().y() - 12, 24, 24);
            add(b.Name, b.Action, r, FEnabled[b.Action], ProjectListHint(b.Action));
            right -= 26;
        }
    }
    return parts;
}

QFont TFrameProjectItemRender::ButtonFont(const QFont &AFont, const QString &AText, int AWidth)
{
    // A caption wider than its button ("Contributors" in its 80 px column)
    // is drawn a little smaller rather than cut.
    const int room = AWidth - 4;
    // elidedText gives the text back unchanged when it fits, so a difference means that it would
    // be cut.
    const auto cut = [&](const QFont &AFontOf) {
        return QFontMetrics(AFontOf).elidedText(AText, Qt::ElideRight, room) != AText;
    };
    if (room <= 0 || !cut(AFont))
        return AFont;
    // Shrink in steps down to a size that still reads (9 px).
    QFont f = AFont;
    // QFontInfo gives the size really used in pixels; QFont::pixelSize() would be -1 for a font
    // set in points.
    int px = QFontInfo(AFont).pixelSize();
    // The caption may still be too wide at 9 px; Paint then elides it. A font that starts at 9 px
    // or less is not made smaller.
    while (px > 9 && cut(f))
        f.setPixelSize(--px);
    return f;
}

// Draws background, bottom line and parts. The painter belongs to the view and is used for other
// rows too, so its state is saved at the start and restored at the end.
void TFrameProjectItemRender::Paint(QPainter *APainter, const QRect &ARect) const
{
    APainter->save();
    APainter->fillRect(ARect, FSelected ? QColor(0xEA, 0xF2, 0xFE) : QColor(Qt::white));
    APainter->setPen(QColor(0xEEEEEE));
    APainter->drawLine(ARect.bottomLeft(), ARect.bottomRight());
    APainter->setRenderHint(QPainter::Antialiasing);
    for (const TPart &part : Parts(ARect)) {
        if (part.Name.startsWith(QLatin1String("Lab_"))) {
            const bool link = part.Name == QLatin1String("Lab_URL");
            QFont f = APainter->font();
            // The underline is set for the link cell and taken off again after the text, because
            // the painter's font carries over to the parts that follow.
            f.setUnderline(link);
            APainter->setFont(f);
            APainter->setPen(link ? QColor(0x2F7BF5) : QColor(0x333333));
            APainter->drawText(part.Rect, Qt::AlignVCenter | Qt::AlignLeft,
                               APainter->fontMetrics().elidedText(PartText(part.Name), Qt::ElideRight,
                                                                  part.Rect.width()));
            f.setUnderline(false);
            APainter->setFont(f);
        } else if (part.Name == QLatin1String("Img_State")) {
            APainter->setPen(Qt::NoPen);
            APainter->setBrush(QColor(0x3BB273));
            APainter->drawEllipse(part.Rect.adjusted(2, 2, -2, -2));
        } else if (part.Name == QLatin1String("Img_NoSync")) {
            APainter->setPen(QPen(QColor(0xF29D38), 2));
            APainter->setBrush(Qt::NoBrush);
            APainter->drawEllipse(part.Rect.adjusted(2, 2, -2, -2));
            APainter->drawText(part.Rect, Qt::AlignCenter, QStringLiteral("!"));
        } else {
            // The publish and team buttons have a caption and a white rounded frame; the other
            // buttons are a bare glyph.
            const bool wide = part.Name == QLatin1String("Btn_Publish") || part.Name == QLatin1String("Btn_Team");
            APainter->setPen(part.Enabled ? QColor(0x2F7BF5) : QColor(0xC8C8C8));
            APainter->setBrush(wide ? QColor(Qt::white) : Qt::NoBrush);
            if (wide)
                APainter->drawRoundedRect(part.Rect, 4, 4);
            // The icon buttons have no text in PartText, so an empty result leads to the glyph
            // from the button table.
            QString text = PartText(part.Name);
            if (text.isEmpty())
                for (const TProjectListButtonDef &b : ProjectListActionButtons)
                    if (part.Name == QLatin1String(b.Name))
                        text = b.Glyph;
            // ButtonFont may return a smaller font; the old one is put back below so that one long
            // caption does not shrink the parts after it.
            const QFont kept = APainter->font();
            APainter->setFont(ButtonFont(kept, text, part.Rect.width()));
            // The 4 px taken off here match the room ButtonFont measures with, so a caption that
            // it found to fit is not elided.
            APainter->drawText(part.Rect, Qt::AlignCenter,
                               APainter->fontMetrics().elidedText(text, Qt::ElideRight, part.Rect.width() - 4));
            APainter->setFont(kept);
        }
    }
    APainter->restore();
}

// The common way in for clicks, double-clicks and keys. It drops disabled actions. For a project
// with an ID the callback runs at once, so a dialog opened by the action runs inside this call.
void TFrameProjectItemRender::OnButtonClick(TSyncProjectAction AAction)
{
    if (!FProjectInfo || !FEnabled[AAction] || !FOnProjectAction)
        return;
    if (FProjectInfo->ID().isEmpty()) {
        // A local file's row may go with the action: act after the click.
        QPointer<TFrameProjectItemRender> self(this);
        // The timer is bound to this object and does not fire once it is gone. The project is read
        // again when the timer fires, since the row may have been given another one or none by
        // then.
        QTimer::singleShot(1, this, [self, AAction] {
            if (self && self->FProjectInfo && self->FOnProjectAction)
                self->FOnProjectAction(self->FProjectInfo.get(), AAction);
        });
        return;
    }
    FOnProjectAction(FProjectInfo.get(), AAction);
}

// ------------------------------------------------------------------ list item

TProjectListBoxItem::TProjectListBoxItem(QListWidget *AList)
    : QListWidgetItem(AList, KItemType), FItemRender(new TFrameProjectItemRender())
{
    // The same height as in the delegate's sizeHint; the two should change together.
    setSizeHint(QSize(0, TFrameProjectItemRender::KRowHeight));
    // The number under Qt::UserRole + 5 has no meaning of its own. It goes up each time because
    // QListWidgetItem::setData reports no change when the value stays the same, and then nothing
    // would be drawn again.
    FItemRender->OnChanged = [this] {
        // Any data change makes the view draw the row again.
        setData(Qt::UserRole + 5, data(Qt::UserRole + 5).toInt() + 1);
    };
}

TProjectListBoxItem::~TProjectListBoxItem()
{
    // OnChanged captures this item, so it is cleared before the render goes and cannot reach an
    // item that is being destroyed.
    FItemRender->OnChanged = nullptr;
    delete FItemRender;
}

// The delegate does not draw the item's text, but the list view's own type-to-find uses it. The
// title is read through ProjectInfo() because AValue is empty after the move.
void TProjectListBoxItem::SetProjectInfo(std::unique_ptr<TProjectInfo> AValue)
{
    FItemRender->SetProjectInfo(std::move(AValue));
    setText(ProjectInfo() ? ProjectInfo()->Title() : QString());
}

// ------------------------------------------------------------------ delegate

namespace {
// Finds the row's item through the list in the style option. The type is checked before the
// static_cast; another widget or a foreign item gives null, and the callers then fall back to the
// standard delegate.
TProjectListBoxItem *ProjectListItemOf(const QModelIndex &AIndex, const QWidget *AWidget)
{
    auto *list = qobject_cast<const QListWidget *>(AWidget);
    if (!list)
        return nullptr;
    QListWidgetItem *item = list->item(AIndex.row());
    return item && item->type() == TProjectListBoxItem::KItemType ? static_cast<TProjectListBoxItem *>(item)
                                                                   : nullptr;
}
} // namespace

void TProjectItemDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                 const QModelIndex &AIndex) const
{
    TProjectListBoxItem *item = ProjectListItemOf(AIndex, AOption.widget);
    if (!item) {
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
        return;
    }
    item->ItemRender()->Paint(APainter, AOption.rect);
}

QSize TProjectItemDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    Q_UNUSED(AOption)
    Q_UNUSED(AIndex)
    return QSize(0, TFrameProjectItemRender::KRowHeight);
}

// Turns the release of the left button into an action. True means the click has been used up,
// false leaves it to the view.
bool TProjectItemDelegate::editorEvent(QEvent *AEvent, QAbstractItemModel *AModel,
                                       const QStyleOptionViewItem &AOption, const QModelIndex &AIndex)
{
    TProjectListBoxItem *item = ProjectListItemOf(AIndex, AOption.widget);
    if (!item || AEvent->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
    auto *mouse = static_cast<QMouseEvent *>(AEvent);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // The first part under the pointer decides. Parts without an action are skipped, so a click on
    // plain text reaches the end and only selects the row.
    for (const TFrameProjectItemRender::TPart &part : item->ItemRender()->Parts(AOption.rect)) {
        if (part.Action < 0 || !part.Rect.contains(mouse->position().toPoint()))
            continue;
        // The mark of an unsynchronised file acts on a double-click only.
        if (part.Name == QLatin1String("Img_NoSync"))
            return false;
        // A disabled button does nothing but still uses up the click.
        if (part.Enabled)
            item->ItemRender()->OnButtonClick(TSyncProjectAction(part.Action));
        return true;
    }
    return false;
}

// Hints are shown for disabled buttons as well, since only the hint text and the position are
// tested.
bool TProjectItemDelegate::helpEvent(QHelpEvent *AEvent, QAbstractItemView *AView, const QStyleOptionViewItem &AOption,
                                     const QModelIndex &AIndex)
{
    TProjectListBoxItem *item = ProjectListItemOf(AIndex, AOption.widget);
    if (item && AEvent->type() == QEvent::ToolTip)
        for (const TFrameProjectItemRender::TPart &part : item->ItemRender()->Parts(AOption.rect))
            if (!part.Hint.isEmpty() && part.Rect.contains(AEvent->pos())) {
                HintManager()->ShowHintAt(AView->viewport(), part.Rect, part.Hint);
                return true;
            }
    return QStyledItemDelegate::helpEvent(AEvent, AView, AOption, AIndex);
}

// ------------------------------------------------------------------ window

TFormTeamProjectList::TFormTeamProjectList(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormTeamProjectList"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    // The width less the two 20 px margins below leaves 1200 px for header and rows, the figure
    // BuildHeader works with. Change these together.
    SetFormSize(1240, 650);
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(20, 10, 20, 14);
    auto *top = new QHBoxLayout;
    Edt_Search = new QLineEdit(ClientArea());
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->setFixedWidth(270);
    Lab_Search = new QLabel(Edt_Search);
    Lab_Search->setObjectName(QStringLiteral("Lab_Search"));
    // The label lies on top of the search field as its prompt, so clicks have to pass through it
    // to reach the field.
    Lab_Search->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_Search->setStyleSheet(QStringLiteral("color:#999999;"));
    Lab_Search->move(6, 4);
    top->addWidget(Edt_Search);
    top->addStretch(1);
    v->addLayout(top);
    Tmr_Search = new QTimer(this);
    // Each keystroke starts the timer anew, so Search runs once typing has paused for 100 ms and
    // not for each letter.
    Tmr_Search->setInterval(100);
    Tmr_Search->setSingleShot(true);
    Lay_Head = new QWidget(ClientArea());
    Lay_Head->setObjectName(QStringLiteral("Lay_Head"));
    Lay_Head->setFixedHeight(22);
    v->addWidget(Lay_Head);
    Lst_Project = new QListWidget(ClientArea());
    Lst_Project->setObjectName(QStringLiteral("Lst_Project"));
    // setItemDelegate does not take ownership; the list as parent is what deletes the delegate.
    Lst_Project->setItemDelegate(new TProjectItemDelegate(Lst_Project));
    Lst_Project->setSelectionMode(QAbstractItemView::SingleSelection);
    Lst_Project->setMouseTracking(true);
    Lst_Project->setFrameShape(QFrame::NoFrame);
    v->addWidget(Lst_Project, 1);
    // The cover and the message panel below are children of the list outside any layout, so their
    // geometry is set by hand whenever the list may have changed size.
    Lay_Modal = new QWidget(Lst_Project);
    Lay_Modal->setObjectName(QStringLiteral("Lay_Modal"));
    Lay_Modal->hide();
    Rect_Msg = new QWidget(Lst_Project);
    Rect_Msg->setObjectName(QStringLiteral("Rect_Msg"));
    auto *msg = new QVBoxLayout(Rect_Msg);
    Lab_Msg = new QLabel(Rect_Msg);
    Lab_Msg->setObjectName(QStringLiteral("Lab_Msg"));
    Lab_Msg->setAlignment(Qt::AlignCenter);
    Lab_Msg->setWordWrap(true);
    msg->addWidget(Lab_Msg);
    Rect_Msg->hide();
    Lay_NoProjectMembers = new QWidget(ClientArea());
    Lay_NoProjectMembers->setObjectName(QStringLiteral("Lay_NoProjectMembers"));
    auto *offer = new QHBoxLayout(Lay_NoProjectMembers);
    offer->setContentsMargins(0, 4, 0, 4);
    Lab_NoProjectMembers = new QLabel(Lay_NoProjectMembers);
    Lab_NoProjectMembers->setObjectName(QStringLiteral("Lab_NoProjectMembers"));
    Lab_NoProjectMembers->setWordWrap(true);
    // The text contains e-mail addresses that came from the service. Plain text keeps Qt from
    // guessing at rich text and reading markup in them.
    Lab_NoProjectMembers->setTextFormat(Qt::PlainText);
    Btn_AddNoProjectMembers = new QPushButton(Lay_NoProjectMembers);
    Btn_AddNoProjectMembers->setObjectName(QStringLiteral("Btn_AddNoProjectMembers"));
    offer->addWidget(Lab_NoProjectMembers, 1);
    offer->addWidget(Btn_AddNoProjectMembers);
    Lay_NoProjectMembers->hide();
    v->insertWidget(v->indexOf(Lst_Project), Lay_NoProjectMembers);
    auto *foot = new QHBoxLayout;
    Pb_Download = new QProgressBar(ClientArea());
    Pb_Download->setObjectName(QStringLiteral("Pb_Download"));
    Pb_Download->setMaximum(100);
    Pb_Download->setFixedWidth(300);
    Pb_Download->hide();
    foot->addWidget(Pb_Download);
    foot->addStretch(1);
    Btn_Refresh = new QPushButton(ClientArea());
    Btn_Refresh->setObjectName(QStringLiteral("Btn_Refresh"));
    Btn_Close = new QPushButton(ClientArea());
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    foot->addWidget(Btn_Refresh);
    foot->addWidget(Btn_Close);
    v->addLayout(foot);
    BuildHeader();

    // Messages, questions and dialogs go through these members instead of direct calls, so a
    // caller can put its own functions in their place after construction.
    ShowMessage = [](const QString &AText) { TAlert::Ok(AText); };
    ShowToast = [](const QString &AText) { TToast::ShowToast(AText); };
    ConfirmDelete = [](const QString &AText) {
        return TAlert::CheckInput(QString(), AText, QStringLiteral("delete"));
    };
    ConfirmReplace = [](QWidget *AOwner) {
        TFormForceDownloadTips tips(AOwner);
        const int r = tips.exec();
        return r == mrOk || r == mrYes;
    };
    ExecDialog = [](QDialog &ADialog) { return ADialog.exec(); };

    connect(Edt_Search, &QLineEdit::textChanged, this, [this] {
        Lab_Search->setVisible(Edt_Search->text().trimmed().isEmpty());
        Tmr_Search->start();
    });
    connect(Tmr_Search, &QTimer::timeout, this, [this] { Search(); });
    connect(Btn_Refresh, &QPushButton::clicked, this, [this] { RefreshList(); });
    connect(Btn_AddNoProjectMembers, &QPushButton::clicked, this, [this] { AddMembersWithoutProject(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Lst_Project, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // A double-click anywhere on a row opens its project, the mark of a local file included.
    // OnButtonClick still drops it when paDownload is disabled.
    connect(Lst_Project, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem *AItem) {
        if (AItem && AItem->type() == TProjectListBoxItem::KItemType)
            static_cast<TProjectListBoxItem *>(AItem)->ItemRender()->OnButtonClick(paDownload);
    });
    // Keys arrive at the window or at the list depending on the focus, so eventFilter has to watch
    // both.
    installEventFilter(this);
    Lst_Project->installEventFilter(this);
    InitStringResource();
}

TFormTeamProjectList::~TFormTeamProjectList()
{
    // Rows before the search copies: a row's project may be looked at.
    Lst_Project->clear();
}

void TFormTeamProjectList::InitStringResource()
{
    // Btn_Close is the last of the widgets used here that the constructor makes, so when it is set
    // the others are too.
    if (!Btn_Close)
        return;
    SetTitle(MessageStrs[msgTeamProjectListTitle]);
    Lab_Search->setText(MessageStrs[msgTeamProjectSearch]);
    Lab_Search->adjustSize();
    Lab_Msg->setText(MessageStrs[msgTeamProjectNoResults]);
    Btn_AddNoProjectMembers->setText(MessageStrs[msgEnterpriseProjectListAddContributors]);
    Btn_Refresh->setText(MessageStrs[msgRefresh]);
    Btn_Close->setText(MessageStrs[msgClose]);
}

void TFormTeamProjectList::BuildHeader()
{
    const QStringList texts = {MessageStrs[msgTeamProjectColName],
                               MessageStrs[msgTeamProjectColType],
                               MessageStrs[msgCloudPublishLastUpdateDate],
                               MessageStrs[msgTeamProjectColURL],
                               MessageStrs[msgMobilePreviewCodeTitle],
                               MessageStrs[msgPassword],
                               MessageStrs[msgEnterpriseContributors],
                               MessageStrs[msgState],
                               QString(),
                               QString()};
    // Taken from the rows' own widths, so the headings stay above their columns.
    const QList<int> &widths = TFrameProjectItemRender::ColumnWidths();
    int x = 0;
    const int designed = 1240 - 40;
    for (int i = 0; i < texts.size(); ++i) {
        // For the last column this gives 1200 - 1010 = 190 px, as in Parts for a row of the same
        // width.
        const int w = widths[i] > 0 ? widths[i] : designed - x;
        auto *cell = new QLabel(texts[i], Lay_Head);
        cell->setObjectName(QStringLiteral("Head_%1").arg(i));
        cell->setAlignment(Qt::AlignCenter);
        cell->setGeometry(x, 0, w, 22);
        cell->setStyleSheet(i == 0 ? QStringLiteral("border:0;border-bottom:1px solid #CCCCCC;")
                                   : QStringLiteral("border:0;border-bottom:1px solid #CCCCCC;"
                                                    "border-left:1px solid #CCCCCC;"));
        x += w;
    }
}

void TFormTeamProjectList::resizeEvent(QResizeEvent *AEvent)
{
    TFrm_Dialog::resizeEvent(AEvent);
    Lay_Modal->setGeometry(Lst_Project->rect());
    Rect_Msg->setGeometry(Lst_Project->rect());
}

void TFormTeamProjectList::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    Lay_Modal->setGeometry(Lst_Project->rect());
    Rect_Msg->setGeometry(Lst_Project->rect());
    // The list is loaded on the first show only; showing the window again keeps the rows and the
    // search text.
    if (!FShown) {
        FShown = true;
        RefreshList();
    }
}

// Null for an index outside the list, where QListWidget::item gives null, and for an item of
// another type.
TProjectListBoxItem *TFormTeamProjectList::Row(int AIndex) const
{
    QListWidgetItem *item = Lst_Project->item(AIndex);
    return item && item->type() == TProjectListBoxItem::KItemType ? static_cast<TProjectListBoxItem *>(item)
                                                                   : nullptr;
}

TProjectListBoxItem *TFormTeamProjectList::SelectedRow() const
{
    const QList<QListWidgetItem *> selected = Lst_Project->selectedItems();
    if (selected.isEmpty() || selected.first()->type() != TProjectListBoxItem::KItemType)
        return nullptr;
    return static_cast<TProjectListBoxItem *>(selected.first());
}

// Compares addresses and never reads through AProject, so it can be asked about a project whose
// row may already be gone. The clones in FProjectList are never found here.
TProjectListBoxItem *TFormTeamProjectList::RowOf(const TProjectInfo *AProject) const
{
    for (int i = 0; i < Lst_Project->count(); ++i)
        if (Row(i) && Row(i)->ProjectInfo() == AProject)
            return Row(i);
    return nullptr;
}

// isHidden looks at the cover's own state; isVisible would also be false whenever the window
// itself is not on screen.
bool TFormTeamProjectList::IsModalShown() const
{
    return !Lay_Modal->isHidden();
}

// The item adds itself to the list in its constructor and belongs to the list from then on. The
// project belongs to the row, so clearing the list destroys it and pointers to it go stale.
TProjectListBoxItem *TFormTeamProjectList::AddRow(std::unique_ptr<TProjectInfo> AProject)
{
    auto *row = new TProjectListBoxItem(Lst_Project);
    row->SetProjectInfo(std::move(AProject));
    QPointer<TFormTeamProjectList> self(this);
    row->SetOnProjectAction([self](TProjectInfo *AProject, TSyncProjectAction AAction) {
        if (self)
            self->DoProjectAction(AProject, AAction);
    });
    return row;
}

// Locks the window for the time a list is loading, closing included. Each way out of RefreshList
// must call it with false, or the window can no longer be closed.
void TFormTeamProjectList::SetBusy(bool AOn)
{
    FBusy = AOn;
    Btn_Refresh->setEnabled(!AOn);
    Btn_Close->setEnabled(!AOn);
    Lst_Project->setEnabled(!AOn);
    SetFormCanClose(!AOn);
    if (BtnCloseWin())
        BtnCloseWin()->setEnabled(!AOn);
    ShowModal(AOn);
}

void TFormTeamProjectList::ShowModal(bool AOn)
{
    Lay_Modal->setGeometry(Lst_Project->rect());
    Lay_Modal->setVisible(AOn);
    // The message panel is a sibling that may have been raised before, so the cover is brought
    // above it again.
    if (AOn)
        Lay_Modal->raise();
}

// Starts over: empties rows, clones and search, shows the local files at once, then asks for the
// account's team and role and at last for the projects on the service. These are added below the
// local ones when the reply comes.
void TFormTeamProjectList::RefreshList()
{
    Lst_Project->clear();
    SetBusy(true);
    FProjectList.clear();
    Rect_Msg->hide();
    ShowMembersWithoutProject({});
    // With signals on, clear() would start the search timer and a search would rebuild the rows
    // during loading. The prompt label is shown by hand because its update hangs on the same
    // signal.
    Edt_Search->blockSignals(true);
    Edt_Search->clear();
    Edt_Search->blockSignals(false);
    Lab_Search->show();
    Tmr_Search->stop();
    std::vector<std::unique_ptr<TProjectInfo>> local;
    TEnterpriseFileManager::I().GetLocalFileProjects(local);
    for (auto &p : local) {
        // The clone must be made before the move on the next line empties p.
        FProjectList.push_back(p->Clone());
        AddRow(std::move(p));
    }
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    QPointer<TFormTeamProjectList> self(this);
    // Used for the missing service and for a failed list request. It unlocks the window first and
    // shows the toast from a timer, after the current call has returned.
    auto fail = [self](const QString &AText) {
        if (!self)
            return;
        self->SetBusy(false);
        QTimer::singleShot(1, self, [self, AText] {
            if (self)
                self->ShowToast(AText);
        });
    };
    if (!requests) {
        fail(MessageStrs[msgEnterpriseProjectGetListFailedHint]);
        return;
    }
    const auto load = [self, requests, fail] {
        if (!self)
            return;
        requests->LoadProjectInfoList(
            self,
            [self](std::vector<std::unique_ptr<TProjectInfo>> &AProjects) {
                if (!self)
                    return;
                // Must come before setFocus below, because a disabled list cannot take the focus.
                self->SetBusy(false);
                for (auto &p : AProjects) {
                    if (!p)
                        continue;
                    self->FProjectList.push_back(p->Clone());
                    self->AddRow(std::move(p));
                }
                if (self->Lst_Project->count() > 0) {
                    self->Lst_Project->setCurrentRow(0);
                    self->Lst_Project->setFocus();
                }
                // Both look at the rows, so they run after the list has been filled.
                self->ExplainEmptyList();
                self->FindMembersWithoutProject();
            },
            fail);
    };
    // The account may have made or joined a team since it signed in: its team
    // and role are asked for again before the list offers team work.
    if (!TUserManager::HasInstance() || !TUserManager::I().CurrentUser()) {
        // Without a signed-in user there is no team or role to refresh, so the list is asked for
        // directly.
        load();
        return;
    }
    TUserManager::I().RefreshUserInfo(
        this,
        [load] {
            if (const TUserInfo *user = TUserManager::I().CurrentUser()) {
                // Role and team are set before load(), because each new row asks the access
                // manager for its flags as soon as it gets its project.
                TAccessManager::I().SetUserRoleInfo(user->EnterpriseInfo().FRole);
                TAccessManager::I().SetUserTeamID(user->EnterpriseInfo().FID);
            }
            load();
        },
        [load](const QString &) { load(); });
}

void TFormTeamProjectList::ExplainEmptyList()
{
    // A member of a team sees the projects that name them a contributor;
    // with none, the list says so instead of staying blank.
    TAccessManager &access = TAccessManager::I();
    // Nothing is said when there are rows, local files among them, when the user is in no team (ID
    // 0), or when the role opens all projects, since the hint about contributors would not fit
    // those cases.
    if (Lst_Project->count() > 0 || access.UserTeamID() == 0 || access.HaveTeamPermission(soProjectOpen))
        return;
    // Search uses the same label and sets its own text again before it shows the panel.
    Lab_Msg->setText(MessageStrs[msgEnterpriseProjectListNoContributorHint]);
    Rect_Msg->setGeometry(Lst_Project->rect());
    Rect_Msg->show();
    Rect_Msg->raise();
}

void TFormTeamProjectList::FindMembersWithoutProject()
{
    // Owners and admins (whose role opens every project), for projects of their own.
    TAccessManager &access = TAccessManager::I();
    if (access.UserTeamID() == 0 || !access.HaveTeamPermission(soProjectOpen))
        return;
    // Only projects of the user that exist on the service count; a local file has no contributors
    // to ask for.
    QStringList owned;
    for (int i = 0; i < Lst_Project->count(); ++i)
        if (TProjectListBoxItem *row = Row(i); row && row->ProjectInfo()->IsMine() && !row->ProjectInfo()->ID().isEmpty())
            owned << row->ProjectInfo()->ID();
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (owned.isEmpty() || !requests)
        return;
    auto *model = new TEnterpriseMemberManagerModel(this);
    QPointer<TFormTeamProjectList> self(this);
    model->RequestMemberList(
        [self, model, owned, requests](const QList<TEnterpriseMember> &AMembers) {
            model->deleteLater();
            if (!self)
                return;
            // Members whose team role opens no project see only the projects
            // that name them.
            QStringList waiting;
            // Addresses are compared in lower case, here and against the contributors below. The
            // signed-in user is left out, as are roles other than erMember and erGuest.
            for (const TEnterpriseMember &m : AMembers)
                if ((m.Role() == erMember || m.Role() == erGuest) && !TEnterpriseMemberManagerModel::IsSignedInUser(m))
                    waiting << m.Email().toLower();
            if (waiting.isEmpty())
                return;
            // The replies come one by one, so they share the counter and the list. With two owned
            // projects the counter goes 2, 1, 0; each successful reply strikes its contributors
            // from the list, and the one that reaches 0 shows who is left.
            auto left = std::make_shared<int>(int(owned.size()));
            auto unseen = std::make_shared<QStringList>(waiting);
            for (const QString &id : owned)
                requests->GetProjectMembers(
                    self, id,
                    [self, left, unseen](const QList<TEnterpriseMember> &AContributors, qint64) {
                        for (const TEnterpriseMember &c : AContributors)
                            unseen->removeAll(c.Email().toLower());
                        if (--*left == 0 && self)
                            self->ShowMembersWithoutProject(*unseen);
                    },
                    [left](const QString &) { --*left; });
        },
        [model](const QString &) { model->deleteLater(); });
}

void TFormTeamProjectList::ShowMembersWithoutProject(const QStringList &AEmails)
{
    // Kept for AddMembersWithoutProject, which sends these same addresses. An empty list hides the
    // offer, which is how RefreshList and a successful addition clear it.
    FMembersWithoutProject = AEmails;
    if (AEmails.isEmpty()) {
        Lay_NoProjectMembers->hide();
        return;
    }
    Lab_NoProjectMembers->setText(
        QString(MessageStrs[msgEnterpriseProjectListMembersWithoutProjectHint]).replace(QStringLiteral("%s"), AEmails.join(QStringLiteral(", "))));
    Lay_NoProjectMembers->show();
}

void TFormTeamProjectList::AddMembersWithoutProject()
{
    // Into the selected project when it is the user's, else the first of theirs.
    TProjectInfo *target = nullptr;
    if (TProjectListBoxItem *row = SelectedRow(); row && row->ProjectInfo()->IsMine())
        target = row->ProjectInfo();
    for (int i = 0; !target && i < Lst_Project->count(); ++i)
        if (TProjectListBoxItem *row = Row(i); row && row->ProjectInfo()->IsMine() && !row->ProjectInfo()->ID().isEmpty())
            target = row->ProjectInfo();
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!target || target->ID().isEmpty() || FMembersWithoutProject.isEmpty() || !requests)
        return;
    // Disabled until a reply comes, so that a second click cannot send the same addresses twice;
    // both replies enable it again.
    Btn_AddNoProjectMembers->setEnabled(false);
    QPointer<TFormTeamProjectList> self(this);
    requests->ProjectAddContributor(
        this, target->ID(), FMembersWithoutProject.join(u','),
        [self] {
            if (!self)
                return;
            self->Btn_AddNoProjectMembers->setEnabled(true);
            self->ShowMembersWithoutProject({});
        },
        [self](const QString &AText) {
            if (!self)
                return;
            self->Btn_AddNoProjectMembers->setEnabled(true);
            self->ShowMessage(AText);
        });
}

void TFormTeamProjectList::SelectionChanged()
{
    TProjectListBoxItem *selected = SelectedRow();
    // The access manager keeps one project role, that of the selected project, so it is set before
    // the rows take over the new selection. No selection counts as prMember.
    TAccessManager::I().SetUserProjectRoleInfo(selected && selected->ProjectInfo()->IsMine() ? prOwner : prMember);
    for (int i = 0; i < Lst_Project->count(); ++i)
        if (TProjectListBoxItem *row = Row(i))
            row->SetIsSelected(row == selected);
}

// Rebuilds the rows from the clones whose title contains the text, ignoring case; an empty text
// brings them all back. The old rows are destroyed, so project pointers taken from them must not
// be used afterwards.
void TFormTeamProjectList::Search()
{
    Tmr_Search->stop();
    const QLocale locale;
    const QString text = locale.toUpper(Edt_Search->text().trimmed());
    Lst_Project->clear();
    for (const auto &p : FProjectList)
        if (text.isEmpty() || locale.toUpper(p->Title()).contains(text))
            AddRow(p->Clone());
    Lab_Msg->setText(MessageStrs[msgTeamProjectNoResults]);
    Rect_Msg->setGeometry(Lst_Project->rect());
    Rect_Msg->setVisible(Lst_Project->count() == 0);
    if (!Rect_Msg->isHidden())
        Rect_Msg->raise();
    // No row is left selected after a search, so Delete and Return have nothing to act on until
    // the user picks a row.
    Lst_Project->clearSelection();
    Lst_Project->setCurrentItem(nullptr);
}

bool TFormTeamProjectList::CheckAction(TProjectInfo *AProject, TSyncProjectAction AAction)
{
    // The same rule as the row's buttons; a refusal is told by the access
    // manager.
    if (AProject->IsMine())
        return true;
    // The final true asks for the refusal to be told to the user, where Refresh passes false.
    return TAccessManager::I().HaveTeamProjectPermission(ProjectListOperation(AAction), AProject->TeamID(), true);
}

void TFormTeamProjectList::DoProjectAction(TProjectInfo *AProject, TSyncProjectAction AAction)
{
    // The order counts: RowOf shows that the project still belongs to a row before CheckAction
    // reads from it. A delayed click may arrive after the list has been rebuilt.
    if (!AProject || !RowOf(AProject) || !CheckAction(AProject, AAction))
        return;
    switch (AAction) {
    case paPublished:
        Publish(AProject);
        break;
    case paPassword: {
        TFormUpdateSharePassword dlg(this);
        dlg.SetProjectInfo(AProject);
        ExecDialog(dlg);
        break;
    }
    case paCopyURL:
        QApplication::clipboard()->setText(AProject->ShareURL());
        ShowToast(MessageStrs[msgCloudCopyURLSuccess]);
        break;
    case paCheck:
        // Only web addresses go to the browser, whatever the service sent.
        if (ProjectListIsWebAddress(AProject->ShareURL()))
            brim::platform::OpenExternal(QUrl(AProject->ShareURL().trimmed()).toString());
        break;
    case paDownload:
        OpenProject(AProject, false);
        break;
    case paHistory: {
        ITeamProjectRequests *requests = ITeamProjectRequests::I();
        if (!requests) {
            ShowMessage(MessageStrs[msgMainFeatureNotAvailable]);
            break;
        }
        QPointer<TFormTeamProjectList> self(this);
        // The chosen version arrives as a file and leaves through HandOver like a download, which
        // also closes this window.
        requests->ShowProjectHistoryVersion(this, AProject->ID(), AProject->Title(), [self](const QString &AFile) {
            if (self)
                self->HandOver(AFile);
        });
        break;
    }
    case paRemove:
        RemoveProject(AProject);
        break;
    case paReview: {
        TFormSendReview dlg(this);
        dlg.SetTeamProjectInfo(AProject);
        ExecDialog(dlg);
        break;
    }
    case paTeam:
        ShowContributors(AProject);
        break;
    case paReplace:
        OpenProject(AProject, true);
        break;
    }
}

void TFormTeamProjectList::Publish(TProjectInfo *AProject)
{
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests) {
        ShowMessage(MessageStrs[msgMainFeatureNotAvailable]);
        return;
    }
    ShowModal(true);
    QPointer<TFormTeamProjectList> self(this);
    requests->PublishedProject(
        this, AProject,
        [self] {
            // Success only lifts the cover; this method itself changes neither the project nor its
            // row.
            if (self)
                self->ShowModal(false);
        },
        [self](const QString &AText) {
            if (!self)
                return;
            self->ShowModal(false);
            self->ShowMessage(AText);
        });
}

void TFormTeamProjectList::ShowContributors(TProjectInfo *AProject)
{
    TEnterpriseProjectInfo info;
    info.FServerID = AProject->ID();
    info.FTitle = AProject->Title();
    info.FIsMine = AProject->IsMine();
    info.FTeamID = AProject->TeamID();
    TFrm_EnterpriseProjectContributors dlg(this);
    QPointer<TFormTeamProjectList> self(this);
    dlg.OnChangeOwner = [self](qint64 AOwner) {
        if (!self)
            return;
        // The row is looked up when the owner changes instead of keeping AProject in the callback.
        if (TProjectListBoxItem *row = self->SelectedRow()) {
            const qint64 me = TEnterpriseMemberManagerModel::SignedInUserID();
            // An ID of 0 means that nobody is signed in; without this test an owner of 0 would
            // make the project count as the user's own.
            row->ProjectInfo()->SetIsMine(me != 0 && AOwner == me);
            row->Refresh();
        }
    };
    dlg.SetProjectInfo(info);
    ExecDialog(dlg);
}

// Opens the local copy when there is one, otherwise downloads. With AReplace it asks first and
// downloads even over an existing copy, at the same path. A local file without an ID is looked up
// by its own path and never downloaded.
void TFormTeamProjectList::OpenProject(TProjectInfo *AProject, bool AReplace)
{
    if (AReplace && !ConfirmReplace(this))
        return;
    ShowModal(true);
    Lst_Project->setEnabled(false);
    QString local = AProject->ID().isEmpty() ? AProject->LocalPath()
                                             : TEnterpriseFileManager::I().GetFilePathBySyncID(AProject->ID());
    // The file manager may know a path whose file has since been removed; it then counts as having
    // no local copy.
    if (!local.isEmpty() && !QFileInfo::exists(local))
        local.clear();
    if (!local.isEmpty() && !AReplace) {
        HandOver(local);
        return;
    }
    auto stop = [this] {
        ShowModal(false);
        Lst_Project->setEnabled(true);
    };
    if (AProject->ID().isEmpty()) {
        // A local file that is gone has nothing on the service to fetch.
        stop();
        return;
    }
    QString target = local;
    // Without a local copy a new path is made, with a fresh UUID passed along. When replacing, the
    // target stays the existing file.
    if (target.isEmpty()) {
        try {
            // The name comes from the title the service sent: the file
            // manager keeps it inside the team folder.
            target = TEnterpriseFileManager::I().MakeFilePath(
                AProject->Title(), QUuid::createUuid().toString(QUuid::WithoutBraces), AProject->ID());
        } catch (const std::exception &) {
            stop();
            return;
        }
    }
    Download(AProject->ID(), target);
}

// Asks for the address, loads into a side file, checks the content and writes the target, each
// step started by the success of the one before. The caller has already covered and disabled the
// list, so each end has to undo that, through fail or HandOver.
void TFormTeamProjectList::Download(const QString &AProjectID, const QString &ATarget)
{
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests) {
        ShowModal(false);
        Lst_Project->setEnabled(true);
        ShowMessage(MessageStrs[msgMainFeatureNotAvailable]);
        return;
    }
    QPointer<TFormTeamProjectList> self(this);
    auto fail = [self](const QString &AText) {
        if (!self)
            return;
        self->Lst_Project->setEnabled(true);
        self->ShowModal(false);
        self->Pb_Download->setValue(0);
        self->Pb_Download->hide();
        self->ShowMessage(AText);
    };
    // The download goes beside the target; only a whole, valid project
    // replaces it, so a failure keeps the local copy and its changes.
    const QString part = ATarget + QStringLiteral(".download");
    requests->GetProjectDownloadURL(
        this, AProjectID,
        [self, fail, part, ATarget](const QString &AURL) {
            if (!self)
                return;
            ITeamProjectRequests *requests = ITeamProjectRequests::I();
            // Clears away what an earlier, broken download may have left under this name.
            QFile::remove(part);
            requests->DownloadProject(
                self, AURL, part,
                [self, fail, part, ATarget] {
                    if (!self)
                        return;
                    QFile file(part);
                    QByteArray bytes;
                    if (file.open(QIODevice::ReadOnly))
                        bytes = file.readAll();
                    file.close();
                    // The content is in memory by now, so the side file goes before the checks and
                    // none of the exits below has to remove it. It is closed first because Windows
                    // does not remove an open file.
                    QFile::remove(part);
                    try {
                        // Throws when the bytes are not a valid project, and the target has not
                        // been touched at that point.
                        CheckProjectContainer(bytes);
                    } catch (const std::exception &) {
                        fail(MessageStrs[msgTeamProjectDownloadInvalid]);
                        return;
                    }
                    QString error;
                    if (!WriteFileAtomic(ATarget, bytes, &error)) {
                        fail(error.isEmpty() ? MessageStrs[msgEnterpriseProjectDownloadFailedHint] : error);
                        return;
                    }
                    self->HandOver(ATarget);
                },
                [self](int APercent) {
                    if (!self)
                        return;
                    // The bar appears with the first progress report; fail and HandOver set it
                    // back to 0 and hide it.
                    self->Pb_Download->show();
                    self->Pb_Download->setValue(APercent);
                },
                [fail, part](const QString &AText) {
                    QFile::remove(part);
                    fail(AText);
                });
        },
        fail);
}

// The shared end for a local copy, a download and a version from the history. The window is
// unlocked first, then the receiver gets the file name while the dialog is still open, and
// done(mrOk) closes it last.
void TFormTeamProjectList::HandOver(const QString &AFileName)
{
    ShowModal(false);
    Lst_Project->setEnabled(true);
    Pb_Download->setValue(0);
    Pb_Download->hide();
    if (OnOpenDownloadProject)
        OnOpenDownloadProject(AFileName);
    done(mrOk);
}

// Refuses a project that is open, asks the user, then removes. A local file goes straight to
// Removed; a project with an ID goes there only after the service has confirmed.
void TFormTeamProjectList::RemoveProject(TProjectInfo *AProject)
{
    const bool hasID = !AProject->ID().isEmpty();
    // A project with an ID is matched by it. A local file is matched through QFileInfo, which
    // compares the files and not the spelling of their paths.
    const bool open = hasID ? AProject->ID() == OpenProjectID
                            : (!OpenProjectFileName.isEmpty()
                               && QFileInfo(AProject->LocalPath()) == QFileInfo(OpenProjectFileName));
    if (open) {
        ShowMessage(MessageStrs[msgTeamProjectDeleteOpenRefused]);
        return;
    }
    if (!ConfirmDelete(hasID ? MessageStrs[msgTeamProjectDeleteCloudQuery]
                             : MessageStrs[msgTeamProjectDeleteLocalQuery]))
        return;
    if (!hasID) {
        Removed(AProject);
        return;
    }
    ITeamProjectRequests *requests = ITeamProjectRequests::I();
    if (!requests) {
        ShowMessage(MessageStrs[msgMainFeatureNotAvailable]);
        return;
    }
    // The whole window is disabled until the reply, so the rows cannot be changed under the
    // pending request. Removed and the failure reply both enable it again.
    setEnabled(false);
    ShowModal(true);
    QPointer<TFormTeamProjectList> self(this);
    requests->RemoveCloudProject(
        this, AProject->ID(),
        [self, AProject] {
            if (self)
                self->Removed(AProject);
        },
        [self](const QString &AText) {
            if (!self)
                return;
            self->ShowModal(false);
            self->setEnabled(true);
            self->ShowMessage(AText);
        });
}

void TFormTeamProjectList::Removed(TProjectInfo *AProject)
{
    setEnabled(true);
    ShowModal(false);
    // The reply carries a plain pointer, so the row is looked up before anything is read from the
    // project. If it is gone, neither files nor rows are touched.
    TProjectListBoxItem *row = RowOf(AProject);
    if (!row)
        return;
    const QString id = AProject->ID();
    const QString localPath = AProject->LocalPath();
    if (id.isEmpty())
        TEnterpriseFileManager::I().DeleteFileByFilePath(localPath);
    else
        TEnterpriseFileManager::I().DeleteFileBySyncID(id);
    // The search copy goes too, so that no later search shows it again.
    for (auto it = FProjectList.begin(); it != FProjectList.end(); ++it)
        if (id.isEmpty() ? (*it)->ID().isEmpty() && (*it)->LocalPath() == localPath : (*it)->ID() == id) {
            // erase makes the iterator invalid, so the loop has to end here. Local files have no
            // ID to tell them apart and are matched by path.
            FProjectList.erase(it);
            break;
        }
    int index = Lst_Project->row(row);
    // takeItem hands the item over to the caller, so it has to be deleted. AProject goes with it
    // and must not be read below this line.
    delete Lst_Project->takeItem(index);
    if (Lst_Project->count() > 0) {
        // The selection stays at the same place: removing index 1 selects the row that moved up,
        // and removing index 4 of five rows gives min(4, 3) = 3, the new last row.
        index = qMin(index, Lst_Project->count() - 1);
        Lst_Project->setCurrentRow(index);
    }
    Lst_Project->setFocus();
    // Sent last, when the row and the search copy are gone, so that observers meet the finished
    // state.
    TeamProjectRemovedMessages()->NotifyObservers(new TBrimTeamProjectRemovedMessage(), true);
}

// Delete removes the selected project, Return and Enter open it, and "/" moves to the search
// field. Events that are not used go on to the base class.
bool TFormTeamProjectList::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::KeyPress && (AObject == this || AObject == Lst_Project)) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        TProjectListBoxItem *row = SelectedRow();
        // The keys do nothing while the list is disabled or covered, so they cannot start a second
        // action during a request.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row
            && Lst_Project->isEnabled() && !IsModalShown()) {
            // The keys pass the same permission check as the buttons.
            row->ItemRender()->Refresh();
            const TSyncProjectAction action = key->key() == Qt::Key_Delete ? paRemove : paDownload;
            // A disabled action is not run; CheckAction is called instead for its message, so the
            // user learns of a missing permission.
            if (row->ItemRender()->IsActionEnabled(action))
                row->ItemRender()->OnButtonClick(action);
            else
                CheckAction(row->ProjectInfo(), action);
            return true;
        }
        // Inside the search field "/" is an ordinary character. Elsewhere the event is used up, so
        // the key moves the focus without being typed into the field.
        if (key->text() == QLatin1String("/") && !Edt_Search->hasFocus()) {
            Edt_Search->setFocus();
            return true;
        }
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}
