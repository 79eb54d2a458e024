#pragma once
// The help frame of the right panel: a search box for the online tutorials
// and links to the community, the tutorials and the home page.
#include <QWidget>

class QLabel;
class QLineEdit;
class TVXSpeedButton;
class TVxlabel;

class TFrame_Help : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_Help(QWidget *parent = nullptr);
    ~TFrame_Help() override;

    void ApplyTexts();
    void Search();
    // The tutorial search address for AText (the text as typed).
    static QString SearchAddress(const QString &AText);

    QWidget *Lay_SearchHelp = nullptr;
    QLineEdit *Edt_Input = nullptr;
    QLabel *Lab = nullptr;
    TVXSpeedButton *Btn_Search = nullptr;
    TVxlabel *Lab_GetSupport = nullptr;
    TVxlabel *Lab_Tutorial = nullptr;
    TVxlabel *Lab_homepage = nullptr;
    QLabel *Label1 = nullptr;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void UpdatePlaceholder();
    QMetaObject::Connection FMessageId;
};
