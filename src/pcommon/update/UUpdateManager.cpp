/*
 * Asks the service for a newer program version and carries the answer to one of two ends: a silent
 * download offered in a panel, or the update dialog. CheckUpdateRequest sends the request, and
 * HandleAnswer fills FUpdateEntity and compares versions. The download, the panel, the dialog and
 * RaiseInstall then all read that entity, so it must be filled before they run. Neither a silent
 * download nor the panel starts while FUpdateForm is set. Both ways end in RaiseInstall, which
 * calls OnInstallNotify once the file's SHA-256 digest has matched.
 */
#include "pcommon/update/UUpdateManager.h"

#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/update/FormUpdate.h"
#include "pcommon/update/FrameMinorVersionUpdate.h"
#include "resources/UAppUtils.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UPlatform.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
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
    // A missing "value", one that is no object and an empty one all look the same here and lead on
    // to "payload".
    QJsonObject value = AReply.value(QStringLiteral("value")).toObject();
    if (value.isEmpty())
        value = AReply.value(QStringLiteral("payload")).toObject();
    const QString version = value.value(QStringLiteral("version")).toString().trimmed();
    // Nothing has been written yet at this point, so a failed parse leaves the entity as the last
    // good answer made it.
    if (version.isEmpty())
        throw EConvertError(QStringLiteral("The update answer names no version."));
    Version = version;
    Message = AReply.value(QStringLiteral("message")).toString();
    DownloadURL = value.value(QStringLiteral("downloadURL")).toString();
    DownloadX64URL = value.value(QStringLiteral("x64DownloadURL")).toString();
    DownloadWebURL = value.value(QStringLiteral("pageURL")).toString();
    IsAutoUpdate = value.value(QStringLiteral("canAutoUpdate")).toBool();
    // A missing or non-integer number reads as 0 and becomes 1; 9 becomes 5.
    Stars = std::clamp(value.value(QStringLiteral("stars")).toInt(), 1, 5);
    MD5 = value.value(QStringLiteral("MD5")).toString();
    SHA256 = value.value(QStringLiteral("SHA256")).toString();
    VersionList.clear();
    for (const QJsonValue &v : value.value(QStringLiteral("newerVersions")).toArray()) {
        const QJsonObject o = v.toObject();
        TVersionEntity e;
        e.Version = o.value(QStringLiteral("version")).toString();
        e.UpdateTime = QDateTime::fromString(o.value(QStringLiteral("addTime")).toString(), Qt::ISODateWithMs);
        // The first format wants milliseconds; this second try takes times without them. A text
        // that fits neither leaves the time invalid, and the entry is still listed.
        if (!e.UpdateTime.isValid())
            e.UpdateTime = QDateTime::fromString(o.value(QStringLiteral("addTime")).toString(), Qt::ISODate);
        e.UpdateTime = e.UpdateTime.toUTC();
        e.UpdateRecord = o.value(QStringLiteral("updateLog")).toString().trimmed();
        VersionList.append(e);
    }
}

QString TUpdateEntity::InstallerFileName() const
{
    // QUrl::path leaves out the query and decodes percent signs before the split, so an encoded
    // slash separates folders too. A path "/files/setup.run" gives "setup.run"; one that ends in
    // "/" gives an empty name.
    const QString path = QUrl(DownloadURL).path();
    const QString name = path.section(QLatin1Char('/'), -1);
    // Only a plain name: the answer decides no folder of ours.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('\\'))
        || name.size() > 200)
        return {};
    // One control character or colon rejects the whole name; nothing is stripped or replaced, so
    // the caller gets either the published name or none.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c == QLatin1Char(':'))
            return {};
    return name;
}

namespace {
// Reads the file through the hash as a stream, so a large installer is not loaded into memory at
// once. A file that cannot be opened and a read that fails both give an empty text, which callers
// must not take for a digest.
QString UpdateFileDigest(const QString &AFileName, QCryptographicHash::Algorithm AAlgorithm)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(AAlgorithm);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
} // namespace

