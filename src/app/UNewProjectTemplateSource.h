/*
 * Declares the adapter through which the new-project dialog lists templates, shows their
 * thumbnails and downloads them; it has no data members.
 */
#pragma once
// The project templates of the template store for the new-project dialog.
#include "FormNewProject2.h"

class TNewProjectTemplateSource : public INewProjectTemplates
{
public:
    void RequestList(std::function<void()> ADone) override;
    QList<TNewProjectTemplate> Templates() const override;
    QList<QPair<int, QString>> ProjectCategories() const override;
    // ADone may run before Download returns, when the template is unknown or already on disk.
    void Download(const TNewProjectTemplate &ATemplate, std::function<void(int)> AProgress,
                  std::function<void(int, const QString &, const QString &)> ADone) override;
    void Thumbnail(const TNewProjectTemplate &ATemplate, QObject *AOwner,
                   std::function<void(const QImage &)> ADone) override;
};
