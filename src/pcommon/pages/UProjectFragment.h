#pragma once
// Page fragments (".bx"): chosen pages and folders of one project, with the
// masters they use and the project's parameters, in a small project container
// of their own; exported from the tree's selection and imported under the
// selected page or folder. The same export of every page builds the package
// with which a project is uploaded as a template.
#include "UBrimDocument.h"

#include <QString>
#include <memory>

class TProjectManager;
class TBrimZipFile;

inline const QString BrimFragmentExtension = QStringLiteral(".bx");

class TProjectFragment
{
public:
    explicit TProjectFragment(TProjectManager *AManager) : FManager(AManager) {}

    void ExportFragment();
    void ExportFragmentThrowError(const QString &AFileName);
    void ExportEveryPageFragment(TBrimZipFile &AZip);
    void ImportFragment();
    void ImportFragment(const QString &AFilePath);

    // Pages in the package order: the tree depth first, children before their page.
    QList<TBrimPage *> PackagePageOrder() const;
    // Writes the template package (fragments, images, page list, the project
    // file) to a new file in the temp folder and answers its path.
    QString BuildTemplatePackage();

private:
    std::unique_ptr<TBrimDocument> NewFragmentDocument() const;
    void AddMastersOfPage(TBrimDocument &AFragment, TBrimPage *APage) const;
    void AddMastersBelow(TBrimDocument &AFragment, TBrimAbstractNode *ANode) const;
    QByteArray WriteFragment(TBrimDocument &AFragment) const;
    void DoImportFragment(const QString &AFilePath);

    TProjectManager *FManager;
};