QString UpdateFileMD5(const QString &AFileName)
{
    return UpdateFileDigest(AFileName, QCryptographicHash::Md5);
}

QString UpdateFileSHA256(const QString &AFileName)
{
    return UpdateFileDigest(AFileName, QCryptographicHash::Sha256);
}

bool UpdateFileMatchesSHA256(const QString &AFileName, const QString &ASHA256)
{
    // toHex writes lower-case digits, hence the lowering here. SHA-256 has 32 bytes, so 64 digits;
    // the length test also keeps an empty published digest from equalling the empty result of an
    // unreadable file.
    const QString expected = ASHA256.trimmed().toLower();
    return expected.size() == 64 && UpdateFileSHA256(AFileName) == expected;
}

std::optional<int> CompareVersions(const QString &A, const QString &B)
{
    // At most nine digits per part, so that each part fits the 64-bit conversion below without
    // overflow.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})*$"));
    const QString a = A.trimmed();
    const QString b = B.trimmed();
    if (!dotted.match(a).hasMatch() || !dotted.match(b).hasMatch())
        return std::nullopt;
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    // Parts are compared as numbers from the left, and the first difference decides. "3.10"
    // against "3.9" compares 10 with 9 and gives 1, where a text comparison would say the
    // opposite; "3.6" against "3.6.0" gives 0.
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qlonglong x = i < pa.size() ? pa[i].toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Both 64-bit names, the ARM one included, ask for "x64"; any other name falls back to "x86".
QString UpdateArchitectureName(const QString &ACpuArchitecture)
{
    return ACpuArchitecture == QLatin1String("x86_64") || ACpuArchitecture == QLatin1String("arm64")
               ? QStringLiteral("x64")
               : QStringLiteral("x86");
}

TUpdateManager::TUpdateManager(QWidget *AMainForm, QObject *AParent) : QObject(AParent), FMainForm(AMainForm)
{
    // These are defaults a caller may replace. The panel and the dialog reach AskYesNo through
    // Ask, so a replacement also counts for those already open.
    AskYesNo = [](const QString &AText) {
        const int answer = TAlert::YesNo(AText);
        return answer == mrYes || answer == mrOk;
    };
    ShowError = [](const QString &AText) { TAlert::Ok(AText); };
}

TUpdateForm *TUpdateManager::UpdateForm() const { return qobject_cast<TUpdateForm *>(FUpdateForm.data()); }

TFrame_MinorVersionUpdate *TUpdateManager::MinorPanel() const
{
    return qobject_cast<TFrame_MinorVersionUpdate *>(FMinorPanel.data());
}

QString TUpdateManager::UpdateFolder() { return GetUpdateDir(); }

TUpdateManager::~TUpdateManager()
{
    // The panel and the dialog are children of the main window, not of this object, and their
    // callbacks capture this manager, as the download's do. They are deleted here so that none of
    // them can call into a destroyed manager. The pointers are null for objects that have gone
    // already.
    if (FDownloader)
        delete FDownloader.data();
    if (FUpdateForm)
        delete FUpdateForm.data();
    if (FMinorPanel)
        delete FMinorPanel.data();
}

bool TUpdateManager::Ask(const QString &AText) const
{
    // With no AskYesNo set the answer is no, so nothing is installed without a question.
    return AskYesNo && AskYesNo(AText);
}

bool TUpdateManager::RaiseInstall(const QString &AFileName)
{
    // An installer that is not the one the service published is never
    // offered for running; the user hears why nothing happens.
    if (!UpdateFileMatchesSHA256(AFileName, FUpdateEntity.SHA256)) {
        TLogger::GetInstance()->Error(
            QStringLiteral("The downloaded update does not match its published SHA-256 digest: ") + AFileName);
        if (ShowError)
            ShowError(MessageStrs[msgUpdateDownloadError]);
        return false;
    }
    // The digest goes along with the path so that the receiver can test the file again. The result
    // tells only that the digest matched; it is true even when no OnInstallNotify is set.
    if (OnInstallNotify)
        OnInstallNotify(AFileName, FUpdateEntity.SHA256);
    return true;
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
    // The manager may be gone when the time is up, hence the guarded pointer. CheckUpdate tests
    // FEnable and the option again then, so switching either off during the delay still stops the
    // check.
    CallByTimeOut(ADelay, [self = QPointer<TUpdateManager>(this)] {
        if (self)
            self->CheckUpdate(true);
    }, this);
}

void TUpdateManager::CheckUpdateRequest(bool IsLunchCheck)
{
    // Counted before the request goes out, so checks that fail are included.
    ++FCheckCount;
    const QString version = GetServiceSettings().ClientVersion;
    const THeaderParams params{
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("name"), QStringLiteral("Brimlake")),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("version"), version),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("platform"), QStringLiteral("linux")),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("mac"), UPlatform::GetPlatform()->GetMacAddress()),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("clientversion"), version),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("architecture"),
                                      UpdateArchitectureName(QSysInfo::currentCpuArchitecture())),
    };
    auto *http = new THTTP(this, TURLHelper::Endpoint(seCheckNewerVersion), params);
    http->ShowIndicator = !IsLunchCheck;
    // IsLunchCheck travels with the callbacks, because the answer arrives later and its handling
    // depends on who asked. Both callbacks must be set before Get.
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
    // Ignoring a version silences it at start-up only; a check the user asks for still offers it.
    const bool skipped = IsLunchCheck && FUpdateEntity.Version == GetAppOption()->Update.NoneAlertVersion;
    // Versions that cannot be compared count as 0 here, that is, as not newer. With 3.7 offered to
    // a 3.6.1 client the order is 1 and the update goes on.
    if (order.value_or(0) > 0 && !skipped) {
        if (IsLunchCheck && FUpdateEntity.IsAutoUpdate) {
            DoDownloadMinorVersionUpdateFile();
        } else {
            TLogger::GetInstance()->Debug(QStringLiteral("start major version update."));
            // A panel from an earlier check goes first, so that it does not stand beside the
            // dialog.
            if (FMinorPanel)
                delete FMinorPanel.data();
            ShowMajorVersionUpdate();
        }
    }
    // The same version (or none newer) changes nothing, asked for or not.
    emit CheckFinished();
}

