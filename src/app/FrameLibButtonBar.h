#pragma once
// The 24-pixel strip above the left panel's library area: four buttons choose
// the library shown (components, icons, masters, the user's libraries), a
// fifth expands or restores the library area.
#include "resources/UGlobalTypes.h"

#include <QWidget>
#include <functional>

class QLabel;

class TFrame_LibButtonBar : public QWidget
{
    Q_OBJECT
public:
    using TLibTypeChanged = std::function<void(TLibType)>;

    explicit TFrame_LibButtonBar(QWidget *parent = nullptr);

    TLibType LibType() const { return FLibType; }
    void SetLibType(TLibType Value);
    TLibsExpandState LibsExpandState() const { return FLibsExpandState; }
    void SetLibsExpandState(TLibsExpandState Value);
    // Re-applies the hints after a language change.
    void ResetString();
    bool IsBlocked() const { return FIsBlocked; }

    TLibTypeChanged OnLibTypeChanged;
    TLibTypeChanged LibTypeChangedProc;
    std::function<void(TLibsExpandState)> OnLibsExpandStateChageProc;

    QWidget *Rect_Title = nullptr;
    QWidget *Rect_Components = nullptr;
    QWidget *Rect_Icons = nullptr;
    QWidget *Rect_Masters = nullptr;
    QWidget *Rect_Libs = nullptr;
    QWidget *Rect_Layout = nullptr;
    QLabel *Img_Max = nullptr;
    QLabel *Img_Restore = nullptr;

    // Clicks of the buttons (the same handler for the four library buttons).
    void LibButtonClick(QWidget *AButton);
    void Rect_LayoutClick();
    // The glyph shown by a library button: true for the selected one.
    bool ShowsCheckedGlyph(QWidget *AButton) const;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void RefreshButtons();
    void UpdateExpandHint();

    TLibType FLibType = LtCom;
    bool FIsBlocked = false;
    TLibsExpandState FLibsExpandState = esNormal;
};
