#include "properties/colors/UBrimColorSelectors.h"

#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UMessageID.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/colors/UBrimColorIcons.h"
#include "resources/UGlobalTypes.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <cmath>

// ---------------------------------------------------------------- helpers

TColor AlphaColorToColor(quint32 argb)
{
    return SwapRB(argb) & 0xFFFFFFu;
}

quint32 ColorToAlphaColor(TColor color, float opacity)
{
    const quint32 a = quint32(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
    return (a << 24) | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

QString ColorHexText(quint32 argb)
{
    return QLatin1Char('#') + ColorToHex(argb, 6, false);
}

void DrawCheckerboard(QPainter &p, const QRectF &rect)
{
    p.save();
    p.setClipRect(rect);
    p.fillRect(rect, QColor(Qt::white));
    const QColor grey = QColor::fromRgba(0xFFD3D3D3);
    int row = 0;
    for (qreal y = rect.top(); y < rect.bottom(); y += 5, ++row) {
        int col = 0;
        for (qreal x = rect.left(); x < rect.right(); x += 5, ++col)
            if ((row + col) % 2 == 1)
                p.fillRect(QRectF(x, y, 5, 5), grey);
    }
    p.restore();
}

namespace {

QRgb Opaque(TColor c)
{
    return ColorToAlphaColor(c, 1);
}

} // namespace

// ---------------------------------------------------------------- block

TColorBlock::TColorBlock(TColorSelectorBase *selector) : QWidget(selector), FColorSelector(selector)
{
    resize(14, 14);
    setFocusPolicy(Qt::ClickFocus);
}

void TColorBlock::SetColor(TColor c)
{
    FColor = c;
    update();
}

void TColorBlock::SetAlpha(float a)
{
    FAlpha = a;
    update();
}

void TColorBlock::SetSelected(bool v)
{
    FSelected = v;
    update();
}

void TColorBlock::SetHidden(bool v)
{
    // The Hidden flag drives visibility directly, as the selectors expect.
    FHidden = v;
    setVisible(v);
}

QImage TColorBlock::MakeScreenshotWithNotScenceScale()
{
    return ControlToBitmap(this);
}

QImage TColorBlock::MakeScreenshotScaleSize(QSizeF AScale)
{
    return ControlToBitmapScaled(this, AScale.width(), AScale.height());
}

void TColorBlock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = rect();
    const bool ownAlpha = FAlpha >= 0;
    if (ownAlpha && FAlpha < 1)
        DrawCheckerboard(p, r);
    p.fillRect(r, QColor::fromRgba(ColorToAlphaColor(FColor, ownAlpha ? FAlpha : 1)));
    if (FSelected || FHovered) {
        p.setPen(QPen(IsLightColor(Opaque(FColor)) ? Qt::black : Qt::white, 1));
        p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void TColorBlock::enterEvent(QEnterEvent *)
{
    FHovered = true;
    FColorSelector->SetHoveredColor(ColorToAlphaColor(FColor, FAlpha >= 0 ? FAlpha : 1));
    update();
}

void TColorBlock::leaveEvent(QEvent *)
{
    FHovered = false;
    FColorSelector->SetHoveredColor(Opaque(FColorSelector->Color()));
    update();
}

void TColorBlock::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    e->accept();
}

void TColorBlock::mouseReleaseEvent(QMouseEvent *e)
{
    if (!rect().contains(e->position().toPoint()))
        return;
    if (e->button() == Qt::LeftButton)
        FColorSelector->BlockClicked(this);
    else if (e->button() == Qt::RightButton)
        FColorSelector->BlockContextClicked(this, e->globalPosition().toPoint());
}

TFavColorBlock::TFavColorBlock(TFavColorSelector *selector) : TColorBlock(selector), FFavColorSelector(selector) {}

// ---------------------------------------------------------------- selectors

TColorSelectorBase::TColorSelectorBase(QWidget *parent) : QWidget(parent) {}

void TColorSelectorBase::SetColor(TColor c)
{
    FColor = c;
    TColorBlock *match = nullptr;
    for (TColorBlock *b : FItems)
        if (b->Color() == c) {
            match = b;
            break;
        }
    if (!match)
        return;
    for (TColorBlock *b : FItems)
        b->SetSelected(b == match);
}

void TColorSelectorBase::SetHoveredColor(quint32 argb)
{
    FHoveredColor = argb;
    if (OnHovered)
        OnHovered(this, AlphaColorToColor(argb), -1, false);
}

TColorBlock *TColorSelectorBase::SelectedBlock() const
{
    for (TColorBlock *b : FItems)
        if (b->Selected())
            return b;
    return nullptr;
}

void TColorSelectorBase::BlockClicked(TColorBlock *block)
{
    for (TColorBlock *b : FItems)
        b->SetSelected(b == block);
    FColor = block->Color();
    if (OnChanged)
        OnChanged(this, block->Color(), block->Alpha(), true);
}

void TColorSelectorBase::ClearItems()
{
    qDeleteAll(FItems);
    FItems.clear();
}

TColorSelector::TColorSelector(QWidget *parent) : TColorSelectorBase(parent)
{
    resize(262, 180);
    CreateItems();
}

void TColorSelector::CreateItems()
{
    auto add = [this](int x, int y, quint32 rgb) {
        auto *b = new TColorBlock(this);
        b->setGeometry(x, y, 14, 14);
        b->SetColor(AlphaColorToColor(rgb));
        FItems.append(b);
    };
    const quint32 basics[12] = {0x000000, 0x333333, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF,
                                0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF};
    for (int n = 0; n < 12; ++n)
        add(0, 13 * n, basics[n]);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 3; ++j) {
            const quint32 red = 51 * (3 * (i - 1) + j - 1);
            for (int k = 1; k <= 6; ++k)
                for (int l = 1; l <= 6; ++l) {
                    const quint32 blue = 51 * (k - 1), green = 51 * (l - 1);
                    add(26 + 78 * (j - 1) + 13 * (l - 1), 78 * (i - 1) + 13 * (k - 1),
                        (red << 16) | (green << 8) | blue);
                }
        }
    for (int n = 0; n < 20; ++n) {
        const quint32 g = quint32(std::lround(n * 255.0 / 19));
        add(13 * n, 166, (g << 16) | (g << 8) | g);
    }
}

TUsefulColorSelector::TUsefulColorSelector(QWidget *parent) : TColorSelectorBase(parent)
{
    resize(262, 40);
}

void TUsefulColorSelector::SetColors(TColorValueList *list)
{
    FColors = list;
    RebuildBlocks();
}

void TUsefulColorSelector::SetHoveredColor(quint32 argb)
{
    FHoveredColor = argb;
    if (OnHovered)
        OnHovered(this, AlphaColorToColor(argb), qAlpha(argb) / 255.0f, false);
}

void TUsefulColorSelector::AddColor(const TColorValue &value)
{
    if (!FColors || FItems.size() >= 2 * ColorsColMaxlCount)
        return;
    auto *v = new TColorValue;
    v->Assign(&value);
    FColors->append(v);
    RebuildBlocks();
}

void TUsefulColorSelector::RemoveBlockColor(TColorBlock *block)
{
    const int index = int(FItems.indexOf(block));
    if (index < 0 || !FColors || index >= FColors->size())
        return;
    delete FColors->takeAt(index);
    RebuildBlocks();
}

// ---------------------------------------------------------------- favourites

TFavoriteAddButton::TFavoriteAddButton(TFavColorSelector *owner) : TVXSpeedButton(owner), FOwner(owner)
{
    resize(19, 19);
    SetBitmap(ColorBoxIcons().Plus);
    SetBitmapSize(10);
    SetBorderVisible(true);
}

void TFavoriteAddButton::mouseReleaseEvent(QMouseEvent *e)
{
    TVXSpeedButton::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()) || !FOwner->ComboColorBox)
        return;
    TColorValue v;
    v.Color = FOwner->ComboColorBox->Color();
    FOwner->AddColor(v);
}

