#pragma once
// The two small dialogs of the user libraries: the one that asks for the
// name of a new library entry and its target library, and the one that asks
// for a library's name, description and thumbnail (new or edited). Both only
// collect and check input.
#include "dialogs/UDialogForm.h"

#include <QImage>
#include <QLabel>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TVxComboBox;
class TBrimUserLibGroup;
class TBrimUserLibAsset;

// The callout under an input that explains why its text is refused.
class TUserLibPromptLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TUserLibPromptLabel(QWidget *AParent);
    // Below the control, inside the dialog's client area.
    void ShowUnder(QWidget *AControl, const QString &AText);
};

// One library of the combo box.
struct TComItemInfo
{
    QString Name;
    QString ID;
};

class TFrm_AddComToLibDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_AddComToLibDlg(QWidget *AParent = nullptr);

    void SetUserLibGroup(TBrimUserLibGroup *AGroup);
    void SetComName(const QString &AName);
    QString UserLibID() const;
    void InitStringResource() override;

    QLabel *Lab_Name = nullptr;
    QLineEdit *Edt_Name = nullptr;
    QLabel *Lab_AddTo = nullptr;
    TVxComboBox *Combo_UserLibs = nullptr;
    QLineEdit *Edt_AddUserLibName = nullptr;
    QPushButton *Btn_Yes = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    TUserLibPromptLabel *Pop_Prompt = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void LoadUserLibs();
    void UpdateYes();
    void Btn_YesClick();

    TBrimUserLibGroup *FUserLibGroup = nullptr;
    QList<TComItemInfo> FItems;
    bool FNewLibMode = false;
};

class TFrm_AddLibDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_AddLibDlg(QWidget *AParent = nullptr);

    QString LibName() const;
    QString LibDescription() const;
    void SetUserLib(TBrimUserLibAsset *ALib);
    bool IsThumbMotified() const { return FIsThumbMotified; }
    // The chosen thumbnail file (empty when none was chosen).
    QString ThumbPath() const { return FThumbPath; }
    const QImage &Thumb() const { return FThumb; }
    void LoadThumb(const QString &APath);
    void InitStringResource() override;

    QLabel *Lab_Name = nullptr;
    QLineEdit *Edt_Name = nullptr;
    QLabel *Lab_Description = nullptr;
    QPlainTextEdit *Memo_Description = nullptr;
    QLabel *Lab_Thumb = nullptr;
    QLabel *Img_Thumb = nullptr;
    QPushButton *Btn_Yes = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    TUserLibPromptLabel *Pop_Prompt = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void UpdateYes();
    void Btn_YesClick();
    void ShowThumb();

    QString FLibName, FLibDescription;
    bool FIsThumbMotified = false;
    TBrimUserLibAsset *FUserLib = nullptr;
    QString FThumbPath;
    QImage FThumb;
};

// The library name rule of both dialogs: no dot, \ / : * ? " < > |.
bool IsValidUserLibName(const QString &AName);
