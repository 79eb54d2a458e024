/*
 * Lets the user take one picture from a local file, a web address or a Flickr search, and gives
 * the result out through GetImageBitmap, GetImageURL and GetIsOriginSize. The row chosen in
 * ListBox1 decides which page is shown and which source the first two getters read. Requests and
 * downloads report back through callbacks, while FIsWebLoading and FIsFlickerLoading hold off a
 * second start until a callback clears them. A search reply passes through TBrimFlickrImageBean,
 * which turns it into addresses, to a grid whose cells each download their own picture. The chosen
 * page and the compress setting are written to the application options as they change.
 */
#include "properties/image/FormImportImage.h"

#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikClientRequest.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A host name becomes an address with the given scheme; an address keeps its own.
QString AddressOfHost(QString host, const QString &scheme)
{
    host = host.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.isEmpty() || host.contains(QLatin1String("://")))
        return host;
    return scheme + QStringLiteral("://") + host;
}

QString DownloadErrorText()
{
    return MessageStrs[msgImportDesignDownloadImageError];
}

bool IsEnterKey(const QEvent *e)
{
    // The type is tested first because the cast below is valid for key events only. Key_Return is
    // the main key, Key_Enter the one on the keypad.
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<const QKeyEvent *>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

QImage CrossPicture()
{
    // The size equals that of Btn_OpenFile and its bitmap size, so the cross is drawn unscaled.
    // Both strokes run from 30 to 110 and meet in the middle at 70. A new QImage holds undefined
    // pixels, hence the fill before painting.
    QImage img(140, 140, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(0xFFBBBBBB), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(70, 30, 70, 110);
    p.drawLine(30, 70, 110, 70);
    return img;
}

// A memory buffer that stops taking bytes beyond its cap.
class TCappedBuffer : public QBuffer
{
public:
    TCappedBuffer(qint64 cap, std::function<void()> onOverflow) : FCap(cap), FOnOverflow(std::move(onOverflow)) {}

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        // A cap of 0 or less means no limit. A block that would cross the cap is refused whole:
        // with a cap of 100 and 90 bytes stored, 10 more are taken but 11 are not. The sum uses
        // the buffer's size and not its position, so it suits a stream that is only appended to.
        if (FCap > 0 && size() + len > FCap) {
            // May run again if the writer goes on after the refusal, so the callback has to bear
            // repeated calls.
            if (FOnOverflow)
                FOnOverflow();
            return -1;
        }
        return QBuffer::writeData(data, len);
    }

private:
    qint64 FCap;
    std::function<void()> FOnOverflow;
};

} // namespace

// ---------------------------------------------------------------- content types and downloads

const QStringList &ImageContentTypes()
{
    // Entries must be in lower case, because IsImageContentType lowers the header's value before
    // it looks here.
    static const QStringList types = {QStringLiteral("image/jpeg"), QStringLiteral("application/x-jpg"),
                                      QStringLiteral("application/x-jpe"), QStringLiteral("image/png"),
                                      QStringLiteral("application/x-png")};
    return types;
}

bool IsImageContentType(const QString &contentType)
{
    // Drops parameters and case: "Image/PNG; charset=x" is compared as "image/png". An empty value
    // matches nothing.
    return ImageContentTypes().contains(contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower());
}

TBrimImageDownload::TBrimImageDownload(const QString &AURL) : TMemoryDownload(AURL) {}

TBrimImageDownload::~TBrimImageDownload()
{
    // The worker runs overrides of this class, CreateDownloadStream among them, which use its
    // fields. It has to end here, while this part of the object still exists, and not in the base
    // destructor.
    StopWorker();
}

std::unique_ptr<QBuffer> TBrimImageDownload::CreateDownloadStream()
{
    // Runs on the worker thread; stopping the transport ends the transfer at once.
    auto stream = std::make_unique<TCappedBuffer>(MaxSize, [this] {
        // The flag goes up before the cancel, so that SaveResult can tell a crossed limit from
        // other causes.
        FTooLarge = true;
        if (Transport())
            Transport()->SetCancel(true);
    });
    stream->open(QIODevice::ReadWrite);
    return stream;
}

void TBrimImageDownload::SaveResult()
{
    // Tested before the type, so that an oversized reply is named as such whatever its header
    // says.
    if (FTooLarge)
        throw EInOutError(QStringLiteral("The picture is larger than the download limit."));
    // Without a transport the type is empty, and the reply is refused as no picture.
    const QString type = Transport() ? Transport()->ResponseHeaders().GetValue(QStringLiteral("Content-Type")) : QString();
    if (!IsImageContentType(type)) {
        FWrongType = true;
        throw EInOutError(QStringLiteral("The reply is no picture (Content-Type \"%1\").").arg(type));
    }
}

// ---------------------------------------------------------------- search reply

