/*
 * Moves component sheets between the system clipboard and a page. Copying writes the sheet text
 * out and restarts the paste counter; pasting reads the text back, works out an offset, shifts the
 * sheet's XML so that it suits the worker's area, and then lets the active group create components
 * from the result. The XML is fully prepared before creation starts, so a refusal on the way
 * leaves the group's items as they were. The counter and the other-page flag live in the single
 * helper and spread repeated pastes apart.
 */
#include "editor/UBrimCopyHelper.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "components/core/UComXmlHelper.h"
#include "editor/UBrimEditorPrompts.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UComSheetPacker.h"
#include "libs/vxlib/USysUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocumentReader.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectMessages.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>
#include <sstream>

namespace {

// Offset between repeated pastes, in pixels.
constexpr int PasteStep = 6;

// The function-local static is built on first use, so a validator can be registered at any time
// during start-up. Returning a reference lets registration and pasting share the one object.
TCopyHelper::TRepeaterInsertValidator &RepeaterInsertValidator()
{
    static TCopyHelper::TRepeaterInsertValidator validator;
    return validator;
}

// A missing attribute reads as 0; anything but a whole number fails.
bool ReadIntAttr(const pugi::xml_node &ANode, const char *AName, int &AValue)
{
    // Whole numbers only: " 12 " reads as 12 after trimming, while "12.5" or a value beyond the
    // int range makes the call fail with AValue set to 0.
    const pugi::xml_attribute a = ANode.attribute(AName);
    if (!a) {
        AValue = 0;
        return true;
    }
    bool ok = false;
    AValue = QString::fromUtf8(a.value()).trimmed().toInt(&ok);
    return ok;
}

// Takes direct children of the root only; controls nested inside them move along with their parent
// and are not listed. The returned nodes are handles into the document, which must outlive the
// list.
QList<pugi::xml_node> RootControls(const pugi::xml_node &ARoot)
{
    QList<pugi::xml_node> list;
    for (pugi::xml_node c = ARoot.child("control"); c; c = c.next_sibling("control"))
        list.append(c);
    return list;
}

// The rectangle the controls cover; false when a bound is not a whole number.
bool ControlsBounds(const QList<pugi::xml_node> &AControls, QRectF &ABounds)
{
    // Reset first, so a failing call leaves an empty rectangle. No controls counts as success with
    // the same empty result.
    ABounds = QRectF();
    if (AControls.isEmpty())
        return true;
    int l = 0, t = 0, r = 0, b = 0;
    bool first = true;
    for (const pugi::xml_node &c : AControls) {
        int x, y, w, h;
        if (!ReadIntAttr(c, "x", x) || !ReadIntAttr(c, "y", y) || !ReadIntAttr(c, "w", w) || !ReadIntAttr(c, "h", h))
            return false;
        // The first control seeds the bounds; starting from zeros would stretch them to the
        // origin. Controls of 30x40 at (10,20) and 20x30 at (0,50) give left 0, top 20, right 40,
        // bottom 80.
        if (first) {
            l = x, t = y, r = x + w, b = y + h;
            first = false;
        } else {
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + w), b = std::max(b, y + h);
        }
    }
    ABounds = QRectF(QPointF(l, t), QPointF(r, b));
    return true;
}

QRectF Rounded(const QRectF &ARect)
{
    // Width and height are rounded on their own, not derived from rounded edges: left 0.4 with
    // width 10.4 becomes 0 and 10, although the right edge was 10.8.
    return QRectF(std::nearbyint(ARect.left()), std::nearbyint(ARect.top()), std::nearbyint(ARect.width()),
                  std::nearbyint(ARect.height()));
}

QString ClipboardText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace

TCopyHelper &TCopyHelper::Instance()
{
    static TCopyHelper helper;
    return helper;
}

