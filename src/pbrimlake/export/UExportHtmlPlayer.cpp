#include "UExportHtmlPlayer.h"

#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimComExtsSlider.h"
#include "components/basic/UBrimComExtsLabels.h"
#include "components/basic/UBrimCompositeComs.h"
#include "components/basic/UBrimDropDownListIntf.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimPopupPanel.h"
#include "components/basic/UBrimStackPanel.h"
#include "components/core/UBrimComIntfStack.h"
#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "components/core/UComXmlHelper.h"
#include "editor/UBrimPageWorker.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pbrimlake/caches/UBrimSnapshotGuard.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimProjectFile.h"

#include <QBuffer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include <pugixml.hpp>

namespace {

// One look a command gives a component: which property and the value.
struct THtmlLookChange
{
    QString Key;   // "color", "textColor" or "text"
    QString Value; // the colour as a decimal ARGB number, or the text
};

// Pictures of combined looks per component, at most.
constexpr qint64 HtmlMaxLookPictures = 64;
// Looks a press can give one component (check marks, selected items), at most.
constexpr int HtmlMaxPressLooks = 32;

double HtmlRound(double v)
{
    return std::round(v * 100.0) / 100.0;
}

QByteArray HtmlPng(const QImage &AImage)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AImage.save(&buffer, "PNG");
    return bytes;
}

void HtmlCollectPages(TBrimAbstractNode *ANode, QList<TBrimPage *> &APages)
{
    for (TBrimAbstractNode *child : ANode->AllNodeItems()) {
        if (child->IsDeleted())
            continue;
        if (child->NodeDataType() == ndtPageData)
            APages << static_cast<TBrimPage *>(child);
        HtmlCollectPages(child, APages);
    }
}

// The looks the page's commands ask of each target, by target ID.
QHash<QString, QList<THtmlLookChange>> HtmlCommandLooks(pugi::xml_node AControls)
{
    QHash<QString, QList<THtmlLookChange>> looks;
    const pugi::xpath_node_set commands = AControls.select_nodes(".//command");
    for (const pugi::xpath_node &n : commands) {
        const pugi::xml_node cmd = n.node();
        const QString name = QString::fromUtf8(cmd.attribute("name").value());
        QString key;
        if (name == QLatin1String("Set Color"))
            key = QStringLiteral("color");
        else if (name == QLatin1String("Set Text Color"))
            key = QStringLiteral("textColor");
        else if (name == QLatin1String("Set Text"))
            key = QStringLiteral("text");
        else
            continue;
        const QString target = QString::fromUtf8(cmd.parent().attribute("targetID").value());
        pugi::xml_node value = cmd.find_child_by_attribute("param", "name", "ToValue");
        if (target.isEmpty() || !value)
            continue;
        THtmlLookChange change{key, QString::fromUtf8(value.attribute("value").value())};
        if (key != QLatin1String("text")) {
            bool ok = false;
            const qint64 c = change.Value.toLongLong(&ok);
            if (!ok)
                continue;
            change.Value = QString::number(static_cast<quint32>(c & 0xFFFFFFFF));
        }
        QList<THtmlLookChange> &list = looks[target];
        const bool known = std::any_of(list.cbegin(), list.cend(), [&](const THtmlLookChange &l) {
            return l.Key == change.Key && l.Value == change.Value;
        });
        if (!known)
            list << change;
    }
    return looks;
}

// A phone or tablet page taller than its screen shows in the preview as its
// screen, with the page's clip area as a scroll view: the page document
// (the export's own copy) is laid out so before the page is loaded.
void HtmlPreviewLayout(TBrimDocument *ADoc, TBrimPage *APage)
{
    TBrimPageDocument *doc = APage->PageDocument();
    if (!doc || !ADoc->ProjectParam())
        return;
    const TBrimScreenOrientation orientation = ADoc->ProjectParam()->Params.ScreenOrientation;
    pugi::xml_node root = doc->XmlDocument().document_element();
    TComXmlHelper::ConvertClipAreaToScrollView(orientation, root);
    for (pugi::xml_node c = root.child("controls").first_child(); c; c = c.next_sibling())
        if (QString::fromUtf8(c.child_value("alias")) == TComXmlHelper::ClipAreaAlias) {
            QSize screen = doc->DefaultPageSize();
            if (doc->ScreenOrientation() != orientation)
                screen.transpose();
            doc->SetPageSize(screen);
            return;
        }
}

// The page each control includes, by control ID: the player builds the
// included page's components into the control from that page's own entry.
QHash<QString, QString> HtmlIncludedPages(pugi::xml_node AControls)
{
    QHash<QString, QString> includes;
    for (const pugi::xpath_node &n : AControls.select_nodes(".//control")) {
        const QString pageID = TComXmlHelper::IncludedPageID(n.node());
        if (!pageID.isEmpty())
            includes.insert(QString::fromUtf8(n.node().attribute("controlID").value()), pageID);
    }
    return includes;
}

// Writes the pictures and manifest entries of one page.
class THtmlPagePlayerWriter
{
public:
    THtmlPagePlayerWriter(TBrimPageWorker *AWorker, const QString &APageFolder, THtmlPlayerMembers &AMembers,
                          const THtmlPlayerShell &AShell)
        : FWorker(AWorker), FFolder(APageFolder), FMembers(AMembers), FShell(AShell)
    {
    }

