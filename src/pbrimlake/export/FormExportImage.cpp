/*
 * Collects the settings for exporting pages as pictures and shows a live preview of the current
 * page. SetPageWorker supplies the page and platform and loads the stored options;
 * SetProjectManager supplies the pages that are counted and listed. A change in a control goes
 * through OptionChanged, which reapplies the platform rules, updates the title and redraws the
 * preview once the dialog has been shown. FLoading mutes that path while code, not the user, sets
 * controls. After mrOk the caller reads GetSetting and ExportList; SaveToHistory writes the
 * choices to ExportData.
 */
#include "pbrimlake/export/FormExportImage.h"

#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectManager.h"
#include "talvik/TalvikLogger.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Falls back to the English text when the message table has an empty entry.
QString ImageFormText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// Side of the square preview in pixels. It sizes the label and also sets the limit for the
// snapshot scale in RefreshPreview.
constexpr int ImagePreviewSide = 420;

QString ImageFormDocuments() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// Puts the runtime switch back after the live picture.
class TImageFormFreeze
{
public:
    // Reads the old value in the initializer, before the body overwrites it with true. The object
    // has to live exactly as long as the drawing it covers.
    TImageFormFreeze() : FBefore(TAppRuntimeOptions::GetProperties(QStringLiteral("isFreezedWorker")))
    {
        TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), true);
    }
    ~TImageFormFreeze()
    {
        // An invalid variant means the property had never been set, and it is then put back as
        // false. As this is a destructor, it also runs when the snapshot throws.
        TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), FBefore.isValid() ? FBefore : false);
    }

private:
    QVariant FBefore;
};

} // namespace

TFrm_ExportImage::TFrm_ExportImage(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_ExportImage"));
    // No standard buttons are requested, because BuildControls makes its own OK and Cancel; Escape
    // stays with the base class.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetFormSize(1000, 560);
    // Keeps OptionChanged quiet while the controls are incomplete, since the rules read nearly all
    // of them.
    FLoading = true;
    BuildControls();
    FLoading = false;
    UpdateCaption();
}

TFrm_ExportImage::~TFrm_ExportImage() = default;