TBrimFlickrImageBean::TBrimFlickrImageBean(const QString &AReply, const QString &APhotoHost)
{
    // The reply is JSON wrapped in a function call, as in jsonFlickrApi({...}). What lies between
    // the prefix and the last closing bracket is parsed; the last one, because texts inside the
    // JSON may contain brackets too. On any mismatch the constructor returns with ImageURLs empty,
    // which Search shows as an error.
    static const QString prefix = QStringLiteral("jsonFlickrApi(");
    const QString reply = AReply.trimmed();
    if (!reply.startsWith(prefix, Qt::CaseInsensitive))
        return;
    const qsizetype close = reply.lastIndexOf(QLatin1Char(')'));
    // The prefix itself has no closing bracket, so this is true only when the reply has none and
    // lastIndexOf gave -1.
    if (close < prefix.size())
        return;
    const QByteArray json = reply.mid(prefix.size(), close - prefix.size()).toUtf8();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    // A missing level gives an empty object or array, so the loop then simply does not run.
    const QJsonArray photos = doc.object().value(QStringLiteral("photos")).toObject().value(QStringLiteral("photo")).toArray();
    for (const QJsonValue &v : photos) {
        const QJsonObject o = v.toObject();
        const QJsonValue farmValue = o.value(QStringLiteral("farm"));
        // The number may arrive as a JSON number or as text; text that is no number counts as 0.
        const int farm = farmValue.isString() ? farmValue.toString().toInt() : farmValue.toInt();
        // Numbers are printed as whole numbers, 512.0 as "512". They pass through a double, so
        // whole numbers above 2^53 may lose their last digits; long ids keep them only as strings.
        // Any other kind gives an empty text, which the pattern below rejects.
        auto text = [&o](const char *name) {
            const QJsonValue x = o.value(QLatin1String(name));
            return x.isString() ? x.toString() : x.isDouble() ? QString::number(qint64(x.toDouble())) : QString();
        };
        const QString server = text("server"), id = text("id"), secret = text("secret");
        // Only plain names reach the address: a reply cannot point elsewhere.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
        // One unfit field drops that photo only, so fewer addresses than photos may come out.
        if (!plain.match(server).hasMatch() || !plain.match(id).hasMatch() || !plain.match(secret).hasMatch())
            continue;
        // The host setting takes the farm number at its %1 mark. Server 12, id 34 and secret ab
        // then give the path /12/34_ab.jpg under that host.
        const QString host = AddressOfHost(APhotoHost.arg(farm), QStringLiteral("http"));
        ImageURLs.append(host + QLatin1Char('/') + server + QLatin1Char('/') + id + QLatin1Char('_') + secret
                         + QStringLiteral(".jpg"));
    }
}

// ---------------------------------------------------------------- preview

TImagePreview::TImagePreview(QWidget *parent) : QWidget(parent) {}

void TImagePreview::SetBitmap(const QImage &img)
{
    FBitmap = img;
    update();
}

void TImagePreview::LoadFromBytes(const QByteArray &bytes)
{
    QImage img;
    // Bytes that do not decode clear the preview, so the former picture cannot pass for the new
    // one.
    if (!img.loadFromData(bytes))
        img = QImage();
    SetBitmap(img);
}

QRectF TImagePreview::PictureRect() const
{
    if (FBitmap.isNull())
        return QRectF();
    const QSizeF frame = size();
    const QSizeF own = FBitmap.size();
    // A picture that leaves more than 20 pixels free both ways keeps its own size and is centred:
    // 100 x 50 in a 300 x 200 frame starts at (100, 75).
    if (own.width() < frame.width() - 20 && own.height() < frame.height() - 20)
        return QRectF(QPointF((frame.width() - own.width()) / 2, (frame.height() - own.height()) / 2), own);
    const QSizeF room(std::max(0.0, frame.width() - 20), std::max(0.0, frame.height() - 20));
    // Reached only when a side fills the room or exceeds it, so this never enlarges. In a 300 x
    // 200 frame the room is 280 x 180; a picture of 560 x 180 becomes 280 x 90 and starts at (10,
    // 55). The max calls above keep the room of a tiny frame from going negative.
    const QSizeF fitted = own.scaled(room, Qt::KeepAspectRatio);
    return QRectF(QPointF(10 + (room.width() - fitted.width()) / 2, 10 + (room.height() - fitted.height()) / 2), fitted);
}

