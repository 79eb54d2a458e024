#include "pcommon/update/UUpdateManager.h"

#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/update/FormUpdate.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSysInfo>
#include <QWidget>

void TUpdateEntity::Clear()
{
    VersionList.clear();
    Version.clear();
    DownloadURL.clear();
    DownloadWebURL.clear();
    Message.clear();
}

void TUpdateEntity::ParseWebSource(const QJsonObject &AReply)
{
    QJsonObject value = AReply.value(QStringLiteral("value")).toObject();
    if (value.isEmpty())
        value = AReply.value(QStringLiteral("payload")).toObject();
    const QString version = value.value(QStringLiteral("version")).toString().trimmed();
    if (version.isEmpty())
        throw EConvertError(QStringLiteral("The update answer names no version."));
    Version = version;
    Message = AReply.value(QStringLiteral("message")).toString();
    DownloadURL = value.value(QStringLiteral("downloadURL")).toString();
    DownloadX64URL = value.value(QStringLiteral("x64DownloadURL")).toString();
    DownloadWebURL = value.value(QStringLiteral("pageURL")).toString();
    IsAutoUpdate = value.value(QStringLiteral("canAutoUpdate")).toBool();
    Stars = std::clamp(value.value(QStringLiteral("stars")).toInt(), 1, 5);
    MD5 = value.value(QStringLiteral("MD5")).toString();
    VersionList.clear();
    for (const QJsonValue &v : value.value(QStringLiteral("newerVersions")).toArray()) {
        const QJsonObject o = v.toObject();
        TVersionEntity e;
        e.Version = o.value(QStringLiteral("version")).toString();
        e.UpdateTime = QDateTime::fromString(o.value(QStringLiteral("addTime")).toString(), Qt::ISODateWithMs);
        if (!e.UpdateTime.isValid())
            e.UpdateTime = QDateTime::fromString(o.value(QStringLiteral("addTime")).toString(), Qt::ISODate);
        e.UpdateTime = e.UpdateTime.toUTC();
        e.UpdateRecord = o.value(QStringLiteral("updateLog")).toString().trimmed();
        VersionList.append(e);
    }
}

std::optional<int> CompareVersions(const QString &A, const QString &B)
{
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})*$"));
    const QString a = A.trimmed();
    const QString b = B.trimmed();
    if (!dotted.match(a).hasMatch() || !dotted.match(b).hasMatch())
        return std::nullopt;
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qlonglong x = i < pa.size() ? pa[i].toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString UpdateArchitectureName(const QString &ACpuArchitecture)
{
    return ACpuArchitecture == QLatin1String("x86_64") || ACpuArchitecture == QLatin1String("arm64")
               ? QStringLiteral("x64")
               : QStringLiteral("x86");
}

TUpdateManager::TUpdateManager(QWidget *AMainForm, QObject *AParent) : QObject(AParent), FMainForm(AMainForm) {}

TUpdateForm *TUpdateManager::UpdateForm() const { return qobject_cast<TUpdateForm *>(FUpdateForm.data()); }

TUpdateManager::~TUpdateManager()
{
    if (FUpdateForm)
        delete FUpdateForm.data();
}

void TUpdateManager::CheckUpdate(bool IsLunchCheck)
{
    if (!FEnable)
        return;
    if (IsLunchCheck && !GetAppOption()->Update.IsCheckUpdate)
        return;
    CheckUpdateRequest(IsLunchCheck);
}

void TUpdateManager::CheckUpdateForDelay(int ADelay)
{
    if (!FEnable)
        return;
    CallByTimeOut(ADelay, [self = QPointer<TUpdateManager>(this)] {
        if (self)
            self->CheckUpdate(true);
    }, this);
}

void TUpdateManager::CheckUpdateRequest(bool IsLunchCheck)
{
    ++FCheckCount;
    const QString version = GetServiceSettings().ClientVersion;
    // No computer address goes with the check: the service needs none.
    const THeaderParams params{
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("name"), QStringLiteral("Brimlake")),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("version"), version),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("platform"), QStringLiteral("linux")),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("architecture"),
                                      UpdateArchitectureName(QSysInfo::currentCpuArchitecture())),
    };
    auto *http = new THTTP(this, TURLHelper::Endpoint(seCheckNewerVersion), params);
    http->ShowIndicator = !IsLunchCheck;
    http->OnSuccess = [this, IsLunchCheck](const QJsonObject &AReply) { HandleAnswer(AReply, IsLunchCheck); };
    http->OnFail = [this, IsLunchCheck](const QString &AText) { HandleFailure(AText, IsLunchCheck); };
    http->Get();
}

void TUpdateManager::HandleAnswer(const QJsonObject &AReply, bool IsLunchCheck)
{
    try {
        FUpdateEntity.ParseWebSource(AReply);
    } catch (const EBrimError &e) {
        HandleFailure(e.Message(), IsLunchCheck);
        return;
    }
    // Only a version above our own is offered; an older or unreadable one
    // (a service rolled back, a damaged answer) is not.
    const std::optional<int> order = CompareVersions(FUpdateEntity.Version, GetServiceSettings().ClientVersion);
    const bool skipped = IsLunchCheck && FUpdateEntity.Version == GetAppOption()->Update.NoneAlertVersion;
    if (order.value_or(0) > 0 && !skipped)
        ShowMajorVersionUpdate();
    else if (!IsLunchCheck && order)
        // Asked for, the check says what it found; at start-up it stays quiet.
        TToast::ShowToast(MessageStrs[msgUpdateIsLatestVersion]);
    emit CheckFinished();
}

void TUpdateManager::HandleFailure(const QString &AText, bool IsLunchCheck)
{
    if (!IsLunchCheck) {
        const QString text = AText.isEmpty() ? MessageStrs[msgConnectionNetworkError] : AText;
        TAlert::Ok(text);
    }
    emit CheckFinished();
}

void TUpdateManager::ShowMajorVersionUpdate()
{
    if (FUpdateForm)
        return;
    auto *form = new TUpdateForm(FMainForm);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->SetUpdateEntity(FUpdateEntity);
    FUpdateForm = form;
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
}