    QJsonObject Write()
    {
        TBrimPageDocument *pageDoc = FWorker->GetPageDocument();
        if (pageDoc) {
            FLooks = HtmlCommandLooks(pageDoc->ControlsData());
            FIncludes = HtmlIncludedPages(pageDoc->ControlsData());
        }
        QJsonObject page;
        const QSizeF size = FWorker->GetContentSize();
        page[QStringLiteral("w")] = HtmlRound(size.width());
        page[QStringLiteral("h")] = HtmlRound(size.height());
        const quint32 bg = pageDoc ? pageDoc->BackgroundColor() : 0;
        page[QStringLiteral("bg")] = static_cast<double>(bg ? bg : 0xFFFFFFFFu);
        // Touch pages: a long press takes the place of the click.
        const TBrimPlatform platform = FWorker->ProjectParams().BrimPlatform;
        page[QStringLiteral("touch")] = platform == MtMobile || platform == MtPad;
        // Transitions play between pages of one orientation only.
        if (pageDoc)
            page[QStringLiteral("orient")] = static_cast<int>(pageDoc->ScreenOrientation());
        if (TBrimRootGroup *root = FWorker->RootGroup()) {
            WriteFrame(page);
            WriteChildren(root, QString());
        }
        page[QStringLiteral("coms")] = FComs;
        return page;
    }

private:
    // The device shell around phone, pad and desktop pages in the look asked
    // for, as the page picture draws it: behind the page, with what lies over
    // the page (the notch) apart, and the page exactly in its screen.
    void WriteFrame(QJsonObject &APage)
    {
        TExportOptions options;
        options.IsIncludeDeviceShell = true;
        options.ShellOS = FShell.OS;
        options.ShellDrawMode = FShell.DrawMode;
        TExportBitmapUtil::TShellPictures shell;
        try {
            shell = TExportBitmapUtil::SnapShellPictures(FWorker, options);
        } catch (const std::exception &) {
            return;
        }
        if (shell.Behind.isNull())
            return;
        const QString name = AddPicture(shell.Behind, QStringLiteral("frame"), QString());
        APage[QStringLiteral("frame")] = name;
        APage[QStringLiteral("fx")] = HtmlRound(shell.Screen.left());
        APage[QStringLiteral("fy")] = HtmlRound(shell.Screen.top());
        APage[QStringLiteral("fw")] = shell.Behind.width();
        APage[QStringLiteral("fh")] = shell.Behind.height();
        if (!shell.Over.isNull())
            APage[QStringLiteral("over")] = AddPicture(shell.Over, QStringLiteral("frame"), QStringLiteral("-over"));
    }

    static QList<TBrimComponent *> PaintOrder(TBrimGroup *AGroup)
    {
        QList<TBrimComponent *> items = AGroup->Items();
        std::stable_sort(items.begin(), items.end(),
                         [](TBrimComponent *a, TBrimComponent *b) { return a->zValue() < b->zValue(); });
        return items;
    }

    void WriteChildren(TBrimGroup *AGroup, const QString &AParentID)
    {
        const QList<TBrimComponent *> order = PaintOrder(AGroup);
        for (TBrimComponent *com : AGroup->Items())
            WriteCom(com, AParentID, static_cast<int>(order.indexOf(com)));
    }

    QString PictureName(const QString &AComID, const QString &ASuffix)
    {
        QString base = THtmlPlayerExport::SafeName(AComID);
        if (base.isEmpty())
            base = QStringLiteral("com");
        QString name = base + ASuffix;
        int n = 1;
        while (FUsedNames.contains(name))
            name = base + QLatin1Char('_') + QString::number(++n) + ASuffix;
        FUsedNames.insert(name);
        return QStringLiteral("app/img/") + FFolder + QLatin1Char('/') + name + QStringLiteral(".png");
    }

    // The component alone, as it looks when shown: one that starts hidden
    // (or lies in a hidden group) appears with this picture when a command
    // shows it. Its child components are hidden while it is drawn.
    QImage Snap(TBrimComponent *ACom, TBrimGroup *AGroup)
    {
        TBrimSnapshotGuard guard;
        QList<TBrimComponent *> chain;
        for (TBrimComponent *c = ACom; c; c = c->ParentGroupCom())
            chain.prepend(c);
        for (TBrimComponent *c : chain)
            guard.KeepCom(c);
        for (TBrimComponent *c : chain)
            if (!c->IsShow())
                c->SetIsShow(true);
        QList<TBrimComponent *> hidden;
        if (AGroup)
            for (TBrimComponent *child : AGroup->Items())
                if (child->isVisibleTo(child->parentItem())) {
                    child->setVisible(false);
                    hidden << child;
                }
        QImage image = TExportBitmapUtil::SnapBitmap(ACom, 1.0f);
        for (TBrimComponent *child : hidden)
            child->setVisible(true);
        return image;
    }

    // A picture of the component with where it lies in the component.
    QJsonObject Picture(TBrimComponent *ACom, const QImage &AImage, const QString &ASuffix)
    {
        QJsonObject pic;
        const QString name = AddPicture(AImage, ACom->ID(), ASuffix);
        if (name.isEmpty())
            return pic;
        const QRectF r = ACom->mapRectFromParent(ACom->GetValidBound());
        pic[QStringLiteral("img")] = name;
        pic[QStringLiteral("ix")] = HtmlRound(r.left());
        pic[QStringLiteral("iy")] = HtmlRound(r.top());
        pic[QStringLiteral("iw")] = HtmlRound(r.width());
        pic[QStringLiteral("ih")] = HtmlRound(r.height());
        return pic;
    }

