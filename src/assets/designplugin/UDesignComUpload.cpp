// A page component turned into what the design-system service stores: its
// font style, its picture and its package.
#include "assets/designplugin/UDesignSystemPluginManager.h"
#include "assets/designsystem/UDesignSystemUtils.h"

#include "components/core/UBrimComBase.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UComSheetPacker.h"
#include "editor/UWorkerPictures.h"
#include "pcommon/language/UBrimLanguage.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QUuid>

#include <cmath>

namespace {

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

QString TDesignUtils::GetFontStyleJSON(TBrimComponent *ACom)
{
    if (!ACom || !ACom->HasPublishedProperty(QStringLiteral("TextSize")) ||
        !ACom->HasPublishedProperty(QStringLiteral("TextFontFamily")))
        return QString();
    TFontStyleRec rec;
    rec.Name = ACom->DisplayName();
    rec.FontFamily = ACom->GetComponentPropValue(QStringLiteral("TextFontFamily")).toString();
    rec.FontSize = ACom->GetComponentPropValue(QStringLiteral("TextSize")).toInt();
    if (ACom->HasPublishedProperty(QStringLiteral("TextColor")))
        rec.TextColor = ACom->GetComponentPropValue(QStringLiteral("TextColor")).toUInt();
    rec.BackgroundColor = ACom->HasPublishedProperty(QStringLiteral("Color"))
                              ? ACom->GetComponentPropValue(QStringLiteral("Color")).toUInt()
                              : 0x00FFFFFFu;
    if (QObject *styles = ACom->property("StylesEnum").value<QObject *>())
        rec.FontStyles = unsigned(styles->property("FontStyles").toInt());
    if (QObject *align = ACom->property("TextHAlignEnum").value<QObject *>()) {
        const int a = align->property("TextHAlign").toInt();
        rec.Align = a == UBrimTypes::HaCenter  ? TDesignTextAlign::Center
                    : a == UBrimTypes::HaRight ? TDesignTextAlign::Trailing
                                               : TDesignTextAlign::Leading;
    }
    if (auto *range = qobject_cast<TRange *>(ACom->property("LineSpacingMultiple").value<QObject *>())) {
        // The extra height between lines, in pixels of one line of the font.
        QFont f(rec.FontFamily);
        f.setPixelSize(std::max(1, rec.FontSize));
        const double h = std::ceil(QFontMetricsF(f).height());
        rec.LineHeight = std::max(0, int(std::lround(h * range->Value() - h)));
    }
    const QString text = ACom->HasPublishedProperty(QStringLiteral("MultilineText"))
                             ? ACom->GetComponentPropValue(QStringLiteral("MultilineText")).toString()
                             : ACom->GetComponentPropValue(QStringLiteral("Text")).toString();
    rec.Text = text.left(200);
    return rec.ToJSONString();
}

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
    if (png.isEmpty() || package.isEmpty()) {
        QFile::remove(png);
        QFile::remove(package);
        DesignUploadFailLater(AFail, MessageStrs[msgDesignSystemUploadComResourceFailt]);
        return;
    }
    UploadComSourceFiles(AToken, png, package, ACom->DisplayName(), ACom->TypeID(),
                         QSizeF(ACom->Width(), ACom->Height()), ACallBack, AFail);
}