void TFrm_ExportImage::BuildControls()
{
    auto *outer = new QHBoxLayout(ClientArea());
    outer->setContentsMargins(20, 12, 20, 12);
    outer->setSpacing(20);
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    outer->addLayout(left, 1);
    auto check = [this](const QString &AText, const char *AName, QWidget *AParent = nullptr) {
        auto *c = new TVxCheckBox(AParent ? AParent : ClientArea());
        c->setObjectName(QLatin1String(AName));
        c->SetText(AText);
        return c;
    };
    // Automatic exclusivity is off because Qt refuses to uncheck the checked button of an
    // exclusive group, while LoadOptions and ApplyRules set each button on its own. Keeping
    // exactly one checked is therefore the job of the click handlers and of any code that calls
    // setChecked.
    auto radio = [](const QString &AText, const char *AName, const char *AGroup, QWidget *AParent) {
        auto *r = new TVxRadioButton(AParent);
        r->setObjectName(QLatin1String(AName));
        r->SetText(AText);
        r->SetGroupName(QLatin1String(AGroup));
        r->setAutoExclusive(false);
        return r;
    };
    // Wraps a row in its own widget, so that ApplyRules can hide the label and the controls
    // together. It also adds the row to the left column, so the order of calls is the order on
    // screen.
    auto rowOf = [this, left](const char *AName) {
        auto *w = new QWidget(ClientArea());
        w->setObjectName(QLatin1String(AName));
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        left->addWidget(w);
        return std::pair<QWidget *, QHBoxLayout *>(w, l);
    };
    // The range is set before any value; QSpinBox pulls later values into it.
    auto spin = [](const char *AName, int AMin, int AMax, int AStep, QWidget *AParent) {
        auto *s = new QSpinBox(AParent);
        s->setObjectName(QLatin1String(AName));
        s->setRange(AMin, AMax);
        s->setSingleStep(AStep);
        return s;
    };

    {
        auto [w, l] = rowOf("Lay_Path");
        l->addWidget(new QLabel(ImageFormText(msgExportSelectPathCation, "Target folder"), w));
        Edt_Path = new QLineEdit(w);
        Edt_Path->setObjectName(QStringLiteral("Edt_Path"));
        l->addWidget(Edt_Path, 1);
        Btn_Browse = new QPushButton(ImageFormText(msgBrowse, "Browse..."), w);
        Btn_Browse->setObjectName(QStringLiteral("Btn_Browse"));
        l->addWidget(Btn_Browse);
    }
    Chk_Transparent = check(ImageFormText(msgExportPictrueBackgroundTranspant, "Transparent background"), "Chk_Transparent");
    left->addWidget(Chk_Transparent);
    Chk_OpenFolder = check(ImageFormText(msgExportCompleteOpenFolder, "Open folder after the exporting is done"),
                           "Chk_OpenFolder");
    left->addWidget(Chk_OpenFolder);
    {
        auto [w, l] = rowOf("Lay_Shell");
        Lay_Shell = w;
        // Has no text yet, as the wording depends on the platform; SetPageWorker fills it in.
        Chk_Shell = check(QString(), "Chk_Shell", w);
        l->addWidget(Chk_Shell);
        l->addStretch(1);
    }
    {
        auto [w, l] = rowOf("Lay_Device");
        Lay_Device = w;
        Rad_IOS = radio(QStringLiteral("IOS"), "Rad_IOS", "ExportImageDevice", w);
        Rad_Android = radio(QStringLiteral("Android"), "Rad_Android", "ExportImageDevice", w);
        // LoadOptions does not touch the device buttons. With the row hidden, this initial check
        // is what GetSetting turns into SoIOS.
        Rad_IOS->setChecked(true);
        l->addWidget(Rad_IOS);
        l->addWidget(Rad_Android);
        l->addStretch(1);
        // The device-type row is kept for the setting but never shown.
        w->hide();
    }
    {
        auto [w, l] = rowOf("Lay_Border");
        Lay_Border = w;
        Chk_Border = check(ImageFormText(msgBorder, "Border"), "Chk_Border", w);
        l->addWidget(Chk_Border);
        l->addStretch(1);
    }
    {
        auto [w, l] = rowOf("Lay_IncludeOutComs");
        Lay_IncludeOutComs = w;
        Chk_IncludeOutComs = check(ImageFormText(msgExportIncludeOutComs, "Include external components of the canvas"),
                                   "Chk_IncludeOutComs", w);
        l->addWidget(Chk_IncludeOutComs);
        // Hidden as well, but the box still carries the stored value, and GetSetting uses it for
        // platforms other than MtWeb.
        w->hide();
    }
    Chk_IncludeComments = check(ImageFormText(msgExportIncludeCommentComs, "Include markups"), "Chk_IncludeComments");
    left->addWidget(Chk_IncludeComments);
    Chk_HidePage = check(ImageFormText(msgExportPictureHidePage, "Export hidden pages"), "Chk_HidePage");
    left->addWidget(Chk_HidePage);
    Chk_ParentHidden = check(ImageFormText(msgExportPicturePageParentHidden, "Export child pages of the hidden page"),
                             "Chk_ParentHidden");
    left->addWidget(Chk_ParentHidden);
    {
        auto [w, l] = rowOf("Lay_Scope");
        l->addWidget(new QLabel(ImageFormText(msgScope, "Scope"), w));
        Rad_Selection = radio(ImageFormText(msgCurrentSelection, "Current selection"), "Rad_Selection", "ExportImageScope", w);
        Rad_Whole = radio(ImageFormText(msgWholeProject, "Whole project"), "Rad_Whole", "ExportImageScope", w);
        Chk_ChildPage = check(ImageFormText(msgExportPictureContainChildPage, "Include child page"), "Chk_ChildPage", w);
        l->addWidget(Rad_Selection);
        l->addWidget(Rad_Whole);
        l->addWidget(Chk_ChildPage);
        l->addStretch(1);
    }
    {
        auto [w, l] = rowOf("Lay_Zoom");
        Lay_Zoom = w;
        l->addWidget(new QLabel(ImageFormText(msgExportPictureZoomScale, "Zoom level"), w));
        Rad_Zoom1 = radio(QStringLiteral("1x"), "Rad_Zoom1", "ExportImageZoom", w);
        Rad_Zoom2 = radio(QStringLiteral("2x"), "Rad_Zoom2", "ExportImageZoom", w);
        Rad_Zoom3 = radio(QStringLiteral("3x"), "Rad_Zoom3", "ExportImageZoom", w);
        Rad_ZoomCustom = radio(ImageFormText(msgNewProjectCustom, "Custom"), "Rad_ZoomCustom", "ExportImageZoom", w);
        // The lower bound of 1 rules out a width of 0, which GetSetting uses to say that no custom
        // width applies.
        Edt_CustomWidth = spin("Edt_CustomWidth", 1, BrimMaxPictureSide, 10, w);
        for (QWidget *c : std::initializer_list<QWidget *>{Rad_Zoom1, Rad_Zoom2, Rad_Zoom3, Rad_ZoomCustom})
            l->addWidget(c);
        l->addWidget(new QLabel(ImageFormText(msgWidth, "Width"), w));
        l->addWidget(Edt_CustomWidth);
        l->addWidget(new QLabel(QStringLiteral("px"), w));
        l->addStretch(1);
    }
    {
        auto [w, l] = rowOf("Lay_Format");
        l->addWidget(new QLabel(ImageFormText(msgImageFormat, "Image format"), w));
        Rad_PNG = radio(QStringLiteral("PNG"), "Rad_PNG", "ExportImageFormat", w);
        Rad_JPG = radio(QStringLiteral("JPG"), "Rad_JPG", "ExportImageFormat", w);
        l->addWidget(Rad_PNG);
        l->addWidget(Rad_JPG);
        l->addStretch(1);
    }
    {
        auto [w, l] = rowOf("Lay_Quality");
        Lay_Quality = w;
        l->addWidget(new QLabel(ImageFormText(msgExportPictureImageQuality, "Image quality"), w));
        // The same limits, 50 to 100, are applied to the stored value in LoadOptions.
        Edt_Quality = spin("Edt_Quality", 50, 100, 10, w);
        Edt_Quality->setValue(80);
        l->addWidget(Edt_Quality);
        l->addStretch(1);
    }
    {
        auto [w, l] = rowOf("Lay_ValidRect");
        Lay_ValidRect = w;
        Chk_OnlyValidRect = check(ImageFormText(msgExportPictureOnlyValidRect, "Only content area"), "Chk_OnlyValidRect", w);
        l->addWidget(Chk_OnlyValidRect);
        l->addStretch(1);
    }
    {
        auto [w, l] = rowOf("Lay_MarginTopBottom");
        Lay_MarginTopBottom = w;
        l->addWidget(new QLabel(ImageFormText(msgMargin, "Margin"), w));
        l->addWidget(new QLabel(ImageFormText(msgMarginTop, "Top"), w));
        Edt_MarginTop = spin("Edt_MarginTop", 0, 300, 1, w);
        l->addWidget(Edt_MarginTop);
        l->addWidget(new QLabel(ImageFormText(msgMarginBottom, "Bottom"), w));
        Edt_MarginBottom = spin("Edt_MarginBottom", 0, 300, 1, w);
        l->addWidget(Edt_MarginBottom);
        l->addStretch(1);
    }
    {
        auto [w, l] = rowOf("Lay_MarginLeftRight");
        Lay_MarginLeftRight = w;
        l->addWidget(new QLabel(ImageFormText(msgMarginLeft, "Left"), w));
        Edt_MarginLeft = spin("Edt_MarginLeft", 0, 300, 1, w);
        l->addWidget(Edt_MarginLeft);
        l->addWidget(new QLabel(ImageFormText(msgMarginRight, "Right"), w));
        Edt_MarginRight = spin("Edt_MarginRight", 0, 300, 1, w);
        l->addWidget(Edt_MarginRight);
        l->addStretch(1);
    }
    left->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_OK = new QPushButton(ImageFormText(msgOK, "OK"), ClientArea());
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(ImageFormText(msgCancel, "Cancel"), ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    left->addLayout(buttons);

    Img_Preview = new QLabel(ClientArea());
    Img_Preview->setObjectName(QStringLiteral("Img_Preview"));
    Img_Preview->setFixedSize(ImagePreviewSide, ImagePreviewSide);
    Img_Preview->setAlignment(Qt::AlignCenter);
    Img_Preview->setStyleSheet(QStringLiteral("background:#F0F0F0;border:1px solid #DDDDDD;"));
    outer->addWidget(Img_Preview, 0, Qt::AlignTop);

    // Every choice reapplies the rules and redraws the picture.
    for (TVxCheckBox *c : {Chk_Transparent, Chk_OpenFolder, Chk_Shell, Chk_Border, Chk_IncludeOutComs,
                           Chk_IncludeComments, Chk_HidePage, Chk_ParentHidden, Chk_ChildPage, Chk_OnlyValidRect})
        connect(c, &QCheckBox::toggled, this, [this] { OptionChanged(); });
    // The scope buttons are left out because their change can be turned down; OnScopeChange looks
    // after them.
    const QList<QList<TVxRadioButton *>> groups = {
        {Rad_IOS, Rad_Android}, {Rad_Zoom1, Rad_Zoom2, Rad_Zoom3, Rad_ZoomCustom}, {Rad_PNG, Rad_JPG}};
    // Reacts to clicked, which setChecked does not emit, so correcting the buttons starts no
    // further round. The loop also checks r again if the click had toggled it off. Each handler
    // holds its own copy of the group, because the local list is gone once this method returns.
    for (const QList<TVxRadioButton *> &group : groups)
        for (TVxRadioButton *r : group)
            connect(r, &QAbstractButton::clicked, this, [this, r, group] {
                for (TVxRadioButton *other : group)
                    other->setChecked(other == r);
                OptionChanged();
            });
    connect(Rad_Selection, &QAbstractButton::clicked, this, [this] { OnScopeChange(false); });
    connect(Rad_Whole, &QAbstractButton::clicked, this, [this] { OnScopeChange(true); });
    // A changed number redraws the preview just like a check box; values set by code pass
    // unnoticed while FLoading is on.
    for (QSpinBox *s : {Edt_CustomWidth, Edt_Quality, Edt_MarginTop, Edt_MarginBottom, Edt_MarginLeft, Edt_MarginRight})
        connect(s, &QSpinBox::valueChanged, this, [this] { OptionChanged(); });
    // This choice goes to ExportData at once, even if the dialog is cancelled later. The FLoading
    // test keeps out the value that LoadOptions forces to true on some platforms.
    connect(Chk_OnlyValidRect, &QCheckBox::toggled, this, [this](bool AOn) {
        if (!FLoading)
            GetAppOption()->ExportData.IsPicEffectiveArea = AOn;
    });
    connect(Edt_Path, &QLineEdit::textChanged, this, [this] { Btn_OK->setEnabled(!Edt_Path->text().trimmed().isEmpty()); });
    // Uses ChooseFolder when it is set and the desktop's folder dialog otherwise. An empty answer
    // leaves the path alone. The field shows native separators; GetSetting and SaveToHistory
    // convert them back.
    connect(Btn_Browse, &QPushButton::clicked, this, [this] {
        const QString start = Edt_Path->text();
        const QString folder = ChooseFolder ? ChooseFolder(start)
                                            : QFileDialog::getExistingDirectory(this, ImageFormText(msgSave, "Save"), start);
        if (!folder.isEmpty())
            Edt_Path->setText(QDir::toNativeSeparators(folder));
    });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { TryAccept(); });
    // The path is still empty here. The text set by LoadOptions fires textChanged, which enables
    // the button.
    Btn_OK->setEnabled(false);
}

