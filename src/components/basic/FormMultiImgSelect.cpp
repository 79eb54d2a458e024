/*
 * Lets the user build an ordered strip of picture tiles that ends in an add tile. Pointer input
 * lands on TImgBox, which passes it in strip coordinates to the dialog; the dialog does the hit
 * test and decides between select, drag, add and delete. FItems holds the pictures in order with
 * FAddItm last, and FCount, FItemIndex and FBoxIndex describe that list. After a change to the
 * list, SizeTiles and Renumber bring sizes, numbers, check marks and positions back in line with
 * it.
 */
#include "components/basic/FormMultiImgSelect.h"

#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectMessages.h"
#include "resources/UAppRes.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int TileGap = 10;
constexpr QRgb TileBackground = 0xFFE5E5E5;

QStringList OpenPictureFiles()
{
    // Several existing files; a name typed without an extension means a PNG.
    QFileDialog dialog(GetActiveForm());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("Image Files (*.jpg *.png *.jpeg)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

// Looks only at the text after the last dot, in lower case, so "A.PNG" passes. The content is not
// read here; whether it decodes is found out in SetURL.
bool IsPictureFileName(const QString &APath)
{
    const QString ext = QFileInfo(APath).suffix().toLower();
    return ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
}

} // namespace

// ====================================================================== tile

TImgItem::TImgItem(QWidget *AParent) : QWidget(AParent)
{
    resize(200, 200);
}

TImgItem::~TImgItem() = default;

// Drops the old picture before trying the new path, so a failed load cannot leave a stale image.
// FURL keeps the path even then, but URL() reports it only while FBitmap exists. The image format
// is detected from the bytes, so a PNG named .jpg still loads.
void TImgItem::SetURL(const QString &AValue)
{
    FURL = AValue;
    FBitmap.reset();
    if (QFileInfo(AValue).isFile()) {
        QFile file(AValue);
        QImage image;
        // A picture that does not decode leaves the tile without one.
        if (file.open(QIODevice::ReadOnly) && image.loadFromData(file.readAll()) && !image.isNull())
            FBitmap = std::make_unique<QImage>(std::move(image));
    }
    // Made once, with the first picture that loads, so the add tile never gets a delete button.
    // The tile is its Qt parent and destroys it.
    if (FBitmap && !Btn_Del) {
        Btn_Del = new TVXSpeedButton(this);
        Btn_Del->setObjectName(QStringLiteral("Btn_Del"));
        Btn_Del->resize(18, 18);
        Btn_Del->SetBitmapSize(16);
        if (const QImage *pic = GetResourceManager().GetPicRes(QStringLiteral("delete_prop")))
            Btn_Del->SetBitmap(*pic);
        Btn_Del->move(width() - 28, 10);
        Btn_Del->show();
        connect(Btn_Del, &QAbstractButton::clicked, this, [this] {
            if (OnDelImg)
                OnDelImg(this);
        });
    }
    update();
}

void TImgItem::SetIsChecked(bool AValue)
{
    FIsChecked = AValue;
    update();
}

// The enabled state is set even when the number is unchanged. Indexes 0 to 7 are enabled; 8 is
// reached by the add tile once FCount is 8, which greys its cross and makes a click show the limit
// message.
void TImgItem::SetItemIndex(int AValue)
{
    if (AValue != FItemIndex) {
        FItemIndex = AValue;
        update();
    }
    setEnabled(AValue < TForm_MultiImgSelected::MaxCount);
}

void TImgItem::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    if (Btn_Del)
        Btn_Del->move(width() - 28, 10);
}

void TImgItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    p.fillRect(rect(), QColor::fromRgba(TileBackground));
    QPen pen;
    QColor fill;
    if (FBitmap) {
        fill = QColor::fromRgba(0xFFE5E5E5);
        pen = FIsChecked ? QPen(QColor::fromRgba(0xFF41C7D6), 2) : QPen(QColor::fromRgba(0xFF999999), 1);
    } else {
        fill = QColor::fromRgba(0xFFF3F3F3);
        pen = QPen(QColor::fromRgba(0xFF999999), 1);
        // Dash lengths are in pen widths, here 4 pixels each; the offset of 4 starts the outline
        // with a gap.
        pen.setDashPattern({4, 4});
        pen.setDashOffset(4);
    }
    // Half the pen width keeps the whole stroke inside the 5 pixel margin, whichever pen was
    // chosen above.
    const qreal inset = pen.widthF() / 2 + 5;
    const QRectF box = QRectF(0, 0, w, h).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    p.fillPath(path, fill);
    p.setPen(pen);
    p.drawPath(path);
    if (FBitmap) {
        const QRectF area = box.adjusted(10, 10, -10, -10);
        // The smaller ratio fits the whole picture without distortion. On a checked 148 pixel tile
        // the inset is 6, the box 136 and the area 116 wide, so a 464x232 picture gets s = 0.25
        // and 116x58, then 115x57 after the decrements.
        const qreal s = std::min(area.width() / FBitmap->width(), area.height() / FBitmap->height());
        int dw = static_cast<int>(std::trunc(FBitmap->width() * s));
        int dh = static_cast<int>(std::trunc(FBitmap->height() * s));
        if (dw != 0)
            --dw;
        if (dh != 0)
            --dh;
        const QRectF dest((w - dw) / 2, (h - dh) / 2, dw, dh);
        p.drawImage(dest, *FBitmap);
        QFont font(GetDefaultFontFamily());
        font.setPointSizeF(12);
        p.setFont(font);
        p.setPen(Qt::black);
        const qreal lineHeight = QFontMetricsF(font).height();
        p.drawText(QRectF(dest.left(), 10, dest.width(), lineHeight), Qt::AlignCenter,
                   QString::number(FItemIndex + 1));
    } else {
        const QRectF plus(w / 4, h / 4, w / 2, h / 2);
        QPen cross(QColor::fromRgba(isEnabled() ? 0xFFB9B9B9 : 0xFFE0E0E0), 10);
        cross.setCapStyle(Qt::FlatCap);
        p.setPen(cross);
        p.drawLine(QPointF(plus.left(), plus.center().y()), QPointF(plus.right(), plus.center().y()));
        p.drawLine(QPointF(plus.center().x(), plus.top()), QPointF(plus.center().x(), plus.bottom()));
    }
}

// ====================================================================== strip

TImgBox::TImgBox(TForm_MultiImgSelected *ADialog, QWidget *AParent) : QWidget(AParent), FDialog(ADialog)
{
    setObjectName(QStringLiteral("ImgBox"));
    setMouseTracking(false);
}

// Tiles have no mouse handlers, so Qt passes a press on one up to this strip with the position
// already translated. The delete button is a real button and takes its own clicks.
void TImgBox::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::LeftButton)
        FDialog->BoxMousePress(AEvent->position());
    AEvent->accept();
}

// With mouse tracking off, moves arrive only while a button is held down.
void TImgBox::mouseMoveEvent(QMouseEvent *AEvent)
{
    FDialog->BoxMouseMove(AEvent->buttons(), AEvent->position());
    AEvent->accept();
}

void TImgBox::mouseReleaseEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::LeftButton)
        FDialog->BoxMouseRelease(AEvent->position());
    AEvent->accept();
}

void TImgBox::wheelEvent(QWheelEvent *AEvent)
{
    FDialog->BoxWheel(AEvent->angleDelta().y());
    AEvent->accept();
}

void TImgBox::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    FDialog->SizeTiles();
}

// ====================================================================== dialog

TForm_MultiImgSelected::TForm_MultiImgSelected(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Form_MultiImgSelected"));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(20, 20, 20, 10);
    FImgBox = new TImgBox(this, ClientArea());
    layout->addWidget(FImgBox, 1);
    bool tooBig = false;
    // Needs FImgBox as the tile's parent. FAddItm is still null during this call, so MakeTile
    // appends the tile instead of looking for a place before it.
    FAddItm = MakeTile(QString(), true, tooBig);
    FAddItm->setObjectName(QStringLiteral("AddItm"));
    FAddItm->setCursor(Qt::PointingHandCursor);
    ChooseFiles = OpenPictureFiles;
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    SetFormWidth(840);
    SetFormHeight(200);
    InitStringResource();
    Renumber();
}

TForm_MultiImgSelected::~TForm_MultiImgSelected() = default;

void TForm_MultiImgSelected::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    SetTitle(MessageStrs[msgImportImage]);
}

