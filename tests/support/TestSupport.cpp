#include "support/TestSupport.h"

#include "pcommon/language/UBrimLanguage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>
#include <sstream>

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

std::string RawXml(const pugi::xml_node &node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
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
