/*
 * Shows an SVG file through a child image control and paints a placeholder while there is no such
 * control. Setters only store the new value and note the change in FPropChangeActions;
 * DoBeforePaint later creates the control, loads the file and clears the bits. A file the user
 * picks is copied first, and the copy's path becomes the URL that is shown, saved and undone.
 * FIsBadSVG stops further load attempts until SetURL accepts another path.
 */
#include "components/basic/UBrimComExtsSvg.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "components/basic/UBrimComAssets.h"
#include "components/basic/UBrimComExtsCommon.h"
#include "dialogs/UAlert.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <cmath>

namespace {

using basichelpers::kURL;
} // namespace

TBrimSvg::~TBrimSvg() = default;

// Returns a reference to one static function shared by all instances, so assigning to the result
// replaces the picker for each of them.
TBrimSvg::TFilePicker &TBrimSvg::FilePicker()
{
    static TFilePicker picker = [] {
        return QFileDialog::getOpenFileName(nullptr, QString(), QString(), QStringLiteral("SVG (*.svg)"));
    };
    return picker;
}

void TBrimSvg::InitializeCom()
{
    TBrimComponent::InitializeCom();
    // The base version is called on purpose: the override would also mark a pending colour change
    // and update the declared command.
    TBrimComponent::SetColor(0xFF666666);
    SetIsProportionAlways(true);
    SetMinSize(QSizeF(8, 8));
}

void TBrimSvg::InitInteractiveCmdsSupported()
{
    TBrimComponent::InitInteractiveCmdsSupported();
    DeclareInteractiveCmds(this,
                           {QStringLiteral("Change Visibility"), QStringLiteral("Move"), QStringLiteral("Scale"),
                            QStringLiteral("Resize"), QStringLiteral("Set Color")},
                           GetColor());
}

void TBrimSvg::SetURL(const QString &AValue)
{
    // Setting the same path again does nothing, so a file that failed to load is not retried that
    // way.
    if (AValue == FURL || AValue.isEmpty() || !QFileInfo::exists(AValue))
        return;
    FURL = AValue;
    FIsBadSVG = false;
    FPropChangeActions |= TBasicIcon::paSetfontIcon;
    Repaint();
}

void TBrimSvg::SetColor(TAlphaColor AValue)
{
    // The comparison must come before the base call, after which GetColor could already return the
    // new value.
    if (AValue != GetColor())
        FPropChangeActions |= TBasicIcon::paSetColor;
    TBrimComponent::SetColor(AValue);
    if (TInteractiveCommandList *cmds = DeclaredInteractiveCmds())
        cmds->UpdateDeclaredValue(QStringLiteral("Set Color"), static_cast<quint32>(GetColor()));
}

void TBrimSvg::SetSourceURL(const QString &AFileName)
{
    if (QFileInfo(AFileName).suffix().toLower() != QLatin1String("svg"))
        return;
    const QString dir = GetTempDir();
    if (!QDir().mkpath(dir))
        return;
    // A fresh name for each copy makes the URL differ even when the same source is picked twice,
    // so SetURL does not ignore it.
    const QString copy = QDir(dir).filePath(NewGUIDString() + QStringLiteral(".svg"));
    // QFile::copy refuses to overwrite, so a file of that name has to go first.
    QFile::remove(copy);
    if (!QFile::copy(AFileName, copy))
        return;
    SetURL(copy);
}

void TBrimSvg::DblClick()
{
    // Read before the base call, which might change the selection: only a double click on an
    // already selected component opens the picker.
    const bool wasSelected = IsSelected();
    TBrimComponent::DblClick();
    if (wasSelected && !IsPreview())
        PickSourceFile();
}

void TBrimSvg::DoDoubleClickAfterSelected(float, float)
{
    if (!IsPreview())
        PickSourceFile();
}

void TBrimSvg::PickSourceFile()
{
    try {
        const QString file = FilePicker() ? FilePicker()() : QString();
        if (file.isEmpty())
            return;
        const QString old = FURL;
        SetSourceURL(file);
        // SetSourceURL reports no result, so an unchanged URL is the sign that the file was
        // refused or not copied; no undo step is added then.
        if (FURL == old)
            return;
        if (IPageWorkerLayer *layer = PageLayer()) {
            layer->AddPropertyUndo({{this, kURL, FURL, old}});
            if (IWorkerEditor *editor = layer->GetWorkerEditor())
                editor->NotifyPropertiesChange(this, {kURL}, false);
        }
    } catch (const std::exception &) {
        TAlert::Ok(MessageStrs[msgCreateBitmapError]);
    }
}

void TBrimSvg::DoSetIsShowInParent(bool AValue)
{
    // The image is a control of its own and has to follow the component's visibility. It is null
    // until a paint creates it.
    TBrimComponent::DoSetIsShowInParent(AValue);
    if (FSvgImage)
        FSvgImage->SetVisible(IsShowInParent());
}

void TBrimSvg::FreeSvgImage()
{
    delete FSvgImage.data();
    FSvgImage = nullptr;
}

