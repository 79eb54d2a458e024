/*
 * Keeps a JSON object in memory and mirrors it in one file. Open() loads that file and falls back
 * to the subclass's default JSON when it is missing, unreadable or damaged; Save() writes the
 * object through WriteFileAtomic. A damaged file is renamed before the defaults are written under
 * its old name.
 */
#include "talvik/TalvikOptionBase.h"

#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

QString SetAsideDamagedFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = fileName + QStringLiteral(".damaged-") + stamp;
    // A second file set aside within the same second gets "-2", the next one "-3".
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = fileName + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(fileName, aside))
        return QString();
    TLogger::GetInstance()->Warn(QStringLiteral("Unreadable file set aside: ") + aside);
    return aside;
}

bool ParseJsonObject(const QByteArray &bytes, nlohmann::ordered_json &out)
{
    // With exceptions off, a parse error comes back as a discarded value; arrays and plain values
    // are refused too.
    auto parsed = nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return false;
    out = std::move(parsed);
    return true;
}

TAppOptionBase::TAppOptionBase() = default;
TAppOptionBase::~TAppOptionBase() = default;

void TAppOptionBase::LoadDefaults()
{
    // ParseJsonObject leaves FData alone on failure, hence the empty object first.
    FData = nlohmann::ordered_json::object();
    ParseJsonObject(GetDefaultOptionJSON().toUtf8(), FData);
}

void TAppOptionBase::ResetToDefault()
{
    try {
        LoadDefaults();
        // The folder must exist, since WriteFileAtomic makes its temporary file there. A failed
        // save still leaves the defaults in memory.
        ForceFileDirectory(GetOptionFileName());
        Save();
    } catch (...) {
    }
}

void TAppOptionBase::Open()
{
    const QString fileName = GetOptionFileName();
    if (!QFileInfo::exists(fileName)) {
        ResetToDefault();
        return;
    }
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        f.close();
        if (ParseJsonObject(bytes, FData))
            return;
    } else {
        // Unreadable for now (permissions, locks): use the defaults and leave
        // the file alone.
        LoadDefaults();
        return;
    }
    SetAsideDamagedFile(fileName);
    ResetToDefault();
}

bool TAppOptionBase::Save()
{
    // dump() throws on text that is not valid UTF-8.
    try {
        return WriteFileAtomic(GetOptionFileName(), QByteArray::fromStdString(FData.dump(2)));
    } catch (...) {
        return false;
    }
}

void TAppOptionBase::Clear()
{
    FData = nlohmann::ordered_json::object();
}

QString TAppOptionBase::AsJSON(bool ident) const
{
    return QString::fromStdString(FData.dump(ident ? 2 : -1));
}