// Without a page worker the dialog behaves as for MtWeb.
TBrimPlatform TFrm_ExportImage::Platform() const
{
    return FPageWorker ? FPageWorker->ProjectParams().BrimPlatform : MtWeb;
}

// Covers the desktop platform too, where the shell is a form border. The device tests elsewhere
// take in just MtMobile and MtPad.
bool TFrm_ExportImage::ShellShown() const
{
    const TBrimPlatform p = Platform();
    return p == MtMobile || p == MtPad || p == MtDesktop;
}

// Loads the options again, because many defaults and rules depend on the platform. Choices made in
// the dialog before this call are overwritten.
void TFrm_ExportImage::SetPageWorker(TBrimPageWorker *AWorker)
{
    FPageWorker = AWorker;
    const TBrimPlatform p = Platform();
    const bool device = p == MtMobile || p == MtPad;
    Chk_Shell->SetText(device ? ImageFormText(msgExportPictureDeviceFrame, "Device frame")
                              : ImageFormText(msgExportPictureFormBorder, "Form border"));
    LoadOptions();
}

// Refreshes only the title, as the page count comes from the manager. It may be called before or
// after SetPageWorker, since both end in UpdateCaption.
void TFrm_ExportImage::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    UpdateCaption();
}

// Sets the controls from ExportData with FLoading on, so the many signals neither run the rules on
// half-loaded values nor redraw the preview. The rules and the title follow once, at the end.
void TFrm_ExportImage::LoadOptions()
{
    FLoading = true;
    const TExportData &o = GetAppOption()->ExportData;
    const TBrimPlatform p = Platform();
    const bool device = p == MtMobile || p == MtPad;
    QString folder = o.PicTargetDir;
    // A stored path may name a file. /out/page.png has a suffix and is no folder, so it becomes
    // /out; an existing folder called v1.2 passes the isDir test and is kept. Whatever is still no
    // folder afterwards gives way to the documents folder.
    if (!folder.isEmpty() && !QFileInfo(folder).suffix().isEmpty() && !QFileInfo(folder).isDir())
        folder = QFileInfo(folder).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = ImageFormDocuments();
    Edt_Path->setText(QDir::toNativeSeparators(folder));
    // A stored custom size counts only for phone and pad projects; elsewhere the stored zoom step
    // is used.
    const bool custom = o.PicIsCustomSize && device;
    // The stored step is an index: 0 is 1x, 1 is 2x and 2 is 3x. Values outside fold to the
    // nearest end, so exactly one of the four buttons is checked.
    Rad_Zoom1->setChecked(!custom && o.PicZoomScale <= 0);
    Rad_Zoom2->setChecked(!custom && o.PicZoomScale == 1);
    Rad_Zoom3->setChecked(!custom && o.PicZoomScale >= 2);
    Rad_ZoomCustom->setChecked(custom);
    // The page width is the starting value when no custom size is stored, which 0 marks: a content
    // width of 390.4 gives 390. With no worker it is 375, and a page without width gives 1.
    const int pageWidth = FPageWorker ? qRound(FPageWorker->GetContentSize().width()) : 375;
    Edt_CustomWidth->setValue(o.PicCustomSize != 0 ? o.PicCustomSize : std::max(1, pageWidth));
    Chk_OpenFolder->setChecked(o.IsPicAfterOpenFolder);
    Chk_Shell->setChecked(o.IsPicDisplayEquipment);
    Chk_Transparent->setChecked(o.IsPicTransparent);
    const bool whole = o.IsPicAllProject;
    Rad_Whole->setChecked(whole);
    Rad_Selection->setChecked(!whole);
    // Shell and border exclude each other here, so the shell box has to be set before this line.
    Chk_Border->setChecked(o.IsPicAddBorder && !Chk_Shell->isChecked());
    Chk_IncludeOutComs->setChecked(o.IsPicIncludeOutComs);
    Chk_IncludeComments->setChecked(o.IsPicIncludeCommentComs);
    // Any extension other than .jpg, in whatever case, is read as PNG.
    const bool jpg = o.PicPictureExtension.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0;
    Rad_JPG->setChecked(jpg);
    Rad_PNG->setChecked(!jpg);
    Edt_Quality->setValue(std::clamp(o.PicPictureQuality, 50, 100));
    Chk_ChildPage->setChecked(o.IsPicIncludeChildPage);
    // Only MtWeb and MtBlank follow the stored value; other platforms start with the content area
    // on.
    Chk_OnlyValidRect->setChecked(p == MtWeb || p == MtBlank ? o.IsPicEffectiveArea : true);
    Chk_HidePage->setChecked(o.IsShowHideNode);
    Chk_ParentHidden->setChecked(o.IsShowNodeParentHidden);
    Edt_MarginLeft->setValue(o.PicMarginLeft);
    Edt_MarginTop->setValue(o.PicMarginTop);
    Edt_MarginRight->setValue(o.PicMarginRight);
    Edt_MarginBottom->setValue(o.PicMarginBottom);
    FLoading = false;
    ApplyRules();
    UpdateCaption();
}