void TImagePreview::paintEvent(QPaintEvent *)
{
    if (FBitmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(PictureRect(), FBitmap);
}

// ---------------------------------------------------------------- result cells

TBrimImageGridItem::TBrimImageGridItem(QWidget *parent) : QWidget(parent) {}

void TBrimImageGridItem::SetURL(const QString &url)
{
    // Stored even when empty, so the cell's address always matches the last call; an empty one
    // starts no download.
    FURL = url;
    if (url.isEmpty())
        return;
    // The former download's callbacks write the same FStatus and FHint as the new one's, so it is
    // stopped first.
    if (FDownload)
        FDownload->Cancel();
    auto *d = new TBrimImageDownload(url);
    d->MaxSize = MaxImageSize;
    d->AddParameter(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
    d->AddHeader(QStringLiteral("Accept"),
                 QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8"));
    d->AddHeader(QStringLiteral("User-Agent"),
                 QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                "Chrome/43.0.2357.130 Safari/537.36"));
    d->AddFreeNotifySelf(this); // cancelled when the cell goes
    d->OnProgressProc = [this](int percent) {
        FStatus = TLoadingStatus::lsLoading;
        FHint = MessageStrs[msgDownload] + QString::number(percent) + QLatin1Char('%');
    };
    d->OnCompleteProc = [this, d] {
        QImage img;
        // A reply with a picture's content type may still hold bytes that do not decode; that
        // counts as a failed download as well.
        if (img.loadFromData(d->GetMemoryStream())) {
            FContentBmp = img;
            // Called before FStatus changes. That works because the grid's handler only calls
            // update(), which schedules painting for later, when the status is already set.
            if (RefreshEvent)
                RefreshEvent(this);
            FStatus = TLoadingStatus::lsSuccess;
        } else {
            FStatus = TLoadingStatus::lsFailed;
            FHint = DownloadErrorText();
        }
        update();
    };
    d->OnFailedProc = [this] {
        FStatus = TLoadingStatus::lsFailed;
        FHint = DownloadErrorText();
        update();
    };
    FDownload = d;
    // Set before Start, so that these first values cannot overwrite what a callback reports.
    FStatus = TLoadingStatus::lsLoading;
    FHint = MessageStrs[msgDownload] + QStringLiteral("0%");
    d->Start();
}

void TBrimImageGridItem::SetSelected(bool v)
{
    FSelected = v;
    update();
}

void TBrimImageGridItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath bg;
    bg.addRoundedRect(r, 5, 5);
    p.fillPath(bg, QColor::fromRgba(0xFFEFEFEF));
    p.setPen(QPen(QColor::fromRgba(FSelected ? 0xFFFE4066 : 0xFFA0A0A0), 2));
    // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the whole
    // outline inside the cell.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::black);
    if (FStatus == TLoadingStatus::lsLoading || FStatus == TLoadingStatus::lsFailed) {
        p.drawText(rect(), Qt::AlignCenter, FHint);
    } else if (FStatus == TLoadingStatus::lsSuccess) {
        // Also keeps the ratio below from dividing by a height of zero.
        if (FContentBmp.isNull()) {
            p.drawText(rect(), Qt::AlignCenter, DownloadErrorText());
            return;
        }
        const QRectF box = QRectF(rect()).adjusted(7, 7, -7, -7);
        const qreal bw = FContentBmp.width(), bh = FContentBmp.height();
        QRectF dest;
        // Scales the picture to touch the box on its tighter side, enlarging small ones, unlike
        // TImagePreview. In a cell of 200 x 114 the box is 186 x 100; a picture of 372 x 100 is
        // wider in proportion, so it is drawn 186 x 50, moved down by 25.
        if (bw / bh > box.width() / box.height()) {
            const qreal h = std::round(box.width() * bh / bw);
            dest = QRectF(box.left(), std::round(box.top() + (box.height() - h) / 2), std::round(box.width()), h);
        } else {
            const qreal w = std::round(box.height() * bw / bh);
            dest = QRectF(std::round(box.left() + (box.width() - w) / 2), box.top(), w, std::round(box.height()));
        }
        p.drawImage(dest, FContentBmp);
    }
}

void TBrimImageGridItem::mousePressEvent(QMouseEvent *)
{
    if (ClickAction)
        ClickAction(this);
}

void TBrimImageGridItem::mouseDoubleClickEvent(QMouseEvent *)
{
    // Qt sends an ordinary press before the double click, so the cell is already selected when
    // this action runs.
    if (DoubleClickAction)
        DoubleClickAction(this);
}

TBrimImageGird::TBrimImageGird(QWidget *parent) : QWidget(parent) {}

void TBrimImageGird::AddURL(const QStringList &urls)
{
    // An empty list leaves the present cells as they are.
    if (urls.isEmpty())
        return;
    Clear();
    // Three columns and two rows share what padding and spacing leave. With a width of 330, a
    // padding of 10 and a spacing of 5, a cell is (330 - 20 - 10) / 3 = 100 wide and the third
    // column starts at 220. The size at this moment counts, so the grid must be laid out before
    // the call.
    const qreal cw = (width() - 2.0 * Padding - 2.0 * LineSpacing) / 3;
    const qreal ch = (height() - 2.0 * Padding - LineSpacing) / 2;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            auto *item = new TBrimImageGridItem(this);
            item->MaxImageSize = MaxImageSize;
            item->setGeometry(QRectF(Padding + col * (cw + LineSpacing), Padding + row * (ch + LineSpacing), cw, ch)
                                  .toRect());
            item->ClickAction = [this](TBrimImageGridItem *i) { Select(i); };
            item->DoubleClickAction = [this](TBrimImageGridItem *) {
                if (OnItemDoubleClick)
                    OnItemDoubleClick();
            };
            item->RefreshEvent = [this](QObject *) { update(); };
            item->show();
            FItems.append(item);
        }
    // The first cell starts selected, so the getters have a cell to read without a click.
    FItems.first()->SetSelected(true);
    // Addresses beyond the six cells are ignored, and cells without an address stay blank.
    for (int i = 0; i < FItems.size() && i < urls.size(); ++i)
        FItems[i]->SetURL(urls[i]);
}

void TBrimImageGird::Select(TBrimImageGridItem *item)
{
    // Setting the state on every cell keeps at most one selected. An item that is not in the list
    // clears the selection.
    for (TBrimImageGridItem *i : FItems)
        i->SetSelected(i == item);
    update();
}

void TBrimImageGird::Clear()
{
    // Destroys the cells at once, and their running downloads are cancelled with them. It must
    // therefore not be reached from a cell's own handler.
    qDeleteAll(FItems);
    FItems.clear();
}

QString TBrimImageGird::GetSelectedURL() const
{
    for (TBrimImageGridItem *i : FItems)
        if (i->Selected())
            return i->URL();
    return QString();
}

QImage TBrimImageGird::GetSelectedBitmap() const
{
    // Null while the selected cell is still loading or after its download failed, although
    // GetSelectedURL already returns the cell's address.
    for (TBrimImageGridItem *i : FItems)
        if (i->Selected())
            return i->ContentBmp();
    return QImage();
}

// ---------------------------------------------------------------- dialog

