#include "interactions/UBrimInteractiveCmdFactory.h"

#include <array>

namespace {

struct TCmdRow
{
    const QString *Name;
    TBrimMessageID TitleKey;
    const char *FrameClass;
    bool IsFire;
};

const std::array<TCmdRow, 13> &Rows()
{
    using namespace InteractiveCmdNames;
    static const std::array<TCmdRow, 13> rows = {{
        {&Visibility, msgVisibility, "TFrame_CmdVisibility", false},
        {&Move, msgMove, "TFrame_CmdMove", false},
        {&Resize, msgResize, "TFrame_CmdResize", false},
        {&Scale, msgScale, "TFrame_CmdScale", false},
        {&Rotate, msgRotation, "TFrame_CmdRotate", false},
        {&Terminate, msgTerminate, "", false},
        {&PopupState, msgPopupStateChange, "TFrame_CmdPopup", true},
        {&Hover, msgHover, "TFrame_CmdHover", false},
        {&SwitchStack, msgSwitchContent, "TFrame_StackPanelSwitch", true},
        {&Scroll, msgScrollTo, "TFrame_CmdScroll", false},
        {&SetColor, msgSetColor, "TFrame_CmdColor", false},
        {&SetTextColor, msgSetTextColor, "TFrame_CmdColor", false},
        {&SetText, msgSetText, "TFrame_CmdText", false},
    }};
    return rows;
}

std::array<TBrimInteractiveCmdParserClass, 13> &ParserClasses()
{
    static std::array<TBrimInteractiveCmdParserClass, 13> classes{};
    return classes;
}

int IndexOf(const QString &AName)
{
    const auto &rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (*rows[i].Name == AName)
            return static_cast<int>(i);
    return -1;
}

} // namespace

int TInteractiveCommandFactory::Count()
{
    return static_cast<int>(Rows().size());
}

TInteractiveCommandMap TInteractiveCommandFactory::Row(int AIndex)
{
    const TCmdRow &r = Rows().at(static_cast<size_t>(AIndex));
    return {*r.Name, MessageStrs[r.TitleKey], QString::fromLatin1(r.FrameClass),
            ParserClasses()[static_cast<size_t>(AIndex)], r.IsFire};
}

QStringList TInteractiveCommandFactory::Names()
{
    QStringList names;
    for (const TCmdRow &r : Rows())
        names << *r.Name;
    return names;
}

QString TInteractiveCommandFactory::GetTitle(const QString &AName)
{
    const int i = IndexOf(AName);
    return i < 0 ? QString() : MessageStrs[Rows()[static_cast<size_t>(i)].TitleKey];
}

bool TInteractiveCommandFactory::IsFire(const QString &AName)
{
    const int i = IndexOf(AName);
    return i >= 0 && Rows()[static_cast<size_t>(i)].IsFire;
}

QString TInteractiveCommandFactory::GetFrameClass(const QString &AName)
{
    const int i = IndexOf(AName);
    return i < 0 ? QString() : QString::fromLatin1(Rows()[static_cast<size_t>(i)].FrameClass);
}

TBrimInteractiveCmdParserClass TInteractiveCommandFactory::GetParserClass(const QString &AName)
{
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : ParserClasses()[static_cast<size_t>(i)];
}

bool TInteractiveCommandFactory::RegisterParserClass(const QString &AName, TBrimInteractiveCmdParserClass AClass)
{
    const int i = IndexOf(AName);
    if (i < 0)
        return false;
    ParserClasses()[static_cast<size_t>(i)] = AClass;
    return true;
}
