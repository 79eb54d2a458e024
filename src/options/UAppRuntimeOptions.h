#pragma once
// A process-wide bag of named values that lives only while the program runs
// (the editor is frozen, a link is being dragged...). Names are matched
// without regard to case; nothing is stored on disk.
#include <QString>
#include <QVariant>

class TAppRuntimeOptions
{
public:
    TAppRuntimeOptions() = delete;

    // The value under the name, or an invalid (unassigned) variant.
    static QVariant GetProperties(const QString &name);
    static void SetProperties(const QString &name, const QVariant &value);
    // True when the value under the name is the Boolean true.
    static bool IsTrue(const QString &name);
    // The class as JSON: an empty object, whatever the bag holds.
    static QString AsJSON();
    static void Clear();
};
