#pragma once
// The small dialogs of the shell: the prompt on a too old system, the notice
// about a page that failed to load, the WeChat account and the about box.
#include "dialogs/UDialogForm.h"

class QLabel;
class QPushButton;
class TVxlabel;

class TFrm_OSVerPrompt : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_OSVerPrompt(QWidget *parent = nullptr);
    void InitStringResource() override;
    QLabel *Lbl_Info = nullptr;
    QPushButton *Btn_Help = nullptr;
};

class TFrmPageErrorHint : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmPageErrorHint(QWidget *parent = nullptr);
    void InitStringResource() override;
    QLabel *Label1 = nullptr;
    TVxlabel *Label2 = nullptr;
    TVxlabel *Label3 = nullptr;
};

class TFrm_BrimWechat : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_BrimWechat(QWidget *parent = nullptr);
    void InitStringResource() override;
    QLabel *Image1 = nullptr;
    QLabel *Text1 = nullptr;
    QLabel *Text2 = nullptr;
};

// A contributor's name in the about box.
class TNameLabel : public QWidget
{
    Q_OBJECT
public:
    explicit TNameLabel(QWidget *parent = nullptr) : QWidget(parent) {}
    QString Text() const { return FText; }
    void SetText(const QString &v)
    {
        FText = v;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString FText;
};

class TFrm_About : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_About(QWidget *parent = nullptr);
    void InitStringResource() override;
    // Lays the names out four to a row inside Lay_Name.
    void LayoutNames(const QStringList &ANames);

    QLabel *Lab_BrimlakeTitle = nullptr;
    TVxlabel *Lab_homepage = nullptr;
    QLabel *lab_email = nullptr;
    QLabel *Lab_qqGroup = nullptr;
    QLabel *Lab_ver = nullptr;
    QLabel *Lab_Intro = nullptr;
    QWidget *Rectangle2 = nullptr;
    QLabel *Lab_AttributeTitle = nullptr;
    TVxlabel *Lab_JoinAtributors = nullptr;
    QWidget *Lay_Name = nullptr;
    QLabel *Lab_UserName = nullptr;
    QLabel *Lab_ExpiredDate = nullptr;
};