    static QByteArray XmlText(pugi::xml_node ANode)
    {
        std::ostringstream out;
        ANode.print(out, "", pugi::format_raw);
        return QByteArray::fromStdString(out.str());
    }

    // Every look a press in the preview can give the component (a check
    // mark, a switch, the selected item of a list, tab bar or choice group),
    // found by pressing it as the preview does, from each look reached, on
    // each item and beside the items: a picture of each look and, for each,
    // where a press leads and which of the component's events the change
    // fires. A look is what is stored and what is drawn (a check box group
    // keeps its marks apart from its stored text), reached again by the
    // presses that led to it. The component is left as it was.
    void WritePressLooks(TBrimComponent *ACom, TBrimGroup *AGroup, const QJsonObject &AOwnPicture, QJsonObject &AEntry)
    {
        if (!dynamic_cast<IInnerInteractiveCom *>(ACom) || ACom->Status() == MsDisabled || AOwnPicture.isEmpty())
            return;
        struct TLook
        {
            QByteArray Key;
            QList<QPointF> Path;
            QJsonArray Presses;
        };
        pugi::xml_document own;
        own.append_copy(ACom->GetXmlNode());
        QStringList fired;
        const auto press = [&](const QPointF &APoint) { ACom->PreviewPress(APoint); };
        const auto restore = [&](const QList<QPointF> &APath) {
            ACom->SetXmlNode(own.first_child());
            for (const QPointF &p : APath)
                press(p);
            fired.clear();
        };
        QImage picture;
        const auto key = [&]() -> QByteArray {
            picture = Snap(ACom, AGroup);
            return XmlText(ACom->GetXmlNode()) + HtmlPng(picture);
        };
        std::vector<TLook> looks;
        // Read back once, so that every look reached is written the same way.
        restore({});
        looks.push_back({key(), {}, {}});
        QJsonArray pictures{AOwnPicture};
        const TInteractionStarter before = ExchangeInteractionStarter(
            [&](const QString &AEventType, TBrimComponent *ASource, TBrimComponent *, TInteractiveBehaviour *) {
                if (ASource == ACom && !fired.contains(AEventType))
                    fired << AEventType;
            });
        try {
            for (size_t i = 0; i < looks.size(); ++i) {
                restore(looks[i].Path);
                // Where to press: each item, then a point beside every item.
                QList<QPair<QRectF, QPointF>> probes;
                const QRectF bounds = ACom->LocalRect();
                if (const TBrimLinks *links = ACom->LinkList())
                    for (int k = 0; k < links->Count(); ++k) {
                        const QRectF area = links->Items[k]->Area.Coords.normalized();
                        if (!area.isEmpty() && area.intersects(bounds))
                            probes << qMakePair(area, area.intersected(bounds).center());
                    }
                const QPointF candidates[] = {bounds.center(), bounds.topLeft() + QPointF(1, 1),
                                              bounds.bottomRight() - QPointF(1, 1),
                                              QPointF(bounds.right() - 1, bounds.top() + 1),
                                              QPointF(bounds.left() + 1, bounds.bottom() - 1)};
                for (const QPointF &c : candidates)
                    if (ACom->GetLinkIndexAt(c) < 0) {
                        probes << qMakePair(QRectF(), c);
                        break;
                    }
                QJsonArray presses;
                for (const auto &[area, point] : probes) {
                    restore(looks[i].Path);
                    press(point);
                    const QStringList events = fired;
                    const QByteArray reached = key();
                    size_t to = 0;
                    while (to < looks.size() && looks[to].Key != reached)
                        ++to;
                    if (to == looks.size()) {
                        if (looks.size() >= HtmlMaxPressLooks)
                            continue; // a look past the limit: the press changes nothing
                        pictures.append(Picture(ACom, picture, QStringLiteral("-p%1").arg(to)));
                        looks.push_back({reached, looks[i].Path + QList<QPointF>{point}, {}});
                    }
                    QJsonObject entry;
                    if (auto *list = dynamic_cast<IBrimComboDropDownList *>(ACom))
                        entry[QStringLiteral("row")] = list->GetSelectedIndex();
                    if (!area.isNull())
                        entry[QStringLiteral("a")] = QJsonArray{HtmlRound(area.left()), HtmlRound(area.top()),
                                                                HtmlRound(area.right()), HtmlRound(area.bottom())};
                    entry[QStringLiteral("to")] = static_cast<int>(to);
                    if (!events.isEmpty())
                        entry[QStringLiteral("ev")] = QJsonArray::fromStringList(events);
                    presses.append(entry);
                }
                looks[i].Presses = presses;
            }
        } catch (const std::exception &) {
            ExchangeInteractionStarter(before);
            restore({});
            return;
        }
        ExchangeInteractionStarter(before);
        restore({});
        if (looks.size() < 2)
            return;
        QJsonArray go;
        for (const TLook &look : looks)
            go.append(look.Presses);
        QJsonObject st;
        st[QStringLiteral("v")] = 0;
        st[QStringLiteral("pics")] = pictures;
        st[QStringLiteral("go")] = go;
        AEntry[QStringLiteral("st")] = st;
    }

