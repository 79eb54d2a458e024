#include "UComLibrary.h"

#include "components/core/UBrimComModels.h"
#include "libs/vxlib/USysUtils.h"
#include "options/UBrimLakeOptions.h"
#include "resources/UUiPictures.h"
#include "talvik/TalvikLogger.h"

#include <algorithm>
#include <QFile>
#include <QHash>
#include <QFontMetrics>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>

#include <cmath>

bool LoadComModels()
{
    ComModelManager().Init(GetAppOption()->ComponentSkinType);
    return ComModelManager().Load();
}

namespace {

// The library is filled again for every window, project and language change;
// its pictures come from compiled-in sources, so each is drawn once per
// source, size and density (and its drawer look once per picture).
struct TDrawnLibraryThumb
{
    QImage Thumb;
    QImage Drawer;
};

QHash<QString, TDrawnLibraryThumb> &DrawnLibraryThumbs()
{
    static QHash<QString, TDrawnLibraryThumb> drawn;
    return drawn;
}

QString DrawnLibraryThumbKey(const QString &AResourceKey, int AWidth, int AHeight, qreal ADpr)
{
    return AResourceKey + QLatin1Char('@') + QString::number(AWidth) + QLatin1Char('x') + QString::number(AHeight)
           + QLatin1Char('@') + QString::number(ADpr);
}

QImage DarkenedLineWork(const QImage &AThumb)
{
    QImage img = AThumb.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            const int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
            const int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
            // Greys only (a small spread between channels), not the light fills.
            if (qAlpha(c) == 0 || hi - lo > 24 || hi > 192)
                continue;
            line[x] = qRgba(r * 3 / 5, g * 3 / 5, b * 3 / 5, qAlpha(c));
        }
    }
    img.setDevicePixelRatio(AThumb.devicePixelRatio());
    for (const QString &key : AThumb.textKeys())
        img.setText(key, AThumb.text(key));
    return img;
}

} // namespace

QImage ComLibraryThumb(const QString &ATypeID, const QImage &AModelThumb, int ASize)
{
    // The drawn source gives a crisp picture at the screen's density; a skin
    // without thumbnails of its own shows the wireframe ones.
    QString key = ResourceKeyOfPath(GetThumbsFolder() + QLatin1Char('/') + ATypeID.toLower());
    QFile source(QStringLiteral(":/") + key + QStringLiteral(".svg"));
    if (!source.exists()) {
        key = ResourceKeyOfPath(QStringLiteral("thumbs/wireframe/") + ATypeID.toLower());
        source.setFileName(QStringLiteral(":/") + key + QStringLiteral(".svg"));
    }
    const qreal dpr = UiPictureDpr();
    const int side = int(std::lround(ASize * dpr));
    const QString drawnKey = DrawnLibraryThumbKey(key, side, side, dpr);
    if (const auto drawn = DrawnLibraryThumbs().constFind(drawnKey); drawn != DrawnLibraryThumbs().cend())
        return drawn->Thumb;
    if (source.open(QIODevice::ReadOnly)) {
        QSvgRenderer renderer(source.readAll());
        if (renderer.isValid()) {
            QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p, QRectF(0, 0, side, side));
            p.end();
            img.setDevicePixelRatio(dpr);
            img.setText(QLatin1String(UiPictureTextKey), key);
            DrawnLibraryThumbs().insert(drawnKey, {img, QImage()});
            return img;
        }
    }
    if (!AModelThumb.isNull()) {
        QImage img = AModelThumb;
        img.setText(QLatin1String(UiPictureTextKey), key);
        return img;
    }
    TLogger::GetInstance()->Warn(QStringLiteral("No thumbnail for the component type ") + ATypeID);
    return UiPicture(QLatin1String(UiMissingPictureName), ASize);
}

QList<TComLibraryEntry> ComLibraryEntries()
{
    QList<TComLibraryEntry> entries;
    for (TBrimComModel *model : ComModelManager().Models()) {
        const std::optional<TBrimComsClassify> c = model->ComClassify();
        if (c)
            entries.append({model->TypeID(), model->GetDisplayName(),
                            ComLibraryThumb(model->TypeID(), model->ThumbBmp()), int(*c)});
    }
    return entries;
}

QImage ComDrawerThumb(const QImage &AThumb)
{
    // Only the very picture drawn for the library (not one its caller has
    // changed since) takes the drawer look kept for it.
    const auto drawn = DrawnLibraryThumbs().find(DrawnLibraryThumbKey(
        AThumb.text(QLatin1String(UiPictureTextKey)), AThumb.width(), AThumb.height(), AThumb.devicePixelRatio()));
    if (drawn == DrawnLibraryThumbs().end() || drawn->Thumb.cacheKey() != AThumb.cacheKey())
        return DarkenedLineWork(AThumb);
    if (drawn->Drawer.isNull())
        drawn->Drawer = DarkenedLineWork(AThumb);
    return drawn->Drawer;
}

ISearchDataAdapterPtr ComSearchAdapter()
{
    return ISearchDataAdapterPtr(&ComModelManager(), [](ISearchDataAdapter *) {});
}

void RefreshComModelTexts()
{
    ComModelManager().ResetComModelDispalyName();
    ComModelManager().LoadQuickSearchEntry();
}