// Needs an existing FSvgImage. TagString is set only after success, so it names the file now
// loaded; on false the caller frees the control.
bool TBrimSvg::LoadSvgFile()
{
    QFile file(FURL);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stripped = RemoveSvgSizeAttributesOrEmpty(file.readAll());
    if (stripped.isEmpty())
        return false;
    FSvgImage->SetSvg(QString::fromUtf8(stripped).split(QLatin1Char('\n')));
    if (!FSvgImage->IsValid())
        return false;
    FSvgImage->TagString = FURL;
    return true;
}

void TBrimSvg::DoBeforePaint(TCanvas &Canvas)
{
    TBrimComponent::DoBeforePaint(Canvas);
    if (FIsBadSVG)
        return;
    if (FURL.isEmpty()) {
        FreeSvgImage();
        return;
    }
    if (!FSvgImage) {
        auto *svg = new TSvgImageControl(this);
        svg->SetParentControl(this);
        svg->SetAlign(TAlignLayout::Contents);
        svg->SetHitTest(false);
        // Hidden until the pending changes are applied below, so no empty image shows.
        svg->SetVisible(false);
        svg->SetClipChildren(true);
        FSvgImage = svg;
        Realign();
    }
    FSvgImage->SetFillOpacity(AbsoluteOpacity());
    FSvgImage->SetColor(GetColor());
    // A change of colour alone skips the file. After SetURL the bit is set and TagString still
    // differs, so the file is loaded once; later paints find no bits.
    if (FPropChangeActions & TBasicIcon::paSetfontIcon) {
        const QFileInfo info(FURL);
        if (info.exists() && info.size() > 0 && FSvgImage->TagString != FURL && !LoadSvgFile()) {
            FreeSvgImage();
            FIsBadSVG = true;
        }
    }
    if (FPropChangeActions != 0) {
        FPropChangeActions = 0;
        // A failed load has just freed the control, so it is tested again.
        if (FSvgImage) {
            FSvgImage->SetVisible(IsShowInParent());
            FSvgImage->Repaint();
        }
    }
}

void TBrimSvg::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    if (!FURL.isEmpty() && FSvgImage)
        return;
    const float opacity = AbsoluteOpacity();
    TStrokeBrush pen(TBrushKind::Solid, BorderColor());
    pen.Thickness = 0.5f;
    QRectF b;
    GetContentRect(b);
    Canvas.FillRect(b, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    Canvas.DrawLine(QPointF(b.left() + 3, b.top() + 3), QPointF(b.right() - 3, b.bottom() - 3), opacity, pen);
    Canvas.DrawLine(QPointF(b.right() - 3, b.top() + 3), QPointF(b.left() + 3, b.bottom() - 3), opacity, pen);
    pen.Thickness = 1;
    // Half the pen width inwards keeps the 1-wide frame inside the content rectangle.
    b.adjust(0.5, 0.5, -0.5, -0.5);
    Canvas.DrawRect(b, 0, 0, AllCorners, opacity, pen);

    TTextLayoutParams text;
    text.Text = Caption();
    text.Font = QFont();
    text.Color = 0xFF000000;
    text.HorzAlign = TTextAlign::Center;
    text.VertAlign = TTextAlign::Center;
    text.WordWrap = false;
    const QSizeF size = TCanvas::TextSize(text, 0);
    // The 10 extra units leave 5 on each side. A 40 by 12 caption needs a 50 by 22 box: in a 60 by
    // 30 component it fits inside the border, but at width 50 it would touch the edges and is left
    // out.
    QRectF t(0, 0, size.width() + 10, size.height() + 10);
    t.moveTopLeft(QPointF((Width() - t.width()) / 2, (Height() - t.height()) / 2));
    t = QRectF(QPointF(std::round(t.left()), std::round(t.top())), QPointF(std::round(t.right()), std::round(t.bottom())));
    const bool captionBox = LocalRect().adjusted(pen.Thickness, pen.Thickness, -pen.Thickness, -pen.Thickness).contains(t);
    if (captionBox) {
        t.adjust(0.5, 0.5, -0.5, -0.5);
        pen.Color = 0xFF000000;
        Canvas.FillRect(t, 2, 2, AllCorners, opacity, TBrush(TBrushKind::Solid, FIsBadSVG ? 0xFFFF0000 : 0xFFFFFFFF));
        Canvas.FillText(t, text, opacity);
    }
    const qreal h = pen.Thickness / 2.0;
    // The size test keeps the inset rectangle from turning inside out on tiny components.
    if (Width() > pen.Thickness && Height() > pen.Thickness)
        Canvas.DrawRect(LocalRect().adjusted(h, h, -h, -h), 0, 0, AllCorners, opacity, pen);
}

void TBrimSvg::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    WritePropString(kURL, FURL);
}

void TBrimSvg::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // A page names files anywhere; only those where components may read count.
    SetURL(AllowedComAssetPath(ReadPropString(kURL)));
}
