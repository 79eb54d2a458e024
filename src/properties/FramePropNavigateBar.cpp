/*
 * Draws three fixed-size icon tabs in a column and keeps exactly one of them selected once the bar
 * is built. A press on a tab goes through its OnClick to Rect_PropertyClick, which moves the
 * selection with SetPropType and then reports it. SetPropType restyles the tabs and calls
 * PlaceLines, so the edge lines stop above the selected tab and resume below it. The colour
 * setters work on the same selected tab, which is the state that painting, clicks and PropType
 * share.
 */
#include "properties/FramePropNavigateBar.h"

#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppRes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

// Pixels with an alpha below 255 keep their own colour, so soft icon edges are not tinted. A null
// image has no rows and comes back null.
QImage TintOpaquePixels(const QImage &AImage, QRgb AColor)
{
    // The loop reads each scan line as QRgb values, which needs this 32-bit format whatever the
    // format of the source.
    QImage out = AImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
    {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(line[x]) == 255)
                line[x] = AColor;
    }
    return out;
}

namespace {

// Returns an image by value, and an empty one when the lookup gives no picture, so the tab can
// still be built without its icon.
QImage NamedImage(const char *AName)
{
    const QImage *img = GetResourceManager().GetPicRes(QString::fromLatin1(AName));
    return img ? *img : QImage();
}

} // namespace

// ---------------------------------------------------------------- TPropNavigateTab

TPropNavigateTab::TPropNavigateTab(int ATag, const QImage &AImage, QWidget *AParent) : QWidget(AParent), FTag(ATag)
{
    setFixedSize(24, 40);
    Img = new QLabel(this);
    ImgSel = new QLabel(this);
    // The labels cover the middle of the tab. Letting the mouse through them makes a press on the
    // icon reach mousePressEvent of the tab.
    for (QLabel *l : {Img, ImgSel})
    {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setAlignment(Qt::AlignCenter);
    }
    Img->setPixmap(QPixmap::fromImage(AImage));
    ImgSel->setPixmap(QPixmap::fromImage(TintOpaquePixels(AImage, 0xFFFE4066)));
    ImgSel->hide();
    SetBitmapSize(16);
}

void TPropNavigateTab::SetBitmapSize(int ASize)
{
    for (QLabel *l : {Img, ImgSel})
    {
        l->setFixedSize(ASize, ASize);
        l->setScaledContents(true);
        // Centres the icon in the 24 by 40 tab: size 16 goes to (4, 12).
        l->move((width() - ASize) / 2, (height() - ASize) / 2);
    }
}

void TPropNavigateTab::SetSelected(bool AValue, QColor AFill, QColor AStroke)
{
    FSelected = AValue;
    // An unselected tab is transparent, so the fill painted by the bar shows through it.
    FFill = AValue ? AFill : QColor(Qt::transparent);
    FStroke = AStroke;
    Img->setVisible(!AValue);
    ImgSel->setVisible(AValue);
    update();
}

void TPropNavigateTab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FFill);
    if (FSelected)
    {
        p.setPen(FStroke);
        p.drawLine(0, 0, width(), 0);
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
}

