#pragma once
// What the composite combo box needs of the list it drops down. The "List"
// component (a library above the basic components) implements it; the box
// reaches its list only through this and the text component base, and
// treats a list without it as a plain part it only lays out.
#include "platform/PlatformControl.h"
#include "resources/UBrimTypes.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

using TDropDownChangeEvent = std::function<void(QObject *Sender)>;
// A press on the list, in the list's own coordinates.
using TDropDownMouseDownEvent =
    std::function<void(QObject *Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;

class IBrimComboDropDownList
{
public:
    virtual ~IBrimComboDropDownList() = default;
    // The list's text: one row per line.
    virtual QString GetListText() = 0;
    virtual void SetListText(const QString &AValue) = 0;
    // The rows, one per line of the text.
    virtual QStringList GetRows() = 0;
    // The selected row; -1 for none.
    virtual int GetSelectedIndex() = 0;
    virtual void SetSelectedIndex(int AValue) = 0;
    // The row height (Value) and the least it may be (Min); owned by the list.
    virtual TRange *GetItemHeight() = 0;
    // Raised when the selected row changed (by the user or SetSelectedIndex).
    virtual void SetOnChange(TDropDownChangeEvent AEvent) = 0;
    // Called on a press on the list before its own handling; empty: none.
    virtual void SetOnMouseDown(TDropDownMouseDownEvent AEvent) = 0;
    virtual void SetInterlaceColor(TAlphaColor AValue) = 0;
    virtual void SetIsInterlace(bool AValue) = 0;
    // Drawn as the drop-down of a combo box.
    virtual void SetIsInComboBoxChild(bool AValue) = 0;
    // Whether the list reports its property changes to the property panel.
    virtual void SetIsChangePropInspector(bool AValue) = 0;
    // The font its rows are drawn with (its text size, family and styles),
    // as it sets up its canvas before drawing.
    virtual QFont GetRowFont() = 0;
};
