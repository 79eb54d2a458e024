#include "SelectionStandInsTest.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimSelectFrame.h"

using namespace selstandins;

namespace {

// Notified holds one list of property names per notification, in order of arrival, and Errors
// holds one text per reported failure. GoogleTest makes a new fixture object for each test, so
// both start empty.
class PropertyChange : public SelectionFixture
{
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        Build(MtWeb);
        // The handlers are attached after Build, so whatever the worker reports before this point
        // is not recorded.
        W->OnComPropChange = [this](QObject *, const QStringList &ANames) { Notified << ANames; };
        W->OnError = [this](QObject *, const QString &AMsg) { Errors << AMsg; };
    }
    // The result keeps the order of the IDs, which FailureIsReportedAndRestored needs: S1 must
    // take the value before T1 fails.
    QList<TBrimComponent *> Coms(const QStringList &AIDs) const
    {
        QList<TBrimComponent *> list;
        for (const QString &id : AIDs)
            list << Com(id);
        return list;
    }
    float Prop(const QString &AID, const char *AName) const
    {
        return Com(AID)->GetComponentPropValue(QLatin1String(AName)).toFloat();
    }
    QList<QStringList> Notified;
    QStringList Errors;
};

TEST_F(PropertyChange, BoundValuesAreKeptInTheAvailableArea)
{
    // A corrected value is announced with all four bounds in one message. The contains check below
    // compares whole lists, so both the names and their order must match.
    const QStringList all = {"X", "Y", "Width", "Height"};
    struct TCase
    {
        const char *Prop;
        double Value;
        float Expected;
        // True where the value had to be corrected, such as X -50 becoming 0. A value that is
        // taken as given, such as X 120, must not send the four-name message.
        bool Notify;
    } cases[] = {
        {"X", -50, 0, true},
        {"Y", -10, 0, true},
        {"X", 120, 120, false},
        {"Width", 90, 90, false},
    };
    // S1 is not reset between cases, so the changes build on each other and leave four undo steps
    // behind for the end of the test.
    for (const TCase &c : cases) {
        Select({"S1"});
        Notified.clear();
        const int before = UndoCount();
        W->AssignComPropValue(Coms({"S1"}), c.Prop, c.Value, nullptr, nullptr, false);
        EXPECT_FLOAT_EQ(Prop("S1", c.Prop), c.Expected) << c.Prop << " " << c.Value;
        EXPECT_EQ(Notified.contains(all), c.Notify) << c.Prop << " " << c.Value;
        EXPECT_EQ(UndoCount(), before + 1);
        EXPECT_FALSE(W->IsValueFromInspector());
    }
    // One undo step brings the first place back.
    W->UndoManager()->Undo();
    // Four cases need four undos: Width goes from 90 back to 100, X from 120 to 0, Y from 0 to
    // 150, and the last undo takes X from 0 to 300.
    W->UndoManager()->Undo();
    W->UndoManager()->Undo();
    W->UndoManager()->Undo();
    EXPECT_FLOAT_EQ(Prop("S1", "X"), 300);
    EXPECT_FLOAT_EQ(Prop("S1", "Y"), 150);
    EXPECT_FLOAT_EQ(Prop("S1", "Width"), 100);
}

TEST_F(PropertyChange, LinkContentRecordsUndoOnly)
{
    const QString before = Com("T1")->GetComponentPropValue("LinkContent").toString();
    const int steps = UndoCount();
    W->AssignComPropValue(Coms({"T1"}), "LinkContent", QStringLiteral("ignored"), nullptr, nullptr, false);
    EXPECT_EQ(Com("T1")->GetComponentPropValue("LinkContent").toString(), before);
    ASSERT_EQ(UndoCount(), steps + 1) << "recorded although nothing changed";
    // Commands are indexed from zero, so the count minus one is the newest. The cast yields null
    // for another command type, and the assertion stops the test before it is dereferenced.
    auto *cmd = dynamic_cast<TPropertyCmd *>(W->UndoManager()->CurrentPage()->Command(UndoCount() - 1));
    ASSERT_NE(cmd, nullptr);
    ASSERT_EQ(cmd->PropContent().size(), 1u);
    EXPECT_EQ(cmd->PropContent()[0].second[0].PropName, "LinkContent");
}