    // A slider's thumb at each whole percent: the preview moves it to the
    // pointer on a press and with every move while the button is down.
    void WriteSliderLooks(TBrimComponent *ACom, TBrimGroup *AGroup, QJsonObject &AEntry)
    {
        auto *slider = dynamic_cast<TBrimSliderExBase *>(ACom);
        if (!slider || slider->Status() != MsEnabled)
            return;
        const float own = slider->Progress()->Value();
        QJsonArray pictures;
        for (int p = 0; p <= 100; ++p) {
            slider->Progress()->SetValue(static_cast<float>(p));
            slider->Repaint();
            pictures.append(Picture(ACom, Snap(ACom, AGroup), QStringLiteral("-s%1").arg(p)));
        }
        slider->Progress()->SetValue(own);
        slider->Repaint();
        QJsonObject range;
        range[QStringLiteral("axis")] = dynamic_cast<TBrimVSliderEx *>(ACom) ? QStringLiteral("v") : QStringLiteral("h");
        range[QStringLiteral("shape")] = static_cast<int>(slider->SliderShapeType());
        QJsonObject st;
        st[QStringLiteral("v")] = static_cast<int>(std::lround(std::clamp(own, 0.0f, 100.0f)));
        st[QStringLiteral("pics")] = pictures;
        st[QStringLiteral("range")] = range;
        AEntry[QStringLiteral("st")] = st;
    }

    // The image carousel turns by itself and on presses of its indicator
    // layer: when and how often, where its marks and arrows lie, and the
    // layer as the preview paints it with each item selected and with each
    // arrow under the pointer.
    void WriteCarousel(TBrimImageCarousel *ACarousel, QJsonObject &AEntry)
    {
        QJsonObject car;
        car[QStringLiteral("auto")] = ACarousel->IsAutoPlay();
        car[QStringLiteral("every")] = static_cast<double>(std::trunc(ACarousel->PlayInterval()->Value()));
        if (ACarousel->IsShowIndicator() && !ACarousel->Items().isEmpty()) {
            ACarousel->LayoutIndicators();
            WriteIndicatorLayer(
                car, ACarousel->ID(), ACarousel->IndicatorRects(),
                [ACarousel](int AIndex) { return ACarousel->IndicatorPicture(AIndex, false, false); },
                ACarousel->BackRect(), ACarousel->IndicatorPicture(-1, true, false), ACarousel->NextRect(),
                ACarousel->IndicatorPicture(-1, false, true));
        }
        AEntry[QStringLiteral("car")] = car;
    }

    // The image slider plays on the carousel's code in the player, with its
    // own rules: dots and chevrons act on the release, a chevron shows while
    // the pointer is over its side, a swipe is any drag of more than 20
    // pixels, and its dot follows only once the switch has ended. Its layer
    // exists only in the preview, so one is made here to be painted.
    void WriteSlider(TBrimImageSlider *ASlider, QJsonObject &AEntry)
    {
        QJsonObject car;
        car[QStringLiteral("auto")] = ASlider->IsAutoPlay();
        car[QStringLiteral("every")] = ASlider->PlayTimerInterval();
        car[QStringLiteral("slider")] = true;
        car[QStringLiteral("swipe")] = static_cast<double>(TBrimImageSlider::TSliderIndicator::SwipeDistance);
        // The preview opens it on its first picture.
        AEntry[QStringLiteral("sel")] = 0;
        const int count = ASlider->ItemCount();
        if (count > 0) {
            TBrimImageSlider::TSliderIndicator layer(ASlider);
            layer.SetIndicatorType(ASlider->IndicatorType());
            layer.SetIndicatorColor(ASlider->IndicatorColor());
            layer.SetIndicatorDirection(ASlider->IndicatorDirection());
            layer.SetCount(count);
            layer.LayoutIndicators();
            const std::vector<QRectF> dots = layer.IndicatorRects();
            QList<QImage> pictures;
            for (int i = 0; i < count; ++i) {
                layer.SetItemIndex(i);
                pictures.append(layer.MakeScreenshotWithNotScenceScale());
            }
            // Each chevron alone, as the pointer over its side shows it.
            layer.SetCount(0);
            const auto chevron = [&layer](float AX, QRectF &ARect) {
                layer.MouseMove({}, AX, static_cast<float>(layer.Height() / 2));
                ARect = AX < TBrimImageSlider::TSliderIndicator::ChevronSide ? layer.BackRect() : layer.NextRect();
                return ARect.isEmpty() ? QImage() : layer.MakeScreenshotWithNotScenceScale();
            };
            QRectF back, next;
            const QImage backPicture = chevron(0, back);
            const QImage nextPicture = chevron(static_cast<float>(layer.Width()), next);
            WriteIndicatorLayer(
                car, ASlider->ID(), dots, [&pictures](int AIndex) { return pictures[AIndex]; }, back, backPicture,
                next, nextPicture);
        }
        AEntry[QStringLiteral("car")] = car;
    }

