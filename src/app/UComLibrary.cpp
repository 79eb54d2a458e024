#include "UComLibrary.h"

#include "components/core/UBrimComModels.h"
#include "libs/vxlib/USysUtils.h"
#include "options/UBrimLakeOptions.h"
#include "resources/UUiPictures.h"
#include "talvik/TalvikLogger.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

bool LoadComModels()
{
    ComModelManager().Init(GetAppOption()->ComponentSkinType);
    return ComModelManager().Load();
}

QImage ComLibraryThumb(const QString &ATypeID, const QImage &AModelThumb, int ASize)
{
    // The drawn source gives a crisp picture at the screen's density; a skin
    // without thumbnails of its own shows the wireframe ones.
    QString key = ResourceKeyOfPath(GetThumbsFolder() + QLatin1Char('/') + ATypeID.toLower());
    QFile source(QStringLiteral(":/") + key + QStringLiteral(".svg"));
    if (!source.exists()) {
        key = ResourceKeyOfPath(QStringLiteral("thumbs/wireframe/") + ATypeID.toLower());
        source.setFileName(QStringLiteral(":/") + key + QStringLiteral(".svg"));
    }
    if (source.open(QIODevice::ReadOnly)) {
        QSvgRenderer renderer(source.readAll());
        if (renderer.isValid()) {
            const qreal dpr = UiPictureDpr();
            const int side = int(std::lround(ASize * dpr));
            QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p, QRectF(0, 0, side, side));
            p.end();
            img.setDevicePixelRatio(dpr);
            img.setText(QLatin1String(UiPictureTextKey), key);
            return img;
        }
    }
    if (!AModelThumb.isNull()) {
        QImage img = AModelThumb;
        img.setText(QLatin1String(UiPictureTextKey), key);
        return img;
    }
    TLogger::GetInstance()->Warn(QStringLiteral("No thumbnail for the component type ") + ATypeID);
    return UiPicture(QLatin1String(UiMissingPictureName), ASize);
}

QList<TComLibraryEntry> ComLibraryEntries()
{
    QList<TComLibraryEntry> entries;
    for (TBrimComModel *model : ComModelManager().Models()) {
        const std::optional<TBrimComsClassify> c = model->ComClassify();
        if (c)
            entries.append({model->TypeID(), model->GetDisplayName(),
                            ComLibraryThumb(model->TypeID(), model->ThumbBmp()), int(*c)});
    }
    return entries;
}

ISearchDataAdapterPtr ComSearchAdapter()
{
    return ISearchDataAdapterPtr(&ComModelManager(), [](ISearchDataAdapter *) {});
}

void RefreshComModelTexts()
{
    ComModelManager().ResetComModelDispalyName();
    ComModelManager().LoadQuickSearchEntry();
}