TFrm_ImportImage::TFrm_ImportImage(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *main = new QVBoxLayout(ClientArea());
    main->setContentsMargins(0, 0, 0, 0);
    auto *body = new QHBoxLayout;
    main->addLayout(body, 1);
    ListBox1 = new QListWidget(ClientArea());
    ListBox1->setFixedWidth(129);
    // The three entries fill the list's width: nothing to scroll sideways.
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < 3; ++i) {
        auto *item = new QListWidgetItem(ListBox1);
        // The frame takes its width on both sides: with a frame of 1 pixel the entry is 129 - 2 =
        // 127 wide.
        item->setSizeHint(QSize(129 - 2 * ListBox1->frameWidth(), 80));
        item->setTextAlignment(Qt::AlignCenter);
    }
    body->addWidget(ListBox1);
    auto *pages = new QVBoxLayout;
    pages->setContentsMargins(12, 12, 12, 0);
    body->addLayout(pages, 1);

    // The style is tied to the object name because QLabel is a QFrame too; a plain QFrame rule
    // would also draw the border around labels inside the frame.
    auto frame = [](QWidget *parent) {
        auto *f = new QFrame(parent);
        f->setObjectName(QStringLiteral("ImageFrame"));
        f->setStyleSheet(QStringLiteral("QFrame#ImageFrame{border:1px solid #999999;background:#FFFFFF;}"));
        return f;
    };
    auto fill = [](QWidget *host, QWidget *child) {
        auto *l = new QVBoxLayout(host);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(child);
    };

    // Local page.
    Lay_Local = new QWidget(ClientArea());
    auto *ll = new QVBoxLayout(Lay_Local);
    ll->setContentsMargins(0, 0, 0, 0);
    auto *lrow = new QHBoxLayout;
    Edt_Local = new QLineEdit(Lay_Local);
    // Display only: OpenImageFile puts the chosen path here and GetImageURL reads it back.
    Edt_Local->setEnabled(false);
    Btn_Local_Folder = new TVXSpeedButton(Lay_Local);
    Btn_Local_Folder->setFixedSize(28, 24);
    Btn_Local_Folder->setText(QStringLiteral("..."));
    lrow->addWidget(Edt_Local, 1);
    lrow->addWidget(Btn_Local_Folder);
    ll->addLayout(lrow);
    Rectangle_Local_Image = frame(Lay_Local);
    ll->addWidget(Rectangle_Local_Image, 1);
    Img_Local = new TImagePreview(Rectangle_Local_Image);
    Img_Local->setCursor(Qt::PointingHandCursor);
    fill(Rectangle_Local_Image, Img_Local);
    // Lies over the preview outside any layout; eventFilter centres it whenever the frame is
    // resized.
    Btn_OpenFile = new TVXSpeedButton(Rectangle_Local_Image);
    Btn_OpenFile->setFixedSize(140, 140);
    Btn_OpenFile->SetBitmap(CrossPicture());
    Btn_OpenFile->SetBitmapSize(140);
    Btn_OpenFile->setCursor(Qt::PointingHandCursor);
    Btn_OpenFile->setFocusPolicy(Qt::StrongFocus);
    // The frame is watched for resizing and the preview for clicks. Once a picture is loaded the
    // button is hidden, and a click on the preview is then the way to choose another.
    Rectangle_Local_Image->installEventFilter(this);
    Img_Local->installEventFilter(this);
    connect(Btn_Local_Folder, &QAbstractButton::clicked, this, [this] { OpenImageFile(); });
    connect(Btn_OpenFile, &QAbstractButton::clicked, this, [this] { OpenImageFile(); });
    pages->addWidget(Lay_Local, 1);

    // Web page.
    Lay_Web = new QWidget(ClientArea());
    auto *wl = new QVBoxLayout(Lay_Web);
    wl->setContentsMargins(0, 0, 0, 0);
    auto *wrow = new QHBoxLayout;
    Edt_Web = new QLineEdit(Lay_Web);
    // A label inside the field serves as its placeholder. It lets mouse events through, so a click
    // on the words still reaches the field.
    Lab_Web_EnterURL = new QLabel(Edt_Web);
    Lab_Web_EnterURL->setStyleSheet(QStringLiteral("color:#A0A0A0;"));
    Lab_Web_EnterURL->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_Web_EnterURL->move(6, 4);
    Btn_Web_Download = new TVXSpeedButton(Lay_Web);
    Btn_Web_Download->setFixedSize(28, 24);
    Btn_Web_Download->setText(QStringLiteral("\u2193"));
    wrow->addWidget(Edt_Web, 1);
    wrow->addWidget(Btn_Web_Download);
    wl->addLayout(wrow);
    Rectangle_Web_image = frame(Lay_Web);
    wl->addWidget(Rectangle_Web_image, 1);
    Img_Web = new TImagePreview(Rectangle_Web_image);
    fill(Rectangle_Web_image, Img_Web);
    Lab_Web_info = new QLabel(Rectangle_Web_image);
    Lab_Web_info->setAlignment(Qt::AlignCenter);
    Lab_Web_info->hide();
    Edt_Web->installEventFilter(this);
    connect(Edt_Web, &QLineEdit::textChanged, this, [this] { UpdatePlaceholders(); });
    connect(Btn_Web_Download, &QAbstractButton::clicked, this, [this] { StartWebDownload(true); });
    pages->addWidget(Lay_Web, 1);

    // Search page.
    Lay_Flickr = new QWidget(ClientArea());
    auto *fl = new QVBoxLayout(Lay_Flickr);
    fl->setContentsMargins(0, 0, 0, 0);
    auto *frow = new QHBoxLayout;
    Edt_Flickr = new QLineEdit(Lay_Flickr);
    Lab_Flickr_Search = new QLabel(Edt_Flickr);
    Lab_Flickr_Search->setStyleSheet(QStringLiteral("color:#A0A0A0;"));
    Lab_Flickr_Search->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_Flickr_Search->move(6, 4);
    VXSpeedButton_Flikr_Search = new TVXSpeedButton(Lay_Flickr);
    VXSpeedButton_Flikr_Search->setFixedSize(28, 24);
    VXSpeedButton_Flikr_Search->setText(QStringLiteral("\u2315"));
    frow->addWidget(Edt_Flickr, 1);
    frow->addWidget(VXSpeedButton_Flikr_Search);
    fl->addLayout(frow);
    Lab_Flickr_Info = new QLabel(Lay_Flickr);
    Lab_Flickr_Info->setAlignment(Qt::AlignCenter);
    fl->addWidget(Lab_Flickr_Info);
    Rectangle_Flikr_Images = frame(Lay_Flickr);
    fl->addWidget(Rectangle_Flikr_Images, 1);
    ImageGrid = new TBrimImageGird(Rectangle_Flikr_Images);
    fill(Rectangle_Flikr_Images, ImageGrid);
    Ani_Flickr_Loading = new QProgressBar(Rectangle_Flikr_Images);
    // An empty range makes Qt show a busy bar that runs without a percentage.
    Ani_Flickr_Loading->setRange(0, 0);
    Ani_Flickr_Loading->setFixedSize(120, 8);
    Ani_Flickr_Loading->setTextVisible(false);
    Layout_TurnPage = new QWidget(Lay_Flickr);
    auto *tl = new QHBoxLayout(Layout_TurnPage);
    tl->setContentsMargins(0, 4, 0, 4);
    Btn_Flickr_PrePage = new TVXSpeedButton(Layout_TurnPage);
    Btn_Flickr_PrePage->setFixedSize(28, 24);
    Btn_Flickr_PrePage->setText(QStringLiteral("<"));
    Btn_Flickr_NextPage = new TVXSpeedButton(Layout_TurnPage);
    Btn_Flickr_NextPage->setFixedSize(28, 24);
    Btn_Flickr_NextPage->setText(QStringLiteral(">"));
    tl->addStretch(1);
    tl->addWidget(Btn_Flickr_PrePage);
    tl->addWidget(Btn_Flickr_NextPage);
    tl->addStretch(1);
    fl->addWidget(Layout_TurnPage);
    Edt_Flickr->installEventFilter(this);
    connect(Edt_Flickr, &QLineEdit::textChanged, this, [this] { UpdatePlaceholders(); });
    connect(VXSpeedButton_Flikr_Search, &QAbstractButton::clicked, this, [this] { StartSearch(); });
    connect(Btn_Flickr_PrePage, &QAbstractButton::clicked, this, [this] { TurnPage(-1); });
    connect(Btn_Flickr_NextPage, &QAbstractButton::clicked, this, [this] { TurnPage(1); });
    ImageGrid->OnItemDoubleClick = [this] { done(mrOk); };
    // Needed for the Resize events that keep the busy bar centred, as the bar is in no layout.
    Rectangle_Flikr_Images->installEventFilter(this);
    pages->addWidget(Lay_Flickr, 1);

    // Bottom row.
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(141, 6, 12, 0);
    Chk_IsOriginSize = new TVxCheckBox(ClientArea());
    Chk_IsCompress = new TVxCheckBox(ClientArea());
    bottom->addWidget(Chk_IsOriginSize);
    bottom->addWidget(Chk_IsCompress);
    bottom->addStretch(1);
    main->addLayout(bottom);
    connect(Chk_IsCompress, &QCheckBox::toggled, this, [this] { Chk_IsCompressChange(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Change(); });

    // Returns an empty string when the user cancels, which OpenImageFile takes as no choice.
    ChooseFileProc = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, QString(), QString(),
                                            QStringLiteral("Image Files (*.jpg *.png *.jpeg)"));
    };
    AskProc = [](const QString &text, const QString &title) {
        const int r = TAlert::YesNo(text, title);
        return r == mrYes || r == mrOk;
    };
    // Must come last: it works on the widgets created above.
    FormCreate();
}

