#pragma once
// Drawing, bitmap, colour and geometry helpers shared by the components, the
// page editor and the dialogs. Stateless; bitmaps are QImage values (a null
// QImage is "no bitmap"); "in place" routines replace content and size.
// Controls are graphics items: the read-only routines take any item, the
// ones that set a size take a QGraphicsWidget.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QBrush;
class QFont;
class QGraphicsItem;
class QGraphicsWidget;
class QPainter;

// A colour reference in the classic 0x00BBGGRR layout (red in the low byte).
using TColorRef = quint32;

// ---------------------------------------------------------------- geometry

QRect MakeRect(int left, int top, int width, int height);
QRectF MakeRectF(qreal left, qreal top, qreal width, qreal height);
// Left, top, width and height multiplied by the factor.
QRectF ScaleRect(const QRectF &rect, qreal factor);
QRectF DeflateRect(const QRectF &rect, qreal margin);
// Width and height grown by dx and dy (right and bottom move).
QRectF GrowRect(const QRectF &rect, qreal dx, qreal dy);
// Size rounded first, then left and top; the rounded size is kept.
QRectF RoundRectF(const QRectF &rect);
// Half up on both axes, negative values too (-1.5 -> -1).
QPointF RoundPointF(const QPointF &point);
// Left and top onto the nearest half pixel; right and bottom unchanged.
QRectF HalfPixelRect(const QRectF &rect);
// Top and bottom rounded, then every side moved inwards by one half.
QRectF PixelAlignRect(const QRectF &rect);

void SetControlBounds(QGraphicsWidget *control, const QRectF &rect);
// Position and size in the parent's coordinates.
QRectF GetControlBounds(const QGraphicsItem *control);
// Top-left corner converted between scene ("absolute") and local
// coordinates; width and height kept.
QRectF AbsoluteToLocalRect(const QGraphicsItem *control, const QRectF &rect);
QRectF LocalToAbsoluteRect(const QGraphicsItem *control, const QRectF &rect);
QRectF GetAbsoluteRect(const QGraphicsItem *control);
// Through the first view that shows the control's scene; without a view the
// scene point itself.
QPointF ControlToScreen(const QGraphicsItem *control, const QPointF &point);
QPointF ScreenToControl(const QGraphicsItem *control, const QPointF &point);
int MaxCornerRadius(const QGraphicsItem *control);
// Height = the largest bottom edge of the visible child widgets (0 when none
// is visible); a control without children is left alone.
void FitHeightToChildren(QGraphicsWidget *control);
// Moves the path so its bounds start at the origin, then rotates it about
// the origin by `angle` degrees.
void RotatePath(QPainterPath &path, qreal angle);

// ---------------------------------------------------------------- colours

QRgb ColorWithOpacity(TColorRef color, qreal opacity);
TColorRef SwapRB(QRgb color);
bool IsLightColor(QRgb color);
// Towards white (lighten) or black; the ratio is clamped to 0..1, alpha kept.
QRgb AdjustBrightness(QRgb color, qreal ratio, bool lighten);
// 6 digits RRGGBB or 8 digits AARRGGBB, upper case; other counts raise
// "Digits param error. Must be 6 or 8.".
QString ColorToHex(QRgb color, int digits = 8, bool withHash = true);
void SetSolidBrush(QBrush &brush, QRgb color);
// A linear gradient over the filled area's bounding box from a gradient
// fill: first colour, second colour and the angle in whole degrees.
void ApplyGradientAngle(QBrush &brush, QRgb color, QRgb color1, int angle);
// The avatar colour of a name, and its initial.
QRgb GetAvatarColor(const QString &name, QString &initial);

// ---------------------------------------------------------------- bitmaps

