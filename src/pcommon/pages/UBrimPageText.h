#pragma once

#include <QByteArray>

// Whether AText holds the bytes "<" AName: the quick test for an element in
// 8-bit page text before anything is walked.
bool TextNamesElement(const QByteArray &AText, const char *AName);