    // Where an indicator layer's marks and arrows lie, and its pictures.
    void WriteIndicatorLayer(QJsonObject &ACar, const QString &AComID, const std::vector<QRectF> &AMarks,
                             const std::function<QImage(int)> &AMarkPicture, const QRectF &ABack,
                             const QImage &ABackPicture, const QRectF &ANext, const QImage &ANextPicture)
    {
        const auto rect = [](const QRectF &ARect) {
            return QJsonArray{HtmlRound(ARect.left()), HtmlRound(ARect.top()), HtmlRound(ARect.right()),
                              HtmlRound(ARect.bottom())};
        };
        QJsonArray marks, pictures;
        for (int i = 0; i < static_cast<int>(AMarks.size()); ++i) {
            marks.append(rect(AMarks[static_cast<size_t>(i)]));
            pictures.append(AddPicture(AMarkPicture(i), AComID, QStringLiteral("-mark%1").arg(i + 1)));
        }
        ACar[QStringLiteral("marks")] = marks;
        ACar[QStringLiteral("pics")] = pictures;
        if (!ABack.isEmpty()) {
            ACar[QStringLiteral("back")] = rect(ABack);
            ACar[QStringLiteral("backPic")] = AddPicture(ABackPicture, AComID, QStringLiteral("-back"));
        }
        if (!ANext.isEmpty()) {
            ACar[QStringLiteral("next")] = rect(ANext);
            ACar[QStringLiteral("nextPic")] = AddPicture(ANextPicture, AComID, QStringLiteral("-next"));
        }
    }

    QString AddPicture(const QImage &AImage, const QString &AComID, const QString &ASuffix)
    {
        if (AImage.isNull())
            return QString();
        const QString name = PictureName(AComID, ASuffix);
        FMembers << qMakePair(name, HtmlPng(AImage));
        return name;
    }

    // One picture per combination of looks the page's commands can give the
    // component (colour, text colour, text), so that any order of commands
    // finds its picture; past HtmlMaxLookPictures only the single changes
    // are pictured, and text the player then draws itself over the picture
    // without text in the colour reached. Text inputs and text areas are
    // pictured without their text, which is a browser field.
    void WriteLooks(TBrimComponent *ACom, TBrimGroup *AGroup, QJsonObject &AEntry)
    {
        const QList<THtmlLookChange> changes = FLooks.value(ACom->ID());
        auto *text = dynamic_cast<TBrimTextComponent *>(ACom);
        const bool isInput = IsField(ACom);
        QStringList values[3]; // reachable values besides the component's own: colour, text colour, text
        static const QString keys[3] = {QStringLiteral("color"), QStringLiteral("textColor"), QStringLiteral("text")};
        for (const THtmlLookChange &change : changes)
            for (int k = 0; k < 3; ++k)
                if (change.Key == keys[k] && !values[k].contains(change.Value))
                    values[k] << change.Value;
        if (!text) {
            values[1].clear();
            values[2].clear();
        }
        if (isInput)
            values[2].clear();
        const TAlphaColor ownColor = ACom->GetColor();
        const TAlphaColor ownTextColor = text ? text->TextColor() : 0;
        const QString ownText = text ? text->Text() : QString();
        values[0].removeAll(QString::number(ownColor));
        if (text)
            values[1].removeAll(QString::number(ownTextColor));
        // A look is drawn with the values given (-1: the component's own);
        // without text, the text is drawn transparent.
        const auto picture = [&](const int AIndex[3], bool AWithoutText) {
            if (AIndex[0] >= 0)
                ACom->SetColor(values[0][AIndex[0]].toUInt());
            if (text && AIndex[1] >= 0)
                text->SetTextColor(values[1][AIndex[1]].toUInt());
            if (text && AIndex[2] >= 0)
                text->SetText(values[2][AIndex[2]]);
            if (text && AWithoutText)
                text->SetTextColor(text->TextColor() & 0x00FFFFFFu);
            const QImage image = Snap(ACom, AGroup);
            ACom->SetColor(ownColor);
            if (text) {
                text->SetTextColor(ownTextColor);
                if (AIndex[2] >= 0)
                    text->SetText(ownText);
            }
            return image;
        };
        const auto keyOf = [&](const int AIndex[3], bool AWithoutText) {
            QStringList parts;
            if (AWithoutText)
                parts << QStringLiteral("bare");
            for (int k = 0; k < 3; ++k)
                if (AIndex[k] >= 0)
                    parts << keys[k] + QLatin1Char('=') + values[k][AIndex[k]];
            return parts.join(QLatin1Char('&'));
        };
        const qint64 combinations =
            qint64(values[0].size() + 1) * (values[1].size() + 1) * (values[2].size() + 1) - 1;
        const bool every = combinations <= HtmlMaxLookPictures;
        QJsonObject looks;
        int n = 0;
        for (int c = -1; c < values[0].size(); ++c)
            for (int t = -1; t < values[1].size(); ++t)
                for (int x = -1; x < values[2].size(); ++x) {
                    const int index[3] = {c, t, x};
                    const int changed = (c >= 0) + (t >= 0) + (x >= 0);
                    if (changed == 0 || (!every && changed > 1))
                        continue;
                    const QString name =
                        AddPicture(picture(index, isInput), ACom->ID(), QStringLiteral("-") + QString::number(++n));
                    if (!name.isEmpty())
                        looks[keyOf(index, false)] = name;
                }
        // Text that is typed, or set without a picture of its own, is drawn
        // by the browser over the component without its text, in each colour
        // the component can take.
        if (text && (isInput || (!every && !values[2].isEmpty()))) {
            for (int c = -1; c < values[0].size(); ++c) {
                const int index[3] = {c, -1, -1};
                const QString name = AddPicture(picture(index, true), ACom->ID(),
                                                c < 0 ? QStringLiteral("-bare") : QStringLiteral("-bare%1").arg(c + 1));
                if (name.isEmpty())
                    continue;
                looks[keyOf(index, true)] = name;
            }
        }
        if (!looks.isEmpty())
            AEntry[QStringLiteral("looks")] = looks;
    }

