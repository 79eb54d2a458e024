#pragma once
// The component clipboard: copy sheets go onto the system clipboard as text,
// so that components travel between pages, projects and running instances;
// pasting places them where the user can see them and keeps repeated pastes
// apart.
#include "resources/UBrimTypes.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

class TBrimComponent;
class TBrimGroup;
class TBrimPageWorker;

// What a paste reads of a copy sheet.
struct TCopySheetInfo
{
    QString PageID;
    TBrimPlatform Platform = MtMobile;
    // Covers the root's "control" children; empty when there are none or a
    // bound is not a whole number.
    QRectF Bounds;
    int ControlCount = 0;
};

class TCopyHelper
{
public:
    // The one clipboard helper of the application.
    static TCopyHelper &Instance();

    // Resets the counter, keeps the selection rectangle and puts the sheet on
    // the clipboard.
    void Copy(const QString &AComXMLData, const QRectF &ASelRect);
    // Inserts the clipboard's sheet into the worker's active group; AList
    // receives the created components (the caller records them for undo).
    void Paste(TBrimPageWorker *AWorker, QList<TBrimComponent *> *AList, bool IsAutoLocalPoint,
               const QPointF &AOffSetPos, bool AIgronalSystemSetting);
    void ResetCounter();
    bool TestPaste() const { return !FXMLData.isEmpty(); }

    int PasteCount() const { return FPasteCount; }
    bool IsPasteIncreaseInOtherPage() const { return FIsPasteIncreaseInOtherPage; }
    QRectF Paste_SourceSelComsRect() const { return FPaste_SourceSelComsRect; }

    // The clipboard text when it is a copy sheet, else empty.
    static QString GetClipboartValidXML();
    // The rectangle the clipboard sheet's components cover.
    static QRectF SourceComBounds();
    static bool IsCopySheet(const QString &AText);
    // False for a text that does not parse.
    static bool ReadSheet(const QString &AText, TCopySheetInfo &AInfo);
    // Moves the sheet's components into the worker's available area; empty
    // when nothing can be placed.
    static QString DoAdjustComsXMLDataToWorkSpace(const QString &AText, TBrimPageWorker *AWorker,
                                                  bool IgnorePoistionInXML, const QPoint &OffsetPos,
                                                  bool IsSameProject);

    // Whether repeater content takes a sheet; the repeater registers it. With
    // none registered every sheet is taken.
    using TRepeaterInsertValidator = std::function<bool(TBrimGroup *AContent, const QString &AXml)>;
    static void RegisterRepeaterInsertValidator(TRepeaterInsertValidator AValidator);

private:
    TCopyHelper() = default;
    int FPasteCount = 0;
    bool FIsPasteIncreaseInOtherPage = false;
    QRectF FPaste_SourceSelComsRect;
    QString FXMLData;
};