void TUpdateManager::HandleFailure(const QString &AText, bool IsLunchCheck)
{
    // A failed check at start-up stays silent, since the user did not ask for it; CheckFinished is
    // emitted either way.
    if (!IsLunchCheck) {
        const QString text = AText.isEmpty() ? MessageStrs[msgConnectionNetworkError] : AText;
        TAlert::Ok(text);
    }
    emit CheckFinished();
}

void TUpdateManager::DoDownloadMinorVersionUpdateFile()
{
    // Never while another instance runs (it may be the one to install) or
    // while the update dialog is open.
    if ((ProcessCount && ProcessCount() > 1) || FUpdateForm)
        return;
    // This exit and the others before the download emit no MinorDownloadFinished; that signal
    // follows only a download that was really started.
    const QString name = FUpdateEntity.InstallerFileName();
    if (name.isEmpty() || !UHttpUtilsEx::IsWebAddress(FUpdateEntity.DownloadURL))
        return;
    const QString folder = UpdateFolder();
    const QString path = folder + QStringLiteral("/en_") + name;
    const QString md5 = FUpdateEntity.MD5.trimmed().toLower();
    // An installer left by an earlier run is offered at once when its MD5 still matches. Without a
    // published MD5 it is downloaded again, and the panel is not shown afterwards either.
    if (QFileInfo(path).isFile() && !md5.isEmpty() && UpdateFileMD5(path) == md5) {
        FMinorVersionFilename = path;
        ShowMinorVersionUpdate();
        return;
    }
    // One download at a time: as long as the earlier download object exists, a new start is
    // dropped.
    if (FDownloader)
        return;
    TLogger::GetInstance()->Info(QStringLiteral("start minor version update."));
    QDir().mkpath(folder);
    auto *download = new TFileDownload(this);
    FDownloader = download;
    // The MD5 is captured by value, so the finished file is tested against the answer that started
    // the download, even if another check has replaced FUpdateEntity meanwhile.
    download->Download(
        FUpdateEntity.DownloadURL, path,
        [this, md5](const QString &AWritten) {
            TLogger::GetInstance()->Info(QStringLiteral("download minor update version file success."));
            FMinorVersionFilename = AWritten;
            if (!md5.isEmpty() && UpdateFileMD5(AWritten) == md5)
                ShowMinorVersionUpdate();
            emit MinorDownloadFinished();
        },
        [this](const QString &) {
            TLogger::GetInstance()->Error(QStringLiteral("download minor update version file error."));
            emit MinorDownloadFinished();
        });
}

