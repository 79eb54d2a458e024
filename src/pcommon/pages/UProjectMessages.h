#pragma once
// The texts the project manager shows: the current language's text, or the
// English one while no language is loaded.
#include "pcommon/language/UMessageID.h"

#include <QString>
#include <exception>

QString ProjectMsg(TBrimMessageID AID, const char *AEnglish);
// Fills the "%s" placeholders in order.
QString FormatMsg(const QString &AText, const QStringList &AArgs);
// The message of an exception as the user or the log should read it.
QString ErrorText(const std::exception &AError);
