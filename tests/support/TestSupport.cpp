#include "support/TestSupport.h"

#include "pcommon/language/UBrimLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brim::test {

QString FixturePath(const QString &relative)
{
    return QStringLiteral(BRIM_TESTS_DIR "/") + relative;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void EnsureInterfaceTexts()
{
    if (MessageStrs[msgOK].isEmpty())
        LanguageManager->LoadDefaultLanguage();
}

} // namespace brim::test
