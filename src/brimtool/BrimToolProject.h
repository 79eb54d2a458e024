#pragma once
// The project subcommands of brimtool: new, info and roundtrip.
#include <QStringList>
#include <QTextStream>

// Each answers the process exit code; errors are one line on `err`.
int BrimToolNew(const QStringList &AArgs, QTextStream &out, QTextStream &err);
int BrimToolInfo(const QStringList &AArgs, QTextStream &out, QTextStream &err);
int BrimToolRoundtrip(const QStringList &AArgs, QTextStream &out, QTextStream &err);
