#pragma once
// The local template store: every template record the service listed, the
// category lists, and the index "index.xml" in the templates folder that
// keeps them between runs.
#include "UBrimAbstractTemplate.h"

#include <QList>
#include <memory>
#include <vector>

class TTemplateFileManager
{
public:
    // Makes the templates folder and reads the index.
    TTemplateFileManager();
    // Writes the index.
    ~TTemplateFileManager();
    TTemplateFileManager(const TTemplateFileManager &) = delete;
    TTemplateFileManager &operator=(const TTemplateFileManager &) = delete;

    // A record that cannot be read is skipped, not the rest; false when the
    // index is missing or does not parse.
    bool LoadIndex();
    // Written aside and moved over the index; a failure is logged.
    bool SaveIndex();
    static QString GetIndexFileName();

    void SetTemplateCategory(const QList<TTemplateTypeIDItem> &AList);
    void SetSampleCategory(const QList<TTemplateTypeIDItem> &AList);
    void SetPageCategory(const QList<TTemplateTypeIDItem> &AList);
    // Merges the service's list of one kind: unchanged records keep their
    // files, changed ones lose them, those no longer listed go. Records with
    // an unsafe ID are refused.
    void SetTemplateList(TBrimTemplateType ATemplateType, const QList<const TAbstractTemplate *> &AList);

    // -2 for the "All" text, -1 when no category has the title.
    int GetTemplateTypeIDByTitle(TTemplateCategory AType, const QString &ATitle) const;
    QString GetTemplateTypeTileByID(TTemplateCategory AType, int AID) const;

    const std::vector<std::unique_ptr<TAbstractTemplate>> &TemplateList() const { return FTemplateList; }
    QList<TAbstractTemplate *> TemplatesOfType(TBrimTemplateType AType) const;
    TAbstractTemplate *FindTemplate(TBrimTemplateType AType, const QString &AID) const;
    const QList<TTemplateTypeIDItem> &ProjectCategoryList() const { return FProjectCategoryList; }
    const QList<TTemplateTypeIDItem> &SampleCategoryList() const { return FSampleCategoryList; }
    const QList<TTemplateTypeIDItem> &PageFuncList() const { return FPageFuncList; }
    const QList<TTemplateTypeIDItem> &TemplateTypeList() const { return FTemplateTypeList; }

    // Dates in the index: ISO 8601 in UTC; older indexes wrote the local format.
    static QString DateToIndexText(const QDateTime &ATime);
    static QDateTime IndexTextToDate(const QString &AText, bool *AOk = nullptr);

private:
    void SetCategories(TTemplateCategory AKind, QList<TTemplateTypeIDItem> &AOwn,
                       const QList<TTemplateTypeIDItem> &AList);
    void AddCategory(QList<TTemplateTypeIDItem> &AOwn, const TTemplateTypeIDItem &AItem);
    static void DeleteTemplateFiles(const TAbstractTemplate &ARecord);

    std::vector<std::unique_ptr<TAbstractTemplate>> FTemplateList;
    QList<TTemplateTypeIDItem> FProjectCategoryList;
    QList<TTemplateTypeIDItem> FSampleCategoryList;
    QList<TTemplateTypeIDItem> FPageFuncList;
    QList<TTemplateTypeIDItem> FTemplateTypeList;
};
