#pragma once
// The vocabulary of the editor message bus: each class says that one kind of
// change has just happened to the component or group it is dispatched on.
// Messages carry data only; the listener reads everything else from Sender.
#include "editor/messages/UBrimDispatcher.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TBrimComponent;
class TBrimGroup;
class TBrimComState;
struct TAutoFitParams;
class IAutoFitCom;

// How components created from XML get their z-order. Declared with the bus,
// which sits below the component core, so that messages can carry it.
enum class TCreateComFromXMLZOrderMode { zmForceEqual, zmReference, zmAuto, zmReferenceEx, zmForceEqualEx };

// Moving the selected children of a group in z-order.
enum class TComsZOrderMode { CzBringToFront, CzSendToBack, CzBringForward, CzBringBackward };

// Applies an auto-fill to another component.
using TAutoFitOneComEvent = std::function<void(IAutoFitCom *Sender, const TAutoFitParams &AAutoFitParams,
                                               bool IsAddUndo)>;

class TBrimComPropertyChangeMessage : public TBrimCustomMessage
{
public:
    TBrimComPropertyChangeMessage(const QString &APropName, const QVariant &APropValue, TBrimComState *AState,
                                  bool AIsForceApply)
        : FPropName(APropName), FPropValue(APropValue), FState(AState), FIsForceApply(AIsForceApply)
    {
    }
    const QString &PropName() const { return FPropName; }
    const QVariant &PropValue() const { return FPropValue; }
    TBrimComState *State() const { return FState; }
    bool IsForceApply() const { return FIsForceApply; }

private:
    QString FPropName;
    QVariant FPropValue;
    TBrimComState *FState;
    bool FIsForceApply;
};

class TBrimComBoundsChangeMessage : public TBrimCustomMessage
{
};

class TBrimCreateNewComMessage : public TBrimCustomMessage
{
public:
    TBrimCreateNewComMessage(TBrimGroup *AGroup, TBrimComponent *ANewCom) : FGroup(AGroup), FNewCom(ANewCom) {}
    TBrimGroup *Group() const { return FGroup; }
    TBrimComponent *NewCom() const { return FNewCom; }

private:
    TBrimGroup *FGroup;
    TBrimComponent *FNewCom;
};

class TBrimCreateComsFromXMLMessage : public TBrimCustomMessage
{
public:
    TBrimCreateComsFromXMLMessage(const QString &AXMLStr, const QPointF &APos,
                                  TCreateComFromXMLZOrderMode AZorderMode)
        : FXMLStr(AXMLStr), FPoint(APos), FZorderMode(AZorderMode)
    {
    }
    const QString &XMLStr() const { return FXMLStr; }
    const QPointF &Point() const { return FPoint; }
    TCreateComFromXMLZOrderMode ZorderMode() const { return FZorderMode; }

private:
    QString FXMLStr;
    QPointF FPoint;
    TCreateComFromXMLZOrderMode FZorderMode;
};

// Declared for the bus vocabulary; the editor switches it off and on around
// grouping but never dispatches it.
class TBrimComRemovedMessage : public TBrimCustomMessage
{
public:
    explicit TBrimComRemovedMessage(const QStringList &AComRepeatIDList) : FComRepeatIDList(AComRepeatIDList) {}
    const QStringList &ComRepeatIDList() const { return FComRepeatIDList; }

private:
    QStringList FComRepeatIDList;
};

class TBrimComRemovedFromRepeaterMessage : public TBrimCustomMessage
{
public:
    explicit TBrimComRemovedFromRepeaterMessage(const QList<TBrimComponent *> *AComList) : FComList(AComList) {}
    // Not owned; valid during the dispatch only.
    const QList<TBrimComponent *> *ComList() const { return FComList; }

private:
    const QList<TBrimComponent *> *FComList;
};

