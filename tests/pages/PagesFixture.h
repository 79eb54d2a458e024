/*
 * Keeps a whole document in memory, so page-tree tests can look directly at what was stored, which
 * pages were saved and which events were sent. Saving a page streams it into a buffer, files the
 * bytes in the store under the page's path and logs that path. The document owns its root modules
 * and names them while notifications are suspended. The title helpers flatten node lists into
 * string lists, so a tree level can be compared in one assertion.
 */
#pragma once
// An in-memory document for the document-model tests: a data store over a
// hash of byte arrays and a document that writes pages back into it.
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QHash>
#include <QStringList>
#include <memory>
#include <ostream>

class TMemoryDataStore : public IDocumentDataStore
{
public:
    QHash<QString, QByteArray> Entries;

    bool IsExist(const QString &APath) override { return Entries.contains(APath); }
    void LoadResource(const QString &APath, QIODevice &AStream) override
    {
        if (!Entries.contains(APath))
            throw EFileNotFoundError(QStringLiteral("No entry ") + APath);
        AStream.write(Entries.value(APath));
        // Writing leaves the position at the end, so a caller that reads next would get nothing
        // without this rewind. Sequential devices cannot seek and are left alone.
        if (!AStream.isSequential())
            AStream.seek(0);
    }
    void AddResource(const QString &APath, QIODevice &AStream) override
    {
        if (!AStream.isSequential())
            AStream.seek(0);
        // The rewind above means the whole content is stored wherever the caller left the
        // position; an entry with the same path is replaced.
        Entries.insert(APath, AStream.readAll());
    }
    void RemoveResource(const QString &APath) override { Entries.remove(APath); }
};

// Records what the project display would hear.
class TRecordingNotify : public IDocumentNotify
{
public:
    QStringList Events;
    void NotfiyAddNode(TBrimAbstractNode *n) override { Events << QStringLiteral("add:") + n->Title(); }
    // The flag is left out of the event, so two removals that differ only in it look the same in
    // the log.
    void NotifyRemoveNode(TBrimAbstractNode *n, bool f) override { Events << QStringLiteral("remove:") + n->Title(); }
    void NotifyMoveToTrashNode(TBrimAbstractNode *n, bool) override { Events << QStringLiteral("trash:") + n->Title(); }
    void NotifyModifiedChange(TBrimAbstractNode *n) override { Events << QStringLiteral("modified:") + n->Title(); }
    void NotifyTitleChange(TBrimAbstractNode *n) override { Events << QStringLiteral("title:") + n->Title(); }
    void NotifyNodeLockChange(TBrimAbstractNode *n) override { Events << QStringLiteral("lock:") + n->Title(); }
    void NotifyTrashChange() override { Events << QStringLiteral("trashchange"); }
};

class TTestDocument : public TBrimAbstractDocument
{
public:
    TTestDocument()
    {
        // Default titles come from the interface texts.
        if (MessageStrs[msgPage].isEmpty())
            LanguageManager->LoadDefaultLanguage();
        SuspendNotification();
        FMain = std::make_unique<TBrimMainModule>(this);
        FMain->SetTitle(QStringLiteral("Project"));
        FMaster = std::make_unique<TBrimMainMasterModule>(this);
        FMaster->SetTitle(QStringLiteral("Masters"));
        FTrash = std::make_unique<TBrimMainTrashModule>(this);
        FTrash->SetTitle(QStringLiteral("Trash"));
        RestartNotification();
    }
    // The resets run in the destructor body, so Store, Deleted and the logs still exist while the
    // nodes are destroyed.
    ~TTestDocument() override
    {
        // Nodes go before the loaded-page manager of the base class.
        FMain.reset();
        FMaster.reset();
        FTrash.reset();
    }

    TMemoryDataStore Store;
    TBrimDeletedNodesModule Deleted;
    QStringList SavedPaths;
    QStringList ResolvedPages;

    IDocumentDataStore *GetDocumentDataStore() override { return &Store; }
    TBrimMainModule *GetMainModule() const override { return FMain.get(); }
    TBrimMainMasterModule *GetMasterModule() const override { return FMaster.get(); }
    TBrimMainTrashModule *GetTrashModule() const override { return FTrash.get(); }
    // The getter is const but must hand out a mutable pointer. Deleted is a plain member, so
    // callers must not delete it.
    TBrimDeletedNodesModule *GetDeletedModule() const override { return const_cast<TBrimDeletedNodesModule *>(&Deleted); }
    void ResolvePageImagePaths(TBrimAbstractPage *APage) override { ResolvedPages << APage->ID(); }
    void SavePageToDataStore(TBrimAbstractPage *APage) override
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        APage->SaveToStream(buffer);
        Store.AddResource(APage->GetPath(), buffer);
        SavedPaths << APage->GetPath();
        // Recycling comes last, after the content has been streamed and the path has been used for
        // the store and the log.
        APage->RecyclePage();
    }

private:
    std::unique_ptr<TBrimMainModule> FMain;
    std::unique_ptr<TBrimMainMasterModule> FMaster;
    std::unique_ptr<TBrimMainTrashModule> FTrash;
};

// Titles of a node list, for compact assertions.
inline QStringList Titles(const QList<TBrimAbstractNode *> &nodes)
{
    QStringList t;
    for (TBrimAbstractNode *n : nodes)
        t << n->Title();
    return t;
}

// A QList of a derived pointer type does not convert to a QList of base pointers, so typed lists
// need this template.
template <typename T> QStringList TitlesOf(const QList<T *> &nodes)
{
    QStringList t;
    for (T *n : nodes)
        t << n->Title();
    return t;
}
