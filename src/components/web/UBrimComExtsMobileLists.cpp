// The keyboard, the table view and the segmented bars of the mobile widgets.
#include "components/web/UBrimComExtsMobile.h"

#include "components/basic/UBrimComExts.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Gives the root group's width on a mobile page and AOther in every other case, including a null
// page layer or root group. The keyboard, the scope bar and the tabs take their starting width
// from it.
float MobileListPageWidth(TBrimComponent *ACom, float AOther)
{
    if (ACom->IsMobilePlatform() && ACom->PageLayer())
        if (TBrimGroup *root = ACom->PageLayer()->GetRootGroup())
            return root->Width();
    return AOther;
}

// A range value from a file: AFallback when it is no number, else held to
// the range's bounds.
float MobileListRangeValue(float AValue, float AMin, float AMax, float AFallback)
{
    // The test has to come before the clamp, because NaN fails every comparison and std::clamp
    // would pass it through. For the range 16 to 180 with fallback 36, a value of 500 gives 180, 2
    // gives 16, and NaN or infinity gives 36.
    return std::isfinite(AValue) ? std::clamp(AValue, AMin, AMax) : AFallback;
}

// Rows of keys: a letter keyboard has 10, 9 and 7 keys with wide keys at
// the ends of the third row and a space bar below; the symbol keyboard the
// same with other captions; the number pad four rows of three.
// The glyph of a key without a caption: the shift arrow, the backspace tag
// or the return arrow, in the middle of the key.
enum class TKeyGlyph { None, Shift, Backspace, Return };

