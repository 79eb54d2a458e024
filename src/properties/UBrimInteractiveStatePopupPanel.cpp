/*
 * Shows a popup panel that edits one property of the last selected component once per interaction
 * state, with a check box and an editor on each row. Popup records the property and source button,
 * discards the previous panel, has BuildPanel fill a new one and hooks mouse presses, so that a
 * press elsewhere leads to Close. Each row works on its own state object, and CheckBoxChange
 * updates that object before the builder dispatches the change. The builder's component list must
 * not be empty when a panel is built.
 */
#include "properties/UBrimInteractiveStatePopupPanel.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComStates.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/URootUI.h"
#include "pcommon/language/UMessageID.h"
#include "platform/ShellLauncher.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropertyBuilder.h"
#include "properties/UBrimPropertyControl.h"
#include "resources/UAppRes.h"
#include "resources/UURLHelper.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Returns a reference to the pointer, so that I() can fill it and the post routine can delete and
// reset the same variable.
TBrimPropStateManager *&Instance()
{
    static TBrimPropStateManager *instance = nullptr;
    return instance;
}

constexpr quintptr HookKey = 0x57A7E;

} // namespace

TBrimPropStateManager::TBrimPropStateManager() : FBuilder(std::make_unique<TPropertyValueBuidler>()) {}

// The hook goes first because its handler captures this. The panel pointer reads null if the host
// has already destroyed the panel as its child, and deleting null does nothing.
TBrimPropStateManager::~TBrimPropStateManager()
{
    Unhook();
    delete FMainPanel.data();
}

// Creates the manager on first use. The post routine deletes it while the QCoreApplication is
// being destroyed, not during static destruction.
TBrimPropStateManager *TBrimPropStateManager::I()
{
    if (!Instance())
    {
        Instance() = new TBrimPropStateManager;
        qAddPostRoutine([] {
            delete Instance();
            Instance() = nullptr;
        });
    }
    return Instance();
}

QWidget *TBrimPropStateManager::HostForm() const
{
    if (FHostForm)
        return FHostForm;
    if (QWidget *main = GetMainForm())
        return main;
    return FsourceButton ? FsourceButton->window() : nullptr;
}

// A second call with the same property name closes the open panel, whichever button it comes from;
// another name rebuilds the panel for that property. The toggle is tested before the builder's
// busy check, so an open panel can still be closed when opening is refused.
void TBrimPropStateManager::Popup(const QString &APropName, TStateButton *ASourceBtn, const QPointF &APos)
{
    if (FBuilder->ComList().isEmpty())
        return;
    if (FIsPopup && FPropertyName == APropName)
    {
        Close();
        return;
    }
    if (FBuilder->IsPropNotifyPageWorker())
        return;
    FIsPopup = true;
    FsourceButton = ASourceBtn;
    // The button's rectangle is kept in host coordinates, the same system as the panel's geometry,
    // so FormMouseDown can test one point against both.
    QWidget *host = HostForm();
    if (ASourceBtn && host)
        FStateButtonRect = QRectF(ASourceBtn->mapTo(host, QPoint(0, 0)), QSizeF(ASourceBtn->size()));
    else
        FStateButtonRect = QRectF();
    FPropertyName = APropName;
    // Deletion is deferred because this call may come from an event of the old panel's own
    // children. The pointer is cleared at once, so nothing below uses the old panel.
    if (FMainPanel)
        FMainPanel->deleteLater();
    FMainPanel = nullptr;
    FBuilder->ClearPropObjects();
    BuildPanel(APos);
    FMainPanel->show();
    FMainPanel->raise();
    FMainPanel->setCursor(Qt::ArrowCursor);
    // Without a button rectangle no hook is set, and presses outside the panel do not close it
    // through FormMouseDown.
    if (!FStateButtonRect.isEmpty())
    {
        RootUI()->Manager()->HookMouseDown(
            TMouseEvent(this, HookKey,
                        [this](QObject *s, Qt::MouseButton b, Qt::KeyboardModifiers m, float x, float y) {
                            FormMouseDown(s, b, m, x, y);
                        }),
            false, false, false);
        FHooked = true;
    }
}

// Presses inside the panel or on the source button are ignored. If a press on the button closed
// the panel here, a Popup call from the same click would find FIsPopup false and open it again
// instead of toggling it.
void TBrimPropStateManager::FormMouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float X, float Y)
{
    const QPointF p(X, Y);
    if (FMainPanel && FMainPanel->geometry().contains(p.toPoint()))
        return;
    if (FStateButtonRect.contains(p))
        return;
    Close();
}