TEST_F(PropertyChange, ColourRecordsUndoOnlyWithOldValuesHandedIn)
{
    // Read before the first change, because that call already overwrites the colour without
    // leaving a step to go back to.
    const quint32 old = Com("S1")->GetComponentPropValue("Color").toUInt();
    int steps = UndoCount();
    W->AssignComPropValue(Coms({"S1"}), "Color", 0xFFFF0000u, nullptr, nullptr, false);
    EXPECT_EQ(Com("S1")->GetComponentPropValue("Color").toUInt(), 0xFFFF0000u) << "applied";
    EXPECT_EQ(UndoCount(), steps) << "no undo step without old values";

    TUndoValueImpl undo;
    undo.SetPropName("Color");
    // The colour handed in is the one from before the first call, not the current 0xFFFF0000. Undo
    // returning to it shows that the step uses the caller's value instead of reading the
    // component.
    undo.AddValue(old);
    W->AssignComPropValue(Coms({"S1"}), "Color", 0xFF00FF00u, nullptr, &undo, false);
    EXPECT_EQ(UndoCount(), steps + 1);
    W->UndoManager()->Undo();
    EXPECT_EQ(Com("S1")->GetComponentPropValue("Color").toUInt(), old) << "the handed-in old value";
}

TEST_F(PropertyChange, WholeModeSizesTheSelectionAsOne)
{
    W->Params()->SetMultiComAdjustBoundMode(csmWhole);
    Select({"S1", "S2"});
    // S1 300,150 100x60; S2 450,200 80x40: the selection is 230 x 90.
    ASSERT_TRUE(W->SelectFrame()->Visible());
    ASSERT_FLOAT_EQ(W->SelectFrame()->Width(), 230);
    // 460 is twice 230, so everything scales by 2 from the left edge at 300: S1's width goes from
    // 100 to 200, and S2's X becomes 300 + 150 * 2 = 600.
    W->AssignComPropValue(Coms({"S1", "S2"}), "Width", 460, nullptr, nullptr, false);
    EXPECT_FLOAT_EQ(W->SelectFrame()->Width(), 460);
    EXPECT_FLOAT_EQ(Prop("S1", "Width"), 200) << "each component scaled with the whole";
    EXPECT_FLOAT_EQ(Prop("S2", "X"), 600);

    W->Params()->SetMultiComAdjustBoundMode(csmPerCom);
    // Per component, 50 is the width of S1 and of S2, not of the selection around them.
    W->AssignComPropValue(Coms({"S1", "S2"}), "Width", 50, nullptr, nullptr, false);
    EXPECT_FLOAT_EQ(Prop("S1", "Width"), 50);
    EXPECT_FLOAT_EQ(Prop("S2", "Width"), 50);
}

TEST_F(PropertyChange, ProportionalComponentFollowsWidthWithHeight)
{
    Com("S1")->SetIsProportionAlways(true);
    Select({"S1"});
    W->AssignComPropValue(Coms({"S1"}), "Width", 140, nullptr, nullptr, false);
    EXPECT_FLOAT_EQ(Prop("S1", "Width"), 140);
    // The height takes the same number as the width. Scaling 100 x 60 by its ratio would give 84
    // instead.
    EXPECT_FLOAT_EQ(Prop("S1", "Height"), 140);
    EXPECT_TRUE(Notified.contains(QStringList{"Height"})) << "the panel hears of the height";
    W->UndoManager()->Undo();
    EXPECT_FLOAT_EQ(Prop("S1", "Height"), 60) << "one step restores both";
}

TEST_F(PropertyChange, FailureIsReportedAndRestored)
{
    auto *shape = ComAs<TTestShapeCom>("S1");
    shape->Radius()->SetValue(5);
    const int steps = UndoCount();
    // The text component has no radius: the change fails after S1 took it.
    W->AssignComPropValue(Coms({"S1", "T1"}), "Radius", 30, nullptr, nullptr, false);
    EXPECT_FLOAT_EQ(shape->Radius()->Value(), 5) << "the half-applied value is put back";
    EXPECT_EQ(UndoCount(), steps);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.first().startsWith("PropertyAssignFailed")) << Errors.first().toStdString();
    // The flag must be down after a failed change too, or later notifications would be held back
    // from the panel.
    EXPECT_FALSE(W->IsValueFromInspector());

    // A setter that refuses the value.
    W->AssignComPropValue(Coms({"S1"}), "Fragile", -1, nullptr, nullptr, false);
    // Errors still holds the message from the first half, so 2 means one message for each failed
    // call.
    EXPECT_EQ(Errors.size(), 2);
    EXPECT_EQ(shape->Fragile(), 0);
    EXPECT_EQ(UndoCount(), steps);
}

