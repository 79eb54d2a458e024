// A page component turned into what the design-system service stores: its
// font style, its picture and its package.
#include "assets/designplugin/UDesignSystemPluginManager.h"
#include "assets/designsystem/UDesignSystemUtils.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimComText.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UComSheetPacker.h"
#include "editor/UWorkerPictures.h"
#include "pcommon/language/UBrimLanguage.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikSaveFile.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cmath>

namespace {

// Queues the failure on the manager's event loop, so the caller has returned before AFail runs and
// can treat it like a late reply from the service. The callback and text are copied into the
// lambda; an empty callback is skipped.
void DesignUploadFailLater(const TRequestError &AFail, const QString &AText)
{
    QMetaObject::invokeMethod(
        &TDesignSystemPluginManager::I(),
        [AFail, AText] {
            if (AFail)
                AFail(AText);
        },
        Qt::QueuedConnection);
}

} // namespace

namespace {

// A value other than centre or right, including an unknown one, becomes Leading. ApplyRes holds
// the reverse mapping.
TDesignTextAlign DesignAlignOf(int AHAlign)
{
    return AHAlign == UBrimTypes::HaCenter  ? TDesignTextAlign::Center
           : AHAlign == UBrimTypes::HaRight ? TDesignTextAlign::Trailing
                                            : TDesignTextAlign::Leading;
}

} // namespace

// Reads a text component through its own methods and other components through their published
// properties. A null component, or one without both TextFontFamily and StylesEnum, gives an empty
// string, which DoAddFontStyleRes reports as not supported.
QString TDesignUtils::GetFontStyleJSON(TBrimComponent *ACom)
{
    if (!ACom)
        return QString();
    TFontStyleRec rec;
    if (auto *text = qobject_cast<TBrimTextComponent *>(ACom)) {
        rec.Name = MessageStrs[msgDesignSystemEntityTypeFontStyle];
        rec.FontSize = text->TextSize();
        rec.FontFamily = text->GetTextFontFamily();
        rec.TextColor = text->TextColor();
        rec.Align = DesignAlignOf(int(text->GetTextHAlign()));
        // The multiple itself, rounded half to even as the service keeps it.
        if (TRange *range = text->LineSpacingMultiple())
            rec.LineHeight = int(std::nearbyint(double(range->Value())));
        rec.FontStyles = unsigned(text->GetTextFontStyles().toInt());
        if (text->HasPublishedProperty(QStringLiteral("Color")))
            rec.BackgroundColor = text->GetComponentPropValue(QStringLiteral("Color")).toUInt();
        rec.Text = text->Text();
    } else if (ACom->HasPublishedProperty(QStringLiteral("TextFontFamily")) &&
               ACom->HasPublishedProperty(QStringLiteral("StylesEnum"))) {
        // On this path the name, line height and background are not filled in and keep the
        // record's defaults. A missing text colour becomes opaque black and a missing size becomes
        // 12.
        rec.FontFamily = ACom->GetComponentPropValue(QStringLiteral("TextFontFamily")).toString();
        if (QObject *styles = ACom->property("StylesEnum").value<QObject *>())
            rec.FontStyles = unsigned(styles->property("FontStyles").toInt());
        rec.TextColor = ACom->HasPublishedProperty(QStringLiteral("TextColor"))
                            ? ACom->GetComponentPropValue(QStringLiteral("TextColor")).toUInt()
                            : 0xFF000000u;
        rec.FontSize = ACom->HasPublishedProperty(QStringLiteral("TextSize"))
                           ? ACom->GetComponentPropValue(QStringLiteral("TextSize")).toInt()
                           : 12;
        if (QObject *align = ACom->property("TextHAlignEnum").value<QObject *>())
            rec.Align = DesignAlignOf(align->property("TextHAlign").toInt());
        if (ACom->HasPublishedProperty(QStringLiteral("Text")))
            rec.Text = ACom->GetComponentPropValue(QStringLiteral("Text")).toString();
    } else {
        return QString();
    }
    // Both paths may end without a family, so the model manager's font stands in before the record
    // is written out.
    if (rec.FontFamily.isEmpty())
        rec.FontFamily = ComModelManager().FontFamily();
    return rec.ToJSONString();
}

// Snaps the component at scale 1 into a new PNG in the temp directory and returns its path. A
// fresh UUID in the name keeps two uploads from sharing a file. An empty string means no
// component, no picture maker, no image or a failed save.
QString TDesignUtils::ComImageFile(TBrimComponent *ACom)
{
    IWorkerPictureMaker *maker = WorkerPictureMaker();
    if (!ACom || !maker)
        return QString();
    const QImage image = maker->SnapComponent(ACom, 1.0f);
    if (image.isNull())
        return QString();
    QDir().mkpath(GetTempDir());
    const QString file =
        GetTempDir() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
    return SaveImageAtomic(image, file, "PNG") ? file : QString();
}

// Needs the page worker as well as the component; an empty string reports failure, also when the
// copy data comes out empty.
QString TDesignUtils::PackComSource(TBrimComponent *ACom)
{
    TBrimPageWorker *worker = TDesignSystemPluginManager::I().PageWorker();
    if (!ACom || !worker)
        return QString();
    const QString xml = TComSheetPacker::PackCopyData(worker, {ACom});
    return xml.isEmpty() ? QString() : PackComSourceXml(xml);
}

void TDesignUtils::UploadComImage(const QString &AToken, TBrimComponent *ACom, TOnlineRequest ACallBack,
                                  TRequestError AFail)
{
    const QString png = ComImageFile(ACom);
    // A null component also yields an empty path, so this test is what makes the uses of ACom
    // below valid.
    if (png.isEmpty()) {
        DesignUploadFailLater(AFail, MessageStrs[msgDesignSystemUploadComImageFailt]);
        return;
    }
    UploadComImageFile(AToken, png, ACom->DisplayName(), QSizeF(ACom->Width(), ACom->Height()), ACallBack, AFail);
}

void TDesignUtils::UploadComSource(const QString &AToken, TBrimComponent *ACom, TOnlineRequest ACallBack,
                                   TRequestError AFail)
{
    const QString png = ComImageFile(ACom);
    const QString package = PackComSource(ACom);
    // Both files are needed, and one may exist although the other failed, so both are removed
    // before failing. Removing an empty name merely returns false. A null component gives two
    // empty names and ends here too.
    if (png.isEmpty() || package.isEmpty()) {
        QFile::remove(png);
        QFile::remove(package);
        DesignUploadFailLater(AFail, MessageStrs[msgDesignSystemUploadComResourceFailt]);
        return;
    }
    UploadComSourceFiles(AToken, png, package, ACom->DisplayName(), ACom->TypeID(),
                         QSizeF(ACom->Width(), ACom->Height()), ACallBack, AFail);
}
