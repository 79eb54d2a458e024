/*
 * Builds a dialog that exports a project tree in one of seven formats and previews it first. The
 * selected list row picks a demo widget from FDemos; ShowDemo builds that demo on screen, and
 * DoExport later saves the same object, so the preview and the written file share one source.
 * Stored choices are loaded on the first show and written back when the dialog ends. FLoading
 * keeps handlers quiet while controls are being filled. SetProjectManager hands the project to the
 * demos without rebuilding them, so it belongs before the first show.
 */
#include "pbrimlake/export/FormExportTree.h"

#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "platform/ShellLauncher.h"
#include "properties/colors/BrimColorboxs.h"
#include "talvik/TalvikSystemUtils.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Falls back to the English text when the message table has an empty entry, so no control ends up
// without a caption.
QString TreeFormText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// The object name goes into the style selector as well. A plain QFrame selector would also match
// child labels, since QLabel derives from QFrame, and would draw the border around each of them.
// The name must therefore be valid as a style sheet identifier.
QFrame *TreeFormRect(const char *AName, QRgb AFill, QRgb AStroke, QWidget *AParent)
{
    auto *f = new QFrame(AParent);
    f->setObjectName(QLatin1String(AName));
    QString sheet = QStringLiteral("QFrame#%1 { border: 1px solid %2; ")
                        .arg(QLatin1String(AName), QColor::fromRgba(AStroke).name());
    // A fill of 0 means no background rule at all, so the parent shows through. For other fills
    // QColor::name() gives only red, green and blue; the alpha byte serves here just to make the
    // value non-zero.
    if (AFill)
        sheet += QStringLiteral("background: %1; ").arg(QColor::fromRgba(AFill).name());
    f->setStyleSheet(sheet + u'}');
    return f;
}

} // namespace

TFrm_ExportTree::TFrm_ExportTree(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_ExportTree"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    // 700 is the height used when there is no primary screen, which gives a 1050 wide form. With
    // 1080 pixels available the height becomes 918 and the width 1377.
    int height = 700;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        height = std::min(screen->availableGeometry().height(), qRound(screen->availableGeometry().height() * 0.85));
    SetFormSize(qRound(height * 1.5), height);
    SetTitle(TreeFormText(msgExportProjectTree, "Export project tree"));
    FLoading = true;
    BuildControls();
    FLoading = false;
}

TFrm_ExportTree::~TFrm_ExportTree() = default;