// Brings visibility, enabled states and dependent values in line with the platform and the current
// choices. It can be repeated without harm, as it works from the controls as they stand. The steps
// build on each other: the shell state is settled before border and transparency use it.
void TFrm_ExportImage::ApplyRules()
{
    const TBrimPlatform p = Platform();
    const bool device = p == MtMobile || p == MtPad;
    const bool blankOrCustom = p == MtBlank || p == MtCustom;
    // The flag is saved and put back, not just cleared, so a caller that already has it on keeps
    // it on. While it is set, the setChecked and setValue calls below do not come back in through
    // OptionChanged.
    const bool loading = FLoading;
    FLoading = true;
    Lay_Shell->setVisible(ShellShown());
    Lay_Border->setVisible(device);
    const bool shell = ShellShown() && Chk_Shell->isChecked();
    // A device shell rules out the border, so the box is cleared and locked. Taking the shell off
    // unlocks it but does not bring the earlier check back.
    if (shell && device) {
        Chk_Border->setChecked(false);
        Chk_Border->setEnabled(false);
    } else {
        Chk_Border->setEnabled(true);
    }
    Rad_IOS->setEnabled(Chk_Shell->isChecked());
    Rad_Android->setEnabled(Chk_Shell->isChecked());
    Lay_Zoom->setVisible(!blankOrCustom);
    Rad_ZoomCustom->setVisible(device);
    Edt_CustomWidth->setVisible(device);
    // These labels have no member of their own, so they are told apart by text: all but the zoom
    // caption belong to the custom width. The comparison must use the same message and fallback as
    // BuildControls, or the caption would be hidden as well.
    for (QLabel *l : Lay_Zoom->findChildren<QLabel *>())
        if (l->text() != ImageFormText(msgExportPictureZoomScale, "Zoom level"))
            l->setVisible(device);
    // Custom is hidden outside phone and pad, so a check left there would be a choice nobody can
    // see. It falls back to 1x to keep one button checked.
    if (!device && Rad_ZoomCustom->isChecked()) {
        Rad_ZoomCustom->setChecked(false);
        Rad_Zoom1->setChecked(true);
    }
    Edt_CustomWidth->setEnabled(Rad_ZoomCustom->isChecked());
    const bool jpg = Rad_JPG->isChecked();
    Lay_Quality->setVisible(jpg);
    // JPEG has no alpha channel, and a shown shell excludes transparency too. The box is cleared
    // as well as disabled, so going back to PNG unlocks it but leaves it unchecked.
    const bool transparentAllowed = !jpg && !shell;
    if (!transparentAllowed)
        Chk_Transparent->setChecked(false);
    Chk_Transparent->setEnabled(transparentAllowed);
    Lay_ValidRect->setVisible(p == MtWeb || blankOrCustom);
    Lay_MarginTopBottom->setVisible(p == MtWeb || blankOrCustom);
    Lay_MarginLeftRight->setVisible(blankOrCustom);
    // Web pages have no left and right margin row, so the hidden spin boxes are held at 0.
    if (p == MtWeb) {
        Edt_MarginLeft->setValue(0);
        Edt_MarginRight->setValue(0);
    }
    // Margins apply around the content area, so they can be edited only while that choice is on.
    const bool margins = Chk_OnlyValidRect->isChecked();
    for (QSpinBox *s : {Edt_MarginTop, Edt_MarginBottom, Edt_MarginLeft, Edt_MarginRight})
        s->setEnabled(margins);
    // When hidden pages are exported anyway, the choice about children of hidden pages has no
    // effect; PageCount does not look at it in that case either.
    Chk_ParentHidden->setEnabled(!Chk_HidePage->isChecked());
    // The whole project already includes the child pages; GetSetting reports IncludeChildPage as
    // true there whatever the box says.
    Chk_ChildPage->setVisible(!Rad_Whole->isChecked());
    FLoading = loading;
}