void TForm_MultiImgSelected::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    SizeTiles();
}

// Refuses before creating anything, so a null result leaves FItems untouched. ATooBig is only ever
// set to true here; the caller has to clear it first. FCount is not changed either, and callers
// must update it and then lay out and renumber the strip.
TImgItem *TForm_MultiImgSelected::MakeTile(const QString &APath, bool AIsAddTile, bool &ATooBig)
{
    if (!AIsAddTile) {
        const QFileInfo info(APath);
        if (!info.isFile() || !IsPictureFileName(APath))
            return nullptr;
    }
    if (!APath.trimmed().isEmpty() && QFileInfo(APath).size() > MaxFileSize) {
        ATooBig = true;
        return nullptr;
    }
    auto *tile = new TImgItem(FImgBox);
    tile->resize(FTileSize, FTileSize);
    // New tiles go before the add tile.
    const int at = FAddItm ? static_cast<int>(FItems.indexOf(FAddItm)) : -1;
    if (at >= 0)
        FItems.insert(at, tile);
    else
        FItems.append(tile);
    if (!APath.isEmpty())
        tile->SetURL(APath);
    tile->OnDelImg = [this](TImgItem *ASender) { DeleteTile(ASender); };
    tile->show();
    return tile;
}

QStringList TForm_MultiImgSelected::ImgList() const
{
    QStringList list;
    for (TImgItem *tile : FItems)
        if (tile != FAddItm && !tile->URL().isEmpty())
            list << tile->URL();
    return list;
}

// Adds to the tiles already present instead of replacing them, up to eight pictures. Unlike
// AddFiles, a file that is too big is skipped without a message and the following paths are still
// tried.
void TForm_MultiImgSelected::SetImgList(const QStringList &AValue)
{
    bool tooBig = false;
    for (const QString &path : AValue) {
        if (FItems.size() - 1 >= MaxCount)
            break;
        tooBig = false;
        MakeTile(path, false, tooBig);
    }
    // The count follows the tiles made, so the add tile is disabled exactly
    // when eight pictures stand in the strip.
    FCount = static_cast<int>(FItems.size()) - 1;
    SizeTiles();
    Renumber();
}

// Overrides the count without making or removing tiles. It still matters, because AddFiles stops
// by FCount and Renumber enables the add tile by it.
void TForm_MultiImgSelected::SetCount(int AValue)
{
    FCount = AValue;
    Renumber();
}

// The index is not checked against the strip: -1 or a number past the end simply leaves every tile
// unchecked, and the Delete key tests the range itself.
void TForm_MultiImgSelected::SetItemIndex(int AValue)
{
    FItemIndex = AValue;
    FBoxIndex = AValue;
    Renumber();
}

void TForm_MultiImgSelected::SizeTiles()
{
    if (!FImgBox)
        return;
    // Five tiles fill the width, with 10 pixels at both ends and four gaps of 10. A strip 800 wide
    // gives (800 - 60) / 5 = 148. The lower bound of 1 keeps the size positive in a very narrow
    // strip.
    FTileSize = std::max(1, static_cast<int>(std::trunc((FImgBox->width() - 20 - 40) / 5.0)));
    for (TImgItem *tile : FItems)
        tile->resize(FTileSize, FTileSize);
    if (FAddItm && !FItems.isEmpty() && FItems.last() != FAddItm)
        FItems.move(FItems.indexOf(FAddItm), FItems.size() - 1);
    LayoutTiles();
}

// Scrolling is done by shifting all tiles. With 148 pixel tiles the step is 158, so at FFirstShown
// 2 tile 2 stands at x = 10 and tile 1 at -148, just outside the strip.
void TForm_MultiImgSelected::LayoutTiles()
{
    const int step = FTileSize + TileGap;
    FFirstShown = std::clamp(FFirstShown, 0, std::max(0, static_cast<int>(FItems.size()) - 1));
    for (int i = 0; i < FItems.size(); ++i)
        FItems[i]->move(TileGap + (i - FFirstShown) * step, 0);
}

