/*
 * Keeps the rules of one role in two lists: rules on an operation alone, and rules on an operation
 * towards somebody of a given role. The derived classes add only the role itself, so a reader can
 * fill either kind through the common base.
 */
#pragma once
// The rules of one role as the permission table lists them.
#include "UOperationTypes.h"

#include <QList>

struct TSingleOperationItem
{
    int FState = 0; // 1 allows, anything else refuses
    TOperationName FOperation = soNone;
};

struct TToOtherOperationItem
{
    // The table reader fills one target, matching the kind of role; the other keeps its default.
    TEnterpriseRole FTargetTeamRole = erGuest;
    TEnterpriseProjectRole FTargetProjectRole = prMember;
    int FState = 0;
    TOperationName FOperation = soNone;
};

class TAbstractOperationData
{
public:
    virtual ~TAbstractOperationData() = default;
    QList<TToOtherOperationItem> &ToOtherList() { return FToOtherList; }
    QList<TSingleOperationItem> &SingleList() { return FSingleList; }
    const QList<TToOtherOperationItem> &ToOtherList() const { return FToOtherList; }
    const QList<TSingleOperationItem> &SingleList() const { return FSingleList; }

private:
    QList<TToOtherOperationItem> FToOtherList;
    QList<TSingleOperationItem> FSingleList;
};

class TTeamOperationData : public TAbstractOperationData
{
public:
    TEnterpriseRole Role = erGuest;
};

class TProjectOperationData : public TAbstractOperationData
{
public:
    TEnterpriseProjectRole Role = prMember;
};