// Draws one glyph as open or closed strokes around the middle of the key. All points are multiples
// of s, so the glyph grows with the key and keeps its shape.
void DrawKeyGlyph(QPainter &APainter, const QRectF &AKey, TKeyGlyph AGlyph)
{
    if (AGlyph == TKeyGlyph::None)
        return;
    // The shorter side decides, so that the glyph fits a wide key too: a face of 100 by 60 gives
    // an s of 13.2.
    const qreal s = std::min(AKey.width(), AKey.height()) * 0.22;
    const QPointF c = AKey.center();
    QPainterPath path;
    switch (AGlyph) {
    case TKeyGlyph::Shift:
        path.moveTo(c.x(), c.y() - s);
        path.lineTo(c.x() + s, c.y());
        path.lineTo(c.x() + s / 2, c.y());
        path.lineTo(c.x() + s / 2, c.y() + s);
        path.lineTo(c.x() - s / 2, c.y() + s);
        path.lineTo(c.x() - s / 2, c.y());
        path.lineTo(c.x() - s, c.y());
        path.closeSubpath();
        break;
    case TKeyGlyph::Backspace:
        path.moveTo(c.x() - 1.3 * s, c.y());
        path.lineTo(c.x() - 0.6 * s, c.y() - 0.7 * s);
        path.lineTo(c.x() + 1.2 * s, c.y() - 0.7 * s);
        path.lineTo(c.x() + 1.2 * s, c.y() + 0.7 * s);
        path.lineTo(c.x() - 0.6 * s, c.y() + 0.7 * s);
        path.closeSubpath();
        // The cross inside the tag belongs to the same path, so a single drawPath call paints both
        // with one pen.
        path.moveTo(c.x() - 0.1 * s, c.y() - 0.35 * s);
        path.lineTo(c.x() + 0.6 * s, c.y() + 0.35 * s);
        path.moveTo(c.x() + 0.6 * s, c.y() - 0.35 * s);
        path.lineTo(c.x() - 0.1 * s, c.y() + 0.35 * s);
        break;
    case TKeyGlyph::Return:
        path.moveTo(c.x() + s, c.y() - 0.8 * s);
        path.lineTo(c.x() + s, c.y() + 0.2 * s);
        path.lineTo(c.x() - s, c.y() + 0.2 * s);
        path.moveTo(c.x() - 0.5 * s, c.y() - 0.3 * s);
        path.lineTo(c.x() - s, c.y() + 0.2 * s);
        path.lineTo(c.x() - 0.5 * s, c.y() + 0.7 * s);
        break;
    case TKeyGlyph::None:
        break;
    }
    APainter.setBrush(Qt::NoBrush);
    APainter.setPen(QPen(Qt::black, std::max<qreal>(1, s / 5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    APainter.drawPath(path);
    // The key faces are filled without an outline, and the caller sets only the brush for each of
    // them. Leaving the black pen in place would put a border round every key drawn after this
    // one.
    APainter.setPen(Qt::NoPen);
}

// Paints a whole keyboard at any size. The height is split into four rows; the letter and symbol
// boards use a tenth of the width as their unit, the number pad a third.
void MobileListDrawKeys(QPainter &APainter, const QSizeF &ASize, TBrimKeyboardType AType)
{
    const qreal w = ASize.width(), h = ASize.height();
    APainter.fillRect(QRectF(0, 0, w, h), QColor(0xD1, 0xD5, 0xDB));
    APainter.setPen(Qt::NoPen);
    const qreal gap = w / 80;
    // The keys keep a margin of one gap from the picture's edges, and a gap
    // between each other.
    const QRectF area(gap / 2, gap / 2, w - gap, h - gap);
    // Takes a cell relative to the inner area and paints face, glyph and caption into it. Cells
    // touch each other, and each face is half a gap smaller on every side, which leaves one full
    // gap between neighbours.
    auto key = [&](const QRectF &r, const QString &caption, bool dark, TKeyGlyph glyph = TKeyGlyph::None) {
        const QRectF face = r.translated(area.topLeft()).adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
        APainter.setBrush(dark ? QColor(0xAC, 0xB3, 0xBC) : QColor(Qt::white));
        APainter.drawRoundedRect(face, gap, gap);
        DrawKeyGlyph(APainter, face, glyph);
        if (caption.isEmpty())
            return;
        QFont f = APainter.font();
        // QFont accepts only pixel sizes above 0, so a very flat key still asks for 1.
        f.setPixelSize(std::max(1, static_cast<int>(face.height() * 0.45)));
        APainter.setFont(f);
        APainter.setPen(Qt::black);
        APainter.drawText(face, Qt::AlignCenter, caption);
        APainter.setPen(Qt::NoPen);
    };
    const qreal aw = area.width(), ah = area.height();
    if (AType == ktGridNine) {
        const QString caps = QStringLiteral("123456789*0#");
        const qreal kw = aw / 3, kh = ah / 4;
        // The index gives column and row by remainder and quotient: 10 lands in column 1 of row 3
        // and is the 0. Its neighbours 9 and 11 are the star and the hash, the two dark keys.
        for (int i = 0; i < 12; ++i)
            key(QRectF((i % 3) * kw, (i / 3) * kh, kw, kh), QString(caps[i]), i >= 9 && i != 10);
        return;
    }
    // Every type other than ktGridNine and ktLetter gets the symbol rows. They have 10, 9 and 7
    // keys like the letter rows, so the same layout code fits both.
    const QStringList rows = AType == ktLetter ? QStringList{QStringLiteral("QWERTYUIOP"), QStringLiteral("ASDFGHJKL"),
                                                             QStringLiteral("ZXCVBNM")}
                                               : QStringList{QStringLiteral("1234567890"), QStringLiteral("-/:;()$&@"),
                                                             QStringLiteral(".,?!'\"%")};
    const qreal kh = ah / 4, kw = aw / 10;
    for (int r = 0; r < 3; ++r) {
        const QString &row = rows[r];
        // Centres a shorter row. Nine keys start half a key in and seven keys one and a half,
        // which leaves room for the 1.4 key wide shift and backspace at the ends of the third row.
        const qreal left = (aw - row.size() * kw) / 2;
        for (int i = 0; i < row.size(); ++i)
            key(QRectF(left + i * kw, r * kh, kw, kh), QString(row[i]), false);
    }
    key(QRectF(0, 2 * kh, 1.4 * kw, kh), QString(), true, TKeyGlyph::Shift);
    key(QRectF(aw - 1.4 * kw, 2 * kh, 1.4 * kw, kh), QString(), true, TKeyGlyph::Backspace);
    // The bottom row adds up to ten key widths: 2.5, 5 and 2.5. The left key carries the caption
    // of the other board, 123 on letters and ABC on symbols.
    key(QRectF(0, 3 * kh, 2.5 * kw, kh), AType == ktLetter ? QStringLiteral("123") : QStringLiteral("ABC"), true);
    key(QRectF(2.5 * kw, 3 * kh, 5 * kw, kh), QString(), false);
    key(QRectF(7.5 * kw, 3 * kh, 2.5 * kw, kh), QString(), true, TKeyGlyph::Return);
}

} // namespace

// ====================================================================== keyboard

TKeyboardEnum::TKeyboardEnum(QObject *AOwner)
    : TBrimIconEnum({QStringLiteral("keyboard_wide.png"), QStringLiteral("keyboard_standard.png")}, AOwner)
{
}

TBrimKeyboard::TBrimKeyboard(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                             int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FDirection(std::make_unique<TKeyboardEnum>())
{
}

TBrimKeyboard::~TBrimKeyboard() = default;

// Hands out the picture for a direction and type, drawing it at first use and keeping it for the
// life of the program. All keyboards share the cached images, so a second one costs no further
// drawing.
QImage TBrimKeyboard::KeyboardPicture(TDirection ADirection, TBrimKeyboardType AType)
{
    static QHash<int, QImage> cache;
    // The key is unique as long as the type values stay below 10; a larger one would run into the
    // numbers of the next direction.
    const int key = static_cast<int>(ADirection) * 10 + static_cast<int>(AType);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // These are the pixel sizes of the picture and not of the control: DrawCom stretches the
    // picture to the control's rectangle.
    const QSize size = ADirection == SmHori ? QSize(780, AType == ktGridNine ? 247 : 260) : QSize(988, 694);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    MobileListDrawKeys(p, QSizeF(size), AType);
    // The painter is ended before the image is stored and returned, since a QImage that is still
    // being painted on is copied in full instead of shared.
    p.end();
    cache.insert(key, img);
    return img;
}

// Gives the standard size for a direction from the model's numbers, with 522 by 178 lying and 342
// by 240 upright as the fallbacks. The const_cast is there because ModelNumber does not take a
// const component.
QSizeF TBrimKeyboard::CatalogueSize(TDirection ADirection) const
{
    if (ADirection == SmHori)
        return QSizeF(webcoms::ModelNumber(const_cast<TBrimKeyboard *>(this), "landscapeWidth", 522),
                      webcoms::ModelNumber(const_cast<TBrimKeyboard *>(this), "landscapeHeight", 178));
    return QSizeF(webcoms::ModelNumber(const_cast<TBrimKeyboard *>(this), "measureWidth", 342),
                  webcoms::ModelNumber(const_cast<TBrimKeyboard *>(this), "measureHeight", 240));
}

void TBrimKeyboard::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSizeModes(TDirections{SmHori, SmVert});
    // The type and the flag have to stand before SetDirection, because it draws the picture for
    // the type and, with the flag set, applies the standard size.
    FKeyboardType = ktLetter;
    FShowDefaultSize = true;
    SetDirection(IsLandscape() ? SmHori : SmVert);
    // Replaces the size SetDirection has just applied: page width on a mobile page, otherwise 340,
    // and a height of 240.
    SetSize(MobileListPageWidth(this, 340), 240);
}

// The enum object is brought in line with FPreDirection at each call. It remains the keyboard's
// own object.
TKeyboardEnum *TBrimKeyboard::GetKeyBoardDirection()
{
    FDirection->SetDirection(FPreDirection);
    return FDirection.get();
}

void TBrimKeyboard::SetKeyBoardDirection(TKeyboardEnum *AValue)
{
    if (!AValue)
        return;
    // On a phone or tablet page a turned keyboard takes the size of its
    // direction across the page, whatever size it had.
    if (IsMobilePlatform())
        FShowDefaultSize = true;
    SetDirection(AValue->Direction());
}

// FPreDirection has to be set first, since UpdateKeyboardBitmap takes both the picture and the
// standard size from it.
void TBrimKeyboard::SetDirection(TDirection AValue)
{
    FPreDirection = AValue;
    FDirection->SetDirection(AValue);
    UpdateKeyboardBitmap();
    Repaint();
}

void TBrimKeyboard::SetKeyboardType(TBrimKeyboardType AValue)
{
    FKeyboardType = AValue;
    // A new type changes the picture, never the size.
    const bool shown = FShowDefaultSize;
    // With the flag down UpdateKeyboardBitmap returns right after changing the picture. The old
    // value is put back afterwards, so a later turn still knows whether the standard size applies.
    FShowDefaultSize = false;
    UpdateKeyboardBitmap();
    FShowDefaultSize = shown;
    Repaint();
}

// Fetches the picture for the current direction and type. While FShowDefaultSize is set it also
// applies the standard size of that direction; a keyboard with a size of its own keeps it.
void TBrimKeyboard::UpdateKeyboardBitmap()
{
    FDrawBitmap = KeyboardPicture(FPreDirection, FKeyboardType);
    if (!FShowDefaultSize)
        return;
    // Resize leaves FShowDefaultSize alone while this is true. Otherwise the page width set below
    // would count as a size chosen by hand, and the next turn would no longer resize the keyboard.
    FUpdating = true;
    const QSizeF size = CatalogueSize(FPreDirection);
    SetSize(static_cast<float>(size.width()), static_cast<float>(size.height()));
    // On a mobile page the keyboard then spans the page, unless it sizes itself automatically or
    // has no parent group. The height stays that of the catalogue size.
    if (!IsAutoSize() && ParentGroup() && IsMobilePlatform())
        SetWidth(MobileListPageWidth(this, Width()));
    FUpdating = false;
}

// Works out whether the keyboard still has the standard size of its direction. Both sides must
// match, so changing just the height is enough to clear the flag.
void TBrimKeyboard::CheckDefaultSize()
{
    const QSizeF size = CatalogueSize(FPreDirection);
    FShowDefaultSize = qFuzzyCompare(double(Width()), size.width()) && qFuzzyCompare(double(Height()), size.height());
}

void TBrimKeyboard::Resize()
{
    TBrimComponent::Resize();
    // Only a change of size from elsewhere is checked, not the one UpdateKeyboardBitmap makes
    // itself.
    if (!FUpdating && FDirection)
        CheckDefaultSize();
}

void TBrimKeyboard::DoSetIsAutoSize(bool AValue)
{
    TBrimComponent::DoSetIsAutoSize(AValue);
    // An automatic size means the catalogue size with no resize direction. Turning it off frees
    // both directions again but keeps the current size, and a locked size stays as it is.
    if (AValue) {
        SetSizeModes(TDirections());
        const QSizeF size = CatalogueSize(FPreDirection);
        SetSize(static_cast<float>(size.width()), static_cast<float>(size.height()));
    } else if (!SizeLocked()) {
        SetSizeModes(TDirections{SmHori, SmVert});
    }
}

// The ratio is that of the picture: 988 by 694 at a width of 342 gives 240.2, rounded to 240. The
// lower limit of 1 avoids a division by zero when no picture is set, and the result is then 0.
float TBrimKeyboard::CalRatioHeightBySpecifiedWidth(float AWidth) const
{
    const int w = std::max(1, FDrawBitmap.width());
    return static_cast<float>(std::nearbyint(static_cast<double>(FDrawBitmap.height()) * AWidth / w));
}

void TBrimKeyboard::DrawCom(TCanvas &Canvas)
{
    if (!FDrawBitmap.isNull())
        Canvas.DrawBitmap(FDrawBitmap, QRectF(FDrawBitmap.rect()), LocalRect(), AbsoluteOpacity());
}

void TBrimKeyboard::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("direction"),
                    FPreDirection == SmHori ? QStringLiteral("SmHori") : QStringLiteral("SmVert"));
    WritePropString(QStringLiteral("keyboardType"), TEnumHelper<TBrimKeyboardType>::EnumToStr(FKeyboardType));
}

