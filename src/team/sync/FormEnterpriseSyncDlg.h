#pragma once
// The dialog of a team synchronisation: a description of the change and, when
// the check found conflicting pages or masters, the conflict list with the
// choice between the user's own changes and the others'. The first upload
// shows it without the conflict area.
#include "dialogs/UDialogForm.h"
#include "team/data/UEnterpriseTypes.h"

#include <QStyledItemDelegate>

#include <functional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TVXListBox;

// One conflict message per row: the style "listboxitemconflictinfo" with its
// element "text.text".
class TConflictInfoItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int ItemHeight = 40;
    static QString StyleLookup() { return QStringLiteral("listboxitemconflictinfo"); }
    // The rectangle of a named element inside a row ("text.text").
    static QRect ElementRect(const QString &AElement, const QRect &ARow);
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
};

class TFrm_EnterpriseSyncDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    static constexpr int PushClientHeight = 425;
    static constexpr int SyncClientHeight = 675;
    static constexpr int MaxCommentsLength = 100;

    explicit TFrm_EnterpriseSyncDlg(QWidget *AParent = nullptr);

    TEnterpriseSyncState SyncState() const { return FSyncState; }
    // Raises ETalvikError "FormEnterpriseSyncDlg state missed" for a value
    // outside the three modes.
    void SetSyncState(TEnterpriseSyncState AValue);
    const TSyncCheckInfo &SyncCheckInfo() const { return FSyncCheckInfo; }
    void SetSyncCheckInfo(const TSyncCheckInfo &AValue);
    QString ProjectName() const { return FProjectName; }
    void SetProjectName(const QString &AValue);
    // The description without leading and trailing blanks and control characters.
    QString SyncComments() const;
    bool IsUseMine() const;
    bool HasConflict() const;
    // The dialog's own height, without the shadow band.
    int ClientHeight() const;

    // The confirmation word question: the label and the expected word; answers
    // the typed text and whether the question was confirmed with OK. The
    // common input dialog by default; tests replace it.
    std::function<QString(const QString &ALabel, const QString &AWord, bool &AAccepted)> AskConfirmWord;

    QWidget *Lay_Top = nullptr;
    QLabel *Img_Upload = nullptr;
    QLabel *Txt_Sync = nullptr;
    QLabel *Txt_Project = nullptr;
    QFrame *Rect_Top = nullptr;
    QWidget *Lay_Conflict = nullptr;
    QWidget *Lay_Preview = nullptr;
    QLabel *Txt_Conflict = nullptr;
    QLabel *Lab_Preview = nullptr;
    TVXListBox *Lst_Conflict = nullptr;
    QWidget *Lay_Bottom = nullptr;
    QLabel *Txt_SolveConflict = nullptr;
    QRadioButton *Radio_Mine = nullptr;
    QRadioButton *Radio_Theris = nullptr;
    QWidget *Lay_Comments = nullptr;
    QPlainTextEdit *Memo_Comments = nullptr;
    QLabel *Txt_Comments = nullptr;
    QFrame *Rect_Bottom = nullptr;
    QWidget *Lay_Button = nullptr;
    QPushButton *Btn_Sync = nullptr;
    QPushButton *Btn_Cancel = nullptr;

    void ApplyLanguageTexts() override;

    // Opens the latest revision's address; only web addresses are handed over.
    void Lab_PreviewClick();
    void Btn_SyncClick();
    void Btn_CancelClick();
    // Whether the answer to the confirmation question is the word itself
    // (letter case aside; a blank around it does not count).
    static bool IsConfirmedWord(const QString &AAnswer, const QString &AWord);

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void ShowConflictArea(bool AValue);
    void FillConflictList();
    void Memo_CommentsChangeTracking();

    TEnterpriseSyncState FSyncState = ssCheck;
    TSyncCheckInfo FSyncCheckInfo;
    QString FProjectName;
};
