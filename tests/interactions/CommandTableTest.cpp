// The command table and the declarations components build their supported
// commands with.
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "interactions/UBrimInteractiveData.h"
#include "pcommon/language/UMessageID.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CommandTable, ThirteenRowsInOrderWithFramesAndFireFlags)
{
    // The titles come from the interface texts, which must be loaded first or the check for empty
    // titles below would fail.
    brim::test::EnsureInterfaceTexts();
    const QStringList names = {"Change Visibility", "Move",           "Resize",          "Scale",
                               "Rotate",            "Terminate",      "Popup State Change", "Hover",
                               "Switch Stack Panel", "Scroll Position", "Set Color",      "Set Text Color",
                               "Set Text"};
    // Comparing the lists as a whole fixes the number, the spelling and the order of the rows.
    EXPECT_EQ(TInteractiveCommandFactory::Names(), names);
    for (const QString &n : names) {
        SCOPED_TRACE(n.toStdString());
        // Exactly two of the commands have the fire flag, and any other name must answer false.
        EXPECT_EQ(TInteractiveCommandFactory::IsFire(n), n == "Popup State Change" || n == "Switch Stack Panel");
        // Terminate is the one command without a frame class. All the others must name one.
        EXPECT_EQ(TInteractiveCommandFactory::GetFrameClass(n).isEmpty(), n == "Terminate");
        EXPECT_FALSE(TInteractiveCommandFactory::GetTitle(n).isEmpty());
    }
    // Two commands may share a frame class, so the class name can't be used to find the command.
    EXPECT_EQ(TInteractiveCommandFactory::GetFrameClass("Set Color"),
              TInteractiveCommandFactory::GetFrameClass("Set Text Color"));
    EXPECT_EQ(TInteractiveCommandFactory::GetTitle("Move "), QString()) << "names compare exactly";
    EXPECT_FALSE(TInteractiveCommandFactory::IsFire("move"));
    // An unknown name gives a null pointer here, and the registration below refuses it with false
    // instead of adding a row.
    EXPECT_EQ(TInteractiveCommandFactory::GetParserClass("Nope"), nullptr);
    EXPECT_FALSE(TInteractiveCommandFactory::RegisterParserClass("Nope", nullptr));
}

TEST(CommandTable, TitlesFollowTheLanguageAndLookUpsDoNotWaitForIt)
{
    brim::test::EnsureInterfaceTexts();
    // The text table is global and shared with other tests, so the old title is kept here and put
    // back before the end.
    const QString saved = MessageStrs[msgScale];
    MessageStrs[msgScale] = QStringLiteral("Zoomen");
    TInteractiveCommand cmd(QStringLiteral("Scale"), QString());
    EXPECT_EQ(cmd.GetTitle(), QStringLiteral("Zoomen"));
    // Before any language is loaded only the title is missing.
    MessageStrs[msgScale].clear();
    // The same object now returns another title, so the text is looked up at each call and not
    // stored when the command is created.
    EXPECT_EQ(cmd.GetTitle(), QString());
    // Frame class and name don't pass through the text table, so they answer even while the title
    // is empty.
    EXPECT_EQ(TInteractiveCommandFactory::GetFrameClass("Scale"), QStringLiteral("TFrame_CmdScale"));
    EXPECT_EQ(cmd.CmdName, QStringLiteral("Scale"));
    MessageStrs[msgScale] = saved;
    EXPECT_EQ(TInteractiveCommandFactory::GetTitle("Scale"), saved);
}

TEST(CommandDeclarations, ANewMoveMovesTwoHundredToTheRightOverTwoHundredMilliseconds)
{
    TInteractiveCommandList cmds;
    cmds.InitMoveCmd();
    // The repeated call is deliberate: declaring a command that is already there must not add a
    // second one, as the count of 1 shows.
    cmds.InitMoveCmd();
    ASSERT_EQ(cmds.Count(), 1);
    const TInteractiveCommand *move = cmds.First();
    QStringList params;
    for (const auto &p : move->Params)
        params << p->ParamName;
    // Compares the order of the parameters as well as their names, so a new parameter has to be
    // entered here at its place.
    EXPECT_EQ(params, QStringList({"AniInterpolation", "AniDuration", "AniAutoReverse", "AniLoop",
                                   "AniInterpolationTypeOut", "Delay", "MoveMode", "ValueFromCurrent", "FromX",
                                   "FromY", "ToX", "ToY", "ByX", "ByY", "TerminateLoopByClick", "MovePlaceVert",
                                   "MovePlaceHori"}));
    EXPECT_EQ(move->GetValue("ByX").toInt(), 200);
    // The default is held as an unsigned byte, which 200 still fits. Values outside 0 to 255 need
    // a wider type, which the file test at the end covers.
    EXPECT_EQ(move->GetValue("ByX").typeId(), QMetaType::UChar);
    EXPECT_EQ(move->GetValue("AniDuration").toInt(), 200);
    EXPECT_EQ(move->GetValue("AniInterpolation").toInt(), aiLinear);
    EXPECT_TRUE(move->GetValue("ValueFromCurrent").toBool());
    EXPECT_TRUE(move->Descrition.isEmpty());
}

