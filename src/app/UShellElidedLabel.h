#pragma once
// A one-line label that shortens a text too long for its width with an
// ellipsis and then shows the whole text as its tooltip; text() stays whole.
#include <QLabel>
#include <QPainter>
#include <QStyle>

class TShellElidedLabel : public QLabel
{
public:
    explicit TShellElidedLabel(QWidget *AParent = nullptr) : QLabel(AParent)
    {
        setProperty("elides", true);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return QSize(minimumWidth(), QLabel::minimumSizeHint().height()); }
    bool IsElided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
        style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
        const QString tip = shown == text() ? QString() : text();
        if (toolTip() != tip)
            const_cast<TShellElidedLabel *>(this)->setToolTip(tip);
    }
};