TFrm_ImportImage::~TFrm_ImportImage() = default;

void TFrm_ImportImage::FormCreate()
{
    // The tag is the method number the rest of the dialog tests: 0 local, 1 web, 2 search. It
    // equals the row, which is what gets stored in the options.
    for (int i = 0; i < 3; ++i)
        ListBox1->item(i)->setData(Qt::UserRole, i);
    Chk_IsOriginSize->setChecked(true);
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1280, 800);
    // Three fifths of the screen's width and 64 percent of its height, but at least 600 high. A
    // 1920 x 1080 screen gives 1152 x 691; on 1366 x 768 the height would be 492 and is raised to
    // 600.
    const int w = int(std::lround(screen.width() * 3.0 / 5));
    const int h = std::max(600, int(std::lround(screen.height() * 3.2 / 5)));
    resize(w, h);
    SetFormSize(w, h);
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel}, {TDialogShortKeyType::StEscape}, false);
    FIsFlickerLoading = false;
    FPageNumber = 0;
    // Matches the two rows of three cells that AddURL builds; with a larger value the surplus
    // results would not be shown.
    FPageSize = 6;
    Btn_Flickr_PrePage->setEnabled(false);
    Btn_Flickr_NextPage->setEnabled(false);
    Ani_Flickr_Loading->hide();
    Ani_Flickr_Loading->raise();
    Lab_Flickr_Info->hide();
    ApplyLanguageTexts();
    // Only the local page stays visible until showEvent selects the stored method.
    Lay_Web->hide();
    Lay_Flickr->hide();
    Chk_IsCompress->hide();
}

