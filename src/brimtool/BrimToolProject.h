#pragma once
// The project subcommands of brimtool: new, info, roundtrip, upgrade and render.
#include <QStringList>
#include <QTextStream>

// Each answers the process exit code; errors are one line on `err`.
int BrimToolNew(const QStringList &AArgs, QTextStream &out, QTextStream &err);
int BrimToolInfo(const QStringList &AArgs, QTextStream &out, QTextStream &err);
int BrimToolRoundtrip(const QStringList &AArgs, QTextStream &out, QTextStream &err);
// Opens an older project for writing (which converts it) and writes it to OUT.
int BrimToolUpgrade(const QStringList &AArgs, QTextStream &out, QTextStream &err);
// Draws one page (1-based, in tree order) headless into a PNG file.
int BrimToolRender(const QStringList &AArgs, QTextStream &out, QTextStream &err);
