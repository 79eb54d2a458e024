#pragma once
// The command table: the thirteen interaction commands, each with its display
// title, the class name of its editor frame, the parser that turns it into
// animations or a direct action, and whether the runtime reports it finished
// before it acts. The rows are fixed, so parser and frame look-ups work from
// the start; only the titles come from the interface language, read when
// asked, so they follow every language switch.
#include "pcommon/language/UMessageID.h"

#include <QString>
#include <QStringList>

#include <memory>

class TBrimInteractiveCmdParser;
// Makes a parser of one class; the runtime registers one per command.
using TBrimInteractiveCmdParserClass = std::unique_ptr<TBrimInteractiveCmdParser> (*)();

struct TInteractiveCommandMap
{
    QString Name;
    QString Title;
    // The class name of the editor frame ("" for "Terminate").
    QString FrameClass;
    TBrimInteractiveCmdParserClass ParserClass = nullptr;
    bool IsFire = false;
};

class TInteractiveCommandFactory
{
public:
    static int Count();
    static TInteractiveCommandMap Row(int AIndex);
    static QStringList Names();
    // Empty for a name the table does not hold (and before a language is
    // loaded).
    static QString GetTitle(const QString &AName);
    static bool IsFire(const QString &AName);
    static QString GetFrameClass(const QString &AName);
    // Null for a name the table does not hold or whose parser is not
    // registered.
    static TBrimInteractiveCmdParserClass GetParserClass(const QString &AName);
    // The runtime binds its parsers to the rows; false for an unknown name.
    static bool RegisterParserClass(const QString &AName, TBrimInteractiveCmdParserClass AClass);
};

// The command names, as stored in files.
namespace InteractiveCmdNames {
inline const QString Visibility = QStringLiteral("Change Visibility");
inline const QString Move = QStringLiteral("Move");
inline const QString Resize = QStringLiteral("Resize");
inline const QString Scale = QStringLiteral("Scale");
inline const QString Rotate = QStringLiteral("Rotate");
inline const QString Terminate = QStringLiteral("Terminate");
inline const QString PopupState = QStringLiteral("Popup State Change");
inline const QString Hover = QStringLiteral("Hover");
inline const QString SwitchStack = QStringLiteral("Switch Stack Panel");
inline const QString Scroll = QStringLiteral("Scroll Position");
inline const QString SetColor = QStringLiteral("Set Color");
inline const QString SetTextColor = QStringLiteral("Set Text Color");
inline const QString SetText = QStringLiteral("Set Text");
} // namespace InteractiveCmdNames
