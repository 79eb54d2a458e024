#pragma once
// The strip of sixteen small buttons at the top of the properties tab: z-order,
// size matching, alignment and distribution of the selected components. The
// geometry itself is the active group's; the strip only decides which buttons
// apply to a selection and routes the clicks.
#include "components/core/UBrimGroup.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class TBrimComponent;
class TBrimPageWorker;
class TVXSpeedButton;
class QHBoxLayout;

// What a layout button does: one mode of one of the group's three operations.
enum class TLayoutButtonKind {
    lbZOrder,
    lbAlignment,
    lbSize
};

class TLayoutPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TLayoutPanel(QWidget *AOwner = nullptr);

    // Hover hints: the message text, and for the first twelve buttons the
    // shortcut of the matching main-window action in parentheses.
    void InitialHints();
    // Stores the selection and sets which buttons are enabled.
    void Update(const QList<TBrimComponent *> &ASelection);

    // The worker whose active group the buttons act on; none disables the clicks.
    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    void SetPageWorker(TBrimPageWorker *AWorker) { FPageWorker = AWorker; }
    // The shortcut text of a main-window action by name (empty when it has
    // none); set by the main window before the hints are applied.
    std::function<QString(const QString &AActionName)> ShortcutOf;

    TVXSpeedButton *Spd_HoriShrink = nullptr;
    TVXSpeedButton *Spd_HoriGrow = nullptr;
    TVXSpeedButton *Spd_VertShrink = nullptr;
    TVXSpeedButton *Spd_VertGrow = nullptr;
    TVXSpeedButton *Spd_Left = nullptr;
    TVXSpeedButton *Spd_Right = nullptr;
    TVXSpeedButton *Spd_Center = nullptr;
    TVXSpeedButton *Spd_Top = nullptr;
    TVXSpeedButton *Spd_Bottom = nullptr;
    TVXSpeedButton *Spd_Middle = nullptr;
    TVXSpeedButton *Spd_EqualSpaceVert = nullptr;
    TVXSpeedButton *Spd_EqualSpaceHori = nullptr;
    QWidget *Lay_Com_ZOrder = nullptr;
    TVXSpeedButton *Spd_BringtoFront = nullptr;
    TVXSpeedButton *Spd_SendToBack = nullptr;
    TVXSpeedButton *Spd_BringForward = nullptr;
    TVXSpeedButton *Spd_BackForward = nullptr;
    QWidget *Layout1 = nullptr;

    // The sixteen buttons in declaration order.
    QList<TVXSpeedButton *> Buttons() const;

    // The facade the buttons call; each acts on the worker's active group
    // (which records the undo step) and does nothing without a worker.
    void Edit_Com_ZOrder(TComsZOrderMode AMode);
    void Edit_Com_Alignment(TComsAlignment AMode);
    void Edit_Com_Size(TComsSizeMode AMode);

private:
    struct TButtonRow
    {
        TVXSpeedButton *TLayoutPanel::*Button;
        TLayoutButtonKind Kind;
        int Mode;
        int Message;
        const char *ActionName; // empty: no shortcut in the hint
        const char *Glyph;
    };
    static const QList<TButtonRow> &Rows();
    TVXSpeedButton *MakeButton(QWidget *AParent, const TButtonRow &ARow);
    void ButtonClick(const TButtonRow &ARow);
    QList<TBrimComponent *> Selection() const;

    QList<QPointer<TBrimComponent>> FSelComs;
    TBrimPageWorker *FPageWorker = nullptr;
};