void TCopyHelper::RegisterRepeaterInsertValidator(TRepeaterInsertValidator AValidator)
{
    // A later registration replaces the earlier one, and an empty function brings back the state
    // in which sheets are not checked.
    RepeaterInsertValidator() = std::move(AValidator);
}

void TCopyHelper::ResetCounter()
{
    FPasteCount = 0;
    FIsPasteIncreaseInOtherPage = false;
    FPaste_SourceSelComsRect = QRectF();
}

void TCopyHelper::Copy(const QString &AComXMLData, const QRectF &ASelRect)
{
    // Must come before the next assignment, because the reset also empties the kept selection
    // rectangle.
    ResetCounter();
    FPaste_SourceSelComsRect = ASelRect;
    FXMLData.clear();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(AComXMLData);
}

bool TCopyHelper::IsCopySheet(const QString &AText)
{
    // A plain substring test, cheap but not a parse: text that merely contains the marker passes
    // here and can still be turned down by ReadSheet.
    return AText.contains(TComSheetPacker::CopySheetRoot);
}

QString TCopyHelper::GetClipboartValidXML()
{
    const QString text = ClipboardText();
    return IsCopySheet(text) ? text : QString();
}

bool TCopyHelper::ReadSheet(const QString &AText, TCopySheetInfo &AInfo)
{
    // Cleared first so that a failed read hands back defaults, not values of an earlier sheet.
    AInfo = TCopySheetInfo();
    pugi::xml_document doc;
    if (AText.isEmpty() || !LoadXmlDocument(doc, AText.toUtf8()))
        return false;
    const pugi::xml_node root = doc.document_element();
    AInfo.PageID = ReadAttrStr(root, QStringLiteral("pageID"));
    AInfo.Platform = NameToPlatform(ReadAttrStr(root, QStringLiteral("platform")));
    const QList<pugi::xml_node> controls = RootControls(root);
    AInfo.ControlCount = static_cast<int>(controls.size());
    QRectF bounds;
    // Unreadable bounds do not fail the read; the caller gets true, the real control count and an
    // empty rectangle.
    if (ControlsBounds(controls, bounds))
        AInfo.Bounds = bounds;
    return true;
}

QRectF TCopyHelper::SourceComBounds()
{
    TCopySheetInfo info;
    // The result can be ignored, since a failed read leaves info.Bounds empty.
    ReadSheet(GetClipboartValidXML(), info);
    return info.Bounds;
}

