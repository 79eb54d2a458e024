#pragma once

#include "BenchPage.h"
#include "BenchProjectFile.h"
#include "assets/icons/UIconManager.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "navigation/UBrimProjectTree.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/notices/UNoticesManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "talvik/TalvikTimeZone.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QEvent>
#include <QObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

// Counts the paints of a widget.
class TPaintCounter : public QObject
{
public:
    int Paints = 0;
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

// The process's CPU time (every thread), for figures on a busy machine.
inline double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The main of a benchmark that opens projects the way the program does: a
// home of its own, a folder for its files (AFolder while it runs), what the
// program registers before its window opens a project, and what the window
// made freed as the program frees it, while the application still stands.
inline int RunWindowBenchmarks(int argc, char **argv, QTemporaryDir *&AFolder)
{
    PinLocalTimeZone();
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    // Offscreen unless a display was asked for (figures under Xvfb).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    AFolder = &folder;
    LanguageManager->LoadDefaultLanguage();
    ComModelManager().Init(BcWireframe);
    if (!ComModelManager().Load())
        return 1;
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    RegisterProjectDisplayFactory(std::make_shared<TBrimProjectTreeFactory>());
    RegisterBasicComponents();
    RegisterWebComponents();
    RegisterDataComponents();
    RegisterPropertyPanel();
    RegisterPageSnapshots();
    RegisterProjectUserInterface(std::make_shared<TProjectSilentUserInterface>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TBrimUserLibManager::FreeInstance();
    TNoticesManager::FreeInstance();
    TUserManager::FreeInstance();
    TIconManager::FreeInstance();
    RegisterProjectUserInterface(nullptr);
    AFolder = nullptr;
    return 0;
}
