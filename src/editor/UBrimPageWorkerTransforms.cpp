#include "editor/UBrimPageWorkerTransforms.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimEditorPrompts.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UWorkerPictures.h"
#include "interactions/UBrimInteractiveData.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectMessages.h"
#include "resources/UAppFileAccess.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSaveFile.h"

#include <QGraphicsScene>
#include <QPainter>

#include <sstream>

namespace {

// Commands that only make sense on the component's own text and colours.
const QStringList PictureLostCommands = {QStringLiteral("Set Text"), QStringLiteral("Set Color"),
                                         QStringLiteral("Set Text Color")};

// Drops the text and colour commands aimed at the component from every
// interaction of the page; targets and events left empty go too.
void RemovePictureLostCommands(TBrimGroup *ARoot, const QString &ATargetID)
{
    ForEachComDeep(ARoot, [&](TBrimComponent *c) {
        try {
            TInteractiveEntries *entries = c->MadeEntryList();
            if (!entries)
                return;
            bool changed = false;
            for (int e = entries->Count() - 1; e >= 0; --e) {
                TInteractiveEventList &events = entries->Items[e]->Data.EventItems;
                for (int i = events.Count() - 1; i >= 0; --i) {
                    TInteractiveBehaviour *behaviour = events[i]->BehaviourItems.First();
                    if (!behaviour)
                        continue;
                    TInteractiveTargetList &targets = behaviour->TargetItems;
                    for (int t = targets.Count() - 1; t >= 0; --t) {
                        if (targets[t]->TargetID != ATargetID)
                            continue;
                        for (const QString &name : PictureLostCommands)
                            changed = targets[t]->CommandItems.RemoveCmd(name) || changed;
                        if (targets[t]->CommandItems.IsEmpty()) {
                            targets.Delete(t);
                            changed = true;
                        }
                    }
                    if (targets.IsEmpty()) {
                        events.Delete(i);
                        changed = true;
                    }
                }
            }
            if (changed)
                c->InputState().LastInteractiveRec.Reset();
        } catch (...) {
            // One component's broken interactions do not stop the others.
        }
    });
}

QString XmlText(const pugi::xml_node &ANode)
{
    std::ostringstream out;
    ANode.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

QString SavePicture(const QImage &AImage)
{
    if (AImage.isNull())
        return QString();
    const QString file = NewTempPicturePath(QStringLiteral(".png"));
    if (!SaveImageAtomic(AImage, file, "PNG"))
        throw EInOutError(QStringLiteral("Cannot write ") + file);
    return file;
}

pugi::xml_node AppendControl(pugi::xml_node AParent, const QString &AID, const QString &ATypeID, const QRectF &ABounds,
                             int AZOrder)
{
    pugi::xml_node c = AParent.append_child("control");
    WriteAttrStr(c, QStringLiteral("controlID"), AID);
    WriteAttrStr(c, QStringLiteral("controlTypeID"), ATypeID);
    WriteAttrInt(c, QStringLiteral("x"), qRound(ABounds.x()));
    WriteAttrInt(c, QStringLiteral("y"), qRound(ABounds.y()));
    WriteAttrInt(c, QStringLiteral("w"), qRound(ABounds.width()));
    WriteAttrInt(c, QStringLiteral("h"), qRound(ABounds.height()));
    WriteAttrInt(c, QStringLiteral("zOrder"), AZOrder);
    return c;
}

void AppendImage(pugi::xml_node AParent, const QString &AID, const QRectF &ABounds, int AZOrder,
                 const QString &APicture)
{
    pugi::xml_node image = AppendControl(AParent, AID, QStringLiteral("Image"), ABounds, AZOrder);
    // A property child of the control element, where the image reads it.
    WriteChildStr(image, QStringLiteral("URL"), APicture);
}

// A link or entry copied onto a component of its own area's size covers
// that whole component.
void CoverWhole(pugi::xml_node AElement, const QSizeF &ASize)
{
    pugi::xml_node area = AElement.child("area");
    if (!area)
        area = AElement.append_child("area");
    WriteAttrStr(area, QStringLiteral("coords"), AreaCoordsToStr(QRectF(QPointF(0, 0), ASize)));
}

// The result's element: an image, or a group of the image and hot spots.
void BuildResultXml(pugi::xml_node AControls, const pugi::xml_node &ASource, int ALinkCount, const QString &AID,
                    const QRectF &ABounds, int AZOrder, const QString &APicture)
{
    const pugi::xml_node links = ASource.child("links");
    QList<pugi::xml_node> linkList;
    for (pugi::xml_node l = links.child("link"); l; l = l.next_sibling("link"))
        linkList.append(l);
    QList<pugi::xml_node> entries;
    for (pugi::xml_node e = ASource.child("interactiveData").child("entry"); e; e = e.next_sibling("entry"))
        entries.append(e);

    // The component's own count: its one default link is never written out.
    if (ALinkCount == 1) {
        AppendImage(AControls, AID, ABounds, AZOrder, APicture);
        pugi::xml_node image = AControls.last_child();
        if (links)
            image.append_copy(links);
        if (!entries.isEmpty())
            image.append_child("interactiveData").append_copy(entries.first());
        return;
    }
    pugi::xml_node group = AppendControl(AControls, AID, QStringLiteral("__group__"), ABounds, AZOrder);
    pugi::xml_node children = group.append_child("groupChildrenDescriptors");
    AppendImage(children, NewGUIDString(), QRectF(QPointF(0, 0), ABounds.size()), 0, APicture);
    int z = 1;
    for (int i = 0; i < linkList.size(); ++i) {
        const QRectF area = AreaCoordsFromStr(ReadAttrStr(linkList[i].child("area"), QStringLiteral("coords")));
        if (IsEmptyAreaRect(area))
            continue;
        pugi::xml_node spot = AppendControl(children, NewGUIDString(), QStringLiteral("HotSpot"), area, z++);
        pugi::xml_node spotLinks = spot.append_child("links");
        for (const pugi::xml_attribute &a : links.attributes())
            spotLinks.append_attribute(a.name()).set_value(a.value());
        CoverWhole(spotLinks.append_copy(linkList[i]), area.size());
        if (i < entries.size())
            CoverWhole(spot.append_child("interactiveData").append_copy(entries[i]), area.size());
    }
}

} // namespace

QString TransToImageQuestion()
{
    return ProjectMsg(msgTransToImageTips,
                      " If convert the \"Group\" to image, all the interactions and links of the child components "
                      "will be lost. \r\n\r\n Are you sure you want to continue?");
}

TBrimComponent *TransToImage(TBrimPageWorker *AWorker, TBrimComponent *ACom)
{
    TBrimGroup *parent = ACom ? ACom->ParentGroup() : nullptr;
    TBrimGroup *active = AWorker ? AWorker->ActiveGroup() : nullptr;
    if (!parent || !active)
        return nullptr;
    if (dynamic_cast<TBrimGroup *>(ACom) && !EditorAskYesNo(TransToImageQuestion()))
        return nullptr;

    TBrimComponent *result = nullptr;
    active->SetIsStopZOrdeChangedNotify(true);
    AWorker->BeginUndoBatch();
    try {
        parent->SelNone(true);
        const bool wasVisible = ACom->Visible();
        ACom->SetVisible(true);
        IWorkerPictureMaker *maker = WorkerPictureMaker();
        QImage bitmap = maker ? maker->SnapComponent(ACom, 1.0f) : SnapControls({ACom});
        if (bitmap.isNull() && ACom->scene() && ACom->Width() > 0 && ACom->Height() > 0) {
            // Rendered where it is shown when the control alone cannot be.
            bitmap = QImage(QSizeF(ACom->Width(), ACom->Height()).toSize(), QImage::Format_ARGB32_Premultiplied);
            bitmap.fill(Qt::transparent);
            QPainter painter(&bitmap);
            ACom->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(ACom->Width(), ACom->Height())),
                                  ACom->AbsoluteRect());
        }
        const QString picture = SavePicture(bitmap);
        const int zOrder = ACom->ZOrder();
        const QString id = ACom->ID();
        RemovePictureLostCommands(AWorker->RootGroup(), id);

