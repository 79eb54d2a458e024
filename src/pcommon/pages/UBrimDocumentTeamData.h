#pragma once
// Conversions of whole team project containers that need no open project.
#include <QBuffer>
#include <memory>

class QIODevice;

// A personal copy of a project container. No stream gives nothing; a
// container that is not a team project comes back as an unchanged copy; a
// team project is opened and written again as a personal project, with a new
// project ID when IsRestID. A team container that cannot be opened gives
// nothing. The copy is positioned at 0 and owned by the caller.
std::unique_ptr<QBuffer> TeamProjectExportPersonalProject(QIODevice *ATeamProjectStream, bool IsRestID);