void TFrm_ImportImage::ApplyLanguageTexts()
{
    TFrm_Dialog::ApplyLanguageTexts();
    SetTitle(MessageStrs[msgImportImage]);
    ListBox1->item(0)->setText(MessageStrs[msgLocal]);
    ListBox1->item(1)->setText(MessageStrs[msgWeb]);
    ListBox1->item(2)->setText(QStringLiteral("Flickr"));
    Lab_Flickr_Info->setText(DownloadErrorText());
    Chk_IsCompress->SetText(MessageStrs[msgImportDesignCompressImage]);
    Lab_Web_EnterURL->setText(MessageStrs[msgImportDesignEnterImageURL]);
    // The label is in no layout, so it has to be resized by hand after each change of text.
    Lab_Web_EnterURL->adjustSize();
    Lab_Flickr_Search->setText(MessageStrs[msgSearch]);
    Lab_Flickr_Search->adjustSize();
    // The value does not change; the call is there to write the text of Chk_IsOriginSize anew in
    // the current language.
    SetIsCompress(FIsCompress);
    HintManager()->SetHint(Btn_Local_Folder, MessageStrs[msgBrowse] + QStringLiteral("..."));
    HintManager()->SetHint(Btn_Web_Download, MessageStrs[msgImportDesignDownloadPicture]);
}

void TFrm_ImportImage::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // The stored options are applied on the first show only, so showing the dialog again keeps
    // what the user has set since.
    if (FShown)
        return;
    FShown = true;
    const TAppOption *o = GetAppOption();
    // Brings a stored number outside the three rows back into range, 7 to 2 for instance, because
    // no list row would match it.
    const int method = o ? std::clamp(o->Worker.ImportImageMethod, 0, 2) : 0;
    SelectMethod(method);
    if (o) {
        Chk_IsOriginSize->setChecked(o->Worker.IsImportImageComIsOriginSize);
        // Without the block, restoring a value would run Chk_IsCompressChange, which writes the
        // option and may ask the user a question.
        const QSignalBlocker block(Chk_IsCompress);
        Chk_IsCompress->setChecked(o->Worker.IsImportImageComIsCompress);
    }
    UpdatePlaceholders();
}

void TFrm_ImportImage::closeEvent(QCloseEvent *e)
{
    HintManager()->CancelHint(Btn_Local_Folder);
    HintManager()->CancelHint(Btn_Web_Download);
    TFrm_Dialog::closeEvent(e);
}

void TFrm_ImportImage::SetIsCompress(bool v)
{
    FIsCompress = v;
    Chk_IsOriginSize->SetText(v ? MessageStrs[msgImportDesignActualRatio] : MessageStrs[msgImportDesignOriginSize]);
}

void TFrm_ImportImage::SetIsMoilbeProject(bool v)
{
    FIsMoilbeProject = v;
    // This visibility matters beyond looks: GetImageBitmap compresses only while the box is not
    // hidden.
    Chk_IsCompress->setVisible(v);
}

int TFrm_ImportImage::CurrentMethod() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TFrm_ImportImage::SelectMethod(int index)
{
    // setCurrentRow sends no signal when the row is already current, so the handler is then called
    // directly to bring the pages into line.
    if (ListBox1->currentRow() == index)
        ListBox1Change();
    else
        ListBox1->setCurrentRow(index);
}

void TFrm_ImportImage::ListBox1Change()
{
    const QListWidgetItem *item = ListBox1->currentItem();
    if (!item)
        return;
    const int tag = item->data(Qt::UserRole).toInt();
    if (TAppOption *o = GetAppOption())
        o->Worker.ImportImageMethod = ListBox1->currentRow();
    Lay_Local->setVisible(tag == 0);
    Lay_Web->setVisible(tag == 1);
    Lay_Flickr->setVisible(tag == 2);
    // Comes after the visibility changes, since a field on a hidden page cannot hold the focus.
    if (tag == 1)
        Edt_Web->setFocus();
    else if (tag == 2)
        Edt_Flickr->setFocus();
}

void TFrm_ImportImage::UpdatePlaceholders()
{
    Lab_Web_EnterURL->setVisible(Edt_Web->text().isEmpty());
    Lab_Flickr_Search->setVisible(Edt_Flickr->text().isEmpty());
}

