#pragma once
// A page worker in a shown view with a page of small text components, for
// the selection, property-change and text-editor tests. The component
// classes here stand in for types whose classes live above the editor; they
// are registered for a few catalogue types that no other editor test uses.
#include "PageWorkerFixture.h"
#include "support/TableNoOps.h"

#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimFactory.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimTextInputer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace selstandins {

// One-line text ("BigTitle").
class TTestTextCom : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    using TBrimTextComponent::TBrimTextComponent;
};

// Multi-line text ("StickyNote").
class TTestMemoCom : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)

public:
    using TBrimTextComponent::TBrimTextComponent;
};

// A shape with style properties ("ScratchOut"). "Fragile" refuses negative
// values by raising, as a setter that validates would.
class TTestShapeCom : public TBrimTextComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(int Fragile READ Fragile WRITE SetFragile)
    Q_PROPERTY(int Thickness READ Thickness WRITE SetThickness)

public:
    TTestShapeCom(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder)
        : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
          FRadius(std::make_unique<TRange>(0, 0, 100, 1))
    {
    }
    TRange *Radius() const { return FRadius.get(); }
    void SetRadius(TRange *AValue) { FRadius->CopyFrom(AValue); }
    int Fragile() const { return FFragile; }
    void SetFragile(int AValue)
    {
        if (AValue < 0)
            throw std::runtime_error("negative");
        FFragile = AValue;
    }
    // Writing the thickness resets the radius, as some real shapes do.
    int Thickness() const { return FThickness; }
    void SetThickness(int AValue)
    {
        FThickness = AValue;
        FRadius->SetValue(0);
    }

private:
    std::unique_ptr<TRange> FRadius;
    int FFragile = 0;
    int FThickness = 1;
};

// A table ("Calendar"): offers text input but never opens the editor.
class TTestTableCom : public TTestTextCom, public brim::test::TTableNoOps
{
    Q_OBJECT

public:
    using TTestTextCom::TTestTextCom;
};

template <class T>
TBrimComponent *Create(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *ALayer, int AZOrder)
{
    return TBrimComponent::Construct<T>(static_cast<IBrimComGroup *>(AGroup), ATypeID, ALayer, AZOrder);
}

inline void RegisterStandIns()
{
    BrimFactory->RegisterCreator(QStringLiteral("BigTitle"), &Create<TTestTextCom>);
    BrimFactory->RegisterCreator(QStringLiteral("StickyNote"), &Create<TTestMemoCom>);
    BrimFactory->RegisterCreator(QStringLiteral("ScratchOut"), &Create<TTestShapeCom>);
    BrimFactory->RegisterCreator(QStringLiteral("Calendar"), &Create<TTestTableCom>);
}

// T1, T2: one-line texts; M1: multi-line; S1, S2: shapes; TB: table;
// G1: a group holding C1.
inline const QByteArray PageControls = R"(<controls>
  <control controlID="T1" controlTypeID="BigTitle" x="40" y="40" w="120" h="30" zOrder="0"/>
  <control controlID="T2" controlTypeID="BigTitle" x="200" y="40" w="120" h="30" zOrder="1"/>
  <control controlID="M1" controlTypeID="StickyNote" x="40" y="120" w="150" h="90" zOrder="2"/>
  <control controlID="S1" controlTypeID="ScratchOut" x="300" y="150" w="100" h="60" zOrder="3"/>
  <control controlID="S2" controlTypeID="ScratchOut" x="450" y="200" w="80" h="40" zOrder="4"/>
  <control controlID="TB" controlTypeID="Calendar" x="40" y="300" w="200" h="100" zOrder="5"/>
  <control controlID="G1" controlTypeID="__group__" x="400" y="300" w="150" h="90" zOrder="6">
    <groupChildrenDescriptors>
      <control controlID="C1" controlTypeID="BigTitle" x="0" y="0" w="60" h="20" zOrder="0"/>
    </groupChildrenDescriptors>
  </control>
</controls>)";

class SelectionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ComModelManager().Init(BcWireframe);
        ASSERT_TRUE(ComModelManager().Load());
        RegisterStandIns();
    }

    void TearDown() override
    {
        TBrimPageWorker::RegisterStyleCopyFilter(nullptr);
        TBrimPageWorker::SetAlertProc(nullptr);
        W = nullptr;
        FView.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A shown view of 820 x 620 with a worker for the platform showing the
    // page of the stand-ins.
    void Build(TBrimPlatform APlatform, QSize APage = QSize(1024, 768), const QByteArray &AControls = PageControls)
    {
        FView = std::make_unique<TBrimPageWorkView>();
        FView->resize(820, 620);
        FView->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FView.get()));
        C = FView->Container();
        C->OnScrollResize = [this](QObject *) { C->ScrollArea()->ReAlign(0, 0); };
        W = new TBrimPageWorker(C->ScrollArea(), C->GetViewAreaSize(), workerfixture::Params(APlatform, APage));
        W->SetScaleList({"6%", "12%", "16%", "25%", "33%", "50%", "66%", "80%", "100%", "125%", "150%", "200%",
                         "300%", "400%"});
        C->SetWorker(W);
        FPage = std::make_unique<TBrimPage>(nullptr, QStringLiteral("P1"));
        TBrimPageDocument *doc = FPage->PageDocument();
        doc->SetBrimPlatform(APlatform);
        doc->SetPageSize(APage);
        doc->SetDefaultPageSize(APage);
        if (!AControls.isEmpty())
            workerfixture::FillControls(*FPage, AControls);
        ASSERT_TRUE(W->LoadPage(FPage.get(), false, false));
        C->ScrollArea()->ReAlign(0, 0);
        C->ShowWorker();
    }

    TBrimComponent *Com(const QString &AID) const { return W->RootGroup()->GetComByID(AID, true); }
    template <class T>
    T *ComAs(const QString &AID) const
    {
        return dynamic_cast<T *>(Com(AID));
    }
    // Selects components of the root group by ID.
    void Select(const QStringList &AIDs) { W->SelComsInSpecifiedGroup(QString(), AIDs.join(QLatin1Char(','))); }
    QStringList SelectedIDs() const
    {
        QStringList ids;
        for (TBrimComponent *c : W->ActiveGroup()->SelItems())
            ids << c->ID();
        return ids;
    }
    int UndoCount() const
    {
        TUndoPage *page = W->UndoManager()->CurrentPage();
        return page ? page->Count() : 0;
    }
    QWidget *Port() const { return FView->viewport(); }
    QWidget *Window() const { return FView->window(); }

    std::unique_ptr<TBrimPage> FPage;
    std::unique_ptr<TBrimPageWorkView> FView;
    TBrimPageWorkContainer *C = nullptr;
    TBrimPageWorker *W = nullptr;
};

} // namespace selstandins
