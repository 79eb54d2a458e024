#pragma once
// The built-in table of role permissions, read once into rule lists.
#include "UBrimEnterprisePermissionType.h"

#include <QByteArray>

#include <memory>
#include <vector>

class TPermissionDocument
{
public:
    // Reads the built-in table.
    TPermissionDocument();
    // Reads the given table (for checks of the reader itself).
    explicit TPermissionDocument(const QByteArray &AXml);

    const std::vector<std::unique_ptr<TTeamOperationData>> &GetTeamList() const { return FTeamList; }
    const std::vector<std::unique_ptr<TProjectOperationData>> &GetProjectList() const { return FProjectList; }
    // False when the table could not be read; every check then refuses.
    bool IsLoaded() const { return FLoaded; }

    static QByteArray DefaultTable();

private:
    void Load(const QByteArray &AXml);

    std::vector<std::unique_ptr<TTeamOperationData>> FTeamList;
    std::vector<std::unique_ptr<TProjectOperationData>> FProjectList;
    bool FLoaded = false;
};