QImage TintBitmap(const QImage &bitmap, QRgb color);
QImage ContrastTintBitmap(const QImage &bitmap, QRgb background);
// Source drawn whole into a transparent bitmap of the size, scaled down to
// fit (never enlarged), centred. Null for a null or empty source.
QImage ResizeBitmap(const QImage &bitmap, const QSize &size);
QImage CropBitmap(const QImage &bitmap, const QRectF &rect);
void FitBitmap(QImage &bitmap, const QSize &size, bool keepAspect);
void MakeSquareThumbnail(QImage &bitmap, int size);
void RotateBitmap(QImage &bitmap, qreal angle);
// Mode 1 mirrors left-right, mode 2 top-bottom, anything else nothing.
void FlipBitmap(QImage &bitmap, int mode);
// A null bitmap raises "UnKnown Error."; a missing file changes nothing; an
// unreadable one raises EInOutError and leaves the bitmap as it was.
void LoadBitmapFromFile(QImage *bitmap, const QString &fileName);
// A raw-data resource by name; a missing or unreadable one raises.
void LoadBitmapFromRes(QImage *bitmap, const QString &resourceName);
void TryLoadBitmapFromRes(QImage *bitmap, const QString &resourceName);

// The controls drawn over their common bounds; null for an empty list.
QImage SnapControls(const QList<QGraphicsItem *> &controls);
// The same at a fixed scale (1 gives one pixel per unit on any screen).
QImage SnapControls(const QList<QGraphicsItem *> &controls, qreal scale);
// A page's root group: with a positive target size the rectangle's part
// fitted and centred into a transparent bitmap of that size; otherwise the
// rectangle's part at the scale on the background colour. Null on failure.
QImage SnapRootGroupRect(QGraphicsItem *rootGroup, const QRectF &rect, const QSizeF &targetSize,
                         qreal scale, QRgb background);
// Paints an item and its visible children into the painter in the item's
// own coordinates. With paintHidden the item is painted even while it or a
// parent is hidden (off-screen pictures of controls not on show); its
// children still follow their own visibility.
void PaintItemTree(QPainter *painter, QGraphicsItem *item, bool paintHidden = false);

// Side flags of DrawBitmapSlices.
enum TSliceSide : int { ssTop = 1, ssLeft = 2, ssBottom = 4, ssRight = 8, ssAll = 15 };

// Nine-slice drawing: `center` (bitmap pixels) cuts the bitmap into corners,
// edges and middle; corners keep their size, edges stretch along one axis.
void DrawBitmapSlices(QPainter *canvas, const QImage &bitmap, const QRect &center, int sides,
                      bool fitWhole, bool highSpeed, bool overlap, bool shrinkBorders,
                      bool drawCenter, const QRectF &dest, qreal opacity);
// Three-slice drawing along one axis (columns, or rows when vertical):
// cut = -1 stretches the whole bitmap; cut >= cut2 two pieces; otherwise the
// ends keep their length and the middle stretches.
void DrawBitmapEx(QPainter *canvas, const QImage &bitmap, const QRectF &dest, int cut, int cut2,
                  bool vertical, qreal opacity, bool anchorEnd = false);

// ---------------------------------------------------------------- canvas drawing and text

enum class TTextTrimming { None, Character, Word };

void FillRoundRect(QPainter *canvas, const QRectF &rect, qreal radius, QRgb fillColor,
                   qreal opacity, bool drawBorder = false, QRgb borderColor = 0);
void DrawPixelLine(QPainter *canvas, const QPointF &from, const QPointF &to, QRgb color,
                   qreal opacity, bool flag = false);
// Text in the painter's font and pen colour, laid out inside the rectangle.
// Use Qt::AlignLeading/AlignTrailing for alignment that follows rightToLeft.
void DrawTextLayout(QPainter *canvas, const QString &text, const QRectF &rect,
                    Qt::Alignment hAlign, Qt::Alignment vAlign, TTextTrimming trimming,
                    bool wordWrap, bool rightToLeft, qreal opacity);
int TextWidthPadded(const QFont &font, const QString &text);
// Raises "Width is too small!" for a maximum width of 0 or less.
QSize MeasureTextSize(const QFont &font, const QString &text, qreal maxWidth);
