#pragma once
// Charts drawn from their text: one data line per text line, parsed into
// nodes that get their colours from a palette when the line names none.
// The column, bar, pie and line charts; and the four older picture charts
// that draw a fixed figure and stay for pages that hold them.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComText.h"

#include <QList>

#include <memory>
#include <vector>

class TBrimChartBase : public TBrimTextComponent
{
    Q_OBJECT

public:
    // One data line.
    class TNodeData
    {
    public:
        TNodeData() = default;
        // A column, bar or pie line: "value[,colour]".
        explicit TNodeData(const QString &AText);
        quint32 NodeColor = 0;
        float NodeValue = 0;
        // The points of a line-chart line (101 marks a gap); empty otherwise.
        QList<float> NodePoints;
        // True when the node is drawn (its value is not 0).
        bool IsInvalidate() const { return NodeValue != 0; }
    };

    TBrimChartBase(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                   int AZOrder);
    ~TBrimChartBase() override;

    bool AxisVisible() const { return FAxisVisible; }
    void SetAxisVisible(bool AValue);
    const std::vector<std::unique_ptr<TNodeData>> &Nodes() const { return FNodeList; }

    static float ClampPercent(float AValue);
    // A number with a decimal point whatever the locale; blanks around it
    // are allowed; anything else (and a value that is no finite number) is 0.
    static float ReadChartNumber(const QString &AText);
    static void FillMissingColors(std::vector<std::unique_ptr<TNodeData>> &AList);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void DoSetPropInitiaToInspector() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetText(const QString &AValue) override;
    // False when the lines give nothing to draw and the default text should
    // be tried instead.
    virtual bool ParseNodes() = 0;
    void ClearNodes();
    // Outline and axis strokes.
    void DrawAxes(TCanvas &Canvas, const QRectF &ARect, float AOpacity);

    std::vector<std::unique_ptr<TNodeData>> FNodeList;

private:
    void ApplyChartText(const QString &AValue, bool AMayRetry);

    bool FAxisVisible = true;
};

class TBrimColumnChartEx : public TBrimChartBase
{
    Q_OBJECT
    Q_PROPERTY(bool AxisVisible READ AxisVisible WRITE SetAxisVisible)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimChartBase::TBrimChartBase;
    // The bars as painting places them, in node order.
    QList<QRectF> BarRects() const;

protected:
    void InitDefaultText() override;
    bool ParseNodes() override;
    void DrawCom(TCanvas &Canvas) override;
};

class TBrimBarChartEx : public TBrimChartBase
{
    Q_OBJECT
    Q_PROPERTY(bool AxisVisible READ AxisVisible WRITE SetAxisVisible)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimChartBase::TBrimChartBase;
    QList<QRectF> BarRects() const;

protected:
    void InitDefaultText() override;
    bool ParseNodes() override;
    void DrawCom(TCanvas &Canvas) override;
};

class TBrimPieChartEx : public TBrimChartBase
{
    Q_OBJECT
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimChartBase::TBrimChartBase;
    float Gross() const { return FGross; }
    // The sweep of each node's slice in degrees (clockwise from 12 o'clock).
    QList<qreal> Sweeps() const;

protected:
    void InitDefaultText() override;
    bool ParseNodes() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    float CalcGross() const;

    float FGross = 0;
};

class TBrimLineChartEx : public TBrimChartBase
{
    Q_OBJECT
    Q_PROPERTY(bool AxisVisible READ AxisVisible WRITE SetAxisVisible)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimChartBase::TBrimChartBase;
    float MaxLineLength() const { return FMaxLineLength; }
    static float ParsePointValue(const QString &AField);
    // The vertices of each line as painting places them.
    QList<QPolygonF> LinePaths() const;

protected:
    void InitDefaultText() override;
    bool ParseNodes() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    float FMaxLineLength = 0;
};

// The older picture charts: a fixed figure, no data.
class TBrimColumnChart : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimComponent::TBrimComponent;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
};

class TBrimBarChart : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimComponent::TBrimComponent;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
};

class TBrimPieChart : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    using TBrimComponent::TBrimComponent;

protected:
    void InitializeCom() override;
    void DrawCustomSkin(TCanvas &Canvas) override;
};

class TBrimLineChart : public TBrimComponent
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(float X READ GetX WRITE SetX)
    Q_PROPERTY(float Y READ GetY WRITE SetY)

public:
    using TBrimComponent::TBrimComponent;

protected:
    void InitializeCom() override;
    void DrawCustomSkin(TCanvas &Canvas) override;
    void DrawCom(TCanvas &Canvas) override;
};
