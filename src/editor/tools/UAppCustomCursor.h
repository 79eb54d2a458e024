#pragma once
// A picture drawn as the mouse pointer inside the main window, for shapes
// the system pointers lack (the open and the closed hand of hand-pan). It is
// a small image control on the main window that ignores the mouse; whoever
// shows it hides the system pointer over the area it covers. One instance
// per process, reached through GetCustomCursor; the operations act on it.
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class TCustomCursor : public QWidget
{
    Q_OBJECT

public:
    // Copies the picture; the hot spot is stored and the size becomes the
    // picture's (a null picture keeps the size).
    static void SetCursor(const QImage &ABitmap, float OffsetX, float OffsetY);
    // The same with a picture file.
    static void SetCursor(const QString &ABitmapFile, float OffsetX, float OffsetY);
    static void SetSize(const QSizeF &AValue);
    // Places the picture so that its hot spot is at the screen point;
    // visibility is switched on only when it is off.
    static void Show(float X, float Y);
    // Hides the picture when it shows.
    static void Close();
    // Frees the instance when there is one.
    static void Release();
    // Whether the instance exists and shows.
    static bool IsShown();

    const QImage &Bitmap() const { return FBitmap; }
    QPointF HotSpot() const;
    QSizeF CursorSize() const;
    // How often it was made visible (a move while visible does not count).
    int ShowCount() const { return FShowCount; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    explicit TCustomCursor(QWidget *AParent);
    friend TCustomCursor *GetCustomCursor();
    QImage FBitmap;
    int FShowCount = 0;
};

// The instance, made on first use (hidden, transparent for the mouse) as a
// child of the application's main window.
TCustomCursor *GetCustomCursor();
