#pragma once
// The action class of the main window's action list: separate Windows and
// Mac shortcuts, a switch for the shortcut, and its display text.
#include <QAction>
#include <QKeySequence>

class TAcrossAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QKeySequence WinShortCut READ WinShortCut WRITE SetWinShortCut)
    Q_PROPERTY(QKeySequence MacShortCut READ MacShortCut WRITE SetMacShortCut)
    Q_PROPERTY(bool IsUseShortCut READ IsUseShortCut WRITE SetIsUseShortCut)

public:
    explicit TAcrossAction(QObject *parent = nullptr);

    QKeySequence WinShortCut() const { return FWinShortCut; }
    // Stores the shortcut used on this desktop; it applies while IsUseShortCut.
    void SetWinShortCut(const QKeySequence &v);
    QKeySequence MacShortCut() const { return FMacShortCut; }
    void SetMacShortCut(const QKeySequence &v) { FMacShortCut = v; }
    // Further keys that run the action beside the shown one (the desktop's
    // own convention next to the product's key); switched with it.
    QList<QKeySequence> AltShortCuts() const { return FAltShortCuts; }
    void SetAltShortCuts(const QList<QKeySequence> &v);
    bool IsUseShortCut() const { return FIsUseShortCut; }
    void SetIsUseShortCut(bool Value);
    // The current shortcut as menus show it, e.g. "Ctrl+S"; empty without one.
    QString ShortCutText() const;

private:
    QKeySequence FWinShortCut;
    QKeySequence FMacShortCut;
    QList<QKeySequence> FAltShortCuts;
    bool FIsUseShortCut = true;
};