void TBrimKeyboard::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Only the exact word SmVert means upright; a missing or unknown value gives the lying
    // keyboard. The fields are written directly here because the setters would already change
    // picture and size.
    FPreDirection = ReadPropString(QStringLiteral("direction")) == QLatin1String("SmVert") ? SmVert : SmHori;
    FDirection->SetDirection(FPreDirection);
    const QString type = ReadPropString(QStringLiteral("keyboardType"));
    // Any unknown type name falls back to ktNumber.
    FKeyboardType = type == QLatin1String("ktLetter")      ? ktLetter
                    : type == QLatin1String("ktGridNine") ? ktGridNine
                                                          : ktNumber;
    // The size check comes before the picture update. A loaded size that differs from the standard
    // clears the flag, and UpdateKeyboardBitmap then leaves that size alone; in the other order
    // the file's size could be overwritten.
    CheckDefaultSize();
    UpdateKeyboardBitmap();
}

// ====================================================================== table view

TBrimTableView::TBrimTableView(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                               int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FItemHeight(std::make_unique<TRange>(36, 16, 180, 1)), FIconSize(std::make_unique<TRange>(24, 1, 1000, 4))
{
}

TBrimTableView::~TBrimTableView() = default;

void TBrimTableView::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextTableView];
}

// Sets up the text, then the items, then the height, because each step needs the one before. The
// row height starts again at its default of 36.
void TBrimTableView::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    FItemHeight = std::make_unique<TRange>(36, 16, 180, 1);
    InitDefaultText();
    UpdateItemLinks(0, true);
    // Each row counts half a pixel more than its height: five rows of 36 give 182.5, cut to 182.
    // This leaves a little space below the last row, whose text is drawn only if it ends above the
    // lower edge.
    SetHeight(std::trunc(Items().size() * (FItemHeight->Value() + 0.5f)));
    // An icon may not be taller than its row, so the upper limit follows the row height here, in
    // SetItemHeight and on loading.
    FIconSize->SetMax(FItemHeight->Value());
}

