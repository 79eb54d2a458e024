#pragma once
// The mind map's recycle bin: the pages that will be in the project's trash
// when the map is applied. Pages are dragged out of it onto nodes.
#include "libs/vxcoms/VXControlsList.h"

#include <QStringList>

class TBrimPage;
class TProjectManager;

class TTrashContent : public TVXListBox
{
    Q_OBJECT
public:
    explicit TTrashContent(QWidget *AParent = nullptr);

    void BuildFromProject(TProjectManager *AProjectManager);
    // Appends the IDs not listed yet; false for an empty list.
    bool RecycleNode(const QStringList &AIDs);
    void DragTrashNode(const QString &APageID);
    // Raises when a listed page is no longer in the project.
    void FreshTrash();
    // Every listed page, looked up in the project; raises when one is missing.
    QList<TBrimPage *> CheckNodes() const;
    const QStringList &TrashPageList() const { return FTrashPageList; }
    TBrimPage *FindPage(const QString &AID) const;
    // The drag data of items: the first item's page ID.
    QMimeData *mimeData(const QList<QListWidgetItem *> &AItems) const override;
    QStringList mimeTypes() const override;

protected:
    void dropEvent(QDropEvent *AEvent) override;

private:
    void AddItem(TBrimPage *APage);

    TProjectManager *FProjectManager = nullptr;
    QStringList FTrashPageList;
};
