// The colour box on the gallery page: swatches in their looks, and a picture
// of the popup opened from a box near the bottom of a window (it opens above
// the box there).
#include "libs/vxlib/USysUtils.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/colors/UBrimColorsManager.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds a window of its own, opens the popup in it and returns the picture. The window and the
// box in it are gone when this returns; the colours appended to the shared lists are not taken out
// here.
QImage PopupShot()
{
    ColorsManager(); // the shared lists the popup shows
    QWidget window;
    window.setWindowTitle(QStringLiteral("Colour popup"));
    window.resize(330, 560);
    window.setAutoFillBackground(true);
    auto *caption = new QLabel(QStringLiteral("Fill colour"), &window);
    caption->setGeometry(20, 510, 80, 22);
    auto *box = new TVxComboColorBox(&window);
    // The window is 560 high, so only 50 pixels remain below the box's top edge.
    box->move(100, 510);
    for (quint32 c : {0xFFFE4066u, 0xFF41C7D6u, 0xFF333333u, 0x80FFB000u})
        GlobalRecentColors->append([c] {
            auto *v = new TColorValue;
            v->Color = c;
            return v;
        }());
    for (quint32 c : {0xFF2E7D32u, 0xFF1565C0u, 0x66AD1457u})
        GlobalFavoriteColors->append([c] {
            auto *v = new TColorValue;
            v->Color = c;
            return v;
        }());
    box->SetShowRecentColors(true);
    box->SetShowFavoriteolors(true);
    box->SetLocalRecentColors(GlobalRecentColors);
    box->SetLocalFavoriteColors(GlobalFavoriteColors);
    box->SetExpandModes({emGlobalFavorite});
    box->SetColor(0xFFFE4066);
    window.show();
    window.activateWindow();
    // Activation arrives as an event, so it is waited for in up to 50 rounds of at most 10 ms
    // each, about half a second in all. After that the code goes on even if the window never
    // became active.
    for (int i = 0; i < 50 && QApplication::activeWindow() != &window; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    box->Popup();
    QApplication::processEvents();
    // grab() draws the window with its child widgets, so it has to run between Popup() and
    // Close().
    const QImage shot = window.grab().toImage();
    box->Close(false);
    window.hide();
    return shot;
}

} // namespace

QWidget *BuildColorGallery()
{
    auto *box = new QGroupBox(QStringLiteral("Colour boxes and the colour popup"));
    auto *row = new QHBoxLayout(box);
    auto *swatches = new QVBoxLayout;
    // An opaque colour, the same one at about half alpha (0x80 of 0xFF), and white.
    const quint32 colours[] = {0xFFFE4066, 0x80FE4066, 0xFFFFFFFF};
    for (quint32 c : colours) {
        auto *b = new TVxComboColorBox;
        b->setFixedSize(60, 22);
        b->SetColor(c);
        swatches->addWidget(b);
    }
    auto *g = new TVxComboColorBox;
    g->setFixedSize(60, 22);
    TFillGradient grad;
    grad.Color = 0xFF41C7D6;
    grad.Color1 = 0xFFFE4066;
    grad.ColorRatio1 = 1;
    grad.Angle = 0;
    g->SetGradient(grad);
    swatches->addWidget(g);
    swatches->addStretch(1);
    row->addLayout(swatches);
    auto *shot = new QLabel;
    // PopupShot() shows and hides its window and processes events while the gallery is still being
    // built; the page keeps just the finished picture.
    shot->setPixmap(QPixmap::fromImage(PopupShot()));
    row->addWidget(shot);
    row->addStretch(1);
    return box;
}
