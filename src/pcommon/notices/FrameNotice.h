#pragma once
// The notice panel that pops up at the lower right of the main window, and
// the notice list of the account view.
#include "UNoticeData.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class TImageLoader;
class TVxlabel;

// The largest notice picture fetched.
constexpr qint64 KMaxNoticePictureBytes = 5LL * 1024 * 1024;

// Opens a notice's link: only http and https addresses, anything else is ignored.
bool OpenNoticeURL(const QString &AURL);

class TFrame_Notice : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_Notice(QWidget *AParent);
    ~TFrame_Notice() override;

    void SetNotice(TCustomNotice *ANotice);
    TCustomNotice *Notice() const { return FNotice; }
    QString NoticeID() const { return FNoticeID; }
    QString URL() const { return FURL; }
    // Raises OnClose, then the panel goes.
    void ClosePanel();

    std::function<void(TFrame_Notice *)> OnClose;

    QLabel *Img_Thumb = nullptr;
    QLabel *Lab_Title = nullptr;
    QPushButton *Btn_Close = nullptr;
    QLabel *Txt_Content = nullptr;
    QCheckBox *Chk_NotPromt = nullptr;
    TVxlabel *Lab_Detail = nullptr;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void DoLoadThumb(const QString &AURL);
    void OpenAndClose();

    TCustomNotice *FNotice = nullptr;
    QString FNoticeID;
    QString FURL;
    bool FClosing = false;
};

class TFrame_Notices : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_Notices(QWidget *AParent = nullptr);
    ~TFrame_Notices() override;

    // Rows for the manager's notices; the selected one is marked read and shown.
    void LoadNotices();
    void ShowDetail(TCustomNotice *ANotice);
    TCustomNotice *SelectedNotice() const;

    QListWidget *Lst_Notices = nullptr;
    QScrollArea *Scroll_Detail = nullptr;
    QWidget *Lay_Detail = nullptr;
    QLabel *Img_Thumb = nullptr;
    QLabel *Txt_Title = nullptr;
    QLabel *Txt_Content = nullptr;
    TVxlabel *Lab_More = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void DoTagState(TCustomNotice *ANotice);
    void DoLoadImage(const QString &AURL);
    void LayoutDetail();
    void RowSelected();

    bool FLoading = false;
};
