// The page-tree export dialog on its own: options read and kept, the size
// label of a large picture, and a scope without an entry page.
#include "ExportFixture.h"
#include "support/UserInput.h"

#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/FormExportTree.h"
#include "properties/colors/BrimColorboxs.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using namespace exportfixture;

class ExportTreeDialogTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        GetAppOption()->ExportData = TExportData();
        GetAppOption()->ExportData.IsTreeAfterOpenFile = false;
        MakeProject(MtWeb, QSize(60, 40), QStringLiteral("First"));
    }
    std::unique_ptr<TFrm_ExportTree> Open()
    {
        auto d = std::make_unique<TFrm_ExportTree>();
        d->SetProjectManager(Project.get());
        d->show();
        return d;
    }
};

TEST_F(ExportTreeDialogTest, OptionsAreReadAndKept)
{
    TExportData &o = GetAppOption()->ExportData;
    o.TreeBackgroundTheme = 5;
    o.IsTreeGradient = false;
    o.IsTreeShowBackgrondColor = false;
    o.TreeBackgroundColor = 0xFF336699;
    auto d = Open();
    EXPECT_EQ(d->Cmb_Theme->currentIndex(), 5);
    EXPECT_FALSE(d->Color_background->isEnabled());
    auto *tree = qobject_cast<TDiagramDemo *>(d->CurrentDemo());
    ASSERT_NE(tree, nullptr);
    // The options reach the preview: black theme, no gradient, clear background.
    BrimDiagram::TNode *root = tree->Worker()->RootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Style().Theme(), wtBlack);
    EXPECT_FALSE(root->Style().IsGradient);
    EXPECT_EQ(tree->Content()->Fill().alpha(), 0);
    d->Cmb_Theme->setCurrentIndex(1);
    EXPECT_EQ(root->Style().Theme(), wtGreen);
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_EQ(o.TreeBackgroundTheme, 1);
    EXPECT_EQ(o.TreeBackgroundColor, 0xFF336699u);
    EXPECT_FALSE(o.IsTreeShowBackgrondColor);
}

TEST_F(ExportTreeDialogTest, ALargePictureIsMarkedButStillWritten)
{
    for (int i = 0; i < 320; ++i)
        Doc->AddPage(Doc->MainModule(), QStringLiteral("P%1").arg(i));
    auto d = Open();
    auto *tree = qobject_cast<TDiagramDemo *>(d->CurrentDemo());
    ASSERT_NE(tree, nullptr);
    EXPECT_GT(tree->Content()->Height(), 6000);
    EXPECT_TRUE(d->Lab_DemoInfo->styleSheet().contains(QStringLiteral("#fe4066"))) << d->Lab_DemoInfo->text().toStdString();
    EXPECT_TRUE(d->Lab_DemoInfo->text().contains(QStringLiteral(" * %1)").arg(qRound(tree->Content()->Height()))));
    const QString file = Dir.filePath(QStringLiteral("big.png"));
    d->ChooseSaveFile = [file](const QString &, const QString &) { return file; };
    brim::test::UserClick(d->Btn_Export, Qt::LeftButton);
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Export completed.")});
    EXPECT_EQ(QImage(file).height(), qFloor(tree->Content()->Height()));
    // A text form has no size and no mark.
    d->Lst_Type->setCurrentRow(3);
    EXPECT_TRUE(d->Lab_DemoInfo->styleSheet().contains(QStringLiteral("#1a1a1a")));
}

TEST_F(ExportTreeDialogTest, SelectionScopeAndAPreviewWithoutAnEntryPage)
{
    TBrimPage *child = AddPage(First, QStringLiteral("Child"), Red);
    auto d = Open();
    d->Lst_Type->setCurrentRow(2);
    auto *text = qobject_cast<TTextDemo *>(d->CurrentDemo());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->Text().startsWith(QStringLiteral("[Proj]\r\n")));
    // The page selected in the project is the entry of the outline.
    d->Rad_Sel->setChecked(true);
    EXPECT_EQ(text->Text(), QStringLiteral("First\r\n\t\tChild\r\n"));
    Q_UNUSED(child)

    // Without an entry page the picture is empty rather than the last one.
    TDiagramDemo demo(etTreeViewImage);
    demo.SetProject(Project.get());
    demo.Build(true, true);
    ASSERT_NE(demo.Worker()->RootNode(), nullptr);
    demo.SetProject(nullptr);
    demo.Build(true, true);
    EXPECT_EQ(demo.Worker()->RootNode(), nullptr);
    const QString png = Dir.filePath(QStringLiteral("empty.png"));
    EXPECT_EQ(demo.SaveToFile(png), QStringLiteral("The picture is empty."));
    EXPECT_FALSE(QFile::exists(png));
    // An outline without an entry node is written as the mark alone.
    TTextDemo empty(etText);
    empty.Build(true, true);
    const QString file = Dir.filePath(QStringLiteral("empty.txt"));
    ASSERT_EQ(empty.SaveToFile(file), QString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF"));
}

} // namespace
