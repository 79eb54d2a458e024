/*
 * Gathers the application's export and preview options into one flat record and writes that record
 * as JSON text for the viewer. Init comes first, since ToJSONString reads just the fields and not
 * the options; LogoURL has to be set separately. The invitation flag and BrowserIcon are held in
 * the record but do not reach the JSON.
 */
#include "resources/UHtmlOptions.h"

#include "options/UBrimLakeOptions.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
QString HtmlOptionsJsonText(const QString &AText)
{
    // The JSON writer's escaping, without the array around it.
    const QByteArray a = QJsonDocument(QJsonArray{AText}).toJson(QJsonDocument::Compact);
    // Cuts off the two brackets but keeps the quotes: iPad is written as ["iPad"], 8 bytes, and
    // the middle 6 are "iPad" with its quotes. Callers must therefore add none.
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}
} // namespace

QString THtmlOptions::ShellOSName(TShellOS AShellOS, TBrimPlatform APlatform)
{
    // Any value other than SoAndroid takes the Apple names.
    const bool android = AShellOS == SoAndroid;
    switch (APlatform) {
    case MtMobile:
        return android ? QStringLiteral("Android") : QStringLiteral("iPhone");
    case MtPad:
        return android ? QStringLiteral("Tablet") : QStringLiteral("iPad");
    default:
        return QString();
    }
}

void THtmlOptions::Init(TShellOS AShellOS, TBrimPlatform APlatform)
{
    const TAppOption *o = GetAppOption();
    const TExportData &e = o->ExportData;
    const TPreviewData &p = o->Preview;
    ShowControlPanel = e.IsHtmlShowControllerPanel;
    ShowQRCode = e.IsHtmlShowQRCode;
    ShowInvitationInfo = e.IsHtmlShowInvitationInfo;
    ShowIOSGuide = e.IsHtmlShowIOSGuide;
    HintLinks = p.IsHintLinksWhenClick;
    ScrollRemarks = p.IsScrollComments;
    ShellOS = ShellOSName(AShellOS, APlatform);
    BackgroundColor = p.PreviewBackgroundColor;
    AlwayDisplayLink = p.IsPreviewDisplayLinkArea;
    DisplayLinkWhenMouseOver = p.IsPreviewLinkAreaWhenHover;
    DisplayMarkupCom = p.IsPreviewDisplayCommentComs;
    DisplayRemarkWhenMouseOver = p.IsPreviewDisplayRemark;
    IsShowAllPageNode = e.IsHtmlShowAllPageNode;
    DisplayRemarkFlag = p.IsShowRemarkFlag;
    IsShowPreviewTools = e.IsAppShowPreviewTools;
}

QString THtmlOptions::ToJSONString() const
{
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // The mask drops alpha and the padding keeps six digits: 0xFF00AB1C becomes 0x00AB1C and then
    // "#00AB1C".
    const QString background =
        QStringLiteral("#%1").arg(BackgroundColor & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    // Joined by hand because a QJsonObject would sort the keys. The background needs no escaping,
    // being "#" and hex digits; the logo and shell texts can hold anything and go through the JSON
    // writer.
    return QStringLiteral("{\"logo\":") + HtmlOptionsJsonText(LogoURL) + QStringLiteral(",\"background\":\"") +
           background + QStringLiteral("\",\"shell\":") + HtmlOptionsJsonText(ShellOS) +
           QStringLiteral(",\"showControlPanel\":") + b(ShowControlPanel) + QStringLiteral(",\"iOSGuide\":") +
           b(ShowIOSGuide) + QStringLiteral(",\"alwaysShowLinks\":") + b(AlwayDisplayLink) +
           QStringLiteral(",\"hoverShowLinks\":") + b(DisplayLinkWhenMouseOver) +
           QStringLiteral(",\"hoverShowRemarks\":") + b(DisplayRemarkWhenMouseOver) +
           QStringLiteral(",\"showComments\":") + b(DisplayMarkupCom) + QStringLiteral(",\"showQRCode\":") +
           b(ShowQRCode) + QStringLiteral(",\"hintLinks\":") + b(HintLinks) + QStringLiteral(",\"scrollRemarks\":") +
           b(ScrollRemarks) + QStringLiteral(",\"isShowAllPageNode\":") + b(IsShowAllPageNode) +
           QStringLiteral(",\"isShowPreviewTools\":") + b(IsShowPreviewTools) +
           QStringLiteral(",\"showRemarkFlag\":") + b(DisplayRemarkFlag) + u'}';
}
