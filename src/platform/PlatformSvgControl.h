#pragma once
// A control that renders an SVG document: the image is fitted to the control
// (an automatic view box takes the bounds of what the document draws, so
// documents without size attributes still fill it), recoloured with one
// colour, drawn at the fill opacity of its root style and optionally mirrored.
// It remembers in TagString which file it shows.
#include "platform/PlatformControl.h"

#include <QByteArray>
#include <QStringConverter>
#include <QStringList>

#include <memory>

class QSvgRenderer;

class TSVG2Control : public TControl
{
    Q_OBJECT

public:
    explicit TSVG2Control(TControl *AOwner = nullptr);
    ~TSVG2Control() override;

    bool AutoViewBox() const { return FAutoViewBox; }
    void SetAutoViewBox(bool AValue);
    // Every drawn pixel takes this colour, keeping its own coverage.
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    // The fill opacity of the document's root style.
    float RootFillOpacity() const { return FRootFillOpacity; }
    void SetRootFillOpacity(float AValue);
    bool FlipHorizontal() const { return FFlipHorizontal; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FFlipVertical; }
    void SetFlipVertical(bool AValue);
    QString TagString;

    // The document's text, one line per entry. False, and nothing shown,
    // when the lines are no SVG document.
    bool SetSvgLines(const QStringList &ALines);
    const QStringList &SvgLines() const { return FLines; }
    // The document from bytes in the given encoding.
    bool LoadFromStream(const QByteArray &AStream, QStringConverter::Encoding AEncoding);
    bool IsLoaded() const;
    // The rectangle of document coordinates fitted into the control.
    QRectF ViewBox() const;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    bool Load(const QString &AText);

    std::unique_ptr<QSvgRenderer> FRenderer;
    QStringList FLines;
    QRectF FContentBounds;
    bool FAutoViewBox = true;
    TAlphaColor FColor = 0xFF000000;
    float FRootFillOpacity = 1;
    bool FFlipHorizontal = false;
    bool FFlipVertical = false;
};
