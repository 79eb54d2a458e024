#pragma once
// Stand-ins for the text label and shape components of the icon buttons,
// registered by the test start only while this build has no class for those
// types: text components with the published values the buttons use. The
// combo box's list has its own stand-in (ComboListStandIn.h).
#include "components/core/UBrimComText.h"

#include <memory>

namespace basicstandins {

class TStandInLabel : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimTextComponent::TBrimTextComponent;

protected:
    void DrawCom(TCanvas &Canvas) override;
};

class TStandInShapePicker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ShapeType READ ShapeType WRITE SetShapeType)

public:
    QString ShapeType() const { return FShapeType; }
    void SetShapeType(const QString &AValue) { FShapeType = AValue; }

private:
    QString FShapeType = QStringLiteral("SbRectangle");
};

class TStandInShape : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(QObject *ShapeTypeEnum READ ShapeTypeEnum WRITE SetShapeTypeEnum)

public:
    TStandInShape(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                  int AZOrder);
    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue) { FThickness->CopyFrom(AValue); }
    TRange *Radius() const { return FRadius.get(); }
    void SetRadius(TRange *AValue) { FRadius->CopyFrom(AValue); }
    bool RadiusIsPercent() const { return FRadiusIsPercent; }
    void SetRadiusIsPercent(bool AValue) { FRadiusIsPercent = AValue; }
    QObject *ShapeTypeEnum() const { return FPicker.get(); }
    void SetShapeTypeEnum(QObject *AValue);
    const QString &ShapeType() const { return FShapeType; }

protected:
    void InitDefaultText() override { FText.clear(); }
    void DrawCom(TCanvas &Canvas) override;

private:
    std::unique_ptr<TRange> FThickness = std::make_unique<TRange>(1, 1, 16, 1);
    std::unique_ptr<TRange> FRadius = std::make_unique<TRange>(0, 0, 1000, 1);
    bool FRadiusIsPercent = false;
    std::unique_ptr<TStandInShapePicker> FPicker = std::make_unique<TStandInShapePicker>();
    QString FShapeType = QStringLiteral("SbRectangle");
};

// Registers the stand-ins for "Label" and "Shape" where no class is registered.
void RegisterMissingStandIns();

} // namespace basicstandins