    // A text input or text area the user types into; the box of a drop-down
    // only shows the row chosen.
    static bool IsField(TBrimComponent *ACom)
    {
        if (auto *combo = dynamic_cast<TCompositeComboBox *>(ACom->ParentGroupCom()); combo && combo->Input() == ACom)
            return false;
        return dynamic_cast<TBrimTextInput *>(ACom) || dynamic_cast<TBrimTextArea *>(ACom);
    }

    // A drop-down opens its list below its box (above it near the page's
    // bottom) on a press, and a row released on becomes the box's text: the
    // box is pictured with each row's text.
    void WriteDropDown(TBrimComponent *ACom, QJsonObject &AEntry)
    {
        auto *combo = dynamic_cast<TCompositeComboBox *>(ACom);
        IBrimComboDropDownList *list = combo ? combo->DropDownList() : nullptr;
        if (!list || !combo->DropDown() || !combo->Input())
            return;
        // The list as the preview opens it: as high as its rows to show.
        combo->FitDropDownHeight();
        AEntry[QStringLiteral("kind")] = QStringLiteral("combo");
        AEntry[QStringLiteral("dd")] = combo->DropDown()->ID();
        AEntry[QStringLiteral("input")] = combo->Input()->ID();
        AEntry[QStringLiteral("baseH")] = HtmlRound(combo->BaseHeight());
        const QStringList rows = list->GetRows();
        AEntry[QStringLiteral("rows")] = QJsonArray::fromStringList(rows);
        QList<THtmlLookChange> &looks = FLooks[combo->Input()->ID()];
        for (const QString &row : rows) {
            const bool known = std::any_of(looks.cbegin(), looks.cend(), [&](const THtmlLookChange &l) {
                return l.Key == QLatin1String("text") && l.Value == row;
            });
            if (!known)
                looks << THtmlLookChange{QStringLiteral("text"), row};
        }
    }

