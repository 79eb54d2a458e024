#pragma once
// The auto-fill manager behind the main window's auto-fill command: unpacks
// the resource pack at start when the user data area lacks a current copy,
// shows the floating panel under the command's button, enables its views for
// the current selection, and writes sample values into the selected
// components as one undo step.
#include "resources/UAutoFitTypes.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

class IAutoFitCom;
class QWidget;
#include "editor/UBrimPageWorker.h"
#include "assets/autofill/UAutoFitComponents.h"

enum class TAutoFitExtractResult { NotNeeded, NoArchive, Extracted, Failed };

class TAutoFitManager : public QObject
{
    Q_OBJECT
public:
    // The pack version the program expects in "resource.cfg".
    static constexpr int KResourceVersion = 5;

    static TAutoFitManager *I();
    explicit TAutoFitManager(QObject *AParent = nullptr);
    ~TAutoFitManager() override;

    // Checks the pack and unpacks the program's archive on a worker thread
    // when needed; the categories reload on the UI thread afterwards.
    void StartExtraction();
    // Waits for a running extraction and handles its end (tests, shutdown).
    void WaitForExtraction();
    // The whole extraction, safe for any thread: never leaves a half pack.
    // The archive is unpacked into a sibling folder and swapped in only after
    // every entry was written and the version set; a failure keeps the old pack.
    static TAutoFitExtractResult ExtractResource(const QString &AArchive, const QString &AFolder);
    static QString ArchiveFileName();

    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    void SetPageWorker(TBrimPageWorker *AValue);

    void Show(QWidget *AMaster);
    void Hide();
    bool GetVisible() const;
    void RefreshUIState();
    int GetResourceCount();
    TFrame_AutoFitSetting *Panel() const { return FPanel; }

    void DoAutoFit(const TAutoFitParams &AAutoFitParams);
    void DoAutoFitMessage(IAutoFitCom *AAutoFitCom, const TAutoFitParams &AParams, bool AAddUndo);

private:
    void LanguageChanged();
    void ExtractionDone(TAutoFitExtractResult AResult);

    QPointer<TBrimPageWorker> FPageWorker;
    QPointer<TFrame_AutoFitSetting> FPanel;
    bool FIsFirstLoaded = false;
    QFuture<TAutoFitExtractResult> FExtraction;
    bool FExtractionHandled = true;
};
