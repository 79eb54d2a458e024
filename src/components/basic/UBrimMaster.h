#pragma once
// A master placed on a page. It stores only which master of the project it
// shows; its children are copied from the master whenever the page is built,
// and a master missing from the project is rebuilt from the instance's own
// stored content.
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroupExts.h"

class TBrimMaster : public TBrimCreateChildableGroup, public IBrimMasterInstance
{
    Q_OBJECT

public:
    using TBrimCreateChildableGroup::TBrimCreateChildableGroup;

    // IBrimMasterInstance; master ID and name are not published, so the
    // property panel shows no rows for them.
    QString GetMasterID() const override { return FMasterID; }
    void SetMasterID(const QString &AValue) override { FMasterID = AValue; }
    const QString &MasterName() const { return FMasterName; }

    // 10 x 10 while empty.
    QSizeF GetMinSize() const override;
    void doInitNewCom() override;
    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

    // The largest width or height an instance takes from its master.
    static constexpr int MaxSide = 6000;

protected:
    void InitializeCom() override;
    void DoSetPropInitiaToInspector() override;
    void DrawSelection(TCanvas &Canvas) override;

private:
    TAlphaColor MasterFrameColor() const;
    QString FMasterID;
    QString FMasterName;
};
