#pragma once
// The page around the basic components in the tests: a page worker stand-in
// with a root group, the real catalogue, default values and factory rows, and
// helpers to write a component to page XML, load it back and paint it.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QMap>
#include <QStringList>

#include <ostream>

#include <gtest/gtest.h>

#include <memory>


namespace basicfakes {

class TBasicEditor : public IWorkerEditor
{
public:
    QMap<QString, bool> Enabled;
    QMap<QString, bool> Shown;
    QStringList Notified;
    void DisplayPropertiesInInspector(const QString &APropName, bool AIsShow, bool) override
    {
        Shown[APropName] = AIsShow;
    }
    void EnabledPropertiesInInspector(const QString &APropName, bool AIsEnabled) override
    {
        Enabled[APropName] = AIsEnabled;
    }
    void NotifyPropertiesChange(TBrimComponent *, const QStringList &APropNames, bool) override
    {
        Notified += APropNames;
    }
    void UpdateSelection(bool) override {}
};

class TBasicWorker : public IPageWorkerLayer, public IBrimPageWorker
{
public:
    TBasicEditor Editor;
    TBrimRootGroup *Root = nullptr;
    bool Preview = false;
    TBrimPlatform Platform = MtDesktop;
    QList<TPropertyUndoEntry> Props;
    QList<TLibType> LibraryPanels;

    IWorkerEditor *GetWorkerEditor() override { return &Editor; }
    TBrimPlatform GetPageDocumentPlatform() override { return Platform; }
    bool GetIsPreview() override { return Preview; }
    float GetScaleValue() override { return 1; }
    bool GetIsLandscape() override { return false; }
    TBrimGroup *GetRootGroup() override { return Root; }
    TBrimGroup *GetActiveGroup() override { return Root; }
    bool HasCurrentPage() override { return true; }
    void AddPropertyUndo(const QList<TPropertyUndoEntry> &AEntries) override { Props += AEntries; }
    void SwitchLibraryPanel(TLibType ALibType) override { LibraryPanels << ALibType; }
};

// A fixture with an empty page whose components come from the real factory.
class BasicPage : public ::testing::Test
{
protected:
    TBasicWorker Worker;
    TControlScene Scene;
    std::unique_ptr<TBrimRootGroup> Root;

    void SetUp() override;
    void TearDown() override { Root.reset(); }

    // A new component as the editor places it.
    template <class T = TBrimComponent>
    T *New(const QString &ATypeID)
    {
        return dynamic_cast<T *>(Root->CreateNewCom(ATypeID, QPointF(10, 10), false, QString()));
    }
    // The component's element as the page writes it.
    static QString ToXml(TBrimComponent *ACom);
    // Loads one "control" element into the page and returns the new component.
    TBrimComponent *LoadXml(const QString &AControlXml);
    template <class T>
    T *LoadAs(const QString &AControlXml)
    {
        return dynamic_cast<T *>(LoadXml(AControlXml));
    }
    // Writes, reloads and writes again; the two texts must match (apart from
    // what AIgnore matches).
    TBrimComponent *RoundTrip(TBrimComponent *ACom, QString *AFirst = nullptr, const QString &AIgnore = QString());
    // The component alone, children included, on white. The first paint
    // prepares what the parts show (as a real view's first paint does), the
    // second draws it.
    QImage Render(TBrimComponent *ACom);
};

// Whether any pixel of the image is not fully transparent.
bool HasInk(const QImage &AImage);
// The number of pixels close to the colour (alpha ignored when opaque).
int CountNear(const QImage &AImage, QRgb AColor, int ATolerance = 40);

} // namespace basicfakes
