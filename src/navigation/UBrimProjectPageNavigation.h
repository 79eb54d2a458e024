/*
 * Keeps two separate stacks of page IDs, one for each direction. Taking an ID off one does not put
 * anything on the other, so the caller records the page being left with the Set methods.
 */
#pragma once
// Back and forward history of the pages opened in one project tree. Pages are
// kept by ID only, so an entry survives renames and moves.
#include <QString>
#include <QStringList>

class TPageNavigation
{
public:
    // Applies to each list separately; the 51st entry pushes out the oldest.
    static constexpr int MaxEntries = 50;

    bool CanNext() const { return !FNextPageList.isEmpty(); }
    bool CanPrevious() const { return !FPreviousPageList.isEmpty(); }

    // Adds an entry despite its name, and repeated IDs are kept.
    void SetLastOpenPage(const QString &ALastOpenPageID) { Push(FPreviousPageList, ALastOpenPageID); }
    void SetNextOpenPage(const QString &ANextOpenPageID) { Push(FNextPageList, ANextOpenPageID); }
    // Removes the entry it returns; with no history left it returns an empty string.
    QString GetPreviousPageID() { return Pop(FPreviousPageList); }
    QString GetNextPageID() { return Pop(FNextPageList); }
    void RemovePreviousPage(const QString &APageID, bool IsRemoveAll) { Remove(FPreviousPageList, APageID, IsRemoveAll); }
    void RemoveNextPage(const QString &APageID, bool IsRemoveAll) { Remove(FNextPageList, APageID, IsRemoveAll); }
    void RemovePage(const QString &APageID);

    const QStringList &PreviousPages() const { return FPreviousPageList; }
    const QStringList &NextPages() const { return FNextPageList; }

private:
    static void Push(QStringList &AList, const QString &AID);
    static QString Pop(QStringList &AList);
    static void Remove(QStringList &AList, const QString &AID, bool IsRemoveAll);

    QStringList FNextPageList;
    QStringList FPreviousPageList;
};
