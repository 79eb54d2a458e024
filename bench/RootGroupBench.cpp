// Loading a page of 2,000 components into a root group and writing it back,
// next to pugixml alone parsing the same page text.
#include "BenchPage.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimRootGroup.h"
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace benchpage;

// Reads and writes the typed children of a control element against the
// defaults of the base entry, as the component XML reader does.
class TBenchReader : public IBrimComXmlReader
{
public:
    // The map is borrowed, not copied, so it has to outlive the reader. main hands over the static
    // one from Defaults, which stays until the process ends.
    explicit TBenchReader(const QHash<QString, QString> *ADefaults) : FDefaults(ADefaults) {}
    void SetComXmlNode(pugi::xml_node ANode) override { FNode = ANode; }
    QString ReadXmlString(const QString &AName) override
    {
        const pugi::xml_node n = GetChildNode(FNode, AName);
        // A child that is present wins even when its text is empty. Only an absent child falls
        // back to the defaults, and a name found in neither place gives an empty string, which the
        // typed readers below turn into false or 0.
        return n ? XmlNodeText(n) : FDefaults->value(AName);
    }
    bool ReadXmlBoolean(const QString &AName) override { return ReadXmlString(AName) == QLatin1String("True"); }
    float ReadXmlFloat(const QString &AName) override { return static_cast<float>(StrToFloatDefInv(ReadXmlString(AName), 0)); }
    // Sixty-four bits are needed because the stored colours go up to 4294967295, more than a
    // signed 32-bit number holds. Text that is no number gives 0.
    qint64 ReadXmlInteger(const QString &AName) override { return ReadXmlString(AName).toLongLong(); }
    void WriteXmlString(const QString &AName, const QString &AValue) override
    {
        // The comparison is on text, so a number is left out only when its formatted form equals
        // the default character for character.
        if (AValue != FDefaults->value(AName))
            WriteChildStr(FNode, AName, AValue);
    }
    void WriteXmlBoolean(const QString &AName, bool AValue) override { WriteXmlString(AName, AValue ? "True" : "False"); }
    void WriteXmlFloat(const QString &AName, float AValue) override { WriteXmlString(AName, FloatToStrInv(AValue)); }
    void WriteXmlInteger(const QString &AName, qint64 AValue) override { WriteXmlString(AName, QString::number(AValue)); }

private:
    const QHash<QString, QString> *FDefaults;
    pugi::xml_node FNode;
};

const QHash<QString, QString> &Defaults()
{
    // Built once on the first call and never changed, so every reader can share the same pointer.
    static const QHash<QString, QString> d = {
        {"isShow", "True"}, {"locked", "False"}, {"sizeLocked", "False"}, {"color", "4294967295"},
        {"borderColor", "4284900966"}, {"borderVisible", "True"}, {"isAutoSize", "False"}, {"status", "MsEnabled"},
        {"opacity", "1"}, {"isCommentCom", "False"}, {"canMove", "True"}, {"rotation", "0"},
        {"verticalScrollbarShow", "False"}, {"verticalScrollbarProgress", "0"}, {"horizontalScrollbarShow", "False"},
        {"horizontalScrollbarProgress", "0"}, {"UseShadowEffect", "False"}, {"ShadowColor", "4278190080"},
        {"ShadowOffset", "3"}, {"ShadowAngle", "45"}, {"ShadowBlur", "0.5"}};
    return d;
}

class TBenchLayer : public IPageWorkerLayer
{
public:
    IWorkerEditor *GetWorkerEditor() override { return nullptr; }
    TBrimPlatform GetPageDocumentPlatform() override { return MtWeb; }
    bool GetIsPreview() override { return false; }
    float GetScaleValue() override { return 1; }
    bool GetIsLandscape() override { return false; }
};

const QByteArray &PageText()
{
    // Built on the first call and kept, so that all three benchmarks work on the same bytes.
    static const QByteArray text = [] {
        pugi::xml_document doc;
        pugi::xml_node controls = doc.append_child("brimup").append_child("controls");
        FillControls(controls, true);
        return SaveXmlDocument(doc);
    }();
    return text;
}

// Has the signature the factory expects of a creator. main registers it for both control types, so
// they load as the same plain class.
TBrimComponent *PlainCom(TBrimGroup *g, const QString &t, IPageWorkerLayer *l, int z)
{
    return TBrimComponent::Construct<TBrimComponent>(GroupIntf(g), t, l, z);
}

void BM_ParsePageXml(benchmark::State &state)
{
    for (auto _ : state) {
        pugi::xml_document doc;
        LoadXmlDocument(doc, PageText());
        // Uses the result, so that the compiler cannot drop the parse as dead work.
        benchmark::DoNotOptimize(doc.first_child());
    }
}

void BM_LoadPage2000(benchmark::State &state)
{
    TBenchLayer layer;
    for (auto _ : state) {
        // Parsing is timed here as well, so the share of the root group is this result less that
        // of BM_ParsePageXml.
        pugi::xml_document doc;
        LoadXmlDocument(doc, PageText());
        std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &layer));
        root->LoadControls(doc.document_element().child("controls"));
        if (root->GetTotalComsCount() != Total())
            state.SkipWithError("wrong component count");
        // Destroying the component tree is kept out of the timing. The XML document is still
        // released inside it, at the end of the iteration.
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}

void BM_SavePage2000(benchmark::State &state)
{
    TBenchLayer layer;
    // Loading happens once, before the loop, so only the saving is timed. The layer and the
    // document are declared before the root and therefore outlive it.
    pugi::xml_document doc;
    LoadXmlDocument(doc, PageText());
    std::unique_ptr<TBrimRootGroup> root(TBrimRootGroup::CreateRoot(nullptr, &layer));
    root->LoadControls(doc.document_element().child("controls"));
    for (auto _ : state) {
        // Each pass writes to a new document; otherwise the tree would grow from one save to the
        // next.
        pugi::xml_document out;
        root->SaveControls(out.append_child("controls"));
        benchmark::DoNotOptimize(out.first_child());
    }
}

} // namespace

BENCHMARK(BM_ParsePageXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPage2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePage2000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Both variables must be set before QApplication is constructed, because Qt picks its platform
    // plugin there. With the offscreen one no display is needed, and the data folder is temporary.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The reader and both component creators have to be registered before the benchmarks run, as
    // LoadControls and SaveControls depend on them.
    RegisterComXmlReaderCreator([](const QString &) { return std::make_unique<TBenchReader>(&Defaults()); });
    BrimFactory->RegisterCreator("Shape", PlainCom);
    BrimFactory->RegisterCreator("Label", PlainCom);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