void TBrimTableView::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    FIconColor = 0xFF666666;
    FShowSeparator = true;
    // The separators start in the border colour, read after the base has had its chance to set it.
    FSeparatorColor = BorderColor();
    SetWidth(340);
}

// Splits a line into its name and the marker at its end. The line Inbox -f gives index 4 and the
// name with its trailing space, since trimming happens before the two characters are cut off. One
// marker is removed at most, and a line without one gives mkNone.
TBrimTableView::TMarker TBrimTableView::ParseLine(const QString &ALine, QString &AName)
{
    // The position in this list becomes the TMarker value and later the index into FIcons, so the
    // order has to match the enum.
    static const char *const markers[] = {"->", "-p", "-n", "-+", "-f", "-r", "-v"};
    AName = ALine.trimmed();
    for (int i = 0; i < 7; ++i)
        if (AName.endsWith(QLatin1String(markers[i]), Qt::CaseInsensitive)) {
            AName.chop(2);
            return static_cast<TMarker>(i);
        }
    return mkNone;
}

// Draws a marker on a transparent 48 by 48 picture, which DrawCom scales to the icon size. mkNone
// gives an empty picture.
QImage TBrimTableView::MarkerIcon(TMarker AMarker, TAlphaColor AColor)
{
    QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (AMarker == mkNone)
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = QColor::fromRgba(AColor);
    QPen pen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (AMarker) {
    case mkGt:
        p.drawPolyline(QPolygonF({QPointF(18, 10), QPointF(32, 24), QPointF(18, 38)}));
        break;
    case mkDoc:
        p.drawPolygon(QPolygonF({QPointF(12, 6), QPointF(28, 6), QPointF(36, 14), QPointF(36, 42), QPointF(12, 42)}));
        break;
    case mkPencil:
        p.drawPolygon(QPolygonF({QPointF(8, 40), QPointF(10, 30), QPointF(32, 8), QPointF(40, 16), QPointF(18, 38)}));
        break;
    case mkPlus:
        p.drawLine(QPointF(24, 8), QPointF(24, 40));
        p.drawLine(QPointF(8, 24), QPointF(40, 24));
        break;
    case mkFolder:
        p.drawPolygon(QPolygonF({QPointF(6, 12), QPointF(18, 12), QPointF(22, 16), QPointF(42, 16), QPointF(42, 38),
                                 QPointF(6, 38)}));
        break;
    case mkTriangle:
        // Only this marker is filled; the others are outlines made with the 4 px pen.
        p.setBrush(c);
        p.drawPolygon(QPolygonF({QPointF(16, 10), QPointF(34, 24), QPointF(16, 38)}));
        break;
    case mkCheck:
        p.drawPolyline(QPolygonF({QPointF(8, 24), QPointF(20, 36), QPointF(40, 12)}));
        break;
    default:
        break;
    }
    return img;
}

void TBrimTableView::DoSetText(const QString &AValue)
{
    Q_UNUSED(AValue);
    // Looks at FText rather than at the value passed in. A blank text is replaced before the item
    // links are updated.
    if (IsBlankText(FText))
        InitDefaultText();
    UpdateItemLinks(0, true);
    Repaint();
}

void TBrimTableView::DoSetBorderVisible(bool AValue)
{
    TBrimMultiLinksTextComponent::DoSetBorderVisible(AValue);
    // The automatic skin follows the visibility of the border as it stands after the base call.
    SetIsAutoDrawSkin(BorderVisible());
    Repaint();
}