// The event passed here carries the same owner and key as the one hooked in Popup; it needs no
// handler. FHooked makes repeated calls harmless.
void TBrimPropStateManager::Unhook()
{
    if (!FHooked)
        return;
    RootUI()->Manager()->UnHookMouseDown(TMouseEvent(this, HookKey, {}));
    FHooked = false;
}

// Unhooks even when no popup is open. The panel is only hidden, since the call may come from its
// own close button; it is deleted by the next Popup or the destructor.
void TBrimPropStateManager::Close()
{
    Unhook();
    if (!FIsPopup)
        return;
    if (FsourceButton && !FBuilder->ComList().isEmpty())
        FsourceButton->RefreshFlag(FBuilder->ComList().last());
    if (FMainPanel)
        FMainPanel->hide();
    FIsPopup = false;
}

// Boxes destroyed along with an earlier panel are skipped, so the result can be shorter than the
// stored list.
QList<TStateCheckBox *> TBrimPropStateManager::StateCheckBoxes() const
{
    QList<TStateCheckBox *> boxes;
    for (const QPointer<TStateCheckBox> &box : FStateBoxes)
        if (box)
            boxes.append(box);
    return boxes;
}

// Builds the hidden panel in three steps: size and placement, title bar, then one row per
// supported state. Popup must have set the property name and button rectangle and cleared the
// builder's property objects.
void TBrimPropStateManager::BuildPanel(const QPointF &APos)
{
    QWidget *host = HostForm();
    TBrimComponent *com = FBuilder->ComList().last();
    const QList<TBrimComStateReco> &states = com->StatesSupported();

    FStateBoxes.clear();
    auto *panel = new TMainPanel(host);
    FMainPanel = panel;
    panel->hide();
    panel->SetFill(QColor::fromRgba(0xFF505050));
    panel->SetStroke(QColor::fromRgba(0xFF393939));
    panel->SetCalloutLength(6);
    panel->SetCalloutWidth(10);
    panel->SetCalloutOffset(12);
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setOffset(0, 24);
    shadow->setColor(QColor(0, 0, 0, int(std::lround(0.15 * 255))));
    shadow->setBlurRadius(1.2 * 10);
    panel->setGraphicsEffect(shadow);
    // A row is 22 high plus 8 of spacing. Three states give 34 + 90 = 124; two give 94, which is
    // raised to 98.
    const int lineHeight = 22 + 8;
    const int height = qMax(98, 1 + 6 + 1 + 20 + 6 + int(states.size()) * lineHeight);
    panel->resize(280, height);

    // Placement: below the point, or above the button when it would leave
    // the form; kept 4 inside the form's right edge.
    const double clientW = host ? host->width() : 1e6;
    const double clientH = host ? host->height() : 1e6;
    const double buttonH = FStateButtonRect.height();
    const double buttonW = FStateButtonRect.width();
    double top = APos.y();
    bool pointDown = false;
    // With a host 600 high, a point at y 500, a panel of 124 and a button of 20, 624 exceeds 598,
    // so top becomes 356 and the panel ends at 480.
    if (top + height > clientH - 2)
    {
        top = APos.y() - height - buttonH;
        pointDown = true;
    }
    double left = APos.x();
    if (left + 280 > clientW - 4)
        left = clientW - 4 - 280;
    // The callout offset is measured from the panel's left edge, so it must make up for any shift.
    // In a host 1000 wide, a point at x 900 gives left 716 and base 184; a button 20 wide adds 5,
    // making 189. An unshifted panel moves 12 to the left, so its base is 12.
    double base = APos.x() - left;
    if (APos.x() == left)
    {
        left -= 12;
        base = 12;
    }
    panel->SetCalloutPosition(pointDown ? TCalloutPosition::Bottom : TCalloutPosition::Top);
    panel->SetCalloutOffset(base + std::round((buttonW - 10) / 2));
    panel->move(int(std::round(left)), int(std::round(top)));

    auto *outer = new QVBoxLayout(panel);
    // The side with the callout gets 6 more, the callout's length, to keep the content out of it.
    outer->setContentsMargins(1, pointDown ? 1 : 7, 1, pointDown ? 7 : 1);
    auto *client = new QWidget(panel);
    outer->addWidget(client);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBar = new QWidget(client);
    titleBar->setFixedHeight(20);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(6, 0, 0, 0);
    titleRow->setSpacing(0);
    auto *title = new QLabel(titleBar);
    // This title remains only when the component supports no states; otherwise the first row
    // replaces it.
    const TPropMapEntry *entry = FBuilder->PropObjects().isEmpty() ? TPropMap::GetItem(FPropertyName) : nullptr;
    title->setText(MessageStrs[msgState] + QStringLiteral(" - ") + (entry ? entry->Title : QString()));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setObjectName(QStringLiteral("StateTitle"));
    titleRow->addWidget(title, 1);
    auto *help = new TVXSpeedButton(titleBar);
    help->setFixedWidth(22);
    help->SetBitmapSize(12);
    help->SetHoverAlpha(0.5);
    if (const QImage *img = GetResourceManager().GetPicRes(QStringLiteral("help")))
        help->SetBitmap(*img);
    help->setToolTip(MessageStrs[msgStateWhatIsState]);
    QObject::connect(help, &QAbstractButton::clicked, help,
                     [] { brim::platform::OpenExternal(TURLHelper::WebLink(wlHelpInteractionStates)); });
    titleRow->addWidget(help);
    titleRow->addSpacing(2);
    auto *close = new TVXSpeedButton(titleBar);
    close->setFixedWidth(22);
    close->SetBitmapSize(11);
    close->SetHoverAlpha(0.5);
    if (const QImage *img = GetResourceManager().GetPicRes(QStringLiteral("winClose_b_small")))
        close->SetBitmap(*img);
    QObject::connect(close, &QAbstractButton::clicked, close, [this] { Close(); });
    titleRow->addWidget(close);
    column->addWidget(titleBar);
    column->addSpacing(6);

    for (int i = 0; i < states.size(); ++i)
    {
        const TBrimComStateReco &reco = states[i];
        auto *line = new QWidget(client);
        line->setFixedHeight(22);
        auto *lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(4, 0, 0, 0);
        lineRow->setSpacing(0);
        auto *box = new TStateCheckBox(line);
        box->setFixedWidth(24);
        lineRow->addWidget(box);
        auto *row = new TPropLayout(line);
        row->LeftLayout->hide();
        row->setContentsMargins(8, 0, 8, 0);
        lineRow->addWidget(row, 1);
        auto *caption = new QLabel(reco.Caption, row);
        caption->setFixedWidth(90);
        caption->setWordWrap(false);
        caption->setStyleSheet(QStringLiteral("color: white;"));
        row->EditorLayout()->addWidget(caption);
        row->EditorLayout()->addSpacing(4);

        // The stored state is copied into a fresh object, so edits in the row do not write to the
        // component's stored state directly.
        TBrimComState *stored = com->States().FindItem(FPropertyName, reco.StateType);
        TBrimPropObject *obj = FBuilder->AddPropObject(com, FPropertyName);
        if (i == 0)
            title->setText(MessageStrs[msgState] + QStringLiteral(" - ") + obj->Entry()->Title);
        if (obj->Entry()->IsSupportState)
        {
            auto *state = new TBrimComState(FPropertyName, reco.StateType);
            if (stored)
            {
                state->SetIsChecked(stored->IsChecked());
                state->SetValue(stored->Value());
            }
            obj->SetState(state);
        }
        QWidget *editor = FBuilder->CreatePropControl(row, FPropertyName);
        FBuilder->AssignValueToPropControl(editor, obj);
        // With nothing stored, the state starts unchecked and takes the property object's current
        // value, so that checking the box starts from what the editor shows.
        if (obj->State() && !stored)
        {
            obj->State()->SetIsChecked(false);
            obj->State()->SetValue(obj->Value());
        }
        FStateBoxes.append(box);
        box->Obj = obj;
        box->PropLayout = row;
        // The mark is set with the flag down and before the signal is connected, so filling the
        // panel dispatches no change.
        IsNeedCheckBoxChange = false;
        box->setChecked(obj->State() && obj->State()->IsChecked());
        IsNeedCheckBoxChange = true;
        row->setEnabled(box->isChecked());
        QObject::connect(box, &QCheckBox::toggled, box, [this, box] { CheckBoxChange(box); });
        column->addWidget(line);
        column->addSpacing(8);
    }
    column->addStretch(1);
}

// The state takes the new mark and current value before the dispatch, so receivers see them up to
// date. A property without a state object still switches its row and is dispatched.
void TBrimPropStateManager::CheckBoxChange(TStateCheckBox *ABox)
{
    if (!IsNeedCheckBoxChange || !ABox->Obj)
        return;
    ABox->PropLayout->setEnabled(ABox->isChecked());
    if (TBrimComState *state = ABox->Obj->State())
    {
        state->SetIsChecked(ABox->isChecked());
        state->SetValue(ABox->Obj->Value());
    }
    FBuilder->__DispatchPropStateChange(ABox->Obj);
}