// Rewrites the x and y of the sheet's root controls. With IgnorePoistionInXML, OffsetPos is the
// spot for the top left corner of the whole block; otherwise it is a distance added to the stored
// positions. An empty string comes back when the text does not parse, has no controls, or its
// bounds are empty or unreadable.
QString TCopyHelper::DoAdjustComsXMLDataToWorkSpace(const QString &AText, TBrimPageWorker *AWorker,
                                                     bool IgnorePoistionInXML, const QPoint &OffsetPos,
                                                     bool IsSameProject)
{
    Q_UNUSED(IsSameProject);
    if (!AWorker || AText.isEmpty())
        return QString();
    pugi::xml_document doc;
    if (!LoadXmlDocument(doc, AText.toUtf8()))
        return QString();
    const QList<pugi::xml_node> controls = RootControls(doc.document_element());
    QRectF b;
    if (controls.isEmpty() || !ControlsBounds(controls, b) || b.isEmpty())
        return QString();

    const QRectF c(QPointF(0, 0), AWorker->GetContentSize());
    const QRectF a = Rounded(AWorker->GetComsAvailablePositionArea());
    const QRectF v = AWorker->GetActualVisualWorkContentRect();
    // When the whole content is on view, the visible rectangle is used as it is, including the
    // space around the content; otherwise only its part inside the content counts.
    const QRectF vIn = v.contains(c) ? v : Rounded(v.intersected(c));

    // Moves all controls by one rounded distance, which keeps their spacing, and shifts b by the
    // same whole numbers so that it still matches the attributes for the next step.
    auto moveBy = [&](const QPointF &ADelta) {
        const int dx = static_cast<int>(std::nearbyint(ADelta.x()));
        const int dy = static_cast<int>(std::nearbyint(ADelta.y()));
        if (dx == 0 && dy == 0)
            return;
        for (pugi::xml_node n : controls) {
            int x, y;
            if (!ReadIntAttr(n, "x", x) || !ReadIntAttr(n, "y", y))
                return;
            WriteAttrInt(n, QStringLiteral("x"), x + dx);
            WriteAttrInt(n, QStringLiteral("y"), y + dy);
        }
        b.translate(dx, dy);
    };
    // Asks for a position for the block as a whole, so the layout between the controls survives.
    auto shiftIntoArea = [&]() {
        const QPointF p = AWorker->VerifyComPos(b.left(), b.top(), b.width(), b.height());
        moveBy(p - b.topLeft());
    };
    // For blocks too large to place as one: controls are verified one by one, so their spacing may
    // change. The size is capped for the check only and is not written back. Since b is not
    // updated after this, it has to be the last step.
    auto clampEach = [&]() {
        moveBy((v.contains(c) ? v.topLeft() : c.topLeft()) - b.topLeft());
        for (pugi::xml_node n : controls) {
            int x, y, w, h;
            if (!ReadIntAttr(n, "x", x) || !ReadIntAttr(n, "y", y) || !ReadIntAttr(n, "w", w) || !ReadIntAttr(n, "h", h))
                continue;
            const QPointF p = AWorker->VerifyComPos(x, y, std::min<double>(w, c.width()), std::min<double>(h, c.height()));
            WriteAttrInt(n, QStringLiteral("x"), static_cast<int>(std::nearbyint(p.x())));
            WriteAttrInt(n, QStringLiteral("y"), static_cast<int>(std::nearbyint(p.y())));
        }
    };

    if (IgnorePoistionInXML) {
        moveBy(QPointF(OffsetPos) - b.topLeft());
        // Fitting either area is enough. A 400x200 block in 300x500 content still moves as one
        // when 800x600 is visible.
        const bool fitsContent = b.width() <= c.width() && b.height() <= c.height();
        const bool fitsVisible = b.width() <= v.width() && b.height() <= v.height();
        if (fitsContent || fitsVisible)
            shiftIntoArea();
        else
            clampEach();
    } else if (b.width() > a.width() || b.height() > a.height()) {
        clampEach();
    } else if (!OffsetPos.isNull()) {
        // A block not wholly inside the available area starts from the visible corner before the
        // offset is added; one already inside keeps its own position as the start.
        if (!a.contains(b))
            moveBy(vIn.topLeft() - b.topLeft());
        moveBy(QPointF(OffsetPos));
        shiftIntoArea();
    } else {
        // Without an offset the block keeps its place if some of it is visible.
        if (b.left() >= 0 && !b.intersects(vIn))
            moveBy(vIn.topLeft() - b.topLeft());
        shiftIntoArea();
    }
    return XmlDocumentText(doc, false);
}

