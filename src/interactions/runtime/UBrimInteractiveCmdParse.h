#pragma once
// Command parsers: one parser per command run turns an interaction command,
// aimed at one target component, into property animations or a direct
// action, with procedures to run when the animations begin and end. A run
// that is not a recovery run records in the command the values that undo it;
// a recovery run plays those values instead of the parameters.
#include "components/core/UBrimComBase.h"
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "interactions/UBrimInteractiveData.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>


using TBrimAniList = QList<QPointer<TBrimFloatAni>>;
using TParserProc = std::function<void()>;

class TBrimInteractiveCmdParser
{
public:
    TBrimInteractiveCmdParser() = default;
    TBrimInteractiveCmdParser(const TBrimInteractiveCmdParser &) = delete;
    TBrimInteractiveCmdParser &operator=(const TBrimInteractiveCmdParser &) = delete;
    virtual ~TBrimInteractiveCmdParser() = default;

    TInteractiveCommand *Command = nullptr; // not owned
    QPointer<TBrimComponent> TargetCom;
    TParserProc DirectProc;
    TParserProc AniBeginProc;
    TParserProc AniEndProc;
    bool IsDoRecovery = false;

    // Fills the list with the animations of the run (their parent is the
    // target) or installs the direct procedure.
    void ParseCommand(TBrimAniList &AAniItems);
    // Raises the parser's error when the target is not of the kind the
    // command needs (a popup, hover panel or scroll view); nothing else.
    virtual void CheckTarget() const {}
    // Whether the command animates: its "AniInterpolation" is not 0. A
    // missing parameter (a "Terminate" read from a file) counts as 0.
    bool IsNeedAniWork() const;

    // Keeps the first value of each property for the end of the preview;
    // the first save after the preview started empties the earlier record.
    static void SaveInitialPropValues(TBrimComponent *ATarget, const QStringList &APropNames);
    // "X" -> "Position.X", "Y" -> "Position.Y", "ScaleX" -> "Scale.X",
    // "ScaleY" -> "Scale.Y", "Alpha" -> "Opacity"; others unchanged.
    static QString GetAniPropName(const QString &AShortName);
    // One animation per property with the command's timing and curve.
    // Raises "Invalid Params!" when names and values differ in number.
    void CreateFloatAnis(TBrimAniList &AAniItems, const QStringList &APropNames, const QList<double> &AToValues,
                         const QList<double> &AFromValues);

protected:
    virtual void doParseCommand(TBrimAniList &AAniItems) = 0;

    // Parameter values; a missing one reads as 0, false or empty, whatever
    // type it was stored with.
    QVariant Param(const QString &AName) const;
    double Num(const QString &AName) const;
    int Int(const QString &AName) const;
    bool Bool(const QString &AName) const;
    QVariant Recovery(const QString &AKey) const;
    double RecoveryNum(const QString &AKey) const;
    // A recovery run without a record from an earlier run has nothing to
    // undo.
    bool HasRecoveryRecord() const;
    void SetRecovery(const QList<TKeyValue> &AValues);
    // The end of a resize or a scale: the position (unless AMoves is false)
    // and a pair of values named ANames go from their first to their second
    // values, animated, or set at once by ASet.
    void MoveAndChangePair(TBrimAniList &AAniItems, bool AMoves, QPointF AFromPos, QPointF AToPos,
                           const std::array<const char *, 2> &ANames, QPointF AFrom, QPointF ATo,
                           void (*ASet)(TBrimComponent &, QPointF));
};

class TParser_CmdVisibility : public TBrimInteractiveCmdParser
{
protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdMove : public TBrimInteractiveCmdParser
{
protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdResizeState : public TBrimInteractiveCmdParser
{
protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdScaleState : public TBrimInteractiveCmdParser
{
protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdRotateState : public TBrimInteractiveCmdParser
{
public:
    // The centre of "CenterMode" as fractions of the size; a custom centre
    // on an empty side is the middle of that side.
    static QPointF RotationCentre(int ACenterMode, double ACustomX, double ACustomY, double AWidth, double AHeight);

protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdTerminate : public TBrimInteractiveCmdParser
{
protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdPopupState : public TBrimInteractiveCmdParser
{
public:
    void CheckTarget() const override;

protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdHover : public TBrimInteractiveCmdParser
{
public:
    void CheckTarget() const override;

protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdStackState : public TBrimInteractiveCmdParser
{
protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdScroll : public TBrimInteractiveCmdParser
{
public:
    void CheckTarget() const override;

protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdColor : public TBrimInteractiveCmdParser
{
protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdTextColor : public TBrimInteractiveCmdParser
{
protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

class TParser_CmdText : public TBrimInteractiveCmdParser
{
protected:
    void doParseCommand(TBrimAniList &AAniItems) override;
};

// Binds the thirteen parser classes to the rows of the command table.
void RegisterInteractiveCmdParsers();

// The fixed point of an anchor as fractions of the box, for the resize and
// the scale anchors (each numbered its own way).
QPointF ResizeAnchor(int AResizeDirection);
QPointF ScaleAnchor(int AScaleDirection);
