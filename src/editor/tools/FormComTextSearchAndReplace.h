#pragma once
// Replacing a text by another in the text components of the open page, or of
// every page and master of the project: the open page through its live
// components, every other page and master in its stored page XML. Each
// changed page gets one undo step on its own stack; the open page's step also
// carries the masters changed with it.
#include "dialogs/UDialogForm.h"
#include "editor/UUndo.h"

#include <QPointer>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TBrimAbstractNode;
class TBrimAbstractPage;
class TBrimPageWorker;
class TProjectManager;

// Every occurrence of AFind in AText (case-sensitive, plain, left to right,
// not overlapping) replaced; Count is the number replaced.
struct TTextReplaceOutcome
{
    QString Text;
    int Count = 0;
};
TTextReplaceOutcome ReplaceTextOccurrences(const QString &AText, const QString &AFind, const QString &AReplace);

// The undo step of one replacement on one page: the texts of its live
// components (by component key) and of the masters changed with it (in their
// stored XML, by master and component ID, and for a table's cell by its place
// in the table's cell list). A text is only put back while it still reads as
// the replacement left it.
class TTextReplaceCmd : public TCommandBase
{
public:
    struct TLiveEntry
    {
        QString Key;
        QString OldText;
        QString NewText;
    };
    struct TStoredEntry
    {
        QString MasterID;
        QString ControlID;
        QString OldText;
        QString NewText;
        // A cell of a table; -1 for the component's own text.
        int Cell = -1;
    };

    void AddLive(const QString &AKey, const QString &AOldText, const QString &ANewText);
    void AddStored(const QString &AMasterID, const QString &AControlID, const QString &AOldText,
                   const QString &ANewText, int ACell = -1);
    const std::vector<TLiveEntry> &LiveEntries() const { return FLive; }
    const std::vector<TStoredEntry> &StoredEntries() const { return FStored; }

    int ContentCount() const override { return static_cast<int>(FLive.size() + FStored.size()); }
    void Execute() override { Apply(true); }
    void UnExecute() override { Apply(false); }
    QString ClassName() const override { return QStringLiteral("TTextReplaceCmd"); }

private:
    void Apply(bool AOld);
    std::vector<TLiveEntry> FLive;
    std::vector<TStoredEntry> FStored;
};

// The replacement without the dialog.
class TTextSearchReplacer
{
public:
    struct TResult
    {
        int Count = 0;
        // Pages and masters changed (the open page counts once).
        int ChangedPages = 0;
        // The open page may not be edited (team projects).
        bool Denied = false;
    };

    TTextSearchReplacer(TBrimPageWorker *AWorker, TProjectManager *AManager);

    TResult ReplaceInCurrentPage(const QString &AFind, const QString &AReplace);
    TResult ReplaceInAllPages(const QString &AFind, const QString &AReplace);

    // Masters always; pages of a team project only while locked for the user.
    bool IsEditable(TBrimAbstractNode *ANode) const;

private:
    // The open page's live text components (master instances too; their
    // texts count with their master). Changes go into ACmd.
    int ReplaceLive(const QString &AFind, const QString &AReplace, TTextReplaceCmd &ACmd);
    // A page's or master's stored XML; the changes as live entries of APageCmd
    // (a page) or stored entries of AMasterCmd (a master).
    int ReplaceStored(TBrimAbstractPage *APage, const QString &AFind, const QString &AReplace,
                      TTextReplaceCmd *APageCmd, TTextReplaceCmd *AMasterCmd);
    void RecordPageStep(TBrimAbstractPage *APage, std::unique_ptr<TTextReplaceCmd> ACmd);

    QPointer<TBrimPageWorker> FWorker;
    TProjectManager *FManager;
};

class TFrm_TextSearchAndReplace : public TFrm_Dialog
{
    Q_OBJECT

public:
    explicit TFrm_TextSearchAndReplace(QWidget *AParent = nullptr);

    void SetPageWorker(TBrimPageWorker *AValue);
    // Also names the all-pages scope by the project type.
    void SetProjectManager(TProjectManager *AValue);

    QLabel *Txt_Find = nullptr;
    QLineEdit *Edt_Find = nullptr;
    QLabel *Txt_Replace = nullptr;
    QLineEdit *Edt_Replace = nullptr;
    QRadioButton *RadioButton_CurrentPage = nullptr;
    QRadioButton *RadioButton_AllProject = nullptr;
    QLabel *Txt_ReplacePrompt = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QPushButton *Btn_Replace = nullptr;

    void Btn_ReplaceClick();
    // Replace is possible with a worker and a project, a find text, and a
    // replacement that differs from it.
    void UpdateReplaceButton();
    void ApplyLanguageTexts() override;
    void InitStringResource() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QPointer<TBrimPageWorker> FPageWorker;
    TProjectManager *FProjectManager = nullptr;
};
