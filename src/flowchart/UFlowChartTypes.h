#pragma once
// Integer rectangles of the flowchart (edges, not sizes: a point lies inside
// when Left <= x < Right and Top <= y < Bottom) and the page link areas.
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>

struct TFlowRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    TFlowRect() = default;
    TFlowRect(int ALeft, int ATop, int ARight, int ABottom) : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // The centre with the halves truncated towards zero.
    QPoint Center() const { return QPoint(Left + (Right - Left) / 2, Top + (Bottom - Top) / 2); }
    bool Contains(const QPoint &P) const { return Left <= P.x() && P.x() < Right && Top <= P.y() && P.y() < Bottom; }
    // ARect lies inside, edges may touch.
    bool ContainsRect(const TFlowRect &R) const
    {
        return Left <= R.Left && R.Right <= Right && Top <= R.Top && R.Bottom <= Bottom;
    }
    bool Intersects(const TFlowRect &R) const
    {
        return Left < R.Right && R.Left < Right && Top < R.Bottom && R.Top < Bottom;
    }
    TFlowRect Intersected(const TFlowRect &R) const
    {
        TFlowRect r(std::max(Left, R.Left), std::max(Top, R.Top), std::min(Right, R.Right), std::min(Bottom, R.Bottom));
        if (r.IsEmpty())
            return TFlowRect();
        return r;
    }
    TFlowRect Inflated(int DX, int DY) const { return TFlowRect(Left - DX, Top - DY, Right + DX, Bottom + DY); }
    TFlowRect Offset(int DX, int DY) const { return TFlowRect(Left + DX, Top + DY, Right + DX, Bottom + DY); }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TFlowRect FromQRect(const QRect &R) { return TFlowRect(R.left(), R.top(), R.left() + R.width(), R.top() + R.height()); }
    bool operator==(const TFlowRect &O) const
    {
        return Left == O.Left && Top == O.Top && Right == O.Right && Bottom == O.Bottom;
    }
};

// One page link of a page: the clicked area and the page it opens.
struct TLinkArea
{
    TFlowRect Rect;
    QString PageID;
    bool operator==(const TLinkArea &O) const { return Rect == O.Rect && PageID == O.PageID; }
};
