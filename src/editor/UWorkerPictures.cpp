/*
 * Holds the one registered picture maker in a function-local static, which exists from first use,
 * even during static initialisation.
 */
#include "editor/UWorkerPictures.h"

namespace {

std::shared_ptr<IWorkerPictureMaker> &PictureMakerSlot()
{
    static std::shared_ptr<IWorkerPictureMaker> maker;
    return maker;
}

} // namespace

void RegisterWorkerPictureMaker(std::shared_ptr<IWorkerPictureMaker> AMaker)
{
    PictureMakerSlot() = std::move(AMaker);
}

IWorkerPictureMaker *WorkerPictureMaker()
{
    return PictureMakerSlot().get();
}
