#pragma once
// The import image dialog: a picture from a local file, from a web address
// or from the outside image-search service, previewed before it is taken.
// Every download is capped in size and must answer with a picture type.
#include "dialogs/UDialogForm.h"
#include "talvik/TalvikDownloader.h"

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class TVXSpeedButton;
class TVxCheckBox;

// The largest picture any download of the dialog accepts.
inline constexpr qint64 KMaxImageDownloadSize = 20 * 1024 * 1024;

// Content types a picture download may answer with.
const QStringList &ImageContentTypes();
// The media type of a Content-Type value (before ";", trimmed, lower case)
// is one of ImageContentTypes.
bool IsImageContentType(const QString &contentType);

// A memory download that refuses a reply larger than MaxSize (the transfer
// is stopped as soon as it grows beyond it) or one whose Content-Type is no
// picture type. Either counts as a failed download.
class TBrimImageDownload : public TMemoryDownload
{
    Q_OBJECT
public:
    explicit TBrimImageDownload(const QString &AURL = QString());
    ~TBrimImageDownload() override;
    qint64 MaxSize = KMaxImageDownloadSize;
    bool IsTooLarge() const { return FTooLarge; }
    bool IsWrongType() const { return FWrongType; }

protected:
    std::unique_ptr<QBuffer> CreateDownloadStream() override;
    void SaveResult() override;

private:
    std::atomic<bool> FTooLarge{false};
    std::atomic<bool> FWrongType{false};
};

// The picture addresses of one reply of the image-search service.
class TBrimFlickrImageBean
{
public:
    // AReply: the JSONP text; APhotoHost: the static photo host ("%1" is the
    // farm number).
    TBrimFlickrImageBean(const QString &AReply, const QString &APhotoHost);
    QStringList ImageURLs;
};

// A picture preview inside a frame: small pictures centred at their own
// size, larger ones fitted with a margin of 10.
class TImagePreview : public QWidget
{
    Q_OBJECT
public:
    explicit TImagePreview(QWidget *parent = nullptr);
    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &img);
    // Decodes the bytes; undecodable bytes empty the preview.
    void LoadFromBytes(const QByteArray &bytes);
    // Where the picture is drawn.
    QRectF PictureRect() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage FBitmap;
};

enum class TLoadingStatus { lsNone, lsLoading, lsFailed, lsSuccess };

class TBrimImageGridItem : public QWidget
{
    Q_OBJECT
public:
    explicit TBrimImageGridItem(QWidget *parent = nullptr);

    QString URL() const { return FURL; }
    void SetURL(const QString &url);
    bool Selected() const { return FSelected; }
    void SetSelected(bool v);
    const QImage &ContentBmp() const { return FContentBmp; }
    TLoadingStatus Status() const { return FStatus; }
    QString HintText() const { return FHint; }
    std::function<void(TBrimImageGridItem *)> ClickAction;
    std::function<void(TBrimImageGridItem *)> DoubleClickAction;
    std::function<void(QObject *)> RefreshEvent;
    qint64 MaxImageSize = KMaxImageDownloadSize;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QString FURL;
    bool FSelected = false;
    QImage FContentBmp;
    TLoadingStatus FStatus = TLoadingStatus::lsNone;
    QString FHint;
    QPointer<TBrimImageDownload> FDownload;
};

class TBrimImageGird : public QWidget
{
    Q_OBJECT
public:
    explicit TBrimImageGird(QWidget *parent = nullptr);

    int Padding = 10;
    int LineSpacing = 10;
    qint64 MaxImageSize = KMaxImageDownloadSize;
    const QList<TBrimImageGridItem *> &Items() const { return FItems; }
    void AddURL(const QStringList &urls);
    void Clear();
    QString GetSelectedURL() const;
    QImage GetSelectedBitmap() const;
    std::function<void()> OnItemDoubleClick;

private:
    void Select(TBrimImageGridItem *item);
    QList<TBrimImageGridItem *> FItems;
};

class TFrm_ImportImage : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ImportImage(QWidget *parent = nullptr);
    ~TFrm_ImportImage() override;

    // The current page's picture (shrunk into CompressSize when compressing).
    QImage GetImageBitmap();
    QString GetImageURL() const;
    bool GetIsOriginSize() const;
    // The largest picture a download of this dialog accepts.
    qint64 MaxImageSize = KMaxImageDownloadSize;

    bool IsCompress() const { return FIsCompress; }
    void SetIsCompress(bool v);
    QSizeF CompressSize;
    bool IsMoilbeProject() const { return FIsMoilbeProject; }
    void SetIsMoilbeProject(bool v);

    void ApplyLanguageTexts() override;

    // Page of the import method (0 local, 1 web, 2 search).
    int CurrentMethod() const;
    void SelectMethod(int index);
    void OpenImageFile();
    // The picture file chooser (a file dialog unless replaced).
    std::function<QString(QWidget *)> ChooseFileProc;
    // The compress question on mobile projects; true for Yes.
    std::function<bool(const QString &text, const QString &title)> AskProc;

    void StartWebDownload(bool checkFirst);
    void DoBeforeDownload();
    void DoDownlodWebImage();
    void StartSearch();
    void Search();
    void TurnPage(int delta);

    bool IsWebLoading() const { return FIsWebLoading; }
    bool IsFlickerLoading() const { return FIsFlickerLoading; }
    int PageNumber() const { return FPageNumber; }
    int PageSize() const { return FPageSize; }

    // Controls by role (tests and the gallery reach in).
    QListWidget *ListBox1 = nullptr;
    QWidget *Lay_Local = nullptr, *Lay_Web = nullptr, *Lay_Flickr = nullptr;
    QLineEdit *Edt_Local = nullptr;
    TVXSpeedButton *Btn_Local_Folder = nullptr;
    QWidget *Rectangle_Local_Image = nullptr;
    TImagePreview *Img_Local = nullptr;
    TVXSpeedButton *Btn_OpenFile = nullptr;
    QLineEdit *Edt_Web = nullptr;
    QLabel *Lab_Web_EnterURL = nullptr;
    TVXSpeedButton *Btn_Web_Download = nullptr;
    QWidget *Rectangle_Web_image = nullptr;
    TImagePreview *Img_Web = nullptr;
    QLabel *Lab_Web_info = nullptr;
    QLineEdit *Edt_Flickr = nullptr;
    QLabel *Lab_Flickr_Search = nullptr;
    TVXSpeedButton *VXSpeedButton_Flikr_Search = nullptr;
    QWidget *Rectangle_Flikr_Images = nullptr;
    TBrimImageGird *ImageGrid = nullptr;
    QWidget *Layout_TurnPage = nullptr;
    TVXSpeedButton *Btn_Flickr_PrePage = nullptr;
    TVXSpeedButton *Btn_Flickr_NextPage = nullptr;
    QProgressBar *Ani_Flickr_Loading = nullptr;
    QLabel *Lab_Flickr_Info = nullptr;
    TVxCheckBox *Chk_IsOriginSize = nullptr;
    TVxCheckBox *Chk_IsCompress = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void FormCreate();
    void ListBox1Change();
    void UpdatePlaceholders();
    void WebFailed();
    void SearchDone(const QString &reply);
    void SearchFailed();
    void Chk_IsCompressChange();

    bool FIsWebLoading = false;
    bool FIsFlickerLoading = false;
    int FPageNumber = 0;
    int FPageSize = 6;
    QString FSearchWords;
    bool FIsCompress = false;
    bool FIsMoilbeProject = false;
    bool FShown = false;
};
