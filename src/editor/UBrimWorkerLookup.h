#pragma once
// Finding and creating components by group ID path: the IDs of the groups
// from the root group down to a group, separated by commas (or, when the text
// holds no ASCII comma, by full-width commas). Undo commands and selection
// restore address components this way.
#include <QList>
#include <QString>
#include <QStringList>

class TBrimComponent;
class TBrimGroup;

// Splits at "," or, when there is none, at the full-width comma; empty parts
// count as IDs.
QStringList SplitGroupIDPath(const QString &APath);

// An empty path names the root group. With a component ID the result is the
// direct child of that ID of the group found. When no group is found and
// ACreateIfNotExist is set, a new empty group is made in the active group.
TBrimComponent *GetComByGroupIDPath(TBrimGroup *ARootGroup, TBrimGroup *AActiveGroup, const QString &AGroupIDPath,
                                    const QString &AComID, bool ACreateIfNotExist);

// Creates the components of the XML (a root element holding "control"
// elements) at their stored places and z-orders in the group of the path
// (created when missing); the new components are appended to AComList.
void CreateComInSpecifiedGroup(TBrimGroup *ARootGroup, TBrimGroup *AActiveGroup, const QString &AGroupIDPath,
                               const QString &AComXML, QList<TBrimComponent *> *AComList);