void TPropNavigateTab::mousePressEvent(QMouseEvent *)
{
    if (OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------- TFrame_PropIconNavigateBar

TFrame_PropIconNavigateBar::TFrame_PropIconNavigateBar(QWidget *AOwner) : QWidget(AOwner)
{
    setFixedWidth(24);
    Rect_Property = new TPropNavigateTab(0, NamedImage("prop_property"), this);
    Rect_Interactive = new TPropNavigateTab(1, NamedImage("prop_interaction"), this);
    Rect_PageLink = new TPropNavigateTab(2, NamedImage("prop_pagelink"), this);
    int top = 10;
    // The tabs start at 10, 50 and 90. The x of -1 leaves the last pixel column of the bar
    // uncovered.
    for (TPropNavigateTab *tab : {Rect_Property, Rect_Interactive, Rect_PageLink})
    {
        tab->move(-1, top);
        top += tab->height();
        tab->OnClick = [this](TPropNavigateTab *t) { Rect_PropertyClick(t); };
    }
    Line_Start = new QWidget(this);
    Line_End = new QWidget(this);
    for (QWidget *line : {Line_Start, Line_End})
    {
        line->setAutoFillBackground(true);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Nothing is selected yet, so this call just colours the two lines; SetPropType below styles
    // the tabs.
    SetStrokeColor(FStrokeColor);
    FLanguageLink = connect(LanguageManager.Get(), &TLanguageManager::LanguageChanged, this,
                            [this] { ApplyLanguage(); });
    ApplyLanguage();
    SetPropType(PtProperty);
}

// Cuts the language link first, so that a language change cannot reach ApplyLanguage while the bar
// is being torn down.
TFrame_PropIconNavigateBar::~TFrame_PropIconNavigateBar()
{
    disconnect(FLanguageLink);
}

void TFrame_PropIconNavigateBar::ApplyLanguage()
{
    Rect_Property->setToolTip(MessageStrs[msgPropertyTitle]);
    Rect_Interactive->setToolTip(MessageStrs[msgInteractionTitle]);
    Rect_PageLink->setToolTip(MessageStrs[msgPageLink]);
}

TBrimComPropPanelType TFrame_PropIconNavigateBar::PropType() const
{
    return FSelItem ? TBrimComPropPanelType(FSelItem->Tag()) : PtProperty;
}

// Changes the selection without raising OnChanged; just a click does that. A value without a case
// of its own selects the property tab.
void TFrame_PropIconNavigateBar::SetPropType(TBrimComPropPanelType AValue)
{
    if (FSelItem)
        FSelItem->SetSelected(false, FSelColor, FStrokeColor);
    switch (AValue)
    {
    case PtInteraction: FSelItem = Rect_Interactive; break;
    case PtLink: FSelItem = Rect_PageLink; break;
    default: FSelItem = Rect_Property; break;
    }
    for (TPropNavigateTab *tab : {Rect_Property, Rect_Interactive, Rect_PageLink})
        tab->SetSelected(tab == FSelItem, FSelColor, FStrokeColor);
    PlaceLines();
}

// With the first tab selected (top 10, bottom 49) in a bar 300 high, the upper line covers 0 to 9
// and the lower one starts at 50 with height 250. The qMax keeps that height from going negative
// in a bar too short for the tab.
void TFrame_PropIconNavigateBar::PlaceLines()
{
    if (!FSelItem)
        return;
    const QRect sel = FSelItem->geometry();
    Line_Start->setGeometry(0, 0, 1, sel.top());
    Line_End->setGeometry(0, sel.bottom() + 1, 1, qMax(0, height() - sel.bottom() - 1));
}

void TFrame_PropIconNavigateBar::resizeEvent(QResizeEvent *)
{
    PlaceLines();
}

// OnItemClick comes on every press and before the selection moves, so PropType still gives the old
// tab there. OnChanged follows when another tab was pressed, with the new one already in place.
void TFrame_PropIconNavigateBar::Rect_PropertyClick(TPropNavigateTab *ATab)
{
    if (OnItemClick)
        OnItemClick(this);
    if (ATab->Tag() != int(PropType()))
    {
        SetPropType(TBrimComPropPanelType(ATab->Tag()));
        if (OnChanged)
            OnChanged(this);
    }
}

void TFrame_PropIconNavigateBar::SetFillColor(QColor AValue)
{
    FFillColor = AValue;
    update();
}

void TFrame_PropIconNavigateBar::SetSelColor(QColor AValue)
{
    FSelColor = AValue;
    if (FSelItem)
        FSelItem->SetSelected(true, FSelColor, FStrokeColor);
}

void TFrame_PropIconNavigateBar::SetStrokeColor(QColor AValue)
{
    FStrokeColor = AValue;
    for (QWidget *line : {Line_Start, Line_End})
    {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, AValue);
        line->setPalette(pal);
    }
    if (FSelItem)
        FSelItem->SetSelected(true, FSelColor, FStrokeColor);
}

void TFrame_PropIconNavigateBar::SetBitmapSize(int AValue)
{
    FBitmapSize = AValue;
    for (TPropNavigateTab *tab : {Rect_Property, Rect_Interactive, Rect_PageLink})
        tab->SetBitmapSize(AValue);
}

void TFrame_PropIconNavigateBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FFillColor);
}
