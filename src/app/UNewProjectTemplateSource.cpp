/*
 * Presents the project templates held by TTemplateManager in the form the new-project dialog works
 * with. RequestList asks the server for the list and passes the dialog's callback on; Templates
 * and ProjectCategories then copy out what the manager holds at that moment. Thumbnail and
 * Download go back to the manager by template ID, answer at once from a local file when there is
 * one and otherwise start a download that answers later.
 */
#include "UNewProjectTemplateSource.h"

#include "libs/vxlib/USysUtils.h"
#include "navigation/UBrimProjectTemplate.h"
#include "pcommon/language/UMessageID.h"

#include <QFileInfo>
#include <QImage>

void TNewProjectTemplateSource::RequestList(std::function<void()> ADone)
{
    TTemplateManager::I().GetTemplateListFromServer(GetMainForm(), std::move(ADone));
}

QList<TNewProjectTemplate> TNewProjectTemplateSource::Templates() const
{
    QList<TNewProjectTemplate> list;
    for (const TAbstractTemplate *t : TTemplateManager::I().File().TemplatesOfType(ttProjectTemplate)) {
        // An entry listed under this type that is not a TProjectTemplate is skipped.
        const auto *p = dynamic_cast<const TProjectTemplate *>(t);
        if (!p)
            continue;
        TNewProjectTemplate n;
        n.ID = p->ID;
        n.Title = p->Title;
        n.IsProjectTemplate = true;
        n.Platform = p->TemplatePlatform;
        n.IsLandscape = p->IsLandscape;
        n.CategoryID = p->CategoryID;
        n.ProjectVersion = p->ProjectVersion;
        n.PageVersion = p->PageVersion;
        n.ViewURL = p->ViewURL;
        // A borrowed pointer to the manager's entry; Thumbnail and Download look the entry up
        // again by ID.
        n.Template = p;
        if (p->IsDownload())
            n.LocalFile = p->LocalFilePath();
        list.append(n);
    }
    return list;
}

QList<QPair<int, QString>> TNewProjectTemplateSource::ProjectCategories() const
{
    QList<QPair<int, QString>> list;
    for (const TTemplateTypeIDItem &c : TTemplateManager::I().ProjectCategoryList())
        list.append({c.ID, c.TypeTitle});
    return list;
}

// ADone runs only with a readable image: an unknown ID, a failed download or an undecodable file
// ends without a call.
void TNewProjectTemplateSource::Thumbnail(const TNewProjectTemplate &ATemplate, QObject *AOwner,
                                          std::function<void(const QImage &)> ADone)
{
    const TAbstractTemplate *t = TTemplateManager::I().File().FindTemplate(ttProjectTemplate, ATemplate.ID);
    const QString path = t ? t->LocalThumbPath() : QString();
    if (path.isEmpty() || !ADone)
        return;
    auto load = [path, ADone] {
        const QImage image(path);
        if (!image.isNull())
            ADone(image);
    };
    if (QFileInfo(path).isFile()) {
        load();
        return;
    }
    // Dereferencing t needs no check here, since an unknown ID left path empty and returned above.
    TTemplateManager::I().DownloadThumb(
        AOwner, *t,
        [load](const TCallbackInfo &AInfo) {
            if (AInfo.Code == 0)
                load();
        },
        {});
}

// ADone receives a code, a text and the local path; 0 means success, and the path is empty for
// other codes.
void TNewProjectTemplateSource::Download(const TNewProjectTemplate &ATemplate, std::function<void(int)> AProgress,
                                         std::function<void(int, const QString &, const QString &)> ADone)
{
    const TAbstractTemplate *t = TTemplateManager::I().File().FindTemplate(ttProjectTemplate, ATemplate.ID);
    if (!t) {
        if (ADone)
            ADone(1, MessageStrs[msgTemplateDownloadProjectFailedHint], QString());
        return;
    }
    const QString path = t->LocalFilePath();
    if (t->IsDownload()) {
        if (ADone)
            ADone(0, QString(), path);
        return;
    }
    TTemplateManager::I().DownloadTemplate(
        GetMainForm(), *t,
        [ADone, path](const TCallbackInfo &AInfo) {
            if (ADone)
                ADone(AInfo.Code, AInfo.ServerInfo, AInfo.Code == 0 ? path : QString());
        },
        std::move(AProgress));
}
