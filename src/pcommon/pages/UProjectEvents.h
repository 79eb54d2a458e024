/*
 * Declares the parts that join the document to the user interface. The document calls
 * TDocumentNotify and TDocumentUpdateNotify; the first passes node events through the manager to
 * TProjectEventAdapter, which forwards them to one receiver. The four classes built with a
 * TProjectManager keep it as a plain pointer, so it must outlive them.
 */
#pragma once
// The event adapter through which the main window hears of the open project,
// the receivers of the document's change and upgrade notifications, and the
// page-properties service.
#include "UBrimAbstractDocument.h"
#include "UBrimProjectDisplay.h"

#include <QSize>

class TProjectManager;

// Forwards to the registered receiver; everything is dropped without one.
class TProjectEventAdapter : public IProjectEvents
{
public:
    explicit TProjectEventAdapter(TProjectManager *AManager) : FProjectManager(AManager) {}
    // One receiver at a time: a later call replaces the earlier one, and null ends forwarding. The
    // receiver is not owned, so it must be taken out before it is destroyed.
    void RegisterEvents(IProjectSimpleEvents *AReceiver) { FProjectEvent = AReceiver; }
    IProjectSimpleEvents *Receiver() const { return FProjectEvent; }

    void DoProjectPageChangeEvent(TBrimAbstractPage *APage, TPageChangeMode AMode) override;
    bool DoProjectBeforeSaveAs(const QString &AFileName) override;
    void DoProjectAfterSaveAs(const QString &AOldFileName) override;
    void DoProjectMasterMouseEvent(void *ASender, TMasterMouseEvent AEvent) override;
    void DoProjectCreateMasterEvent(TBrimMasterPage *AMaster) override;
    void DoProjectPageEvent(TBrimAbstractNode *ANode, TBrimPageEvent AEvent) override;
    void DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AStorageType) override;
    void DoProjectBuildPageThumbEvent() override;
    void DoProjectModifiedChangeEvent() override;
    void DoProjectCloseEvent() override;
    void DoProjectReloadEvent(TProjectReloadEvent AEvent) override;
    void DoProjectClearCurrentPageEvent() override;
    void DoProjectCreateImagePageEvent(TBrimAbstractPage *APage, const QString &AFileName) override;
    void DoPageSelectedChange(const QList<TBrimAbstractNode *> &ANodes) override;

private:
    // Null without a receiver and also when the receiver implements only IProjectSimpleEvents, so
    // such a receiver gets DoProjectPageChangeEvent and nothing else.
    IProjectEvents *Events() const { return dynamic_cast<IProjectEvents *>(FProjectEvent); }
    TProjectManager *FProjectManager;
    IProjectSimpleEvents *FProjectEvent = nullptr;
};

// Tree changes of the document become display updates and events.
class TDocumentNotify : public IDocumentNotify
{
public:
    explicit TDocumentNotify(TProjectManager *AManager) : FProjectManager(AManager) {}
    void NotfiyAddNode(TBrimAbstractNode *ANode) override;
    void NotifyRemoveNode(TBrimAbstractNode *ANode, bool AIsForceNotify) override;
    void NotifyMoveToTrashNode(TBrimAbstractNode *ANode, bool AIsForceNotify) override;
    void NotifyModifiedChange(TBrimAbstractNode *ANode) override;
    void NotifyTitleChange(TBrimAbstractNode *ANode) override;
    void NotifyNodeLockChange(TBrimAbstractNode *ANode) override;
    void NotifyTrashChange() override;

private:
    TProjectManager *FProjectManager;
};

// A format upgrade backs the file up first and tells the user it runs.
class TDocumentUpdateNotify : public IDocumentUpdateNotify
{
public:
    explicit TDocumentUpdateNotify(TProjectManager *AManager) : FProjectManager(AManager) {}
    // Has to run before the upgrade alters anything, as it requests the backup.
    void PrepareUpdate(bool IsMajorVersion) override;
    void StartUpdate() override;
    void EndUpdate() override;
    void ProgressUpdate(TDocumentUpdateEventType, int) override {}

private:
    TProjectManager *FProjectManager;
};

// The listeners of TBrimPageLockedMessage (rulers, guide lines, the work area).
IObservable *PageLockedMessages();

// A set of properties kept as bits: value p sets bit p, so the values 0 and 2 give 1 + 4 = 5. Each
// TPageProp value must be smaller than the number of bits in unsigned.
class TPageProps
{
public:
    TPageProps() = default;
    TPageProps(std::initializer_list<TPageProp> AProps)
    {
        for (TPageProp p : AProps)
            FBits |= 1u << p;
    }
    bool Contains(TPageProp p) const { return (FBits & (1u << p)) != 0; }
    bool IsEmpty() const { return FBits == 0; }

private:
    unsigned FBits = 0;
};

// Values for SetPagePropertites, which reads the first four fields; its TPageProps argument
// decides which of them reach the pages.
struct TPageProperties
{
    quint32 BackgroundColor = 0;
    QSize PageSize;
    int FontSize = 0;
    QString FontFamily;
    QString Remark;
    bool IsCenterThemeWithPreview = false;
};

class TProjectPropertities
{
public:
    explicit TProjectPropertities(TProjectManager *AManager) : FManager(AManager) {}
    // Returns false without touching a page when AApplyProps is empty or no document is open.
    bool SetPagePropertites(const TPageProperties &AProperties, bool IsApplyAllPages, TPageProps AApplyProps);

private:
    TProjectManager *FManager;
};
