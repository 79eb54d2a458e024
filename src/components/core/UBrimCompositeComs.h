#pragma once
// A panel container whose children are the fixed parts of one widget: the
// class names its parts as (type ID, alias) pairs, creates them itself, and
// keeps the user from editing, moving, linking or deleting them one by one.
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroupExts.h"

#include <QStringList>

#include <memory>
#include <vector>

struct TChildMap
{
    QString TypeID;
    QString Alias;
};

class TBrimCompositeComBase : public TBrimPanelGroupBase, public ICompositeCom
{
    Q_OBJECT

public:
    using TBrimPanelGroupBase::TBrimPanelGroupBase;

    // (type ID, alias) pairs one after the other, appended to the map; an
    // odd count raises before anything is added.
    void SetChildComMap(const QStringList &APairs);
    const std::vector<TChildMap> &ChildMapList() const { return FChildMapList; }
    TBrimComponent *GetChildCom(const QString &AAlias);
    bool HasAllChildComs();

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;

    // ICompositeCom
    bool CanEditContentDirectly() override { return false; }
    bool CanTransToPopup() override { return true; }
    bool CanTransToMaster() override { return true; }

protected:
    void InitializeCom() override;
    bool IsCompositeCom() const override { return true; }
    // The parts draw the widget.
    void DrawCom(TCanvas &Canvas) override {}

private:
    std::vector<TChildMap> FChildMapList;
};
