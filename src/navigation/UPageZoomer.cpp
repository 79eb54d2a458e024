/*
 * Shows a page's thumbnail under its title, with an author and a date line for team projects.
 * SetBitmap shows, hides and sizes the popup; the text setters store, repaint and, for a team
 * project, may widen it. SetIsTeam has to come before SetBitmap, because the height is chosen
 * there.
 */
#include "UPageZoomer.h"

#include "pcommon/pages/UProjectMessages.h"

#include <QFontMetrics>
#include <QPainter>

TPageZoomer::TPageZoomer(QWidget *AParent) : QWidget(AParent)
{
    // Mouse events go to the widget underneath, so the popup does not take the hover away.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TPageZoomer::SetBitmap(const QImage &ABitmap)
{
    if (ABitmap.isNull()) {
        FBitmap = QImage();
        hide();
        return;
    }
    show();
    FBitmap = ABitmap.copy();
    const int m = FIsTeam ? 72 : 24;
    if (FBitmap.width() == 0)
        resize(m + 160, m + 160);
    else
        resize(FBitmap.width() + m, FBitmap.height() + m);
    FitTeamLines();
    raise();
    update();
}

void TPageZoomer::SetTitle(const QString &AText)
{
    FTitle = AText;
    update();
}

void TPageZoomer::SetAuthor(const QString &AText)
{
    FAuthor = AText;
    FitTeamLines();
    update();
}

void TPageZoomer::SetModifiedTime(const QDateTime &AValue)
{
    FModifiedTime = AValue;
    FitTeamLines();
    update();
}

void TPageZoomer::FitTeamLines()
{
    // A narrow thumbnail must not cut off the editor's name or the date:
    // the popup grows to the wider of the two lines.
    if (!FIsTeam || FBitmap.isNull())
        return;
    const QFontMetrics fm(font());
    const int base = (FBitmap.width() == 0 ? 160 : FBitmap.width()) + 72;
    // The 24 is the 12 pixel margin that paintEvent leaves on either side of the text.
    const int need = qMax(fm.horizontalAdvance(FAuthor), fm.horizontalAdvance(ModifiedText())) + 24 + 2;
    if (width() != qMax(base, need))
        resize(qMax(base, need), height());
}

QString TPageZoomer::ModifiedText() const
{
    QString text = ProjectMsg(msgEnterpriseProjectTreePageModifiedTime, "Modification date: %s");
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    const QString time = FModifiedTime.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    // A translation without the placeholder still shows the date, at its end.
    return at >= 0 ? text.replace(at, 2, time) : text + time;
}

void TPageZoomer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(0.8);
    p.fillRect(rect(), QColor(0xF3, 0xF3, 0xF3));
    p.setPen(QColor(0x39, 0x39, 0x39));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setOpacity(1.0);
    if (FBitmap.width() <= 0 || FBitmap.height() <= 0)
        return;
    const int w = width();
    p.setPen(QColor(0, 0, 0));
    p.drawText(QRect(12, 12, w - 24, 34), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FTitle);
    // Both layouts draw the bitmap 34 pixels lower than it is: a height of 200 gives 224 - 58 or
    // 272 - 106, which is 166.
    const int th = ThumbHeight();
    const int tw = th * FBitmap.width() / FBitmap.height();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect((w - tw) / 2, 46, tw, th), FBitmap);
    if (FIsTeam) {
        const int top = 46 + th + 12;
        p.drawText(QRect(12, top, w - 24, 16), Qt::AlignLeft | Qt::AlignVCenter, FAuthor);
        p.drawText(QRect(12, top + 16, w - 24, 16), Qt::AlignLeft | Qt::AlignVCenter, ModifiedText());
    }
}