// Handles a click on either scope button. The selection is refreshed before it is read, so pages
// picked since the last read are counted. A missing display counts as nothing selected.
void TFrm_ExportImage::OnScopeChange(bool AWhole)
{
    IProjectDisplay *display = FProjectManager ? FProjectManager->Display() : nullptr;
    if (display)
        display->RefreshSelectedPages();
    const bool nothingSelected = !display || display->GetSelectedPages().isEmpty();
    if (!AWhole && nothingSelected) {
        // Nothing is selected: the whole project stays the scope.
        Rad_Whole->setChecked(true);
        Rad_Selection->setChecked(false);
        return;
    }
    // Both buttons are set explicitly, because they do not exclude each other by themselves.
    Rad_Whole->setChecked(AWhole);
    Rad_Selection->setChecked(!AWhole);
    OptionChanged();
}

// Counts the pages in the chosen scope for the title and for TotalPages. Without a document the
// result is 0, and this early return also covers a missing project manager, so the later use of it
// is safe from null.
int TFrm_ExportImage::PageCount() const
{
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!doc)
        return 0;
    if (Rad_Whole->isChecked()) {
        if (Chk_HidePage->isChecked())
            return doc->GetAllPageCount();
        return static_cast<int>(doc->GetAllPagesWithoutHide(Chk_ParentHidden->isChecked()).size());
    }
    IProjectDisplay *display = FProjectManager->Display();
    int count = 0;
    if (display)
        for (TBrimAbstractNode *node : display->GetSelectedPages()) {
            // Other kinds of node may be selected too and add nothing themselves: two pages and
            // one such node give 2 while child pages are off. With child pages on, each selected
            // node also adds the page nodes that GetAllNodeCount reports for it.
            count += node->NodeDataType() == ndtPageData ? 1 : 0;
            if (Chk_ChildPage->isChecked())
                count += node->GetAllNodeCount(false, false, TNodeDataTypes{ndtPageData});
        }
    return count;
}