TFavColorSelector::TFavColorSelector(QWidget *parent) : TUsefulColorSelector(parent)
{
    FAddButton = new TFavoriteAddButton(this);
    FAddButton->resize(ColorBlockSize - 1, ColorBlockSize - 1);
    FMenu = new QMenu(this);
    FMenu->addAction(MessageStrs[msgRemove], this, [this] { RemoveCurrentBlock(); });
    CreateItems();
}

void TFavColorSelector::RebuildBlocks()
{
    FCurrentBlock = nullptr;
    ClearItems();
    FAddButton->setVisible(FColors != nullptr);
    if (!FColors)
        return;
    int x = 0, y = 2;
    for (int row = 1; row <= 2; ++row) {
        for (int col = 1; col <= ColorsColMaxlCount; ++col) {
            const int n = ColorsColMaxlCount * (row - 1) + col;
            if (n > FColors->size())
                break;
            const TColorValue *v = FColors->at(n - 1);
            auto *b = new TFavColorBlock(this);
            x = 22 * (col - 1);
            y = 2 + 19 * (row - 1);
            b->setGeometry(x, y, 20, 20);
            b->SetColor(AlphaColorToColor(v->Color));
            b->SetAlpha(qAlpha(v->Color) / 255.0f);
            b->show();
            FItems.append(b);
        }
    }
    const int count = int(FItems.size());
    if (count == 0)
        FAddButton->move(0, 0);
    else if (count % ColorsColMaxlCount != 0)
        FAddButton->move(x + 23, y + 1);
    else
        FAddButton->move(0, y + 20);
    FAddButton->setVisible(count < 2 * ColorsColMaxlCount);
    FAddButton->raise();
}

