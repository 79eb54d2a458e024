#pragma once
// The platform chooser of the example projects dialog: one tile per
// platform, a picture over a title, the chosen one filled.
#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>
#include <functional>

#include "resources/UBrimTypes.h"

class QLabel;

class TPlatformItem : public QFrame
{
    Q_OBJECT
public:
    explicit TPlatformItem(QWidget *AParent = nullptr);
    void SetImage(const QImage &AImage);
    void SetTitle(const QString &ATitle);
    QString Title() const;
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    // The fill shown now (0xAARRGGBB).
    QRgb Fill() const { return FFill; }
    void SetFill(QRgb AValue);

    std::function<void(TPlatformItem *)> OnMouseUp;
    std::function<void(TPlatformItem *, bool AEnter)> OnHover;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool FSelected = false;
    QRgb FFill = 0x00000000;
    QLabel *FImage = nullptr;
    QLabel *FLab = nullptr;
};

class TPlatformItemGroup
{
public:
    using TSelChange = std::function<void(TPlatformItemGroup *, int ANewIndex, int AOldIndex)>;
    TPlatformItemGroup() = default;
    ~TPlatformItemGroup();
    TPlatformItemGroup(const TPlatformItemGroup &) = delete;
    TPlatformItemGroup &operator=(const TPlatformItemGroup &) = delete;

    void SetContent(QWidget *AContent) { FContent = AContent; }
    QWidget *Content() const { return FContent; }
    // Raises when no content is set.
    TPlatformItem *AddItem(const QImage &AImage, const QString &ATitle, int ARow, int ACol);
    // Spreads the tiles over the content's width, each AItemWidth wide.
    void RefreshContent(int AItemWidth);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int AValue);
    // The chosen tile's platform; raises when none is chosen.
    TBrimPlatform GetBrimPlatform() const;
    int Count() const { return int(FItems.size()); }
    TPlatformItem *Item(int AIndex) const { return FItems.value(AIndex); }

    TSelChange OnSelectedChange;

private:
    QList<QPointer<TPlatformItem>> FItems;
    QPointer<QWidget> FContent;
    int FSelectedIndex = -1;
};