void TUpdateManager::ShowMinorVersionUpdate()
{
    // Tested again because the dialog may have opened, or the main window gone, while the download
    // ran.
    if (FUpdateForm || !FMainForm)
        return;
    if (FMinorPanel)
        delete FMinorPanel.data();
    auto *panel = new TFrame_MinorVersionUpdate(FMainForm);
    panel->AskYesNo = [this](const QString &AText) { return Ask(AText); };
    // The panel gets its entity and callbacks before AniShow makes it visible.
    panel->SetUpdateEntity(FUpdateEntity);
    panel->OnImmediateUpdate = [this] { DoImmediateUpdate(); };
    FMinorPanel = panel;
    panel->AniShow();
}

void TUpdateManager::DoImmediateUpdate()
{
    // The file may have been removed while the panel was waiting for an answer.
    if (!QFileInfo(FMinorVersionFilename).isFile())
        return;
    // Closed rather than deleted, because this runs inside the panel's own OnImmediateUpdate
    // callback.
    if (TFrame_MinorVersionUpdate *panel = MinorPanel())
        panel->Close();
    RaiseInstall(FMinorVersionFilename);
}

void TUpdateManager::ShowMajorVersionUpdate()
{
    if (FUpdateForm)
        return;
    TUpdateData &options = GetAppOption()->Update;
    if (FUpdateEntity.Version == options.MajorAlreadyDownloadVersion && QFileInfo(options.MajorAlreadyDownloadPath).isFile()) {
        // This version's installer came down through the dialog before.
        QString question = MessageStrs[msgUpdateInstallNowByStartup];
        question.replace(QStringLiteral("%s"), options.MajorAlreadyDownloadVersion);
        // A refusal and a digest mismatch both forget the stored installer, so the next check that
        // finds this version opens the dialog. After a yes the entry stays, and the question comes
        // again if the program is still the old version at the next check.
        if (!Ask(question) || !RaiseInstall(options.MajorAlreadyDownloadPath)) {
            options.MajorAlreadyDownloadVersion.clear();
            options.MajorAlreadyDownloadPath.clear();
            GetAppOption()->Save();
        }
        return;
    }
    auto *form = new TUpdateForm(FMainForm);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->AskYesNo = [this](const QString &AText) { return Ask(AText); };
    form->SetUpdateEntity(FUpdateEntity);
    FUpdateForm = form;
    connect(form, &QDialog::finished, this, [this, form](int AResult) {
        // Cleared first: the form still exists until its deferred deletion, and a set pointer
        // would block the panel and a new dialog.
        FUpdateForm = nullptr;
        // A finished download: install now, or keep it for the next start.
        const QString path = AResult == mrOk ? form->SavePath() : QString();
        if (!path.isEmpty() && OnInstallNotify) {
            TUpdateData &update = GetAppOption()->Update;
            if (Ask(MessageStrs[msgUpdateInstallNowByDownloadCompleted])) {
                RaiseInstall(path);
            } else {
                // ShowMajorVersionUpdate looks for this pair at a later check. It needs both the
                // same version and an existing file, so they are stored together.
                update.MajorAlreadyDownloadVersion = FUpdateEntity.Version;
                update.MajorAlreadyDownloadPath = path;
                GetAppOption()->Save();
            }
        }
        // Last, since the branches above still read the entity's version and digest.
        FUpdateEntity.Clear();
    });
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
}
