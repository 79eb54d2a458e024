#pragma once
// Collections of favourite components, templates and pictures that older
// versions kept as plain folders ("Brimlake/libs" and "Brimlake2/libs" in the
// user's data home) become libraries of the signed-in user. Each converted
// folder gets the marker "compatible.dat" and is never converted again. The
// old folders are only read: apart from that marker nothing in them is
// written, moved or deleted.
#include <QString>
#include <QStringList>

#include <functional>

class TUserAssetsCompatible
{
public:
    QString UserEmail, UserID, UserName;

    // True when an unmerged version-1 collection or an unmarked version-2
    // collection exists.
    bool CanUpdateAsset() const;
    // Merges the version-1 collections into version 2, then converts every
    // unmarked version-2 collection. Always true; an error ends the run and
    // goes to the log.
    bool ExecUpdateAsset();
    // Lists the component files directly in ADirName (extension exactly
    // ".xml", not "index.xml") in its "index.xml", starting from AIndexData
    // when given. A file that cannot be read is left where it is and not
    // listed.
    static bool DoMakeCompatible_2_2(const QString &ADirName, const QString &AIndexData);
    // Rewrites the old template files of the folder as component data
    // files; true when at least one was rewritten.
    static bool DoMakeTemplateCompatible_2_2(const QString &ADirName);

    // The roots of the old collections and of the user's libraries.
    static QString VersionOneRoot();
    static QString VersionTwoRoot();
    QString UserLibRoot() const;

    // Called after each folder so that the window can repaint.
    std::function<void()> OnRepaint;
    // The IDs of the libraries made by the last run, in order.
    const QStringList &MadeLibs() const { return FMadeLibs; }

private:
    bool MergeVersionOne();
    bool ConvertFolder(const QString &AFolder, bool AIsTemplates);
    QString RegisterLib(const QString &AName);
    void Repaint() const;
    QStringList FMadeLibs;
};
