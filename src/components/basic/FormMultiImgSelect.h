#pragma once
// The dialog in which the user chooses and orders the pictures of an image
// carousel: a strip of square picture tiles followed by an add tile. Pictures
// are added from files (at most eight), deleted with their button or the
// Delete key, dragged into a new order and clicked to become the selected
// picture.
#include "dialogs/UDialogForm.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class TVXSpeedButton;
class TForm_MultiImgSelected;

// One tile of the strip: a picture with its delete button, or (without a
// picture) the add tile.
class TImgItem : public QWidget
{
    Q_OBJECT

public:
    explicit TImgItem(QWidget *AParent);
    ~TImgItem() override;

    // The path only while a picture is loaded.
    QString URL() const { return FBitmap ? FURL : QString(); }
    void SetURL(const QString &AValue);
    bool HasPicture() const { return FBitmap != nullptr; }
    bool IsChecked() const { return FIsChecked; }
    void SetIsChecked(bool AValue);
    int ItemIndex() const { return FItemIndex; }
    // Tiles numbered eight or more are disabled.
    void SetItemIndex(int AValue);
    TVXSpeedButton *DeleteButton() const { return Btn_Del; }
    std::function<void(TImgItem *Sender)> OnDelImg;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    QString FURL;
    std::unique_ptr<QImage> FBitmap;
    TVXSpeedButton *Btn_Del = nullptr;
    int FItemIndex = 0;
    bool FIsChecked = false;
};

// The strip: lays the tiles out in a row and hands the pointer to the dialog.
class TImgBox : public QWidget
{
    Q_OBJECT

public:
    TImgBox(TForm_MultiImgSelected *ADialog, QWidget *AParent);

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    TForm_MultiImgSelected *FDialog;
};

class TForm_MultiImgSelected : public TFrm_Dialog
{
    Q_OBJECT

public:
    static constexpr int MaxCount = 8;
    static constexpr qint64 MaxFileSize = 3000000;

    explicit TForm_MultiImgSelected(QWidget *AParent = nullptr);
    ~TForm_MultiImgSelected() override;

    // The path of every tile that shows a picture, in strip order.
    QStringList ImgList() const;
    // Adds a tile for each path.
    void SetImgList(const QStringList &AValue);
    int Count() const { return FCount; }
    void SetCount(int AValue);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int AValue);

    // The files the user picks; an open-file dialog unless replaced.
    std::function<QStringList()> ChooseFiles;

    // The user chose these files (at most eight pictures are kept).
    void AddFiles(const QStringList &APaths);
    void DeleteTile(TImgItem *ATile);

    TImgBox *ImgBox() const { return FImgBox; }
    TImgItem *AddTile() const { return FAddItm; }
    // Every tile in strip order, the add tile last.
    const QList<TImgItem *> &Tiles() const { return FItems; }
    // The tile chosen in the strip, -1 for none.
    int BoxItemIndex() const { return FBoxIndex; }
    int TileSize() const { return FTileSize; }
    // The first tile shown at the strip's left edge.
    int ScrollIndex() const { return FFirstShown; }

    void InitStringResource() override;

protected:
    friend class TImgBox;
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

    void BoxMousePress(const QPointF &APos);
    void BoxMouseMove(Qt::MouseButtons AButtons, const QPointF &APos);
    void BoxMouseRelease(const QPointF &APos);
    void BoxWheel(int ADelta);
    void SizeTiles();

private:
    // Null when the path is refused (ATooBig tells why).
    TImgItem *MakeTile(const QString &APath, bool AIsAddTile, bool &ATooBig);
    void Renumber();
    void LayoutTiles();
    void AddTileClicked(TImgItem *ATile);
    void ShowTooManyPrompt();
    int TileIndexAt(const QPointF &APos) const;
    void ScrollToTile(int AIndex);
    void EndDrag();

    TImgBox *FImgBox = nullptr;
    TImgItem *FAddItm = nullptr;
    QList<TImgItem *> FItems;
    int FCount = 0;
    int FItemIndex = -1;
    int FBoxIndex = -1;
    int FTileSize = 148;
    int FFirstShown = 0;
    // the press and the drag of a tile
    QPointer<TImgItem> FPressed;
    QPointF FPressPos;
    bool FDragging = false;
    QLabel *FDragShot = nullptr;
};
