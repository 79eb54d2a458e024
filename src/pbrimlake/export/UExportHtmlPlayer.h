#pragma once
// What the HTML package's player needs beyond the page documents: a picture
// of every component of every page, drawn by our own renderer, and a script
// manifest with their geometry, nesting, stacking order and picture names.
//
// Members written:
//   "app/img/<page>/<component>.png"  a component without its children;
//   "app/img/<page>/<component>-<n>.png"  the look a "Set Color", "Set Text
//       Color" or "Set Text" command gives it, and the bare look (no text)
//       of text inputs and of text that commands change;
//   "app/img/<page>/frame.png"  the device shell behind the page, and
//       "frame-over.png" what the preview draws over the page (the notch);
//   "app/manifest.js"  "window.brimPlayerData=" and the manifest JSON.
#include "resources/UBrimTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class TBrimDocument;

using THtmlPlayerMembers = QList<QPair<QString, QByteArray>>;

// The look of the shell around phone and tablet pages; the defaults are the
// editor's outline.
struct THtmlPlayerShell
{
    TShellOS OS = SoAndroid;
    TShellDrawMode DrawMode = SmWireframe;
};

class THtmlPlayerExport
{
public:
    THtmlPlayerExport() = delete;
    // Every page of the document. A page that cannot be loaded is left out
    // of the manifest (the player shows it as missing). Pictures obey the
    // picture size limit. Phone and tablet pages taller than their screen
    // are laid out in the document as the preview shows them (screen-high,
    // their clip area a scroll view): pass a copy of the project. Needs the
    // widget classes and the component catalogue.
    static THtmlPlayerMembers Build(TBrimDocument *ADoc, const THtmlPlayerShell &AShell = {});
    // The same for a project file held in memory (the package's source).
    static THtmlPlayerMembers BuildFromProject(const QByteArray &AProjectBytes, const QString &AName,
                                               const THtmlPlayerShell &AShell = {});
    // The device the settings' shell name asks for ("iPhone", "Android",
    // "iPad", "Tablet") in the given draw mode; any other name keeps the
    // editor's outline.
    static THtmlPlayerShell ShellOf(const QString &AName, TShellDrawMode ADrawMode);
    // A file-name part made of letters, digits, "-" and "_" only.
    static QString SafeName(const QString &AText);
};