bool TFrm_ImportImage::eventFilter(QObject *obj, QEvent *e)
{
    // Acts on the release and consumes it. The preview's other events go on to the base class.
    if (obj == Img_Local && e->type() == QEvent::MouseButtonRelease) {
        OpenImageFile();
        return true;
    }
    if (e->type() == QEvent::Resize) {
        // Half the space left over goes on each side: in a frame 400 wide the button of 140 starts
        // at 130.
        if (obj == Rectangle_Local_Image)
            Btn_OpenFile->move((Rectangle_Local_Image->width() - 140) / 2, (Rectangle_Local_Image->height() - 140) / 2);
        if (obj == Rectangle_Flikr_Images)
            Ani_Flickr_Loading->move((Rectangle_Flikr_Images->width() - Ani_Flickr_Loading->width()) / 2,
                                     (Rectangle_Flikr_Images->height() - Ani_Flickr_Loading->height()) / 2);
        if (obj == Rectangle_Web_image)
            Lab_Web_info->setGeometry(Rectangle_Web_image->rect());
    }
    // Enter in the two fields starts their work and goes no further.
    if (obj == Edt_Web && IsEnterKey(e)) {
        StartWebDownload(false);
        return true;
    }
    if (obj == Edt_Flickr && IsEnterKey(e)) {
        StartSearch();
        return true;
    }
    // Does not return, so the field still gets its focus event and works as usual.
    if ((obj == Edt_Web || obj == Edt_Flickr) && (e->type() == QEvent::FocusOut || e->type() == QEvent::FocusIn))
        UpdatePlaceholders();
    return TFrm_Dialog::eventFilter(obj, e);
}

// ---------------------------------------------------------------- local file

void TFrm_ImportImage::OpenImageFile()
{
    TLogger::GetInstance()->Info(QStringLiteral("TFrm_ImportImage.OpenImageFile"));
    // The file dialog runs its own event loop; with both buttons off, neither can open a second
    // one meanwhile.
    Btn_OpenFile->setEnabled(false);
    Btn_Local_Folder->setEnabled(false);
    const QString file = ChooseFileProc ? ChooseFileProc(this) : QString();
    if (!file.isEmpty()) {
        QFile f(file);
        QByteArray bytes;
        // The comma expression reads only after a successful open, then asks for the error state,
        // so a read that breaks off midway counts as a failure too.
        const bool ok = f.open(QIODevice::ReadOnly) && (bytes = f.readAll(), f.error() == QFile::NoError);
        if (ok) {
            Img_Local->LoadFromBytes(bytes);
            Edt_Local->setText(file);
            Btn_OpenFile->hide();
        } else {
            TAlert::Ok(DownloadErrorText());
            Btn_OpenFile->show();
        }
    }
    Btn_OpenFile->setEnabled(true);
    Btn_Local_Folder->setEnabled(true);
}

// ---------------------------------------------------------------- web address

void TFrm_ImportImage::StartWebDownload(bool checkFirst)
{
    // While a check or download is running, further starts are dropped and not queued.
    if (Edt_Web->text().trimmed().isEmpty() || FIsWebLoading)
        return;
    // Set before the address is tested; every way out from here must clear it again, through
    // WebFailed or a completed download.
    FIsWebLoading = true;
    Lab_Web_info->setText(QString());
    Lab_Web_info->show();
    Img_Web->hide();
    // Only web addresses: the field must not reach local files or resources.
    const QUrl url(Edt_Web->text().trimmed());
    // An address typed without a scheme has an empty one and fails here as well.
    if (!url.isValid() || (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0
                           && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)) {
        WebFailed();
        return;
    }
    // The button asks for the headers first, while Enter in the field goes straight to the
    // download. On that way the type is still tested, by TBrimImageDownload::SaveResult.
    if (checkFirst)
        DoBeforeDownload();
    else
        DoDownlodWebImage();
}

void TFrm_ImportImage::WebFailed()
{
    // Frees the page for another attempt. The bad address, the refused type and the failed
    // transfer all end here.
    FIsWebLoading = false;
    Img_Web->hide();
    Lab_Web_info->setText(DownloadErrorText());
    Lab_Web_info->show();
}

void TFrm_ImportImage::DoBeforeDownload()
{
    auto *r = new THttpRequest(Edt_Web->text().trimmed());
    // Asks for the reply's headers only, so a wrong type is found before the picture's bytes are
    // transferred.
    r->SetMethod(HmHeader);
    r->AddFreeNotifySelf(this);
    // FIsWebLoading stays set from the check into the download, so no second start can slip in
    // between.
    r->SuccessProc = [this, r](const QString &) {
        const QString type = r->ResponseHeader().GetValue(QStringLiteral("Content-Type"));
        if (ImageContentTypes().contains(type))
            DoDownlodWebImage();
        else
            WebFailed();
    };
    r->FailProc = [this](THttpError) { WebFailed(); };
    r->Start();
}