namespace {

// Kinds of characters a name may change between without a blank.
int ComDrawerCharKind(QChar AChar)
{
    const char16_t u = AChar.unicode();
    if (AChar.isSpace())
        return 0;
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0x31F0 && u <= 0x31FF) || (u >= 0xFF66 && u <= 0xFF9F))
        return 1; // katakana, with the prolonged sound mark
    if (u >= 0x3040 && u <= 0x309F)
        return 2; // hiragana
    if (AChar.script() == QChar::Script_Han)
        return 3;
    if (AChar.isLetterOrNumber())
        return 4;
    return 5;
}

} // namespace

bool IsComDrawerWordBreak(const QString &AName, int APos, const QStringList &AWords)
{
    if (APos <= 0 || APos >= AName.size())
        return false;
    const int kind = ComDrawerCharKind(AName[APos - 1]);
    if (kind == 0 || ComDrawerCharKind(AName[APos]) == 0 || kind != ComDrawerCharKind(AName[APos]))
        return true;
    // Inside a run of one kind: only where the run is two of the drawer's names.
    int start = APos, end = APos;
    while (start > 0 && ComDrawerCharKind(AName[start - 1]) == kind)
        --start;
    while (end < AName.size() && ComDrawerCharKind(AName[end]) == kind)
        ++end;
    const QString left = AName.mid(start, APos - start), right = AName.mid(APos, end - APos);
    return (left.size() >= 2 && AWords.contains(left)) || (right.size() >= 2 && AWords.contains(right));
}

QString ComDrawerEntryText(const QString &AName, const QStringList &AWords, const QFontMetrics &AMetrics, int AWidth)
{
    if (AName.size() < 2 || AWidth <= 0 || AMetrics.horizontalAdvance(AName) <= AWidth)
        return AName;
    int best = -1, bestWidth = 0;
    bool bestFits = false;
    for (int i = 1; i < AName.size(); ++i) {
        if (!IsComDrawerWordBreak(AName, i, AWords))
            continue;
        const int first = AMetrics.horizontalAdvance(AName.left(i).trimmed());
        const int second = AMetrics.horizontalAdvance(AName.mid(i).trimmed());
        if (first > AWidth)
            continue;
        // Both lines whole beat a cut second line; then the more even pair.
        const bool fits = second <= AWidth;
        const int widest = qMax(first, second);
        if (best < 0 || (fits && !bestFits) || (fits == bestFits && widest < bestWidth)) {
            best = i;
            bestWidth = widest;
            bestFits = fits;
        }
    }
    // A single long word stays whole on its line (the delegate fits its type).
    if (best < 0)
        return AName;
    return AName.left(best).trimmed() + u'\n' + AName.mid(best).trimmed();
}

TComDrawerDelegate::TComDrawerDelegate(QListView *AView, QStringList AWords)
    : QStyledItemDelegate(AView), FView(AView), FWords(std::move(AWords))
{
}

int TComDrawerDelegate::TextWidth(const QListView *AView)
{
    // The style keeps a margin on both sides of the text, and the cell a pixel.
    const int margin = AView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AView) + 1;
    return AView->gridSize().width() - 2 * margin - 2;
}

QSize TComDrawerDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    const QSize own = QStyledItemDelegate::sizeHint(AOption, AIndex);
    if (!FView || !FView->gridSize().isValid())
        return own;
    return FView->gridSize() - QSize(1, 1);
}

void TComDrawerDelegate::initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    if (!FView)
        return;
    // A line wider than the cell (one long word, or the longer half of a
    // name): a slightly smaller type, down to three quarters of the list's,
    // rather than a break inside a word.
    const int width = TextWidth(FView);
    QFont font = AOption->font;
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    auto widest = [&AOption](const QFont &AFont) {
        int w = 0;
        for (const QString &line : AOption->text.split(u'\n'))
            w = std::max(w, QFontMetrics(AFont).horizontalAdvance(line));
        return w;
    };
    for (qreal scale = 0.95; scale >= 0.75 && widest(font) > width; scale -= 0.05) {
        if (font.pointSizeF() > 0)
            font.setPointSizeF(size * scale);
        else
            font.setPixelSize(qMax(1, int(size * scale)));
    }
    AOption->font = font;
    AOption->fontMetrics = QFontMetrics(font);
}

void TComDrawerDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    QStyleOptionViewItem opt = AOption;
    initStyleOption(&opt, AIndex);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget *view = opt.widget;
    QStyle *style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, APainter, view);
    if (text.isEmpty())
        return;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect picture = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, view);
    QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
    area.setTop(picture.bottom() + 1 + margin);
    const bool selected = opt.state & QStyle::State_Selected;
    APainter->save();
    APainter->setFont(opt.font);
    APainter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                       selected ? QPalette::HighlightedText : QPalette::Text));
    APainter->drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    APainter->restore();
}

QString TComDrawerDelegate::displayText(const QVariant &AValue, const QLocale &ALocale) const
{
    const QString text = QStyledItemDelegate::displayText(AValue, ALocale);
    if (!FView)
        return text;
    return ComDrawerEntryText(text, FWords, QFontMetrics(FView->font()), TextWidth(FView));
}
