#pragma once
// The pictures of the icon panels ("IconTagMore", "IconLibMenu", "checkmark"), kept in this
// library's resources and cached by the application's resource manager.
#include <QImage>
#include <QString>

// nullptr when there is no such picture.
const QImage *IconPanelPicture(const QString &AName);