void TFrm_ImportImage::DoDownlodWebImage()
{
    auto *d = new TBrimImageDownload(Edt_Web->text().trimmed());
    d->MaxSize = MaxImageSize;
    d->AddParameter(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
    d->AddFreeNotifySelf(this);
    d->OnProgressProc = [this](int percent) {
        Lab_Web_info->setText(MessageStrs[msgDownload] + QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%'));
    };
    d->OnFailedProc = [this] { WebFailed(); };
    d->OnCompleteProc = [this, d] {
        FIsWebLoading = false;
        Lab_Web_info->hide();
        // Drops the former picture before the preview is shown again. If the new bytes do not
        // decode, the preview stays empty and GetImageBitmap returns a null image.
        Img_Web->SetBitmap(QImage());
        Img_Web->show();
        Img_Web->LoadFromBytes(d->GetMemoryStream());
    };
    d->Start();
}

// ---------------------------------------------------------------- search

void TFrm_ImportImage::StartSearch()
{
    const QString words = Edt_Flickr->text().trimmed();
    if (words.isEmpty())
        return;
    // Kept apart from the field, so that turning pages goes on with the words of the last search
    // even after the field has been edited.
    FSearchWords = words;
    Search();
}

void TFrm_ImportImage::TurnPage(int delta)
{
    // The page number never falls below 0. Both buttons stay off until the reply's callback turns
    // them on again.
    FPageNumber = std::max(0, FPageNumber + delta);
    Btn_Flickr_PrePage->setEnabled(false);
    Btn_Flickr_NextPage->setEnabled(false);
    Search();
}

void TFrm_ImportImage::Search()
{
    if (FIsFlickerLoading || FSearchWords.isEmpty())
        return;
    // Removes the old cells before the request goes out, which also ends their downloads. Until
    // the reply comes, the grid has no selected picture or address.
    ImageGrid->Clear();
    // Must be set before AddURL, which copies the limit into each new cell.
    ImageGrid->MaxImageSize = MaxImageSize;
    const TServiceSettings s = GetServiceSettings();
    auto *r = new THttpRequest(AddressOfHost(s.ImageSearchApiHost, QStringLiteral("https")) + QStringLiteral("/services/rest"));
    r->SetMethod(HmGET);
    r->AddParameter(QStringLiteral("method"), QStringLiteral("flickr.photos.search"));
    r->AddParameter(QStringLiteral("api_key"), s.ImageSearchKey);
    r->AddParameter(QStringLiteral("format"), QStringLiteral("json"));
    r->AddParameter(QStringLiteral("sort"), QStringLiteral("relevance"));
    r->AddParameter(QStringLiteral("page"), QString::number(FPageNumber));
    r->AddParameter(QStringLiteral("per_page"), QString::number(FPageSize));
    r->AddParameter(QStringLiteral("text"), FSearchWords);
    r->AddParameter(QStringLiteral("clientversion"), s.ClientVersion);
    r->AddFreeNotifySelf(this);
    // Copied by value into the callback, because the local settings are gone by the time the reply
    // arrives.
    const QString photoHost = s.ImageSearchPhotoHost;
    r->SuccessProc = [this, photoHost](const QString &reply) {
        FIsFlickerLoading = false;
        Ani_Flickr_Loading->hide();
        const TBrimFlickrImageBean bean(reply, photoHost);
        // Also covers a reply that could not be parsed, since the bean reports both cases as an
        // empty list.
        if (bean.ImageURLs.isEmpty()) {
            Lab_Flickr_Info->show();
            return;
        }
        ImageGrid->AddURL(bean.ImageURLs);
        Btn_Flickr_NextPage->setEnabled(true);
        Btn_Flickr_PrePage->setEnabled(FPageNumber != 0);
    };
    r->FailProc = [this](THttpError) {
        FIsFlickerLoading = false;
        Ani_Flickr_Loading->hide();
        Lab_Flickr_Info->show();
        // A failed page can still be left in either direction, except backwards from page 0.
        Btn_Flickr_NextPage->setEnabled(true);
        Btn_Flickr_PrePage->setEnabled(FPageNumber != 0);
    };
    // Set before Start, so that a callback, however early, clears it after it was set and not
    // before.
    FIsFlickerLoading = true;
    Ani_Flickr_Loading->show();
    Ani_Flickr_Loading->raise();
    Lab_Flickr_Info->hide();
    r->Start();
}

// ---------------------------------------------------------------- results

void TFrm_ImportImage::Chk_IsCompressChange()
{
    const bool checked = Chk_IsCompress->isChecked();
    if (TAppOption *o = GetAppOption())
        o->Worker.IsImportImageComIsCompress = checked;
    SetIsCompress(checked);
    // Switching compression off in such a project needs the user's consent. The option was already
    // stored as off above, so a refusal has to store it as on again.
    if (FIsMoilbeProject && !checked && AskProc
        && !AskProc(MessageStrs[msgImportDesignQueryCompressImage], MessageStrs[msgWaring])) {
        // Keeps setChecked from running this handler a second time. The label and the option it
        // would have updated are therefore set by hand below.
        const QSignalBlocker block(Chk_IsCompress);
        Chk_IsCompress->setChecked(true);
        SetIsCompress(true);
        if (TAppOption *o = GetAppOption())
            o->Worker.IsImportImageComIsCompress = true;
    }
}

QImage TFrm_ImportImage::GetImageBitmap()
{
    QImage img;
    switch (CurrentMethod()) {
    case 2:
        img = ImageGrid->GetSelectedBitmap();
        break;
    case 1:
        img = Img_Web->Bitmap();
        break;
    default:
        img = Img_Local->Bitmap();
        break;
    }
    // Nothing chosen or not yet loaded: the caller gets a null image, and the fitting step is
    // never given one.
    if (img.isNull())
        return img;
    // QImage shares its pixels between copies; a deep copy keeps the fitting and the caller's
    // changes away from the picture on display.
    img = img.copy();
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false once the
    // dialog has closed, which is when a caller is likely to fetch the picture.
    if (!Chk_IsCompress->isHidden() && Chk_IsCompress->isChecked())
        FitBitmap(img, CompressSize.toSize(), true);
    return img;
}

QString TFrm_ImportImage::GetImageURL() const
{
    switch (CurrentMethod()) {
    case 2:
        return ImageGrid->GetSelectedURL();
    case 1:
        // The address counts only with a loaded picture behind it; the local path below follows
        // the same rule.
        return Img_Web->Bitmap().isNull() ? QString() : Edt_Web->text().trimmed();
    default:
        return Img_Local->Bitmap().isNull() ? QString() : Edt_Local->text();
    }
}

bool TFrm_ImportImage::GetIsOriginSize() const
{
    return Chk_IsOriginSize->isChecked();
}