    void WriteCom(TBrimComponent *ACom, const QString &AParentID, int AZ)
    {
        auto *group = dynamic_cast<TBrimGroup *>(ACom);
        QJsonObject e;
        e[QStringLiteral("id")] = ACom->ID();
        e[QStringLiteral("type")] = ACom->TypeID();
        if (!AParentID.isEmpty())
            e[QStringLiteral("p")] = AParentID;
        e[QStringLiteral("z")] = AZ;
        e[QStringLiteral("x")] = HtmlRound(ACom->X());
        e[QStringLiteral("y")] = HtmlRound(ACom->Y());
        e[QStringLiteral("w")] = HtmlRound(ACom->Width());
        e[QStringLiteral("h")] = HtmlRound(ACom->Height());
        if (ACom->GetScaleX() != 1.0f)
            e[QStringLiteral("sx")] = HtmlRound(ACom->GetScaleX());
        if (ACom->GetScaleY() != 1.0f)
            e[QStringLiteral("sy")] = HtmlRound(ACom->GetScaleY());
        if (ACom->RotationAngle() != 0) {
            e[QStringLiteral("r")] = HtmlRound(ACom->RotationAngle());
            e[QStringLiteral("rcx")] = HtmlRound(ACom->RotationCenter().x());
            e[QStringLiteral("rcy")] = HtmlRound(ACom->RotationCenter().y());
        }
        if (ACom->opacity() < 1.0)
            e[QStringLiteral("o")] = HtmlRound(ACom->opacity());
        const QSizeF minSize = ACom->MinSize();
        if (minSize.width() > 0)
            e[QStringLiteral("minW")] = HtmlRound(minSize.width());
        if (minSize.height() > 0)
            e[QStringLiteral("minH")] = HtmlRound(minSize.height());
        bool shown = ACom->IsShow() && ACom->isVisibleTo(ACom->parentItem());
        e[QStringLiteral("color")] = static_cast<double>(static_cast<quint32>(ACom->GetColor()));
        if (auto *text = dynamic_cast<TBrimTextComponent *>(ACom)) {
            e[QStringLiteral("text")] = text->Text();
            e[QStringLiteral("textColor")] = static_cast<double>(static_cast<quint32>(text->TextColor()));
            QJsonObject font;
            font[QStringLiteral("size")] = text->TextSize();
            if (!text->GetTextFontFamily().isEmpty())
                font[QStringLiteral("family")] = text->GetTextFontFamily();
            e[QStringLiteral("font")] = font;
        }
        if (dynamic_cast<TBrimTextInput *>(ACom) && IsField(ACom))
            e[QStringLiteral("kind")] = QStringLiteral("input");
        else if (dynamic_cast<TBrimTextArea *>(ACom))
            e[QStringLiteral("kind")] = QStringLiteral("textarea");
        else if (dynamic_cast<TBrimScrollView *>(ACom))
            e[QStringLiteral("kind")] = QStringLiteral("scroll");
        else if (dynamic_cast<TBrimHoverPanel *>(ACom))
            e[QStringLiteral("kind")] = QStringLiteral("hover");
        else if (dynamic_cast<TBrimPopupPanelBase *>(ACom))
            e[QStringLiteral("kind")] = QStringLiteral("popup");
        else if (dynamic_cast<IStackCom *>(ACom) || dynamic_cast<TBrimStackPanel *>(ACom))
            e[QStringLiteral("kind")] = QStringLiteral("content");
        if (auto *popup = dynamic_cast<TBrimPopupPanelBase *>(ACom)) {
            shown = false; // a popup opens on its command
            // How its content comes in, in one numbering for both families
            // of pages: none, fade, zoom, move up/down/left/right, expand
            // down/right.
            static const int desktopKinds[] = {0, 1, 2};
            e[QStringLiteral("ani")] =
                ACom->IsMobilePlatform()
                    ? std::clamp(static_cast<int>(popup->AniType_Mobile()), 0, 8)
                    : desktopKinds[std::clamp(static_cast<int>(popup->AniType()), 0, 2)];
            if (popup->AniDuration())
                e[QStringLiteral("aniMs")] = static_cast<int>(std::lround(popup->AniDuration()->Value()));
            if (popup->DelayBeforePopup() && popup->DelayBeforePopup()->Value() > 0)
                e[QStringLiteral("aniDelay")] = static_cast<int>(std::lround(popup->DelayBeforePopup()->Value()));
            if (popup->Content())
                e[QStringLiteral("content")] = popup->Content()->ID();
            // Where the content opens: its own place, fixed on the screen
            // (top, centre, bottom) or beside the source (top, bottom, left,
            // right), at a margin.
            QJsonObject place;
            place[QStringLiteral("policy")] = static_cast<int>(popup->PositionPolicy());
            place[QStringLiteral("screen")] = static_cast<int>(popup->PositionScreenMode());
            place[QStringLiteral("com")] = static_cast<int>(popup->PositionComMode());
            place[QStringLiteral("margin")] = popup->PositionMargin() ? HtmlRound(popup->PositionMargin()->Value()) : 0;
            e[QStringLiteral("place")] = place;
            // What a press beside it does while it is open: nothing, close
            // it when outside its content, or close it wherever it is.
            e[QStringLiteral("closeBy")] = static_cast<int>(popup->CloseByClickMode());
            if (popup->Background()) {
                e[QStringLiteral("bg")] = popup->Background()->ID();
                e[QStringLiteral("bgFade")] = popup->IsBackgroundFade();
                e[QStringLiteral("bgHit")] = popup->IsShowBackground();
            }
            if (auto *drawer = dynamic_cast<TBrimSlidingDrawer *>(ACom))
                e[QStringLiteral("drawer")] = drawer->DrawerSlideDirection() == sdRight ? QStringLiteral("R") : QStringLiteral("L");
        }
        e[QStringLiteral("show")] = shown;
        if (!ACom->RemarkText().isEmpty())
            e[QStringLiteral("remark")] = ACom->RemarkText();
        if (!ACom->ExternalURL().isEmpty())
            e[QStringLiteral("url")] = ACom->ExternalURL();
        if (ACom->IsCommentCom())
            e[QStringLiteral("comment")] = true;
        if (const QString included = FIncludes.value(ACom->ID()); !included.isEmpty())
            e[QStringLiteral("inc")] = included;

        // Stand-ins for interactions (popup and hover panels) have no look of their own.
        if (!dynamic_cast<TBrimInvisualInteractiveCom *>(ACom)) {
            const QJsonObject own = Picture(ACom, Snap(ACom, group), QString());
            if (own.isEmpty())
                e[QStringLiteral("missing")] = true;
            for (auto it = own.begin(); it != own.end(); ++it)
                e[it.key()] = it.value();
            WriteLooks(ACom, group, e);
            WritePressLooks(ACom, group, own, e);
            WriteSliderLooks(ACom, group, e);
        }
        WriteDropDown(ACom, e);
        // Where the preview opens its editor over a text field, and whether
        // a text area's editor wraps.
        if (auto *text = dynamic_cast<TBrimTextComponent *>(ACom); text && IsField(ACom)) {
            const QRectF field = text->InputRect();
            if (!field.isEmpty())
                e[QStringLiteral("field")] = QJsonArray{HtmlRound(field.left()), HtmlRound(field.top()),
                                                        HtmlRound(field.width()), HtmlRound(field.height())};
            if (text->IsMultiLineInput() && !text->GetTextWordWrap())
                e[QStringLiteral("wrap")] = false;
        }
        // Stack and content panels show one item at a time.
        if (auto *stack = dynamic_cast<TBrimStackPanel *>(ACom)) {
            QJsonArray items;
            for (int i = 0; i < stack->ItemCount(); ++i)
                if (TBrimScrollView *item = stack->GetItem(i))
                    items.append(item->ID());
            e[QStringLiteral("items")] = items;
            e[QStringLiteral("sel")] = stack->ItemIndex();
            e[QStringLiteral("ani")] = static_cast<int>(stack->AniType());
        } else if (auto *content = dynamic_cast<IStackCom *>(ACom); content && group) {
            QJsonArray items;
            for (TBrimComponent *item : group->Items())
                items.append(item->ID());
            e[QStringLiteral("items")] = items;
            e[QStringLiteral("sel")] = content->GetSelectedIndex();
            const QVariant ani = ACom->property("AniType");
            if (ani.isValid())
                e[QStringLiteral("ani")] = ani.toInt();
            // Items slide in from the side they lie on: a later one from the
            // right, an earlier one from the left.
            if (dynamic_cast<TBrimContentPanelBase *>(ACom))
                e[QStringLiteral("dir")] = true;
        }
        if (auto *carousel = dynamic_cast<TBrimImageCarousel *>(ACom))
            WriteCarousel(carousel, e);
        else if (auto *slider = dynamic_cast<TBrimImageSlider *>(ACom))
            WriteSlider(slider, e);
        // A scroll view moves its content panel by its scroll position, inside
        // its own frame.
        if (auto *view = dynamic_cast<TBrimScrollView *>(ACom)) {
            const QSizeF content = view->MaxValue();
            e[QStringLiteral("cw")] = HtmlRound(std::max<double>(content.width(), ACom->Width()));
            e[QStringLiteral("ch")] = HtmlRound(std::max<double>(content.height(), ACom->Height()));
            e[QStringLiteral("vh")] = HtmlRound(view->ViewPortSize().height());
            e[QStringLiteral("canV")] = view->CanVertScroll();
            if (!view->ShowScrollBars())
                e[QStringLiteral("bars")] = false;
            // The page's clip area: markups may roll with it, and a popup
            // opened from inside it follows its scroll.
            if (ACom->Alias() == TComXmlHelper::ClipAreaAlias)
                e[QStringLiteral("clip")] = true;
            if (TBrimGroup *panel = view->GetContentPanel()) {
                e[QStringLiteral("sc")] = panel->ID();
                FScrollContents.insert(panel->ID());
            }
        }
        if (FScrollContents.contains(ACom->ID()))
            e[QStringLiteral("sv")] = true;
        FComs.append(e);
        if (group)
            WriteChildren(group, ACom->ID());
    }