void TCopyHelper::Paste(TBrimPageWorker *AWorker, QList<TBrimComponent *> *AList, bool IsAutoLocalPoint,
                        const QPointF &AOffSetPos, bool AIgronalSystemSetting)
{
    QList<TBrimComponent *> localList;
    // Lets the rest of the method write through one pointer whether or not the caller wants the
    // result. It is emptied before any return, so a paste that does nothing leaves no old entries.
    QList<TBrimComponent *> *list = AList ? AList : &localList;
    list->clear();
    TBrimGroup *group = AWorker ? AWorker->ActiveGroup() : nullptr;
    if (!group)
        return;
    group->SelNone(false);
    const QString sheet = GetClipboartValidXML();
    TCopySheetInfo info;
    if (sheet.isEmpty() || !ReadSheet(sheet, info))
        return;

    // Where the copies go.
    QPointF offset(0, 0);
    bool ignorePosition = false;
    // Keeps the sheet's stored position with no offset, unless the caller asks to overrule the
    // option.
    if (GetAppOption()->Worker.IsPasteComAtSamePlace && !AIgronalSystemSetting) {
        ignorePosition = false;
    } else if (!IsAutoLocalPoint) {
        offset = AOffSetPos;
        ignorePosition = true;
    } else {
        TBrimPage *page = AWorker->CurrentPage();
        if (page && page->ID() == info.PageID) {
            // Counted before use, so the first paste on the source page is already off the
            // original: (6,6), then (12,12).
            ++FPasteCount;
            offset = QPointF(PasteStep * FPasteCount, PasteStep * FPasteCount);
        } else {
            const QRectF s = info.Bounds;
            const QRectF v = AWorker->GetActualVisualWorkContentRect();
            if (v.intersects(s)) {
                if (FIsPasteIncreaseInOtherPage) {
                    ++FPasteCount;
                    offset = QPointF(PasteStep * FPasteCount, PasteStep * FPasteCount);
                } else {
                    // The first paste on another page has no original to avoid, so it takes no
                    // step and only sets the flag; the following ones get (6,6), (12,12) and so
                    // on.
                    ResetCounter();
                    FIsPasteIncreaseInOtherPage = true;
                }
            } else {
                offset = v.topLeft() - s.topLeft();
                if (FIsPasteIncreaseInOtherPage) {
                    ++FPasteCount;
                    offset += QPointF(PasteStep * FPasteCount, PasteStep * FPasteCount);
                } else {
                    ResetCounter();
                    FIsPasteIncreaseInOtherPage = true;
                }
            }
        }
    }
    const QPoint whole(static_cast<int>(std::nearbyint(offset.x())), static_cast<int>(std::nearbyint(offset.y())));
    QString xml = DoAdjustComsXMLDataToWorkSpace(sheet, AWorker, ignorePosition, whole,
                                                 info.Platform == AWorker->ProjectParams().BrimPlatform);
    if (xml.isEmpty())
        return;

    // Repeater content decides what it takes; its copies share repeat IDs.
    const bool inRepeater = !group->RepeatID().isEmpty() || TBrimFactory::IsRepeaterItemType(group->TypeID());
    // Asked before the repeat IDs are dealt with below, so the validator sees them as the sheet
    // brought them.
    if (!group->RepeatID().isEmpty() && RepeaterInsertValidator() && !RepeaterInsertValidator()(group, xml))
        return;
    if (inRepeater)
        TComXmlHelper::NewRepeatIDs(xml);
    else
        TComXmlHelper::ClearRepeatIDs(xml);

    // Searches the whole text, so a Master nested deep inside another control is found too. The
    // check depends on this exact spelling of the attribute.
    if (group != static_cast<TBrimGroup *>(AWorker->RootGroup())
        && xml.contains(QLatin1String("controlTypeID=\"Master\""))) {
        EditorAlert(ProjectMsg(msgMainPasteMasterAlert, "Sorry, failed to paste clipboard data into any group or "
                                                        "interaction component, since it includes Master(s)."));
        return;
    }

    TComXmlHelper::ResetControlIDs(xml, static_cast<int>(group->Items().size()));
    group->SetIsStopZOrdeChangedNotify(true);
    // Shared by the normal and the failing path. It lifts the z-order flag set above, which would
    // otherwise stay on after an exception, and announces and selects whatever was put in the list
    // up to then.
    auto finish = [&]() {
        AWorker->ClearInvalidInteractiveTarget(*list);
        group->NotificationComsAdd(*list);
        group->SetIsStopZOrdeChangedNotify(false);
        for (TBrimComponent *c : *list)
            group->AddComToSelItems(c);
        group->SelCurrentItems();
        group->DispatchEvent(
            new TBrimCreateComsFromXMLMessage(xml, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqualEx), true);
    };
    try {
        group->CreateComItemsByXMLStr(xml, list, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqualEx, false);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