void TBrimTableView::SetItemHeight(TRange *AValue)
{
    if (!AValue)
        return;
    FItemHeight->CopyFrom(AValue);
    // The new limit alone is not relied on: an icon still larger than the row is reduced
    // explicitly. Going from a row height of 40 to 20 turns an icon size of 24 into 20.
    FIconSize->SetMax(FItemHeight->Value());
    if (FIconSize->Value() > FItemHeight->Value())
        FIconSize->SetValue(FItemHeight->Value());
    Repaint();
}

void TBrimTableView::SetIconSize(TRange *AValue)
{
    if (!AValue || AValue->Value() == FIconSize->Value())
        return;
    FIconSize->SetValue(AValue->Value());
    Repaint();
}

void TBrimTableView::SetSeparatorColor(TAlphaColor AValue)
{
    if (AValue == FSeparatorColor)
        return;
    FSeparatorColor = AValue;
    Repaint();
}

void TBrimTableView::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    Repaint();
}

void TBrimTableView::SetIconColor(TAlphaColor AValue)
{
    FIconColor = AValue;
    // The icons are painted in a fixed colour, so the list is emptied and DrawCom builds it again
    // at the next paint.
    FIcons.clear();
    Repaint();
}

// Paints the rows from the top down and cuts them at the lower edge. A row that is only partly
// visible keeps its background and its clickable area, but its text and icon appear only if they
// end above that edge.
void TBrimTableView::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    QRectF r = LocalRect();
    FillRoundRect(Canvas.Painter(), r, 0, GetColor(), opacity, BorderVisible(), BorderColor());
    if (BorderVisible())
        r.adjust(1, 1, -1, -1);
    // All seven icons are made together in the order of the marker values, so a marker can be used
    // directly as the index.
    if (FIcons.isEmpty())
        for (int i = 0; i < 7; ++i)
            FIcons << MarkerIcon(static_cast<TMarker>(i), FIconColor);
    // At least 1 px, so that each row moves y forward.
    const qreal h = AtLeast(FItemHeight->Value(), 1);
    // The width kept free of text at the right for the icon equals the row height, with an upper
    // limit of 200.
    const qreal m = std::min<qreal>(h, 200);
    const qreal bottom = Height();
    const qreal icon = std::max<qreal>(0, FIconSize->Value());
    ApplyCanvasFontTo(Canvas.Painter());
    const QFont font = CanvasFont();
    qreal y = r.top();
    const int n = static_cast<int>(std::min<qsizetype>(Items().size(), webcoms::MaxPaintRows));
    for (int i = 0; i < n; ++i) {
        QString name;
        const TMarker marker = ParseLine(Items().at(i), name);
        QRectF row(r.left(), y, r.width(), h);
        if (row.bottom() > bottom)
            row.setBottom(bottom);
        if (y >= bottom) {
            // Rows below the edge still pass an area, an empty one, so that they do not stay
            // clickable at the place of an earlier paint. The loop goes on to reach the remaining
            // rows as well.
            webcoms::SetItemArea(this, i, QRectF());
        } else {
            if (i == SelectedIndex())
                Canvas.FillRect(row, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, SelectedColor()));
            const QRectF text(row.left() + 10, y, row.width() - m, h);
            if (text.bottom() < bottom && text.width() > 0)
                DrawItemText(Canvas, text, name, font, TextColor(), HAlignToTextAlign(GetTextHAlign()),
                             TTextAlign::Center, opacity);
            // The icon stands a quarter of the row height from the right edge. With a width of
            // 340, rows of 36 and icons of 24 it starts at 307, 6 px below the top of the row.
            // Whole pixels keep it sharp.
            const QRectF ir = QRectF(Width() - icon - h / 4, y + (h - icon) / 2, icon, icon).toRect();
            if (marker != mkNone && ir.bottom() < bottom && ir.right() < r.right() && ir.left() >= 0 &&
                ir.width() > 0)
                Canvas.DrawBitmap(FIcons[marker], QRectF(0, 0, 48, 48), ir, opacity);
            if (webcoms::SetItemArea(this, i, row))
                DrawLinkFlag(Canvas, i);
        }
        y += h;
        // Lines go between rows only, never below the last one, and stop 6 px short of both sides.
        if (FShowSeparator && i < n - 1 && y < bottom)
            DrawPixelLine(Canvas.Painter(), QPointF(r.left() + 6, y), QPointF(r.right() - 6, y), FSeparatorColor,
                          opacity, true);
    }
}

void TBrimTableView::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("borderStyle"), IsAutoDrawSkin());
    WritePropFloat(QStringLiteral("itemHeight"), FItemHeight->Value());
    // Saved as a whole number, so a fraction in the icon size is rounded away. The row height is
    // saved with its fraction.
    WritePropInt(QStringLiteral("iconSize"), static_cast<qint64>(std::nearbyint(FIconSize->Value())));
    WritePropInt(QStringLiteral("separatorColor"), FSeparatorColor);
    WritePropBool(QStringLiteral("showSeparator"), FShowSeparator);
    WritePropInt(QStringLiteral("iconColor"), FIconColor);
}