class TBrimGroupMessage : public TBrimCustomMessage
{
public:
    TBrimGroupMessage(TBrimGroup *ANewGroup, const QList<TBrimComponent *> *AComList)
        : FComList(AComList), FNewGroup(ANewGroup)
    {
    }
    // Not owned; the sender frees it after the dispatch.
    const QList<TBrimComponent *> *ComList() const { return FComList; }
    TBrimGroup *NewGroup() const { return FNewGroup; }

private:
    const QList<TBrimComponent *> *FComList;
    TBrimGroup *FNewGroup;
};

class TBrimUnGroupMessage : public TBrimCustomMessage
{
public:
    TBrimUnGroupMessage(const QString &AParentGroupRepeatID, const QString &AUnGroupRepeatID)
        : FParentGroupRepeatID(AParentGroupRepeatID), FUnGroupRepeatID(AUnGroupRepeatID)
    {
    }
    const QString &ParentGroupRepeatID() const { return FParentGroupRepeatID; }
    const QString &UnGroupRepeatID() const { return FUnGroupRepeatID; }

private:
    QString FParentGroupRepeatID;
    QString FUnGroupRepeatID;
};

class TBrimGroupChangeComsZOrderMessage : public TBrimCustomMessage
{
public:
    explicit TBrimGroupChangeComsZOrderMessage(TComsZOrderMode AZorderMode) : FZorderMode(AZorderMode) {}
    TComsZOrderMode ZorderMode() const { return FZorderMode; }

private:
    TComsZOrderMode FZorderMode;
};

class TBrimComZOrderChangedMessage : public TBrimCustomMessage
{
public:
    explicit TBrimComZOrderChangedMessage(int ANewZOrder) : FNewZOrder(ANewZOrder) {}
    int NewZOrder() const { return FNewZOrder; }

private:
    int FNewZOrder;
};

class TBrimComStateChangedMessage : public TBrimCustomMessage
{
public:
    explicit TBrimComStateChangedMessage(TBrimComState *AState) : FState(AState) {}
    TBrimComState *State() const { return FState; }

private:
    TBrimComState *FState;
};

class TBrimGroupEditChangedMessage : public TBrimCustomMessage
{
public:
    TBrimGroupEditChangedMessage(bool AIsEdit, TBrimGroup *ANextGroup) : FIsEdit(AIsEdit), FNextGroup(ANextGroup) {}
    bool IsEdit() const { return FIsEdit; }
    TBrimGroup *NextGroup() const { return FNextGroup; }

private:
    bool FIsEdit;
    TBrimGroup *FNextGroup;
};

class TBrimArrowPointChangedMessage : public TBrimCustomMessage
{
public:
    TBrimArrowPointChangedMessage(const QPointF &AStartPoint, const QPointF &AEndPoint, const QPointF &AControlPoint)
        : FStartPoint(AStartPoint), FEndPoint(AEndPoint), FControlPoint(AControlPoint)
    {
    }
    const QPointF &StartPoint() const { return FStartPoint; }
    const QPointF &EndPoint() const { return FEndPoint; }
    const QPointF &ControllPoint() const { return FControlPoint; }

private:
    QPointF FStartPoint;
    QPointF FEndPoint;
    QPointF FControlPoint;
};

// The parameters are copied; their type is completed by the auto-fill code,
// which is where this message is created.
class TBrimAutoFitMessage : public TBrimCustomMessage
{
public:
    template <class P = TAutoFitParams>
    TBrimAutoFitMessage(const P &AAutoFitParams, TAutoFitOneComEvent AAutoFitMethod)
        : FAutoFitParams(std::make_shared<const P>(AAutoFitParams)), FAutoFitMethod(std::move(AAutoFitMethod))
    {
    }
    const TAutoFitParams &AutoFitParams() const { return *FAutoFitParams; }
    const TAutoFitOneComEvent &AutoFitMethod() const { return FAutoFitMethod; }

private:
    std::shared_ptr<const TAutoFitParams> FAutoFitParams;
    TAutoFitOneComEvent FAutoFitMethod;
};