void TFavColorSelector::BlockContextClicked(TColorBlock *block, QPoint globalPos)
{
    FCurrentBlock = block;
    FMenu->popup(globalPos);
}

void TFavColorSelector::RemoveCurrentBlock()
{
    if (FCurrentBlock)
        RemoveBlockColor(FCurrentBlock);
}

// ---------------------------------------------------------------- recent colours

TRecentColorSelector::TRecentColorSelector(QWidget *parent) : TUsefulColorSelector(parent)
{
    resize(262, 16);
    ColorsColMaxlCount = 20;
    ColorBlockSize = 14;
}

void TRecentColorSelector::RebuildBlocks()
{
    if (!FColors)
        return;
    while (FItems.size() > FColors->size())
        delete FItems.takeLast();
    while (FItems.size() < FColors->size()) {
        auto *b = new TColorBlock(this);
        b->show();
        FItems.append(b);
    }
    for (int i = 0; i < FItems.size(); ++i) {
        const TColorValue *v = FColors->at(i);
        FItems[i]->setGeometry(13 * i, 2, 14, 14);
        FItems[i]->SetColor(AlphaColorToColor(v->Color));
        FItems[i]->SetAlpha(qAlpha(v->Color) / 255.0f);
    }
}

void TRecentColorSelector::AddRecentColor(quint32 argb)
{
    if (!FColors)
        return;
    int found = -1;
    for (int i = 0; i < FColors->size(); ++i)
        if ((FColors->at(i)->Color & 0xFFFFFFu) == (argb & 0xFFFFFFu)) {
            found = i;
            break;
        }
    if (found >= 0)
        delete FColors->takeAt(found);
    else if (FColors->size() >= ColorsColMaxlCount)
        // A list read from the file may be longer than the row; cut it here.
        while (FColors->size() >= ColorsColMaxlCount)
            delete FColors->takeLast();
    auto *v = new TColorValue;
    v->Color = argb | 0xFF000000u;
    FColors->prepend(v);
    RebuildBlocks();
}

// ---------------------------------------------------------------- hexadecimal field

TColorEdit::TColorEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("editStyle"));
    setMaxLength(6);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9a-fA-F]*")), this));
}

TColor TColorEdit::ColorOfText(const QString &text)
{
    QString t = text.left(6);
    if (t.size() <= 2)
        return 0;
    if (t.size() == 3)
        t = QString(t[0]) + t[0] + t[1] + t[1] + t[2] + t[2];
    else if (t.size() == 4)
        t += QStringLiteral("00");
    else if (t.size() == 5)
        t = t.left(4) + QStringLiteral("00");
    bool ok = false;
    const quint32 rgb = t.toUInt(&ok, 16);
    if (!ok)
        return 0;
    return AlphaColorToColor(rgb);
}

