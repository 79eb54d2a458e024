/*
 * Turns page content into library entries. A selection or a picture file is packed into a
 * component data document, gets a thumbnail and goes with a name into an entry for the library's
 * Add. Both entry points return null when they cannot finish, and UserLibAddEntry turns a failing
 * Add into an alert.
 */
#include "libraries/userlibs/UUserLibPageOps.h"

#include "components/core/UBrimComBase.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "properties/image/UBrimUtils.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UComSheetPacker.h"
#include "editor/UWorkerPictures.h"
#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"

#include <QFileInfo>
#include <QPainter>

namespace {

// The picture fitted into 100 x 100, centred.
QImage UserLibThumbOf(const QImage &AImage)
{
    QImage thumb(100, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without the fill the margins would show garbage.
    thumb.fill(Qt::transparent);
    if (AImage.isNull())
        return thumb;
    // Pictures are shrunk but not enlarged: 400 x 200 becomes 100 x 50 and is drawn at (0, 25),
    // while 40 x 40 keeps its size and lands at (30, 30).
    const QImage scaled = AImage.width() > 100 || AImage.height() > 100
                              ? AImage.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : AImage;
    QPainter p(&thumb);
    p.drawImage((100 - scaled.width()) / 2, (100 - scaled.height()) / 2, scaled);
    return thumb;
}

TBrimUserLibComAsset *UserLibAddEntry(TBrimUserLibAsset *ALib, const TBrimUserLibComAssetEntry &AEntry)
{
    // A null result and a thrown standard exception end in the same alert; a missing image file
    // has its own text.
    try {
        if (TBrimUserLibComAsset *added = ALib->Add(AEntry))
            return added;
        TAlert::Ok(MessageStrs[msgAssetAddFavError]);
    } catch (const EFileNotFoundError &) {
        TAlert::Ok(MessageStrs[msgAssetErrorByImageMissing]);
    } catch (const std::exception &) {
        TAlert::Ok(MessageStrs[msgAssetAddFavError]);
    }
    return nullptr;
}

} // namespace

TBrimUserLibComAsset *AddComToUserLib(TBrimPageWorker *AWorker, TBrimUserLibAsset *ALib, const QString &AName)
{
    if (!AWorker || !ALib || !AWorker->ActiveGroup())
        return nullptr;
    AWorker->SavePageComsData(false);
    const QList<TBrimComponent *> selected = AWorker->ActiveGroup()->SelItems();
    const QString data = TComSheetPacker::PackLibraryData(AWorker, selected);
    if (data.isEmpty())
        return nullptr;
    // Without a picture maker the image stays null and the entry gets a fully transparent
    // thumbnail.
    QImage picture;
    if (IWorkerPictureMaker *maker = WorkerPictureMaker())
        picture = maker->SnapComponents(selected, false, 1.0f);
    TBrimUserLibComAssetEntry entry;
    entry.Name = AName;
    entry.Source = data;
    entry.Thumb = UserLibThumbOf(picture);
    return UserLibAddEntry(ALib, entry);
}

TBrimUserLibComAsset *AddImageToUserLib(TBrimPageWorker *AWorker, TBrimUserLibAsset *ALib, const QString &AFileName)
{
    if (!AWorker || !ALib || !AWorker->RootGroup())
        return nullptr;
    const QImage image(AFileName);
    if (image.isNull()) {
        TAlert::Ok(MessageStrs[msgFileNotFound] + QStringLiteral("\r\n") + AFileName);
        return nullptr;
    }
    // A component made for packing only: it leaves the page again at once,
    // without an undo step.
    TBrimComponent *com = AWorker->RootGroup()->CreateNewCom(QStringLiteral("Image"), QPointF(0, 0), false, QString());
    auto *picture = dynamic_cast<TBrimImage *>(com);
    // The cast also gives null for a null com. A component of another type is taken off the page
    // again before leaving.
    if (!picture) {
        if (com)
            AWorker->RootGroup()->DeleteCom2(com, false, false, false);
        return nullptr;
    }
    picture->SetURL(CopyFileToTemp(AFileName));
    com->SetSize(image.width(), image.height());
    // Packing has to come before the deletion, since it reads the component.
    const QString xml = TComSheetPacker::PackImageLibraryData(AWorker, com);
    AWorker->RootGroup()->DeleteCom2(com, false, false, false);
    TBrimUserLibComAssetEntry entry;
    entry.Name = QFileInfo(AFileName).completeBaseName();
    entry.Source = xml;
    entry.Thumb = UserLibThumbOf(image);
    return UserLibAddEntry(ALib, entry);
}
