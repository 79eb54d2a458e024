#pragma once
// The minor-update panel: slides up at the lower right of the main window
// once an installer is ready in the update folder, with "Update now",
// "Release notes" and "Ignore this update".
#include "pcommon/update/UUpdateManager.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QTimer;
class TVxlabel;

class TFrame_MinorVersionUpdate : public QWidget
{
    Q_OBJECT
public:
    // AMainForm is the parent the panel lives in.
    explicit TFrame_MinorVersionUpdate(QWidget *AMainForm);
    void SetUpdateEntity(const TUpdateEntity &AEntity);
    // Shows the panel just below the window's lower edge and slides it up.
    void AniShow();
    // Frees the panel 100 ms later.
    void Close();
    // Keeps the panel inside the main window (50 from its lower edge, 30
    // from its right edge at most).
    void KeepInsideMainForm();
    // True while the panel still moves.
    bool IsMoving() const;
    const TUpdateEntity &Entity() const { return FEntity; }

    std::function<void()> OnImmediateUpdate;
    // Yes answers true.
    std::function<bool(const QString &AText)> AskYesNo;

    QLabel *Lab_Info = nullptr;
    QLabel *Lab_recommand = nullptr;
    TVxlabel *Lab_IgnoreThis = nullptr;
    TVxlabel *Lab_ViewNotes = nullptr;
    TVxlabel *Lab_Update = nullptr;
    QPlainTextEdit *Mem_Notes = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void ViewNotes();
    void Ignore();
    void MoveUp(int AStep);

    TUpdateEntity FEntity;
    QTimer *FTimer = nullptr;
    int FStep = 4;
    bool FClosing = false;
};