    TBrimPageWorker *FWorker;
    QString FFolder;
    THtmlPlayerMembers &FMembers;
    THtmlPlayerShell FShell;
    QHash<QString, QList<THtmlLookChange>> FLooks;
    QHash<QString, QString> FIncludes;
    QSet<QString> FUsedNames;
    QSet<QString> FScrollContents;
    QJsonArray FComs;
};

} // namespace

QString THtmlPlayerExport::SafeName(const QString &AText)
{
    QString out;
    for (const QChar c : AText)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
            c == u'_')
            out += c;
    return out.left(64);
}

THtmlPlayerShell THtmlPlayerExport::ShellOf(const QString &AName, TShellDrawMode ADrawMode)
{
    THtmlPlayerShell shell;
    if (AName == QLatin1String("iPhone") || AName == QLatin1String("iPad"))
        shell.OS = SoIOS;
    else if (AName == QLatin1String("Android") || AName == QLatin1String("Tablet"))
        shell.OS = SoAndroid;
    else
        return shell;
    shell.DrawMode = ADrawMode;
    return shell;
}

THtmlPlayerMembers THtmlPlayerExport::Build(TBrimDocument *ADoc, const THtmlPlayerShell &AShell)
{
    THtmlPlayerMembers members;
    if (!ADoc || !ADoc->MainModule())
        return members;
    QList<TBrimPage *> pages;
    HtmlCollectPages(ADoc->MainModule(), pages);
    QJsonObject manifestPages;
    QSet<QString> folders;
    TBrimPageRenderHost host;
    auto *worker = new TBrimPageWorker(&host, host.Size(), ADoc->ProjectParam()->Params);
    for (int i = 0; i < pages.size(); ++i) {
        TBrimPage *page = pages.at(i);
        try {
            HtmlPreviewLayout(ADoc, page);
        } catch (const std::exception &) {
            // The page loads below as it is stored, or is marked missing.
        }
        if (!worker->LoadPage(page, false, false))
            continue; // the player marks it as missing
        QString folder = SafeName(page->ID());
        if (folder.isEmpty() || folders.contains(folder))
            folder = QStringLiteral("page") + QString::number(i + 1);
        folders.insert(folder);
        THtmlPagePlayerWriter writer(worker, folder, members, AShell);
        manifestPages[page->ID()] = writer.Write();
    }
    delete worker;
    QJsonObject manifest;
    manifest[QStringLiteral("version")] = 1;
    manifest[QStringLiteral("pages")] = manifestPages;
    const QByteArray script = QByteArrayLiteral("window.brimPlayerData=") +
                              QJsonDocument(manifest).toJson(QJsonDocument::Compact) + QByteArrayLiteral(";\n");
    members << qMakePair(QStringLiteral("app/manifest.js"), script);
    return members;
}

THtmlPlayerMembers THtmlPlayerExport::BuildFromProject(const QByteArray &AProjectBytes, const QString &AName,
                                                       const THtmlPlayerShell &AShell)
{
    CheckProjectContainer(AProjectBytes);
    TBrimDocument doc;
    QBuffer buffer;
    buffer.setData(AProjectBytes);
    buffer.open(QIODevice::ReadOnly);
    doc.Open(buffer, omRead, AName);
    return Build(&doc, AShell);
}
