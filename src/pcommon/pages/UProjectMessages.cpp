/*
 * Picks the loaded language's text or the English fallback, fills its placeholders and turns
 * exceptions into readable text.
 */
#include "UProjectMessages.h"

#include "talvik/TalvikError.h"

#include <QStringList>

QString ProjectMsg(TBrimMessageID AID, const char *AEnglish)
{
    const QString &text = MessageStrs[AID];
    return text.isEmpty() ? QString::fromUtf8(AEnglish) : text;
}

QString FormatMsg(const QString &AText, const QStringList &AArgs)
{
    QString result;
    int next = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        if (AText[i] == u'%' && i + 1 < AText.size() && AText[i + 1] == u's') {
            // Missing arguments become empty text and surplus ones are ignored: "%s-%s" with the
            // single argument "a" gives "a-". Inserted text is not scanned again.
            result += next < AArgs.size() ? AArgs[next] : QString();
            ++next;
            ++i;
            continue;
        }
        result += AText[i];
    }
    return result;
}

QString ErrorText(const std::exception &AError)
{
    if (auto *brim = dynamic_cast<const EBrimError *>(&AError))
        return brim->Message();
    return QString::fromUtf8(AError.what());
}
