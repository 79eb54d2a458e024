#pragma once
// The benchmarks' one-page project file, written from the generated page of
// BenchPage.h (the window benchmarks open it; the program's close benchmark
// hands it to the built program).
#include "BenchPage.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"

#include <QBuffer>
#include <QFile>
#include <QSize>
#include <QString>

// A one-page project of the benchmark's components at APath (made once);
// empty when it could not be written. AScale as in BenchPage.h.
inline QString BenchProjectFile(const QString &APath, TBrimPlatform APlatform, QSize APageSize, bool ADense,
                                int AScale = benchpage::Scale())
{
    if (QFile::exists(APath))
        return APath;
    TBrimDocument doc;
    doc.ProjectParam()->Title = QStringLiteral("Bench");
    doc.ProjectParam()->Params.BrimPlatform = APlatform;
    doc.ProjectParam()->Params.FDefaultPageSize = APageSize;
    doc.ProjectParam()->Params.FBackgroundColor = 0xFFFFFFFFu;
    doc.MainModule()->SetTitle(QStringLiteral("Bench"));
    TBrimPage *page = doc.AddPage(doc.MainModule(), QStringLiteral("Page"));
    page->SetIsLastOpen(true);
    benchpage::FillControls(page->PageDocument()->ControlsData(), false, AScale);
    if (ADense)
        benchpage::MakeDense(page->PageDocument()->ControlsData());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    doc.Write(buffer, true, true);
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly) || f.write(buffer.data()) != buffer.data().size())
        return {};
    return APath;
}
