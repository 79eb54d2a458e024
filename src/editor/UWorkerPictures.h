#pragma once
// Pictures of the shown page and of components. The picture code lives in
// the export layer above the editor; it registers itself at start-up and the
// worker's own commands (screenshots, capture of a group, copy as picture,
// transform to an image) call it through this interface.
#include <QImage>
#include <QList>

#include <memory>

class TBrimComponent;
class TBrimGroup;
class TBrimPageWorker;

// What a picture of the shown page leaves in or out.
struct TWorkerPictureOptions
{
    float Scale = 1;
    bool OnlyContent = false;
    bool IsBgTransparent = false;
    bool IsAddBorder = false;
    bool IsIncludeOutComs = false;
    bool IsIncludeCommentComs = true;
    bool IsIncludeOutCommentComs = false;
};

class IWorkerPictureMaker
{
public:
    virtual ~IWorkerPictureMaker() = default;
    // One component at a scale; null when it cannot be drawn.
    virtual QImage SnapComponent(TBrimComponent *ACom, float AScale) = 0;
    // Several components on one picture; null when there is nothing to draw.
    virtual QImage SnapComponents(const QList<TBrimComponent *> &AComs, bool AIgnoreInvisible, float AScale) = 0;
    // The page the worker shows; raises when it cannot be drawn.
    virtual QImage SnapPage(TBrimPageWorker *AWorker, const TWorkerPictureOptions &AOptions) = 0;
    // Hides or shows the remark, link and interaction flags of a group's components.
    virtual void ChangeAdditionalVisible(TBrimGroup *AGroup, bool AVisible) = 0;
};

// Null removes the maker; the worker then draws components on its own and
// has no page pictures.
void RegisterWorkerPictureMaker(std::shared_ptr<IWorkerPictureMaker> AMaker);
IWorkerPictureMaker *WorkerPictureMaker();
