/*
 * Holds the list of built-in languages, the loader's error texts in English and Chinese, and the
 * helpers that use them. The current set begins as a copy of the English one and is handed out as
 * a modifiable reference, so assigning to it changes what LoaderErrorText and FormatKeywordMissing
 * return from then on.
 */
#include "pcommon/language/ULanguageTypes.h"

#include <QRegularExpression>

const std::array<TBrimLanguageID, 4> &BuiltInLanguages()
{
    static const std::array<TBrimLanguageID, 4> list = {{
        {zh_CN, QStringLiteral("zh-CN"), QStringLiteral("简体中文")},
        {zh_TW, QStringLiteral("zh-TW"), QStringLiteral("繁體中文")},
        {en_US, QStringLiteral("en-US"), QStringLiteral("English")},
        {ja_JP, QStringLiteral("ja-JP"), QStringLiteral("日本語")},
    }};
    return list;
}

const TLoaderErrorTexts &LoaderErrorTextsEnglish()
{
    // The order must follow TLoaderErrorText, whose values index this array; the Chinese set has
    // the same order.
    static const TLoaderErrorTexts t = {
        QStringLiteral("Error loading default language."),
        QStringLiteral("Error switching language."),
        QStringLiteral("Error loading language type."),
        QStringLiteral("Language file not found."),
        QStringLiteral("String resource is missing"),
        QStringLiteral("Failed to load Brimlake string resource as the following resource is missing:"),
        QStringLiteral("Keyword: %s is missing"),
    };
    return t;
}

const TLoaderErrorTexts &LoaderErrorTextsChinese()
{
    static const TLoaderErrorTexts t = {
        QStringLiteral("加载默认语言出错"),
        QStringLiteral("Brimlake切换语言环境出错"),
        QStringLiteral("获取语言类型出错"),
        QStringLiteral("语言文件未找到"),
        QStringLiteral("字符串资源缺失"),
        QStringLiteral("获取Brimlake所需要的字符串资源失败，以下字符串资源缺失："),
        QStringLiteral("关键字:  %s 缺失"),
    };
    return t;
}

TLoaderErrorTexts &CurrentLoaderErrorTexts()
{
    static TLoaderErrorTexts current = LoaderErrorTextsEnglish();
    return current;
}

QString LoaderErrorText(TLoaderErrorText index)
{
    return CurrentLoaderErrorTexts()[size_t(index)];
}

// With the English texts the key "OK" gives "Keyword: OK is missing". A text without the
// placeholder is returned unchanged.
QString FormatKeywordMissing(const QString &key)
{
    QString text = LoaderErrorText(letKeywordMissing);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, key);
    return text;
}

bool IsValidLanguageKey(const QString &key)
{
    // "eo" and "en-US" match; "en_US", "a-b-c" and an empty key do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]+(-[A-Za-z]+)?$"));
    return re.match(key).hasMatch();
}