TEST(CommandDeclarations, ColourAndTextCommandsActAtOnceFromTheCurrentValue)
{
    TInteractiveCommandList cmds;
    // The declared value becomes both FromValue and ToValue, so an unedited command leads to the
    // colour or text that the component already has.
    cmds.InitSetColorCmd(0xFF112233);
    cmds.InitSetTextColorCmd(0x80FFFFFF);
    cmds.InitSetTextCmd(QStringLiteral("Hi"));
    struct Case
    {
        const char *Name;
        QVariant Value;
    };
    // The u suffix makes the variants unsigned, the type in which the colours are expected back.
    for (const Case &c : {Case{"Set Color", 0xFF112233u}, Case{"Set Text Color", 0x80FFFFFFu},
                          Case{"Set Text", QStringLiteral("Hi")}}) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(cmds.GetCmdParamValue(c.Name, "FromValue"), c.Value);
        EXPECT_EQ(cmds.GetCmdParamValue(c.Name, "ToValue"), c.Value);
        EXPECT_EQ(cmds.GetCmdParamValue(c.Name, "AniInterpolation").toInt(), aiNone);
    }
    // Checked apart from the value, because 0xFF112233 is above the largest int and would turn
    // negative in a signed type.
    EXPECT_EQ(cmds.GetCmdParamValue("Set Color", "FromValue").typeId(), QMetaType::UInt);
    cmds.UpdateDeclaredValue(QStringLiteral("Set Text"), QStringLiteral("Later"));
    EXPECT_EQ(cmds.GetCmdParamValue("Set Text", "ToValue").toString(), QStringLiteral("Later"));
    // An update applies to commands that have been declared. Rotate has not been, so the call must
    // leave the list as it is.
    cmds.UpdateDeclaredValue(QStringLiteral("Rotate"), 5);
    EXPECT_EQ(cmds.FindByName(QStringLiteral("Rotate")), nullptr) << "nothing declared, nothing added";
}

TEST(CommandDeclarations, GeometryDefaults)
{
    TInteractiveCommandList cmds;
    // Declares the commands by name, the way that works without knowing the matching Init method.
    // Terminate follows apart, as it needs its own remark.
    for (const char *n : {"Change Visibility", "Resize", "Rotate", "Scale"}) {
        EXPECT_TRUE(cmds.InitCmdByName(QString::fromLatin1(n)));
    }
    // "Terminate" acts directly and has no parameter of its own.
    EXPECT_TRUE(cmds.InitCmdByName(QStringLiteral("Terminate")));
    EXPECT_EQ(cmds.GetCmdParamValue("Terminate", "AniInterpolation").toInt(), 0);
    EXPECT_EQ(cmds.GetCmdParamValue("Terminate", "Delay").toInt(), 0);
    // These defaults are what a user of the list finds before any edit, so a changed default has
    // to be changed here too.
    EXPECT_EQ(cmds.GetCmdParamValue("Change Visibility", "Value").toInt(), vbToggle);
    EXPECT_EQ(cmds.GetCmdParamValue("Resize", "ResizeDirection").toInt(), rdTopLeft);
    EXPECT_EQ(cmds.GetCmdParamValue("Rotate", "CenterMode").toInt(), 4);
    EXPECT_EQ(cmds.GetCmdParamValue("Rotate", "ToAngle").toInt(), 90);
    EXPECT_EQ(cmds.GetCmdParamValue("Scale", "ScaleDirection").toInt(), smCenter);
    EXPECT_EQ(cmds.GetCmdParamValue("Scale", "ToScaleX").toInt(), 1);
}

TEST(CommandDeclarations, AWideValueSurvivesTheFile)
{
    TInteractiveEntries entries;
    auto *entry = entries.Items.Add(new TInteractiveEntry);
    entry->Area.Coords = QRectF(0, 0, 10, 10);
    // The record's target holds the command list. The same event and target name are needed again
    // to find it after the import.
    TInteractiveRecord rec = entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T"), true);
    rec.Target->CommandItems.InitMoveCmd();
    TInteractiveCommand *move = rec.Target->CommandItems.First();
    // Neither number fits the narrow types: as a byte -300 would come back as 212, and in 16 bits
    // 70000 would come back as 4464.
    move->SetValue(QStringLiteral("ByX"), -300);
    move->SetValue(QStringLiteral("AniDuration"), 70000);
    pugi::xml_document doc;
    // Export and import must use the same second argument, and the import goes into a fresh object
    // so that nothing can be left over from the first one.
    entries.ExportXml(doc.append_child("interactiveData"), QStringLiteral("S"));
    TInteractiveEntries back;
    back.ImportXml(doc.child("interactiveData"), QStringLiteral("S"));
    const TInteractiveCommand *read =
        back.Items.First()->FindTarget(QStringLiteral("atClick"), QStringLiteral("T"))->CommandItems.First();
    // Read from the imported copy, so the wider type had to survive both the writing and the
    // reading.
    EXPECT_EQ(read->GetValue("ByX").toInt(), -300);
    EXPECT_EQ(read->GetValue("AniDuration").toInt(), 70000);
    // A parameter that was not edited keeps its default through the same round trip.
    EXPECT_EQ(read->GetValue("ByY").toInt(), 0);
}

} // namespace