void TFrm_ExportImage::UpdateCaption()
{
    SetTitle(ImageFormText(msgExportPictureCaption, "Export to images") + QStringLiteral(" - ") +
             FillExportText(ImageFormText(msgExportPageCount, "%s pages exported."), {QString::number(PageCount())}));
}

// The common end of every user change. The rules run first, because the preview reads its settings
// through GetSetting, which depends on what the rules have enabled or cleared.
void TFrm_ExportImage::OptionChanged()
{
    if (FLoading)
        return;
    ApplyRules();
    UpdateCaption();
    if (FShown)
        RefreshPreview();
}

// Draws the first preview only when the dialog appears, so loading options beforehand costs no
// snapshot. Showing it again keeps the existing picture.
void TFrm_ExportImage::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    if (!FShown) {
        FShown = true;
        RefreshPreview();
    }
}

// Draws the current page with the chosen settings, scaled down for the preview label. It does
// nothing without a worker or a current page, and the label then keeps what it has.
void TFrm_ExportImage::RefreshPreview()
{
    if (!FPageWorker || !FPageWorker->CurrentPage())
        return;
    const TExportPictureSetting s = GetSetting();
    TExportOptions options;
    // GetSetting uses a quality of -1 to mark PNG; any other value means JPG.
    options.SetBitmapType(s.Quality != -1 ? BtJPG : BtPNG);
    options.SetIsTransparentBackground(s.Transprant);
    options.IsIncludeDeviceShell = s.ShowFacade;
    options.IsIncludeBorderLine = s.AddBorder;
    options.IsIncludeOverBoundsComs = s.IncludOutComs;
    options.IsIncludeCommentComs = s.IncludeCommentComs;
    options.IsIncludeOverBoundsCommentComs = s.IncludeOutCommentComs;
    options.IsExportValidRect = s.IsEffectiveArea;
    options.Margin = s.Margin;
    options.ShellOS = s.ShellOS;
    options.ShellDrawMode = SmNormal;
    // With the shell, the size of the whole worker is measured, otherwise just the content, so the
    // scale fits what is really drawn.
    const QSizeF size = s.ShowFacade ? QSizeF(FPageWorker->Width(), FPageWorker->Height())
                                     : FPageWorker->GetContentSize();
    float scale = 1;
    // Never enlarges the snapshot. For 840 by 1680 the candidates are 1, 0.5 and 0.25, and 0.25
    // gives a height of 420. The test for a positive size avoids a division by zero and leaves the
    // scale at 1.
    if (size.width() > 0 && size.height() > 0)
        scale = static_cast<float>(std::min({1.0, ImagePreviewSide / size.width(), ImagePreviewSide / size.height()}));
    options.Scale = scale;
    try {
        // Lives inside the try block, so the switch is restored before the catch block runs.
        TImageFormFreeze freeze;
        FPreviewPicture = TExportBitmapUtil::SnapBitmapWithImg(FPageWorker, options);
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("TFrm_ExportImage.RefreshPreview: ") + QString::fromUtf8(e.what()));
        // A null image makes the code below clear the label, so a failed snapshot does not leave
        // an outdated picture on screen.
        FPreviewPicture = QImage();
    }
    if (FPreviewPicture.isNull()) {
        Img_Preview->clear();
        return;
    }
    // Fits the picture into 416 by 416, which leaves room for the label's border. This step can
    // enlarge: a snapshot of 200 by 100 is shown as 416 by 208.
    Img_Preview->setPixmap(QPixmap::fromImage(FPreviewPicture.scaled(Img_Preview->size() - QSize(4, 4),
                                                                     Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Turns the controls into export settings without changing anything. The platform tests are
// repeated here because hidden boxes can still hold checks loaded from the options.
TExportPictureSetting TFrm_ExportImage::GetSetting() const
{
    TExportPictureSetting s;
    const TBrimPlatform p = Platform();
    const bool device = p == MtMobile || p == MtPad;
    const bool blankOrCustom = p == MtBlank || p == MtCustom;
    s.Scope = Rad_Whole->isChecked() ? esWhole : esSelNodes;
    s.FilePath = QDir::fromNativeSeparators(Edt_Path->text().trimmed());
    // MtBlank and MtCustom projects are exported at 1, as their zoom row is hidden. With Custom
    // checked, neither 2x nor 3x is, so the factor is 1 and CustomWidth carries the size: a phone
    // project set to 750 yields Scale 1 and CustomWidth 750.
    s.Scale = blankOrCustom ? 1 : Rad_Zoom3->isChecked() ? 3 : Rad_Zoom2->isChecked() ? 2 : 1;
    s.CustomWidth = device && Rad_ZoomCustom->isChecked() ? Edt_CustomWidth->value() : 0;
    s.Transprant = Chk_Transparent->isEnabled() && Chk_Transparent->isChecked();
    s.CompleteOpenFolder = Chk_OpenFolder->isChecked();
    // A shell choice stored from a phone project may still be checked on a web project, where its
    // row is hidden; ShellShown filters it out.
    s.ShowFacade = ShellShown() && Chk_Shell->isChecked();
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    s.AutoAddSerialNumber = doc && doc->ProjectParam()->Params.FIsShowIndexTitle;
    s.AutoSortPage = true;
    s.AddBorder = device && Chk_Border->isEnabled() && Chk_Border->isChecked();
    // Web exports include the outside components whatever the hidden box says.
    s.IncludOutComs = p == MtWeb || Chk_IncludeOutComs->isChecked();
    s.IncludeCommentComs = Chk_IncludeComments->isChecked();
    // Outside the web, markups beyond the page need both choices: outside components and markups.
    s.IncludeOutCommentComs = p == MtWeb || (s.IncludOutComs && s.IncludeCommentComs);
    s.TotalPages = PageCount();
    const bool jpg = Rad_JPG->isChecked();
    s.FileExtension = jpg ? QStringLiteral(".jpg") : QStringLiteral(".png");
    // RefreshPreview reads -1 as PNG, so the number in the hidden quality box must not be passed
    // on for that format.
    s.Quality = jpg ? Edt_Quality->value() : -1;
    s.IncludeChildPage = Rad_Whole->isChecked() || Chk_ChildPage->isChecked();
    s.OverrideSave = false;
    s.IsEffectiveArea = Chk_OnlyValidRect->isChecked();
    // Margins are filled in only with the content area on and on platforms that show margin rows.
    // Left and right count for MtBlank and MtCustom only; elsewhere the default of the struct
    // stands.
    if (s.IsEffectiveArea && (p == MtWeb || blankOrCustom))
        s.Margin = QMarginsF(blankOrCustom ? Edt_MarginLeft->value() : 0, Edt_MarginTop->value(),
                             blankOrCustom ? Edt_MarginRight->value() : 0, Edt_MarginBottom->value());
    s.ShellOS = Rad_IOS->isChecked() ? SoIOS : SoAndroid;
    s.ShellDrawMode = SmNormal;
    s.IShowHidePage = Chk_HidePage->isChecked();
    s.IsShowPageParentHidden = Chk_ParentHidden->isChecked();
    return s;
}

// Updates ExportData in memory only and does not write the options file. TryAccept does not call
// it, so remembering the choices is up to the caller.
void TFrm_ExportImage::SaveToHistory() const
{
    TExportData &o = GetAppOption()->ExportData;
    o.PicTargetDir = QDir::fromNativeSeparators(Edt_Path->text().trimmed());
    // The reverse of LoadOptions: 3x is stored as 2, 2x as 1 and anything else as 0. With Custom
    // checked this is 0, and the flag on the next line carries the choice.
    o.PicZoomScale = Rad_Zoom3->isChecked() ? 2 : Rad_Zoom2->isChecked() ? 1 : 0;
    o.PicIsCustomSize = Rad_ZoomCustom->isChecked();
    o.PicCustomSize = Edt_CustomWidth->value();
    o.IsPicTransparent = Chk_Transparent->isChecked();
    o.IsPicAfterOpenFolder = Chk_OpenFolder->isChecked();
    o.IsPicDisplayEquipment = Chk_Shell->isChecked();
    o.IsPicAllProject = Rad_Whole->isChecked();
    o.IsPicAddBorder = Chk_Border->isChecked();
    o.IsPicIncludeOutComs = Chk_IncludeOutComs->isChecked();
    o.IsPicIncludeCommentComs = Chk_IncludeComments->isChecked();
    o.PicPictureExtension = Rad_JPG->isChecked() ? QStringLiteral(".jpg") : QStringLiteral(".png");
    // Stored for PNG too, so the last JPG quality is still there when the format is switched back.
    o.PicPictureQuality = Edt_Quality->value();
    o.IsPicIncludeChildPage = Chk_ChildPage->isChecked();
    o.IsPicEffectiveArea = Chk_OnlyValidRect->isChecked();
    o.IsShowHideNode = Chk_HidePage->isChecked();
    o.IsShowNodeParentHidden = Chk_ParentHidden->isChecked();
    o.PicMarginLeft = Edt_MarginLeft->value();
    o.PicMarginTop = Edt_MarginTop->value();
    o.PicMarginRight = Edt_MarginRight->value();
    o.PicMarginBottom = Edt_MarginBottom->value();
}

// The whole project is returned as one entry, its main module, and not as a list of pages. For a
// selection it is the selected nodes as they are, without their children added. An empty list
// means no document, no display or no selection.
QList<TBrimAbstractNode *> TFrm_ExportImage::ExportList() const
{
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!doc)
        return {};
    if (Rad_Whole->isChecked())
        return {doc->MainModule()};
    IProjectDisplay *display = FProjectManager->Display();
    return display ? display->GetSelectedPages() : QList<TBrimAbstractNode *>();
}

// Unlike the package dialogs, this one asks no questions before closing. It tests the path itself,
// because callers other than the button may not have looked at its enabled state.
void TFrm_ExportImage::TryAccept()
{
    if (Edt_Path->text().trimmed().isEmpty())
        return;
    done(mrOk);
}

// Enter is consumed even while OK is disabled, so the base class gets no chance to act on it;
// other keys are passed on.
void TFrm_ExportImage::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (Btn_OK->isEnabled())
            TryAccept();
        return;
    }
    TFrm_Dialog::keyPressEvent(e);
}