TColor TColorEdit::Color() const
{
    return ColorOfText(text());
}

void TColorEdit::SetColor(quint32 argb)
{
    setText(ColorToHex(argb, 6, false));
}

void TColorEdit::focusInEvent(QFocusEvent *e)
{
    FIsEditting = true;
    QLineEdit::focusInEvent(e);
}

void TColorEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    FIsEditting = false;
    if (OnColorChanged)
        OnColorChanged(this, Color(), -1, false);
}

void TColorEdit::keyPressEvent(QKeyEvent *e)
{
    QLineEdit::keyPressEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (OnColorChanged)
            OnColorChanged(this, Color(), -1, false);
    } else if (OnTestColorChanged) {
        OnTestColorChanged(this, Color(), -1, false);
    }
}

// ---------------------------------------------------------------- advanced panel

TColorQuad::TColorQuad(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
}

void TColorQuad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width(), h = height();
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const float lum = 1.0f - float(y) / float(std::max(1, h - 1));
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = QColor::fromHslF(Hue, float(x) / float(std::max(1, w - 1)), lum).rgb();
    }
    p.drawImage(0, 0, img);
    const QPointF mark(Sat * (w - 1), (1 - Lum) * (h - 1));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Lum > 0.5f ? Qt::black : Qt::white, 1.5));
    p.drawEllipse(mark, 4, 4);
}

void TColorQuad::TakePoint(QPointF pt)
{
    Sat = float(std::clamp(pt.x() / std::max(1, width() - 1), 0.0, 1.0));
    Lum = float(1 - std::clamp(pt.y() / std::max(1, height() - 1), 0.0, 1.0));
    update();
}

void TColorQuad::mousePressEvent(QMouseEvent *e)
{
    TakePoint(e->position());
}

void TColorQuad::mouseMoveEvent(QMouseEvent *e)
{
    // Dragging inside the square reports nothing until the release.
    if (e->buttons() & Qt::LeftButton)
        TakePoint(e->position());
}

void TColorQuad::mouseReleaseEvent(QMouseEvent *e)
{
    TakePoint(e->position());
    if (OnReleased)
        OnReleased();
}

TAdvColorPanel::TAdvColorPanel(QWidget *parent) : QWidget(parent)
{
    resize(262, 128);
    FQuad = new TColorQuad(this);
    FQuad->setGeometry(0, 0, 230, 127);
    FHueBar = new QSlider(Qt::Vertical, this);
    FHueBar->setObjectName(QStringLiteral("trackbarstyle"));
    FHueBar->setRange(0, 360);
    FHueBar->setTracking(false);
    FHueBar->setGeometry(242, -4 + 4, 16, 127);
    FQuad->OnReleased = [this] {
        if (OnChanged)
            OnChanged(this, true);
    };
    connect(FHueBar, &QSlider::valueChanged, this, [this](int v) {
        FQuad->Hue = v / 360.0f;
        FQuad->update();
        if (OnChanged)
            OnChanged(this, false);
    });
    connect(FHueBar, &QSlider::sliderMoved, this, [this](int v) {
        FQuad->Hue = v / 360.0f;
        FQuad->update();
        if (OnChanging)
            OnChanging(this);
    });
}

quint32 TAdvColorPanel::Color() const
{
    return QColor::fromHslF(FQuad->Hue, FQuad->Sat, FQuad->Lum, FQuad->Alpha).rgba();
}

void TAdvColorPanel::SetColor(quint32 argb)
{
    if (argb == Color())
        return;
    const QColor c = QColor::fromRgba(argb);
    float h = 0, s = 0, l = 0;
    c.getHslF(&h, &s, &l);
    FQuad->Hue = h < 0 ? FQuad->Hue : h; // an achromatic colour keeps the hue
    FQuad->Sat = s;
    FQuad->Lum = l;
    FQuad->Alpha = qAlpha(argb) / 255.0f;
    FQuad->update();
    {
        const QSignalBlocker block(FHueBar);
        FHueBar->setValue(int(std::lround(FQuad->Hue * 360)));
    }
    if (OnChanging)
        OnChanging(this);
}