TEST_F(PropertyChange, BoldFollowsTheFirstSelectedComponent)
{
    auto *first = ComAs<TBrimTextComponent>("S1");
    auto *second = ComAs<TBrimTextComponent>("S2");
    first->SetTextFontStyles(fsBold);
    second->SetTextFontStyles(TFontStyles());
    Select({"S1", "S2"});
    // The first component decides for all: S1 is bold, so bold is removed. On the second call S1
    // is no longer bold, so bold is added to both.
    W->SetSelectedTextComponentFontStyle(fsBold);
    EXPECT_FALSE(first->GetTextFontStyles().testFlag(fsBold));
    EXPECT_FALSE(second->GetTextFontStyles().testFlag(fsBold)) << "removed from all, also the one not bold";
    W->SetSelectedTextComponentFontStyle(fsBold);
    EXPECT_TRUE(first->GetTextFontStyles().testFlag(fsBold));
    EXPECT_TRUE(second->GetTextFontStyles().testFlag(fsBold));
}

TEST_F(PropertyChange, FormatPainterSkipsItsSourceAndRewritesRadius)
{
    auto *source = ComAs<TTestShapeCom>("S1");
    auto *target = ComAs<TTestShapeCom>("S2");
    source->SetColor(0xFF112233u);
    source->Radius()->SetValue(20);
    source->SetThickness(3);
    // Setting the thickness resets the radius, so the 20 has to be written again for the source to
    // have it when the style is copied.
    source->Radius()->SetValue(20);
    const quint32 oldColor = target->GetColor();
    Select({"S1"});
    W->StartCopyStyle();
    ASSERT_EQ(W->CurrentSourceStyleCom(), source);

    // Without a registered rule nothing is copied.
    Select({"S1", "S2"});
    int steps = UndoCount();
    W->PasteComStyleFromCurrent();
    EXPECT_EQ(target->GetColor(), oldColor);
    EXPECT_EQ(UndoCount(), steps);

    const QStringList style = {"Color", "Radius", "Thickness"};
    // The filter is registered on the class and can outlive this function, so it captures the list
    // by value. It must come after the part that expects no copy.
    TBrimPageWorker::RegisterStyleCopyFilter([style](const QString &AName) { return style.contains(AName); });
    // Changed after StartCopyStyle: the paste must deliver the source's present colour, not the
    // 0xFF112233 it had when copying began.
    source->SetColor(0xFF445566u);
    W->PasteComStyleFromCurrent();
    EXPECT_EQ(target->GetColor(), 0xFF445566u);
    EXPECT_EQ(target->Thickness(), 3);
    EXPECT_FLOAT_EQ(target->Radius()->Value(), 20) << "written again after the thickness reset it";
    EXPECT_EQ(source->GetColor(), 0xFF445566u) << "the source itself is no target";
    EXPECT_EQ(UndoCount(), steps + 1);
    W->UndoManager()->Undo();
    EXPECT_EQ(target->GetColor(), oldColor);
}

TEST_F(PropertyChange, InspectorValuesDoNotEchoButEnableSizes)
{
    QList<std::pair<QString, bool>> enables;
    W->OnComEnableChangeFromInspector = [&](QObject *, const QString &AName, bool AOn) { enables << std::pair{AName, AOn}; };
    Select({"S1"});
    // Only the horizontal size mode is set, so the IsAutoSize notification below must report Width
    // as enabled and Height as disabled.
    Com("S1")->SetSizeModes(TDirections{SmHori});
    W->SetIsValueFromInspector(true);
    W->NotifyPropertiesChange(nullptr, {"IsAutoSize"}, false);
    // Color under the flag must add neither an echo nor an enable message, which is why enables
    // stays at two entries.
    W->NotifyPropertiesChange(nullptr, {"Color"}, false);
    W->SetIsValueFromInspector(false);
    EXPECT_TRUE(Notified.isEmpty()) << "the panel already shows the value";
    ASSERT_EQ(enables.size(), 2);
    EXPECT_EQ(enables[0], (std::pair{QString("Width"), true}));
    EXPECT_EQ(enables[1], (std::pair{QString("Height"), false}));
    W->NotifyPropertiesChange(nullptr, {"Color"}, false);
    EXPECT_EQ(Notified.size(), 1);
}

} // namespace