// Puts the add tile back at the end, then derives number, check mark and position from the list
// order. Anything that reorders FItems or changes FCount or FItemIndex has to end here.
void TForm_MultiImgSelected::Renumber()
{
    if (FAddItm && FItems.last() != FAddItm)
        FItems.move(FItems.indexOf(FAddItm), FItems.size() - 1);
    for (int i = 0; i < FItems.size(); ++i) {
        FItems[i]->SetItemIndex(i);
        FItems[i]->SetIsChecked(i == FItemIndex);
    }
    // Replaces the number given in the loop, so the add tile is enabled by FCount and not by its
    // place in the list.
    if (FAddItm)
        FAddItm->SetItemIndex(FCount);
    LayoutTiles();
}

void TForm_MultiImgSelected::ShowTooManyPrompt()
{
    TToast::ShowToast(FormatMsg(MessageStrs[msgComImageSliderMoreThanMaxCountPrompt],
                                {QString::number(MaxCount)}));
}

// Stops at the first file that is too big but keeps those added before it. Files refused for
// another reason are passed over.
void TForm_MultiImgSelected::AddFiles(const QStringList &APaths)
{
    const int oldCount = FCount;
    bool tooBig = false;
    for (const QString &path : APaths) {
        if (FCount >= MaxCount)
            break;
        TImgItem *tile = MakeTile(path, false, tooBig);
        if (tooBig)
            break;
        // A file that is refused adds nothing and counts for nothing.
        if (tile)
            ++FCount;
    }
    // The add tile is last, so size - 2 is the last picture, or -1 when there is none. Scrolling
    // to size - 1 afterwards keeps the add tile in view.
    FItemIndex = static_cast<int>(FItems.size()) - 2;
    FBoxIndex = FItemIndex;
    SizeTiles();
    Renumber();
    ScrollToTile(static_cast<int>(FItems.size()) - 1);
    // Only one message appears, and the size message comes first. The other compares the number
    // chosen: 6 pictures plus 3 files is 9, so two are added and the limit is shown.
    if (tooBig)
        TAlert::Ok(MessageStrs[msgImgIsTooBig]);
    else if (oldCount + APaths.size() > MaxCount)
        ShowTooManyPrompt();
}

void TForm_MultiImgSelected::AddTileClicked(TImgItem *ATile)
{
    // Takes the Delete key's target away while FItemIndex keeps its check mark. If files are then
    // picked, AddFiles sets both again.
    FBoxIndex = -1;
    if (!ATile->isEnabled()) {
        ShowTooManyPrompt();
        return;
    }
    const QStringList files = ChooseFiles ? ChooseFiles() : QStringList();
    if (!files.isEmpty())
        AddFiles(files);
}

void TForm_MultiImgSelected::DeleteTile(TImgItem *ATile)
{
    const int at = static_cast<int>(FItems.indexOf(ATile));
    if (at < 0 || ATile == FAddItm)
        return;
    FItems.removeAt(at);
    ATile->hide();
    // The delete button that asked for this belongs to the tile.
    ATile->deleteLater();
    const int count = static_cast<int>(FItems.size());
    // count still includes the add tile, so count - 2 is the last picture. Deleting one of three
    // pictures with index 2 selected gives count 3 and moves the selection to 1; deleting the only
    // picture gives -1.
    if (FItemIndex >= count - 1)
        FItemIndex = count - 2;
    FBoxIndex = FItemIndex;
    FCount = count - 1;
    SizeTiles();
    Renumber();
}

int TForm_MultiImgSelected::TileIndexAt(const QPointF &APos) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i]->geometry().contains(APos.toPoint()))
            return i;
    return -1;
}

// Scrolls just far enough to show the tile. With an 800 pixel strip and a step of 158, shown is 5;
// asking for tile 8 from FFirstShown 0 gives 8 - 5 + 1 = 4, so tiles 4 to 8 are visible.
void TForm_MultiImgSelected::ScrollToTile(int AIndex)
{
    if (FItems.isEmpty() || !FImgBox)
        return;
    AIndex = std::clamp(AIndex, 0, static_cast<int>(FItems.size()) - 1);
    const int step = FTileSize + TileGap;
    const int shown = std::max(1, (FImgBox->width() - TileGap) / step);
    if (AIndex < FFirstShown)
        FFirstShown = AIndex;
    else if (AIndex >= FFirstShown + shown)
        FFirstShown = AIndex - shown + 1;
    FFirstShown = std::clamp(FFirstShown, 0, std::max(0, static_cast<int>(FItems.size()) - shown));
    LayoutTiles();
}

