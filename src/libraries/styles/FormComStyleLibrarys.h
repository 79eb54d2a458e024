#pragma once
// The style library list dialog: every style library of the user, local and
// on the service, with its state colour and the edit, sync and delete
// actions of each.
#include "dialogs/UDialogForm.h"
#include "libraries/styles/UComStyleLibraryDatas.h"

#include <QColor>

class QListWidget;
class QPushButton;
class QLabel;

// What a library row shows and allows.
struct TLibItemLook
{
    QColor StateColor;
    bool StruckOut = false;
    bool EditEnabled = true;
    bool SyncEnabled = true;
    bool DeleteEnabled = true;
    // Sharing is for the owner of a library on the service.
    bool ShareVisible = false;
    bool ShareEnabled = false;
};
TLibItemLook StyleLibItemLook(const TLibraryRec &ARec, bool ACanSync, const QString &AUserEmail = QString(),
                              bool ACanShare = false);

class TFormComStyleLibrarys : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormComStyleLibrarys(QWidget *AParent = nullptr);
    void InitStringResource() override;
    // Asks the service for the merged list and shows it.
    void LoadAllLibrarys();
    void ShowLibrarys(const TLibraryRecList &AList);
    // The row of a library (by local ID); -1 when none.
    int RowOf(const QString &ALocalID) const;
    const TLibraryRec *RecAt(int ARow) const;
    // The button of a row: "edit", "sync", "del" or "share".
    QPushButton *RowButton(int ARow, const QString &AName) const;
    bool IsBusy() const { return FBusy; }

    QListWidget *Lst_Libs = nullptr;
    QPushButton *Btn_Ok = nullptr;
    QLabel *Lab_Loading = nullptr;
    // Tests answer the edit dialog and the delete confirmation.
    static std::function<bool(TLibraryRec &ARec)> EditProc;
    static std::function<bool(bool &ADontAsk)> ConfirmDeleteProc;
    static std::function<void(const QString &AText)> AlertProc;

private:
    void BindRow(int ARow);
    void ButtonClick(const QString &ALocalID, int ATag);
    void BeginAction();
    void EndAction();
    void HideLoading();
    std::vector<std::unique_ptr<TLibraryRec>> FRecs;
    bool FBusy = false;
};
