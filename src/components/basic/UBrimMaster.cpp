/*
 * Fills a placed master from the project's master when its XML is loaded, then leaves the rest to
 * the base group. XMLToProperty finds the master by ID, or rebuilds it from the element, and
 * rewrites the element's children and size before the base class reads it. After creation the
 * children are handed to the page worker. The remaining code limits property editing and draws the
 * selection frame.
 */
#include "components/basic/UBrimMaster.h"

#include "components/core/UComXmlHelper.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <sstream>

namespace {

const QString ChildrenTag = QStringLiteral("groupChildrenDescriptors");
constexpr TAlphaColor MasterFrameNormal = 0xFFFF33CC;
constexpr TAlphaColor MasterFrameSizeLocked = 0xFFFE4066;
constexpr TAlphaColor MasterFrameAutoSize = 0xFF0000FF;

QString ElementText(const pugi::xml_node &ANode)
{
    std::ostringstream out;
    ANode.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

// Limits a side to MaxSide: 7200 becomes 6000, while 5999 and anything smaller, negatives
// included, pass unchanged.
int CapSide(int AValue)
{
    return AValue > TBrimMaster::MaxSide - 1 ? TBrimMaster::MaxSide : AValue;
}

} // namespace

void TBrimMaster::InitializeCom()
{
    TBrimCreateChildableGroup::InitializeCom();
    // A provisional ID, replaced when the instance is loaded or given one through SetMasterID.
    FMasterID = NewGUIDString();
    FMasterName = MessageStrs[msgMaster];
    SetSizeModes(TDirections{});
    SetIsAllowEmpty(true);
}

QSizeF TBrimMaster::GetMinSize() const
{
    if (Items().isEmpty())
        return QSizeF(10, 10);
    return TBrimCreateChildableGroup::GetMinSize();
}

void TBrimMaster::doInitNewCom()
{
    TBrimCreateChildableGroup::doInitNewCom();
    // The copied components are changed in the master, not one by one here.
    SetEditMode(emReadonly);
}

void TBrimMaster::doAfterNewComCreated()
{
    TBrimCreateChildableGroup::doAfterNewComCreated();
    DoSetIsShow(IsShow());
    if (auto *worker = dynamic_cast<TBrimPageWorker *>(PageLayer()))
        worker->CacheAllMasterChildItems(Items());
}

void TBrimMaster::DoSetPropInitiaToInspector()
{
    TBrimCreateChildableGroup::DoSetPropInitiaToInspector();
    for (const QString &name : {QStringLiteral("SizeLocked"), QStringLiteral("ExternalURL"),
                                QStringLiteral("IsCommentCom"), QStringLiteral("RemarkText")})
        EnablePropInInspector(name, false);
}

void TBrimMaster::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimCreateChildableGroup::PropertyToXML(AComNode);
    WriteAttrStr(AComNode, QStringLiteral("masterID"), FMasterID);
}

void TBrimMaster::XMLToProperty(pugi::xml_node AComNode)
{
    FMasterID = ReadAttrStr(AComNode, QStringLiteral("masterID"));
    auto *worker = dynamic_cast<TBrimPageWorker *>(PageLayer());
    // Without a worker, page or document, doc is null and the element loads with the children and
    // size it already carries.
    TBrimAbstractDocument *doc = worker && worker->CurrentPage() ? worker->CurrentPage()->Document() : nullptr;
    if (doc) {
        TBrimMasterPage *master = doc->FindMasterByID(FMasterID);
        if (!master) {
            // Gone from the project: rebuilt from what this instance stored.
            master = doc->AddMaster(QString());
            // The new master has its own ID, so the field and the attribute are both updated
            // before the element is serialised. This must happen before the children are removed
            // below, since they are the content being rebuilt from.
            FMasterID = master->ID();
            WriteAttrStr(AComNode, QStringLiteral("masterID"), FMasterID);
            master->MasterDocument()->LoadFromXml(ElementText(AComNode));
        }
        const pugi::xml_node control = master->MasterDocument()->MasterCtrlData();
        // The master's content replaces what the element carried.
        while (pugi::xml_node old = AComNode.child(ChildrenTag.toUtf8().constData()))
            AComNode.remove_child(old);
        // A master without this node leaves the instance with no children, because the old ones
        // are already gone.
        if (const pugi::xml_node children = control.child(ChildrenTag.toUtf8().constData()))
            AComNode.append_copy(children);
        FMasterName = master->Title();
        // The master's size replaces the stored one, so a width changed on the instance does not
        // survive loading; a master 7200 wide gives 6000.
        WriteAttrInt(AComNode, QStringLiteral("w"), CapSide(ReadAttrInt(control, QStringLiteral("w"))));
        WriteAttrInt(AComNode, QStringLiteral("h"), CapSide(ReadAttrInt(control, QStringLiteral("h"))));
        // The copied children still carry the IDs from the master's own data, so this has to
        // follow the copy and precede the base class load.
        TComXmlHelper::ResetNodeControlIDs(AComNode, -1);
    }
    TBrimCreateChildableGroup::XMLToProperty(AComNode);
}

TAlphaColor TBrimMaster::MasterFrameColor() const
{
    // A locked size takes precedence over auto size when both are set.
    if (SizeLocked())
        return MasterFrameSizeLocked;
    if (IsAutoSize())
        return MasterFrameAutoSize;
    return MasterFrameNormal;
}

void TBrimMaster::DrawSelection(TCanvas &Canvas)
{
    TBrimGroup *parent = ParentGroup();
    // Draws nothing unless the parent group is its own content panel and is being edited.
    if (!parent || parent->GetContentPanel() != parent || !parent->IsEditing())
        return;
    // Insetting by half a unit keeps the one-unit stroke inside the bounds: a width of 100 is
    // outlined from 0.5 to 99.5.
    const QRectF r = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    TStrokeBrush frame(TBrushKind::Solid, MasterFrameColor());
    frame.Thickness = 1;
    // Selection wins over hover. The tint keeps the normal colour in every state; just the outline
    // follows MasterFrameColor.
    if (IsSelected()) {
        Canvas.FillRect(r, 0, 0, AllCorners, 0.1f, TBrush(TBrushKind::Solid, MasterFrameNormal));
        Canvas.DrawRect(r, 0, 0, AllCorners, 1, frame);
    } else if (IsHovered()) {
        frame.Dash = TStrokeDash::Dash;
        Canvas.DrawRect(r, 0, 0, AllCorners, 1, frame);
    }
}
