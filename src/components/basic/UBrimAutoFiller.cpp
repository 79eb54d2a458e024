/*
 * Keeps one list of sample lines for the whole program, filled on first use, from which MakeText
 * draws at random.
 */
#include "components/basic/UBrimAutoFiller.h"

#include "resources/UAppUtils.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace UBrimAutoFiller {

namespace {
// Set before the loading starts, because LoadSampleParagraphs calls SampleParagraphs to reach the
// list and would otherwise recurse without end.
bool GLoaded = false;
}

QStringList &SampleParagraphs()
{
    static QStringList list;
    if (!GLoaded) {
        GLoaded = true;
        LoadSampleParagraphs(QDir(GetDatDir()).filePath(QStringLiteral("paraDemo.dat")));
    }
    return list;
}

void LoadSampleParagraphs(const QString &AFileName)
{
    // When this is called first, the flag keeps SampleParagraphs from reading the default file as
    // well.
    GLoaded = true;
    QStringList &list = SampleParagraphs();
    list.clear();
    QFile file(AFileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Splitting empty text gives one empty entry, which the step below removes.
    list = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another.
    if (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
}

} // namespace UBrimAutoFiller

QString TBrimAutoFillTexter::MakeText()
{
    const QStringList &list = UBrimAutoFiller::SampleParagraphs();
    if (list.isEmpty())
        return QString();
    // The upper bound is exclusive: with 5 lines, bounded(4) gives 0 to 3. A single line is used
    // itself.
    const int index = list.size() > 1 ? static_cast<int>(QRandomGenerator::global()->bounded(
                                            static_cast<quint32>(list.size() - 1)))
                                      : 0;
    return list.at(index) + QStringLiteral("\r\n");
}