void TFrm_ExportTree::BuildControls()
{
    auto *outer = new QHBoxLayout(ClientArea());
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(12);

    Lst_Type = new QListWidget(ClientArea());
    Lst_Type->setObjectName(QStringLiteral("Lst_Type"));
    Lst_Type->setFixedWidth(180);
    // Row order is a contract: CurrentDemo uses the row number as an index into FDemos, which the
    // loop below fills in TExportKind order. A new kind needs its row at the matching position, or
    // the caption and the exported format drift apart.
    const struct
    {
        TBrimMessageID ID;
        const char *English;
    } rows[] = {{msgExportTreeKind_TreeView, "Tree View"}, {msgExportTreeKind_MindMap, "Mind Map"},
                {msgExportTreeKind_Text, "Text"},          {msgExportTreeKind_Csv, "CSV"},
                {msgExportTreeKind_Html, "HTML"},          {msgExportTreeKind_MarkDown, "MarkDown"},
                {msgExportTreeKind_XML, "XML"}};
    for (const auto &r : rows) {
        auto *item = new QListWidgetItem(TreeFormText(r.ID, r.English), Lst_Type);
        item->setSizeHint(QSize(160, 40));
    }
    outer->addWidget(Lst_Type);

    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    outer->addLayout(right, 1);
    Rect_Demo_top = TreeFormRect("Rect_Demo_top", 0xFFC7C7C7, 0xFFB9B9B9, ClientArea());
    auto *topLayout = new QHBoxLayout(Rect_Demo_top);
    topLayout->setContentsMargins(10, 4, 10, 4);
    Lab_DemoInfo = new QLabel(Rect_Demo_top);
    Lab_DemoInfo->setObjectName(QStringLiteral("Lab_DemoInfo"));
    topLayout->addWidget(Lab_DemoInfo);
    right->addWidget(Rect_Demo_top);
    Rect_Demo = TreeFormRect("Rect_Demo", 0xFFFAFAFA, 0xFFB9B9B9, ClientArea());
    FDemoStack = new QStackedLayout(Rect_Demo);
    FDemoStack->setContentsMargins(1, 1, 1, 1);
    // Relies on the kinds from etTreeViewImage to etXML having consecutive values, with the
    // diagram kinds up to etMindMapImage coming first and the text kinds after them.
    for (int k = etTreeViewImage; k <= etXML; ++k) {
        const auto kind = static_cast<TExportKind>(k);
        // The cast gives both branches of the conditional a common pointer type; two unrelated
        // derived pointers would not compile.
        TCustomDemo *demo = k <= etMindMapImage ? static_cast<TCustomDemo *>(new TDiagramDemo(kind, Rect_Demo))
                                                : new TTextDemo(kind, Rect_Demo);
        demo->setObjectName(QStringLiteral("Demo%1").arg(k));
        FDemos << demo;
        FDemoStack->addWidget(demo);
    }
    right->addWidget(Rect_Demo, 1);
    right->addSpacing(8);

    auto check = [](const QString &AText, const char *AName, QWidget *AParent) {
        auto *c = new TVxCheckBox(AParent);
        c->setObjectName(QLatin1String(AName));
        c->SetText(AText);
        return c;
    };
    auto label = [](const QString &AText, const char *AName, QWidget *AParent) {
        auto *l = new QLabel(AText, AParent);
        l->setObjectName(QLatin1String(AName));
        return l;
    };

    Rect_Options = TreeFormRect("Rect_Options", 0xFFFAFAFA, 0xFFB9B9B9, ClientArea());
    auto *optionsLayout = new QHBoxLayout(Rect_Options);
    optionsLayout->setContentsMargins(10, 6, 10, 6);
    Lay_Options_Diagram = new QWidget(Rect_Options);
    Lay_Options_Diagram->setObjectName(QStringLiteral("Lay_Options_Diagram"));
    auto *diagram = new QHBoxLayout(Lay_Options_Diagram);
    diagram->setContentsMargins(0, 0, 0, 0);
    diagram->setSpacing(10);
    Chk_ShowBackground = check(TreeFormText(msgShowBackground, "Show background"), "Chk_ShowBackground",
                               Lay_Options_Diagram);
    Lab_BackgroundColor = label(TreeFormText(msgBackColor, "Background color"), "Lab_BackgroundColor", Lay_Options_Diagram);
    Color_background = new TVxComboColorBox(Lay_Options_Diagram);
    Color_background->setObjectName(QStringLiteral("Color_background"));
    Color_background->setFixedSize(40, 22);
    Color_background->SetColor(0xFFFFFFFF);
    // Assigned after the starting colour is set, so that call has no handler to reach while the
    // theme box and the other controls below do not exist yet.
    Color_background->OnChanged = [this](QObject *) { ApplyDiagramOptions(); };
    Lab_theme = label(TreeFormText(msgTheme, "Theme"), "Lab_theme", Lay_Options_Diagram);
    Cmb_Theme = new QComboBox(Lay_Options_Diagram);
    Cmb_Theme->setObjectName(QStringLiteral("Cmb_Theme"));
    // The position in this list is cast to TWorkerTheme and is also the value kept in the options.
    // Reordering the entries would change the meaning of a choice already stored: index 2 is
    // Yellow now.
    const struct
    {
        TBrimMessageID ID;
        const char *English;
    } themes[] = {{msgColorBlue, "Blue"}, {msgColorGreen, "Green"}, {msgColorYellow, "Yellow"},
                  {msgColorRed, "Red"},   {msgColorGrey, "Grey"},   {msgColorBlack, "Black"}};
    for (const auto &t : themes)
        Cmb_Theme->addItem(TreeFormText(t.ID, t.English));
    Cmb_Theme->setCurrentIndex(0);
    Chk_Gradient = check(TreeFormText(msgGradient, "Gradient"), "Chk_Gradient", Lay_Options_Diagram);
    Chk_ShowBackground->setChecked(true);
    Chk_Gradient->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{Chk_ShowBackground, Lab_BackgroundColor, Color_background,
                                                       Lab_theme, Cmb_Theme, Chk_Gradient})
        diagram->addWidget(w);
    diagram->addStretch(1);
    optionsLayout->addWidget(Lay_Options_Diagram);
    right->addWidget(Rect_Options);
    right->addSpacing(8);

    Rect_Setting = TreeFormRect("Rect_Setting", 0, 0xFFE0E0E0, ClientArea());
    auto *setting = new QVBoxLayout(Rect_Setting);
    setting->setContentsMargins(10, 6, 10, 6);
    auto *scopeRow = new QHBoxLayout;
    Lab_Scope = label(TreeFormText(msgScope, "Scope"), "Lab_Scope", Rect_Setting);
    auto radio = [](const QString &AText, const char *AName, QWidget *AParent) {
        auto *r = new TVxRadioButton(AParent);
        r->setObjectName(QLatin1String(AName));
        r->SetText(AText);
        r->SetGroupName(QStringLiteral("ExportTreeScope"));
        // Turns off Qt's own exclusivity among sibling buttons, leaving the pair to the shared
        // group name. Other code counts on checking one button to uncheck the other.
        r->setAutoExclusive(false);
        return r;
    };
    Rad_Whole = radio(TreeFormText(msgWholeProject, "Whole project"), "Rad_Whole", Rect_Setting);
    Rad_Sel = radio(TreeFormText(msgCurrentSelection, "Current selection"), "Rad_Sel", Rect_Setting);
    Rad_Whole->setChecked(true);
    scopeRow->addWidget(Lab_Scope);
    scopeRow->addWidget(Rad_Whole);
    scopeRow->addWidget(Rad_Sel);
    scopeRow->addStretch(1);
    setting->addLayout(scopeRow);
    Chk_OpenFolder = check(TreeFormText(msgExportCompleteOpenFolder, "Open folder after the exporting is done"),
                           "Chk_OpenFolder", Rect_Setting);
    Chk_OpenFile = check(TreeFormText(msgExportCompleteOpenFile, "Open file after the exporting is done"),
                         "Chk_OpenFile", Rect_Setting);
    setting->addWidget(Chk_OpenFolder);
    setting->addWidget(Chk_OpenFile);
    Rect_Option_Sp = TreeFormRect("Rect_Option_Sp", 0, 0xFFE0E0E0, Rect_Setting);
    Rect_Option_Sp->setFixedHeight(1);
    setting->addWidget(Rect_Option_Sp);
    Chk_ShowHideNode =
        check(TreeFormText(msgExportTreeShowHideNode, "Show hidden nodes"), "Chk_ShowHideNode", Rect_Setting);
    setting->addWidget(Chk_ShowHideNode);
    right->addWidget(Rect_Setting);
    right->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Export = new QPushButton(TreeFormText(msgExport, "Export"), ClientArea());
    Btn_Export->setObjectName(QStringLiteral("Btn_Export"));
    Btn_Close = new QPushButton(TreeFormText(msgClose, "Close"), ClientArea());
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    buttons->addWidget(Btn_Export);
    buttons->addWidget(Btn_Close);
    right->addLayout(buttons);

    // Connections come last, so the defaults set above run no handlers. The flag lets showEvent
    // select a row without building a preview too early.
    connect(Lst_Type, &QListWidget::currentRowChanged, this, [this] {
        if (FNeedChangeDemoByListChange)
            ShowDemo();
    });
    // One toggle of Rad_Sel per switch of the pair: one refresh per switch.
    connect(Rad_Sel, &QAbstractButton::toggled, this, [this] { ScopeChanged(); });
    // Hidden nodes change which content is built, so this needs a full ShowDemo, while the
    // background, theme and gradient handlers only restyle the diagram that is already there.
    connect(Chk_ShowHideNode, &QAbstractButton::toggled, this, [this] {
        if (!FLoading)
            ShowDemo();
    });
    connect(Chk_ShowBackground, &QAbstractButton::toggled, this, [this] { ApplyDiagramOptions(); });
    connect(Cmb_Theme, &QComboBox::currentIndexChanged, this, [this] { ApplyDiagramOptions(); });
    connect(Chk_Gradient, &QAbstractButton::toggled, this, [this] { ApplyDiagramOptions(); });
    connect(Btn_Export, &QPushButton::clicked, this, [this] { DoExport(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The demos exist from construction on, so this may be called at any time afterwards. The pointer
// is kept here only for the suggested file name and may be null for that purpose.
void TFrm_ExportTree::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    for (TCustomDemo *d : std::as_const(FDemos))
        d->SetProject(AManager);
}

// The row is -1 while nothing is selected, so callers must expect null.
TCustomDemo *TFrm_ExportTree::CurrentDemo() const
{
    const int row = Lst_Type->currentRow();
    return row >= 0 && row < FDemos.size() ? FDemos.at(row) : nullptr;
}

// Null for the text kinds as well as for no selection; callers use this as the test for whether
// diagram options apply.
TDiagramDemo *TFrm_ExportTree::CurrentDiagram() const { return qobject_cast<TDiagramDemo *>(CurrentDemo()); }

void TFrm_ExportTree::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // Only the first show loads the stored choices. Showing the dialog again keeps what the user
    // has set since.
    if (FShown)
        return;
    FShown = true;
    const TExportData &o = GetAppOption()->ExportData;
    // Selecting the row would otherwise call ShowDemo before the options are in the controls, and
    // the preview would be built twice.
    FNeedChangeDemoByListChange = false;
    Lst_Type->setCurrentRow(0);
    FNeedChangeDemoByListChange = true;
    FLoading = true;
    Chk_OpenFolder->setChecked(o.IsTreeAfterOpenFolder);
    Chk_OpenFile->setChecked(o.IsTreeAfterOpenFile);
    Chk_ShowHideNode->setChecked(o.IsShowHideNode);
    FOldDiagramDemoBackgroundColor = 0xFFFFFFFF;
    Color_background->SetColor(o.TreeBackgroundColor);
    Chk_ShowBackground->setChecked(o.IsTreeShowBackgrondColor);
    // A stored index outside the list is pulled to the nearest entry: with six themes, 9 becomes 5
    // and -1 becomes 0.
    Cmb_Theme->setCurrentIndex(std::clamp(o.TreeBackgroundTheme, 0, Cmb_Theme->count() - 1));
    Chk_Gradient->setChecked(o.IsTreeGradient);
    // Must be cleared before the scope is applied, because ScopeChanged returns early while
    // loading and no preview would appear. If the stored scope is the selection and Rad_Sel is
    // unchecked, checking it fires the handler; if the stored scope is the whole project and
    // Rad_Sel is already unchecked, nothing would toggle, so the handler is called directly.
    FLoading = false;
    // The scope handler builds the preview, whether or not the button changes.
    if ((o.TreeExportScope == esSelNodes) == Rad_Sel->isChecked())
        ScopeChanged();
    else if (o.TreeExportScope == esSelNodes)
        Rad_Sel->setChecked(true);
    else
        Rad_Whole->setChecked(true);
}

// FScope is updated here only, and it is what both the preview and SaveOptions use.
void TFrm_ExportTree::ScopeChanged()
{
    if (FLoading)
        return;
    FScope = Rad_Sel->isChecked() ? esSelNodes : esWhole;
    ShowDemo();
}

// The scope must be set before Build, and the diagram's size is read after it, since the caption
// describes the content just built. Every call rebuilds the current demo, even when nothing has
// changed.
void TFrm_ExportTree::ShowDemo()
{
    TCustomDemo *demo = CurrentDemo();
    if (!demo)
        return;
    QString info = Lst_Type->currentItem()->text();
    if (demo->Kind() == etCsv)
        info += QStringLiteral(" (") +
                TreeFormText(msgExportTreeCsvCanUseExcelOpen, "Can open with Excel") + u')';
    FDemoStack->setCurrentWidget(demo);
    demo->SetScope(FScope);
    demo->Build(true, Chk_ShowHideNode->isChecked());
    ++FDemoBuildCount;
    QRgb color = 0xFF1A1A1A;
    if (TDiagramDemo *diagram = CurrentDiagram()) {
        Rect_Options->show();
        ApplyDiagramOptions();
        // The caption shows rounded sizes, so 1234.6 by 800.2 reads as 1235 * 800, but the limit
        // below compares the unrounded values: a width of 6000.4 reads as 6000 and still turns the
        // text red.
        const qreal w = diagram->Content()->Width();
        const qreal h = diagram->Content()->Height();
        info = QStringLiteral("%1 (%2 * %3)").arg(info).arg(qRound(w)).arg(qRound(h));
        if (w > 6000 || h > 6000)
            color = 0xFFFE4066;
    } else {
        Rect_Options->hide();
    }
    Lab_DemoInfo->setText(info);
    Lab_DemoInfo->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
}

// Restyles the current diagram without rebuilding it. The colour controls are enabled or disabled
// before the early return, so they follow the check box even while loading or with a text kind
// selected; ShowDemo passes the loaded values to the diagram afterwards.
void TFrm_ExportTree::ApplyDiagramOptions()
{
    const bool background = Chk_ShowBackground->isChecked();
    Lab_BackgroundColor->setEnabled(background);
    Color_background->setEnabled(background);
    TDiagramDemo *diagram = CurrentDiagram();
    if (!diagram || FLoading)
        return;
    QColor fill = QColor::fromRgba(Color_background->Color());
    // Switching the background off makes the fill fully transparent but leaves the colour box
    // alone, so the chosen colour returns when it is switched on again.
    if (!background)
        fill.setAlpha(0);
    diagram->Content()->SetFill(fill);
    // A combo box without a current entry reports -1, which is raised to 0 to select the first
    // theme.
    diagram->Worker()->SetTheme(static_cast<TWorkerTheme>(std::max(0, Cmb_Theme->currentIndex())));
    diagram->Worker()->SetGradient(Chk_Gradient->isChecked());
}

// Saves the demo that ShowDemo last built for the selected row. The dialog stays open after
// success and failure alike, so several formats can be exported in turn.
void TFrm_ExportTree::DoExport()
{
    TCustomDemo *demo = CurrentDemo();
    if (!demo || !demo->CanExport())
        return;
    // The extension feeds the filter, the suggested name and the suffix added later. For csv the
    // filter reads "CSV File (*.csv)" with the English text.
    const QString ext = ExportKindExtension(demo->Kind());
    const QString filter = QStringLiteral("%1 %2 (*.%3)")
                               .arg(ext.toUpper(), TreeFormText(msgFile, "File"), ext);
    const QString name = (FProjectManager ? FProjectManager->Name() : QStringLiteral("Project")) + u'.' + ext;
    QString file;
    // A caller can supply this hook to choose the file without the system dialog; it gets the bare
    // file name, not a folder.
    if (ChooseSaveFile) {
        file = ChooseSaveFile(filter, name);
    } else {
        const QString start =
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
        file = QFileDialog::getSaveFileName(this, TreeFormText(msgExportProjectTree, "Export project tree"), start,
                                            filter);
    }
    // An empty name means the choice was cancelled, so the export ends without a message.
    if (file.isEmpty())
        return;
    // Only a name with no suffix is completed: for csv, "plan" becomes "plan.csv", while
    // "plan.txt" stays as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += u'.' + ext;
    // An empty string means success; other text is the reason and is shown below the general
    // message.
    const QString error = demo->SaveToFile(file);
    if (!error.isEmpty()) {
        ProjectUI()->Ok(TreeFormText(msgSaveFileFail, "Failed to save file.") + u'\n' + error, QString());
        return;
    }
    ProjectUI()->Ok(TreeFormText(msgExportCompleted, "Export completed."), QString());
    brim::platform::RegisterOwnPath(file);
    // The folder comes up with the written file selected in it, as after
    // the other exports.
    if (Chk_OpenFolder->isChecked())
        brim::platform::ShowInFileManager(file);
    if (Chk_OpenFile->isChecked())
        ShellOpen(file);
}

// Changes the shared options object even though the method is const. The selected format is not
// among the stored values, so a new dialog starts at the first row.
void TFrm_ExportTree::SaveOptions() const
{
    TExportData &o = GetAppOption()->ExportData;
    o.IsTreeAfterOpenFolder = Chk_OpenFolder->isChecked();
    o.IsTreeAfterOpenFile = Chk_OpenFile->isChecked();
    o.IsShowHideNode = Chk_ShowHideNode->isChecked();
    o.TreeExportScope = FScope;
    o.TreeBackgroundColor = Color_background->Color();
    o.IsTreeShowBackgrondColor = Chk_ShowBackground->isChecked();
    o.TreeBackgroundTheme = Cmb_Theme->currentIndex();
    o.IsTreeGradient = Chk_Gradient->isChecked();
}

void TFrm_ExportTree::done(int r)
{
    // A dialog that was never shown still holds its construction defaults, and saving those would
    // overwrite the stored choices. After a show the choices are kept whatever the result code,
    // including the mrCancel sent by Close.
    if (FShown)
        SaveOptions();
    TFrm_Dialog::done(r);
}