void TBrimTableView::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetIsAutoDrawSkin(ReadPropBool(QStringLiteral("borderStyle")));
    // The row height is read first because it sets the limit for the icon size, which is read
    // after it. Values outside the range are held to its bounds, and a height that is no number
    // becomes 36.
    FItemHeight->SetValue(MobileListRangeValue(ReadPropFloat(QStringLiteral("itemHeight")), 16, 180, 36));
    FIconSize->SetMax(FItemHeight->Value());
    FIconSize->SetValue(MobileListRangeValue(static_cast<float>(ReadPropInt(QStringLiteral("iconSize"))), 1, 1000, 24));
    FSeparatorColor = static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("separatorColor")));
    FShowSeparator = ReadPropBool(QStringLiteral("showSeparator"));
    FIconColor = static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("iconColor")));
    // The colour was written past its setter, so the icons of the old colour have to be dropped
    // here.
    FIcons.clear();
    Repaint();
}

// ====================================================================== scope bar

TBrimScopeBar::TBrimScopeBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                             int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FThickness(std::make_unique<TRange>(1, 1, 16, 1))
{
    // Made in the constructor's body with this component as its owner argument; the setters below
    // use it without a null check and rely on it.
    FRadiusObject = std::make_unique<TRadiusObject>(this);
}

TBrimScopeBar::~TBrimScopeBar() = default;

void TBrimScopeBar::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimScopeBar::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextScopeBar];
}

void TBrimScopeBar::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    // Starts with a radius of 100 given in percent rather than in pixels.
    FRadiusObject->InitValue(true, 100);
    SetIsAutoDrawSkin(false);
    SetMinSize(QSizeF(50, 24));
    SetSizeModes(TDirections{SmHori, SmVert});
    FShowHover = false;
    FHoveredColor = 0x4041C7D6;
    SetBorderColor(0xFF666666);
    // The alpha byte is 0, so the bar has no visible background until a colour is set.
    SetColor(0x00FFFFFF);
    FSelectedTextColor = 0xFF000000;
    SetSize(MobileListPageWidth(this, 340), GetDefaultBarHeight());
}

void TBrimScopeBar::DoSetText(const QString &AValue)
{
    // An empty text is replaced by the default first, so that the item links are then updated with
    // real segments.
    if (AValue.isEmpty())
        InitDefaultText();
    UpdateItemLinks(1, true);
    Repaint();
}

void TBrimScopeBar::Resize()
{
    TBrimMultiLinksTextComponent::Resize();
    // The radius is checked again after each resize, since what fits depends on the size of the
    // bar.
    if (FRadiusObject)
        FRadiusObject->VerifyRadius();
}

void TBrimScopeBar::SetThickness(TRange *AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    Repaint();
}

void TBrimScopeBar::SetRadius(TRange *AValue)
{
    FRadiusObject->SetRadius(AValue);
    Repaint();
}

void TBrimScopeBar::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    Repaint();
}

void TBrimScopeBar::SetSelectedTextColor(TAlphaColor AValue)
{
    if (AValue == FSelectedTextColor)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

// All segments have the same whole width, and the rest stays free at the right: 340 px for three
// items gives 113 each, ending at 339. Without items the rectangle is empty, which also avoids a
// division by zero.
QRectF TBrimScopeBar::SegmentRect(int AIndex) const
{
    const int n = static_cast<int>(Items().size());
    if (n <= 0)
        return QRectF();
    const qreal w = std::trunc(Width() / n);
    return QRectF(AIndex * w, 0, w, Height());
}

// Paints background, segments and border in that order, so the border covers the edges of a filled
// segment. A bar without items draws nothing at all.
void TBrimScopeBar::DrawCom(TCanvas &Canvas)
{
    const int n = static_cast<int>(std::min<qsizetype>(Items().size(), webcoms::MaxPaintRows));
    if (n == 0)
        return;
    const float opacity = AbsoluteOpacity();
    const float t = AtLeast(FThickness->Value(), 0);
    const float r = FRadiusObject->UsedRadiusValue();
    Canvas.FillRect(LocalRect(), r, r, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    ApplyCanvasFontTo(Canvas.Painter());
    const QFont font = CanvasFont();
    // This point lies outside every segment, as they start at 0, so nothing is marked as hovered
    // until a view reports the mouse.
    QPointF mouse(-1, -1);
    if (FShowHover && scene())
        for (QGraphicsView *view : scene()->views()) {
            // The screen position seen through the view that shows the bar.
            const QPoint at = view->viewport()->mapFromGlobal(GetMousePos().toPoint());
            // A scene can be shown in several views. The first one whose visible part contains the
            // mouse is used, and its mapping leads back to the bar's own coordinates.
            if (view->viewport()->rect().contains(at)) {
                mouse = AbsoluteToLocal(view->mapToScene(at));
                break;
            }
        }
    for (int i = 0; i < n; ++i) {
        QRectF seg = SegmentRect(i);
        TCorners corners;
        // A single segment rounds all corners, the first one its left and the last one its right
        // corners. Segments in between get an empty set, for which the radius below becomes 0.
        if (i == 0)
            corners = n == 1 ? AllCorners : TCorners{TCorner::TopLeft, TCorner::BottomLeft};
        else if (i == n - 1)
            corners = TCorners{TCorner::TopRight, TCorner::BottomRight};
        const float cr = corners == TCorners() ? 0.f : r;
        const bool selected = i == SelectedIndex();
        if (selected) {
            seg = seg.toRect();
            Canvas.FillRect(seg, cr, cr, corners, opacity, TBrush(TBrushKind::Solid, SelectedColor()));
        } else if (FShowHover && seg.contains(mouse)) {
            Canvas.FillRect(seg, cr, cr, corners, opacity, TBrush(TBrushKind::Solid, FHoveredColor));
        }
        DrawItemText(Canvas, seg, Items().at(i), font, selected ? FSelectedTextColor : TextColor(), TTextAlign::Center,
                     TTextAlign::Center, opacity);
        if (webcoms::SetItemArea(this, i, seg))
            DrawLinkFlag(Canvas, i);
    }
    if (BorderVisible()) {
        // The pen runs along a line half its thickness inside the edge, so the radius shrinks by
        // the same half to keep the outer curve on r: a radius of 16 with a thickness of 4 is
        // drawn with 14. A radius not above the thickness is used as it is.
        const float br = r > t ? r - t / 2 : r;
        TStrokeBrush pen(TBrushKind::Solid, BorderColor());
        pen.Thickness = t;
        const QRectF border = LocalRect().adjusted(t / 2, t / 2, -t / 2, -t / 2);
        if (border.width() > 0 && border.height() > 0)
            Canvas.DrawRect(border, br, br, AllCorners, opacity, pen);
    }
}

void TBrimScopeBar::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("thickness"), FThickness->Value());
    WritePropFloat(QStringLiteral("radius"), FRadiusObject->RadiusValue());
    WritePropBool(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
    WritePropBool(QStringLiteral("showHover"), FShowHover);
    WritePropInt(QStringLiteral("hoveredColor"), FHoveredColor);
    WritePropInt(QStringLiteral("selectedTextColor"), FSelectedTextColor);
}

void TBrimScopeBar::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // The local range only carries the checked value; SetThickness copies from it and does not
    // keep the address.
    TRange thickness(MobileListRangeValue(ReadPropFloat(QStringLiteral("thickness")), 1, 16, 1), 1, 16, 1);
    SetThickness(&thickness);
    const float radius = ReadPropFloat(QStringLiteral("radius"));
    // A radius that is negative, infinite or no number becomes 0, that is, square corners.
    FRadiusObject->InitValue(ReadPropBool(QStringLiteral("radiusIsPercent")),
                             std::isfinite(radius) && radius > 0 ? radius : 0);
    FSelectedTextColor = static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("selectedTextColor")));
    SetShowHover(ReadPropBool(QStringLiteral("showHover")));
    SetHoveredColor(static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("hoveredColor"))));
    Repaint();
}