        pugi::xml_document source;
        if (!LoadXmlDocument(source, GetComXmlText(ACom).toUtf8()))
            throw ETalvikError(QStringLiteral("Invalid component data."));
        pugi::xml_document doc;
        pugi::xml_node controls = doc.append_child("controls");
        const int linkCount = ACom->LinkList() ? ACom->LinkList()->Count() : 0;
        if (linkCount > 1) {
            // The saved element keeps links and entries only once one leads
            // somewhere; every link with an area still becomes a hot spot.
            pugi::xml_node element = source.document_element();
            element.remove_child("links");
            element.remove_child("interactiveData");
            if (IBrimComLinks *links = ACom->Links())
                links->ExportToXML(element.append_child("links"));
            if (IBrimComInteractiveEntries *entries = ACom->InteractiveEntries())
                entries->ExportXml(element.append_child("interactiveData"), id);
        }
        BuildResultXml(controls, source.document_element(), linkCount, id, ACom->BoundsRect(),
                       static_cast<int>(parent->Items().size()), picture);
        QList<TBrimComponent *> created;
        parent->CreateComItemsByXMLStr(XmlText(controls), &created, QPointF(0, 0),
                                       TCreateComFromXMLZOrderMode::zmReferenceEx, false);
        if (created.size() != 1)
            throw ETalvikError(QStringLiteral("The picture could not be made."));
        result = created.first();
        if (auto *group = dynamic_cast<TBrimGroup *>(result)) {
            for (TBrimComponent *c : group->Items()) {
                c->SetHitTest(false);
                c->SetIsSelected(false);
            }
            group->SelNone(false);
        }
        result->SetPosition(ACom->Position());
        result->SetSize(ACom->Width(), ACom->Height());
        result->SetIsCommentCom(ACom->IsCommentCom());
        result->SetExternalURL(ACom->ExternalURL());
        result->SetRemarkText(ACom->RemarkText());

        // The picture takes the component's place in the list.
        parent->DeleteCom2(ACom, true, false, false);
        parent->MoveComToZOrder(result, zOrder);
        result->SetVisible(wasVisible);
        parent->NotificationComsAdd({result});
        parent->SelOneItem(result);
        AWorker->AddCreateUndo({result});
    } catch (...) {
        AWorker->EndUndoBatch(true);
        active->SetIsStopZOrdeChangedNotify(false);
        throw;
    }
    AWorker->EndUndoBatch(true);
    active->SetIsStopZOrdeChangedNotify(false);
    return result;
}