void TForm_MultiImgSelected::BoxWheel(int ADelta)
{
    if (FItems.isEmpty() || ADelta == 0)
        return;
    const int first = TileIndexAt(QPointF(10, 10));
    int last = TileIndexAt(QPointF(FImgBox->width() - 10, 10));
    if (last < 0) {
        // The right edge falls into a gap: the last tile starting before it.
        const int step = FTileSize + TileGap;
        last = std::min(static_cast<int>(FItems.size()) - 1,
                        FFirstShown + std::max(0, (FImgBox->width() - 10 - TileGap) / step));
    }
    // A negative delta moves on by one tile, a positive one back by one. With nine 148 pixel tiles
    // in 800 pixels, x = 790 is just past the fifth tile, so last is computed as 4 and tile 5 is
    // brought in. ScrollToTile clamps at both ends.
    if (ADelta < 0)
        ScrollToTile(last + 1);
    else
        ScrollToTile((first < 0 ? FFirstShown : first) - 1);
}

void TForm_MultiImgSelected::BoxMousePress(const QPointF &APos)
{
    FPressPos = APos;
    FDragging = false;
    const int at = TileIndexAt(APos);
    FPressed = at >= 0 ? FItems[at] : nullptr;
    // A press on the add tile is only remembered; BoxMouseRelease decides whether it was a click.
    if (!FPressed || !FPressed->HasPicture())
        return;
    // Choosing a picture makes it the selected one.
    FBoxIndex = at;
    FItemIndex = at;
    Renumber();
}

void TForm_MultiImgSelected::BoxMouseMove(Qt::MouseButtons AButtons, const QPointF &APos)
{
    if (!(AButtons & Qt::LeftButton) || !FPressed || !FPressed->HasPicture() || FBoxIndex < 0)
        return;
    if (!FDragging) {
        // Until the pointer has travelled the platform's drag distance this stays a click, so a
        // slightly shaky press does not reorder pictures.
        if ((APos - FPressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        FDragging = true;
        FDragShot = new QLabel(FImgBox);
        FDragShot->setObjectName(QStringLiteral("DragShot"));
        FDragShot->setPixmap(FPressed->grab());
        FDragShot->resize(FPressed->size());
        // Mouse events pass through the floating picture, and its centre is kept under the
        // pointer.
        FDragShot->setAttribute(Qt::WA_TransparentForMouseEvents);
        FDragShot->show();
        FDragShot->raise();
    }
    FDragShot->move((APos - QPointF(FTileSize / 2.0, FTileSize / 2.0)).toPoint());
}

void TForm_MultiImgSelected::EndDrag()
{
    FDragging = false;
    delete FDragShot;
    FDragShot = nullptr;
}

void TForm_MultiImgSelected::BoxMouseRelease(const QPointF &APos)
{
    // The press is cleared before anything else, since AddTileClicked may open a modal dialog. The
    // guarded pointer turns null if the tile was deleted meanwhile; indexOf then gives -1 and the
    // drop is ignored.
    QPointer<TImgItem> pressed = FPressed;
    FPressed = nullptr;
    if (FDragging) {
        EndDrag();
        const int target = TileIndexAt(APos);
        const int from = static_cast<int>(FItems.indexOf(pressed));
        // Nothing goes behind the add tile.
        if (target < 0 || from < 0 || target == from || FItems[target] == FAddItm)
            return;
        // The tile takes the target's place and those between close up: dragging A onto C in A, B,
        // C gives B, C, A. The moved picture stays selected.
        FItems.move(from, target);
        FItemIndex = target;
        FBoxIndex = target;
        Renumber();
        return;
    }
    // Counts as a click only when released over the same tile that was pressed.
    if (pressed && !pressed->HasPicture() && TileIndexAt(APos) == FItems.indexOf(pressed))
        AddTileClicked(pressed);
}

void TForm_MultiImgSelected::keyPressEvent(QKeyEvent *AEvent)
{
    // The key is consumed even when there is nothing to delete, so the base dialog never sees it.
    if (AEvent->key() == Qt::Key_Delete) {
        if (FBoxIndex >= 0 && FBoxIndex < FItems.size() && FItems[FBoxIndex] != FAddItm)
            DeleteTile(FItems[FBoxIndex]);
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}
