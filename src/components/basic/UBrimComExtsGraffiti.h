#pragma once
// The graffiti: a free-hand drawing kept as a list of strokes, each a
// polyline, drawn with round caps and joins in the component's colour. A
// double click opens the drawing editor over the page (UGraffitiEditor.h).
#include "components/basic/UGraffitiEditor.h"
#include "components/core/UBrimComBase.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <memory>

class TBrimGraffiti;

// What the drawing editor asks of the graffiti it edits.
class TGraffitiCallback : public IGraffitiCallback
{
public:
    explicit TGraffitiCallback(TBrimGraffiti *ACom) : FCom(ACom) {}
    QList<TGraffitiPoint> GetComponentValue() override;
    void SetComponentValue(const QList<TGraffitiPoint> &AValue) override;
    void BeforeCloseEditor() override;
    float GetStrokeThickness() override;
    TAlphaColor GetStrokeColor() override;
    float GetMasterScaleValue() override;
    float GetMasterIndentSize() override { return 2; }

private:
    TBrimGraffiti *FCom;
};

class TBrimGraffiti : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange *StrokeThickness READ StrokeThickness WRITE SetStrokeThickness)
    Q_PROPERTY(QString PointListContent READ PointListContent WRITE SetPointListContent)

public:
    TBrimGraffiti(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                  int AZOrder);
    ~TBrimGraffiti() override;

    const QList<TGraffitiPoint> &PointList() const { return FPointList; }
    // Replaces the points by the given ones moved by the editor's indent and
    // records one undo step when the text form changed.
    void SetPointList(const QList<TGraffitiPoint> &AValue);
    const QString &PointListContent() const { return FPointListContent; }
    void SetPointListContent(const QString &AValue);
    TRange *StrokeThickness() const { return FStrokeThickness.get(); }
    void SetStrokeThickness(TRange *AValue);
    void SetColor(TAlphaColor AValue) override;
    void SetAlpha(TRange *AValue) override;
    // True while the page has a component editor open.
    bool IsEditStatus() const;
    // The open drawing editor of this component (none when closed).
    TGraffitiCanvas *Editor() const { return FEditor; }
    IGraffitiCallback *Callback() const { return FCallback.get(); }
    // The cached rendering of the strokes (null until painted).
    const QImage &Rendering() const { return FBitmap; }
    // Builds the cached rendering when it is missing.
    void PrepareRendering();

    void DoDoubleClickAfterSelected(float X, float Y) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    bool ImplementsCommentCom() const override { return true; }
    void DoBeforePaint(TCanvas &Canvas) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    void UpdatePointListContent();
    void DropRendering();

    QList<TGraffitiPoint> FPointList;
    std::unique_ptr<TRange> FStrokeThickness;
    QImage FBitmap;
    QString FPointListContent;
    std::unique_ptr<TGraffitiCallback> FCallback;
    QPointer<TGraffitiCanvas> FEditor;
};
