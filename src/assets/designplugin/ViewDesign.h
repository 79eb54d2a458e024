/*
 * Declares the panel that joins three roles: a Qt frame, the IDesignView its presenter talks to,
 * and an observer of the top-index messages. Calls run both ways: the presenter fills the panel
 * through the IDesignView overrides, and the widgets' signals and hooks lead back to FPersenter.
 * Rebuild is the common end of library, entity and search changes. Child widgets belong to their
 * Qt parents, the presenter to this class, and the current library to neither.
 */
#pragma once
// The floating design-system panel over the main window: a title bar to drag
// it by, a search box, the library menu, the entity bar and the resources of
// the chosen library in a scroll box, a status line with Refresh, and a busy
// mask. It is the view of its presenter, which it owns.
#include "assets/designplugin/UDesignPersenter.h"

#include <QFrame>
#include <QTimer>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class TAniIndicator;
class TEntityBar;
class TResPanel;

class TFrameDesign : public QFrame, public IDesignView, public IObserver
{
    Q_OBJECT
public:
    // The constructor already starts the sign-in, so a new panel may be busy as soon as it exists.
    explicit TFrameDesign(QWidget *AOwner);
    ~TFrameDesign() override;
    void SwitchUserLib(bool IsNeedLoad);

    // IDesignView
    void ShowLibs(const std::vector<TLibRec> &ALibs) override;
    void ShowLib(TLibData *ALib) override;
    void SelectEntity(TEntityType AType) override;
    std::vector<TAlphaColor> SelectColors() override;
    void InputNewSection(TSectionRec &ARec) override;
    void AppendSection(TSectionData *ASection) override;
    void AppendRes(TResDataBase *ARes, const QString &ASectionID) override;
    void ShowError(const QString &AText) override;
    void ShowNoSelectionPrompt(const QString &AText) override;
    void ShowToast(const QString &AText) override;
    void ShowState(const QString &AText, bool AIsError) override;
    void Clear() override;
    QObject *GetObject() override { return this; }
    void SetLoaded(bool ALoaded) override;

    void DoObserverNotify(TMessageBase *message) override;

    TDesignPersenter *Persenter() const { return FPersenter.get(); }
    TEntityBar *EntityBar() const { return FEntityBar; }
    TResPanel *ResPanel() const { return FResPanel; }
    QScrollArea *ScrollResource() const { return Scroll_Resource; }
    QLineEdit *SearchEdit() const { return Edt_Search; }
    QLabel *StateLabel() const { return Lab_ConnectionState; }
    QWidget *Mask() const { return Lay_Mask; }
    TAniIndicator *BusyIndicator() const { return Ani_Indicator; }
    QWidget *TitleBar() const { return Rect_TitleBar; }
    QWidget *NoResHint() const { return Lay_NoRes; }
    QPushButton *RefreshButton() const { return Btn_Refresh; }
    QToolButton *CloseButton() const { return Btn_Close; }
    QToolButton *MenuButton() const { return Btn_Menu; }
    QMenu *LibsMenu() const { return Pop_Libs; }
    // Null until ShowLib is first called with a library, and again after Clear.
    TLibData *CurrentLib() const { return FCurrentLib; }
    QTimer &SearchTimer() { return Timer_Delay; }
    // Grows by one with each Rebuild, which lets a test see that several quick edits led to a
    // single one.
    int RebuildCount() const { return FRebuildCount; }
    QString Title() const;
    // Test hooks: the dialogs and alerts the panel runs.
    std::function<std::vector<TAlphaColor>(TBrimComponent *)> SelectColorsProc;
    std::function<QString()> InputSectionProc;
    // Also replaces the prompt of ShowNoSelectionPrompt, not just the alert of ShowError.
    std::function<void(const QString &)> ErrorProc;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void Rebuild();
    void UpdateTitle();
    void LibMenuClick(QAction *AAction);
    void ScrollChanged(int AValue);

    QWidget *Rect_TitleBar = nullptr;
    QToolButton *Btn_Close = nullptr;
    QLabel *Lab_Title = nullptr;
    QWidget *Rect_Background = nullptr;
    QToolButton *Btn_Menu = nullptr;
    QLineEdit *Edt_Search = nullptr;
    QWidget *Lay_Middle = nullptr;
    QScrollArea *Scroll_Resource = nullptr;
    QWidget *Lay_NoRes = nullptr;
    QLabel *Lab_NoRes = nullptr;
    QLabel *Lab_ConnectionState = nullptr;
    QPushButton *Btn_Refresh = nullptr;
    QWidget *Lay_Mask = nullptr;
    TAniIndicator *Ani_Indicator = nullptr;
    QMenu *Pop_Libs = nullptr;
    // Waits 100 ms after the last edit of the search text before Rebuild.
    QTimer Timer_Delay;
    // Waits 50 ms after the last scroll step before pictures are loaded.
    QTimer Timer_DelayLoadImage;

    TEntityBar *FEntityBar = nullptr;
    TResPanel *FResPanel = nullptr;
    // Borrowed: it must outlive its stay here, and Rebuild follows it whenever it is not null.
    TLibData *FCurrentLib = nullptr;
    std::unique_ptr<TDesignPersenter> FPersenter;
    // Where the title bar was pressed, in the bar's own coordinates; it counts only while FCanDrag
    // is true.
    QPoint FMouseDownPos;
    bool FCanDrag = false;
    int FRebuildCount = 0;
};
