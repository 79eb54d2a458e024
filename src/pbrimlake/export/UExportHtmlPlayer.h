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
//   "app/manifest.js"  "window.brimPlayerData=" and the manifest JSON.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class TBrimDocument;

using THtmlPlayerMembers = QList<QPair<QString, QByteArray>>;

class THtmlPlayerExport
{
public:
    THtmlPlayerExport() = delete;
    // Every page of the open document. A page that cannot be loaded is left
    // out of the manifest (the player shows it as missing). Pictures obey
    // the picture size limit. Needs the widget classes and the component
    // catalogue.
    static THtmlPlayerMembers Build(TBrimDocument *ADoc);
    // The same for a project file held in memory (the package's source).
    static THtmlPlayerMembers BuildFromProject(const QByteArray &AProjectBytes, const QString &AName);
    // A file-name part made of letters, digits, "-" and "_" only.
    static QString SafeName(const QString &AText);
};
