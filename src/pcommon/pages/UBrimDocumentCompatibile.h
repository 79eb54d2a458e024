#pragma once
// Brings projects written by older versions of the program to the current
// forms: the index document step by step, then every page and master entry.
// The document runs these when it opens a project for writing.
#include "UBrimDocumentParams.h"

#include <QString>
#include <QStringList>
#include <pugixml.hpp>

// Rewrites an older index in memory, touching container entries where a step
// needs to. An index of the current version is left alone.
void UpgradeIndexData(pugi::xml_document &AIndex, TDocumentType ADocumentType, TDocumentOpenMode AOpenMode,
                      const QString &AWithoutExtensionFilename, IDocumentStrategy *AStrategy);
// Upgrades every page and master entry; answers the IDs of the pages that
// refer to pictures written outside the project. An entry whose upgrade
// fails is left as it was and listed (see TakeDamagedPageEntries).
QStringList UpgradeDocumentPages(IDocumentStrategy *AStrategy, TDocumentUpdateProgressCallback AProgress);
// The conversion of page entries written by index versions up to 1.5.
void UpgradeLegacyPageEntries(IDocumentStrategy *AStrategy);
// Moves deleted nodes of a team index from the trees into "deletes".
void ExtractDeletedNodes(pugi::xml_document &AIndex);

// The entries the page upgrades since the last call left unconverted
// because they are damaged; the list is emptied.
QStringList TakeDamagedPageEntries();

// The index steps in ladder order, and one step on its own.
QStringList IndexUpgradeStepVersions();
bool RunIndexUpgradeStep(const QString &AStep, pugi::xml_document &AIndex, TDocumentType ADocumentType,
                         TDocumentOpenMode AOpenMode, const QString &AWithoutExtensionFilename,
                         IDocumentStrategy *AStrategy);

// Hands these routines to the project document.
void InstallDocumentUpgrade();