// ====================================================================== tabs

TBrimAndroidTabs::TBrimAndroidTabs(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                   IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FIndicatorHeight(std::make_unique<TRange>(3, 0, 10000, 1)),
      FDividerPercentHeight(std::make_unique<TRange>(50, 0, 100, 10)),
      FThickness(std::make_unique<TRange>(1, 1, 16, 1)),
      FIndicatorPercentWidth(std::make_unique<TRange>(100, 0, 100, 1))
{
}

TBrimAndroidTabs::~TBrimAndroidTabs() = default;

void TBrimAndroidTabs::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimAndroidTabs::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextAndroidTabs];
}

void TBrimAndroidTabs::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    // The width is shared out among the tabs and not taken from their texts, so the automatic size
    // is switched off before the size is set.
    SetIsAutoSize(false);
    FDividerWidth = 1;
    FDividerColor = 0xFF666666;
    SetSelectedColor(ComModelManager().GetDefaultSelectedColor());
    SetBorderColor(0xFF666666);
    SetColor(0x00FFFFFF);
    FSelectedTextColor = 0xFF000000;
    SetSize(MobileListPageWidth(this, 340), GetDefaultBarHeight());
}

void TBrimAndroidTabs::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        InitDefaultText();
    UpdateItemLinks(1, true);
    Repaint();
}

void TBrimAndroidTabs::SetThickness(TRange *AValue)
{
    // The values are copied from the object passed in, which stays with the caller. Null is
    // ignored without a repaint; the three setters below follow the same rule.
    if (AValue) {
        FThickness->CopyFrom(AValue);
        Repaint();
    }
}

void TBrimAndroidTabs::SetIndicatorPercentWidth(TRange *AValue)
{
    if (AValue) {
        FIndicatorPercentWidth->CopyFrom(AValue);
        Repaint();
    }
}

void TBrimAndroidTabs::SetIndicatorHeight(TRange *AValue)
{
    if (AValue) {
        FIndicatorHeight->CopyFrom(AValue);
        Repaint();
    }
}

void TBrimAndroidTabs::SetDividerPercentHeight(TRange *AValue)
{
    if (AValue) {
        FDividerPercentHeight->CopyFrom(AValue);
        Repaint();
    }
}

void TBrimAndroidTabs::SetDividerColor(TAlphaColor AValue)
{
    if (AValue == FDividerColor)
        return;
    FDividerColor = AValue;
    Repaint();
}

void TBrimAndroidTabs::SetSelectedTextColor(TAlphaColor AValue)
{
    if (AValue == FSelectedTextColor)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

// Gives the bar under the selected tab, centred in it and standing on the lower edge. With 340 px,
// four tabs, index 1 and 50 percent, a tab is 85 wide, the bar 42 and its left edge 106, as halves
// round to the even number. No items or no selection gives an empty rectangle.
QRectF TBrimAndroidTabs::IndicatorRect() const
{
    const int n = static_cast<int>(Items().size());
    if (n <= 0 || SelectedIndex() < 0)
        return QRectF();
    QRectF r;
    GetContentRect(r);
    const qreal w = r.width() / n;
    const qreal x = r.left() + SelectedIndex() * w;
    const qreal iw = std::nearbyint(w * std::clamp(FIndicatorPercentWidth->Value(), 0.f, 100.f) / 100);
    // The range allows up to 10000, so the height is held to that of the control; more would reach
    // above its top.
    const qreal ih = std::clamp<qreal>(FIndicatorHeight->Value(), 0, r.height());
    return QRectF(std::nearbyint((w - iw) / 2 + x), r.bottom() - ih, iw, ih);
}

void TBrimAndroidTabs::DrawCom(TCanvas &Canvas)
{
    QRectF r;
    GetContentRect(r);
    const float opacity = AbsoluteOpacity();
    Canvas.FillRect(r, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    const qreal t = AtLeast(FThickness->Value(), 0);
    // The height above the bottom line, used for the texts and the dividers. The line's thickness
    // is taken off even while the border is hidden, so the texts do not move when it is switched.
    const qreal hb = r.height() - t;
    // The border of this control is just one line along the bottom, moved up by half its thickness
    // so that all of it lies inside.
    if (BorderVisible()) {
        TStrokeBrush pen(TBrushKind::Solid, BorderColor());
        pen.Thickness = static_cast<float>(t);
        Canvas.DrawLine(QPointF(t / 2, r.bottom() - t / 2), QPointF(r.width() - t / 2, r.bottom() - t / 2), opacity,
                        pen);
    }
    const int n = static_cast<int>(std::min<qsizetype>(Items().size(), webcoms::MaxPaintRows));
    if (n == 0)
        return;
    const qreal w = r.width() / n;
    ApplyCanvasFontTo(Canvas.Painter());
    const QFont font = CanvasFont();
    qreal x = r.left();
    // The divider length is a share of the height above the line: 50 percent of 39 is 19.5. A
    // share of 0 draws no dividers.
    const qreal dh = std::clamp(FDividerPercentHeight->Value(), 0.f, 100.f) * hb / 100;
    for (int i = 0; i < n; ++i) {
        const QRectF tab(x, r.top(), w - FDividerWidth, r.height());
        const bool selected = i == SelectedIndex();
        if (selected) {
            // Drawn after the bottom line and before the text, so the indicator covers the line
            // but never a caption.
            const QRectF ind = IndicatorRect();
            if (ind.width() > 0 && ind.height() > 0)
                Canvas.FillRect(ind, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, SelectedColor()));
        }
        // Moved on before the divider is drawn, so x is now the border between this tab and the
        // next. The last tab gets no divider.
        x += w;
        if (dh > 0 && i < n - 1) {
            const qreal d = FDividerWidth;
            const qreal dx = std::nearbyint(x) - d / 2;
            TStrokeBrush pen(TBrushKind::Solid, FDividerColor);
            pen.Thickness = static_cast<float>(d);
            // Both ends are rounded to whole pixels and drawn in by half the width: a height of 39
            // and a length of 19.5 give a line from 10.5 to 28.5.
            Canvas.DrawLine(QPointF(dx, std::nearbyint(hb / 2 - dh / 2) + d / 2),
                            QPointF(dx, std::nearbyint(hb / 2 + dh / 2) - d / 2), opacity, pen);
        }
        if (tab.width() > 0 && hb > 0)
            DrawItemText(Canvas, QRectF(tab.left(), tab.top(), tab.width(), hb), Items().at(i), font,
                         selected ? FSelectedTextColor : TextColor(), TTextAlign::Center, TTextAlign::Center, opacity);
        if (webcoms::SetItemArea(this, i, tab))
            DrawLinkFlag(Canvas, i);
    }
}

void TBrimAndroidTabs::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("thickness"), FThickness->Value());
    WritePropFloat(QStringLiteral("indicatorPercentWidth"), FIndicatorPercentWidth->Value());
    WritePropFloat(QStringLiteral("indicatorHeight"), FIndicatorHeight->Value());
    WritePropFloat(QStringLiteral("dividerPercentHeight"), FDividerPercentHeight->Value());
    WritePropInt(QStringLiteral("dividerColor"), FDividerColor);
    WritePropInt(QStringLiteral("selectedTextColor"), FSelectedTextColor);
}

// Each number is checked before it reaches its setter. The local ranges repeat the bounds, steps
// and fallbacks of the constructor, so these have to be changed in both places.
void TBrimAndroidTabs::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    TRange thickness(MobileListRangeValue(ReadPropFloat(QStringLiteral("thickness")), 1, 16, 1), 1, 16, 1);
    SetThickness(&thickness);
    TRange width(MobileListRangeValue(ReadPropFloat(QStringLiteral("indicatorPercentWidth")), 0, 100, 100), 0, 100, 1);
    SetIndicatorPercentWidth(&width);
    TRange height(MobileListRangeValue(ReadPropFloat(QStringLiteral("indicatorHeight")), 0, 10000, 3), 0, 10000, 1);
    SetIndicatorHeight(&height);
    TRange divider(MobileListRangeValue(ReadPropFloat(QStringLiteral("dividerPercentHeight")), 0, 100, 50), 0, 100, 10);
    SetDividerPercentHeight(&divider);
    FSelectedTextColor = static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("selectedTextColor")));
    SetDividerColor(static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("dividerColor"))));
}
