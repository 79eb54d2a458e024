// brimtool play: one page in the preview, one trigger on one component, and
// a picture of the page plus the geometry of every component the interaction
// drives at each virtual time asked for. The animation clock runs on virtual
// time, so the run takes no real time and gives the same pictures each run.
#include "BrimToolProject.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimAniClock.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "talvik/TalvikSaveFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace brimtool;

namespace {

// Ascending, non-negative whole milliseconds: "0,100,250".
bool ParseTimes(const QString &AText, QList<qint64> &ATimes)
{
    // Cleared first, so a second --at replaces the earlier times instead of adding to them.
    ATimes.clear();
    for (const QString &part : AText.split(u',')) {
        bool ok = false;
        const qint64 t = part.trimmed().toLongLong(&ok);
        // Each time must be greater than the one before, because the clock is later moved by the
        // difference between them. "0,100,250" passes, "0,100,100" fails at the third part, and
        // 3600000, one hour, is the largest value. An empty part, as in "0,,5", fails the number
        // test.
        if (!ok || t < 0 || t > 3600000 || (!ATimes.isEmpty() && t <= ATimes.last()))
            return false;
        ATimes << t;
    }
    return !ATimes.isEmpty();
}

// The first entry of the component that holds a checked event of the type
// with a behaviour.
TInteractiveEntry *EntryFor(TBrimComponent *ACom, const QString &AEventType)
{
    TInteractiveEntries *entries = ACom->EntryList();
    if (!entries)
        return nullptr;
    // The pointer returned still belongs to the component's entry list, so it is valid only as
    // long as that list keeps the entry.
    for (const auto &entry : entries->Items)
        for (const auto &event : entry->Data.EventItems)
            if (event->IsChecked && event->EventType == AEventType && !event->BehaviourItems.IsEmpty())
                return entry.get();
    return nullptr;
}

// The components the interaction drives: the targets of the component's
// interactions, then the targets of their own interactions (a popup's
// background and content), in the order first seen.
void AddDrivenComponents(TBrimGroup *ARoot, TBrimComponent *ACom, QList<TBrimComponent *> &AList, int ADepth)
{
    // Stops at a component without entries and below depth 2. The call starts at 0, so the
    // component itself, its targets and their targets are searched, and what the last of these
    // drive is still listed.
    TInteractiveEntries *entries = ACom ? ACom->EntryList() : nullptr;
    if (!entries || ADepth > 2)
        return;
    for (const auto &entry : entries->Items)
        for (const auto &event : entry->Data.EventItems)
            for (const auto &b : event->BehaviourItems)
                for (const auto &t : b->TargetItems) {
                    // The root is compared by its own ID first, so the page as a whole can be a
                    // target too; other IDs are looked up within it. Unlike EntryFor, this walk
                    // takes events of every type, checked or not.
                    TBrimComponent *target = t->TargetID == ARoot->ID() ? ARoot : ARoot->GetComByID(t->TargetID, true);
                    // An unknown ID is skipped, and a component already listed is neither added
                    // nor searched again, which also ends circles. If A drives B and B drives A,
                    // the list becomes B, A, and the second visit to B stops here.
                    if (!target || AList.contains(target))
                        continue;
                    AList << target;
                    // A component that targets itself is listed but not searched again, since its
                    // entries are being walked already.
                    if (target != ACom)
                        AddDrivenComponents(ARoot, target, AList, ADepth + 1);
                }
}

QString Num(double AValue)
{
    // Six significant digits without trailing zeros: 33.3333333 prints as 33.3333 and 1.0 as 1.
    return QString::number(AValue, 'g', 6);
}

} // namespace

// Loads the page into a worker, starts the chosen interaction on the component, then steps the
// virtual clock to each time in turn, writing a picture and the geometry of the driven components.
// Returns 2 for a bad command line, 1 when the page, component, interaction or an output cannot be
// had.
int BrimToolPlay(const QStringList &AArgs, QTextStream &out, QTextStream &err)
{
    static const char *usage = "brimtool: usage: brimtool play FILE.bl --page N --com ID [--event TYPE] "
                               "--at T1,T2,... --out DIR [--zoom Z]\n";
    QString file, comID, outDir;
    QString eventType = QStringLiteral("atClick");
    QList<qint64> times;
    // 0 marks a missing --page, as accepted page numbers start at 1.
    int pageNo = 0;
    double zoom = 1.0;
    for (int i = 0; i < AArgs.size(); ++i) {
        const QString &a = AArgs.at(i);
        const bool hasValue = i + 1 < AArgs.size();
        if (a == QLatin1String("--page") && hasValue) {
            bool ok = false;
            pageNo = AArgs.at(++i).toInt(&ok);
            if (!ok || pageNo < 1) {
                err << "brimtool: the page must be a number from 1 on\n";
                return 2;
            }
        } else if (a == QLatin1String("--com") && hasValue) {
            comID = AArgs.at(++i);
        } else if (a == QLatin1String("--event") && hasValue) {
            eventType = AArgs.at(++i);
        } else if (a == QLatin1String("--at") && hasValue) {
            if (!ParseTimes(AArgs.at(++i), times)) {
                err << "brimtool: the times must be rising whole milliseconds from 0, as in 0,100,250\n";
                return 2;
            }
        } else if (a == QLatin1String("--out") && hasValue) {
            outDir = AArgs.at(++i);
        } else if (a == QLatin1String("--zoom") && hasValue) {
            zoom = ParseZoom(AArgs.at(++i));
            if (zoom < 0.06 || zoom > 4.0) {
                err << "brimtool: the zoom must be between 0.06 and 4 (6% to 400%)\n";
                return 2;
            }
        } else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            err << "brimtool: unexpected argument '" << a << "'\n";
            return 2;
        } else {
            file = a;
        }
    }
    if (file.isEmpty() || comID.isEmpty() || outDir.isEmpty() || times.isEmpty() || pageNo == 0) {
        err << usage;
        return 2;
    }
    return Guard(err, [&] {
        if (!PrepareDrawing(err))
            return 1;
        TBrimDocument doc;
        QBuffer buffer;
        OpenProjectFile(doc, buffer, file, omRead, QFileInfo(file).completeBaseName());
        TBrimPage *page = NumberedPage(doc, pageNo, err);
        if (!page)
            return 1;
        if (!QDir().mkpath(outDir)) {
            err << "brimtool: cannot make the folder " << outDir << '\n';
            return 1;
        }
        InstallInteractionRuntime();
        // Switched before the interaction starts, so that the animation is timed by the Advance
        // calls below and not by real time.
        AniClock().SetVirtual(true);
        TBrimPageRenderHost host;
        auto *worker = new TBrimPageWorker(&host, host.Size(), doc.ProjectParam()->Params);
        if (!worker->LoadPage(page, false, false)) {
            err << "brimtool: page " << pageNo << " (" << page->Title() << ") could not be loaded\n";
            return 1;
        }
        TBrimRootGroup *root = worker->RootGroup();
        TBrimComponent *com = root->GetComByID(comID, true);
        if (!com) {
            err << "brimtool: page " << pageNo << " has no component " << comID << '\n';
            return 1;
        }
        // Looked up before anything starts, so that a component without a checked event of this
        // type gives a clear message instead of a row of unchanged pictures.
        TInteractiveEntry *entry = EntryFor(com, eventType);
        if (!entry) {
            err << "brimtool: component " << comID << " has no interaction for " << eventType << '\n';
            return 1;
        }
        // Preview is turned on before the interaction starts and turned off again only after the
        // interactions have been ended.
        worker->SetIsPreview(true);
        com->StartInteraction(eventType, entry, nullptr);
        for (const qint64 t : times) {
            // The times count from the start, but Advance takes a step. With the clock at 0 and
            // times 0,100,250, the steps are 0, 100 and 150.
            AniClock().Advance(t - AniClock().Now());
            const QImage image =
                worker->CreateScreenShotByScale(static_cast<float>(zoom), nullptr, false, false, false, true, true, true);
            const QString target = QDir(outDir).filePath(QStringLiteral("frame-%1ms.png").arg(t));
            TAtomicSaveFile saved(target);
            // The order matters: an empty image is refused before the file is opened, and commit
            // is reached only after the whole PNG has been written.
            if (image.isNull() || !saved.open(QIODevice::WriteOnly) || !image.save(&saved, "PNG") || !saved.commit()) {
                err << "brimtool: cannot write " << target << '\n';
                return 1;
            }
            out << "t=" << t << "ms wrote " << target << ' ' << image.width() << 'x' << image.height() << '\n';
            // Collected afresh for each time. The triggering component appears only if some
            // interaction targets it.
            QList<TBrimComponent *> driven;
            AddDrivenComponents(root, com, driven, 0);
            // Read after the clock has moved and the picture is taken, so the values belong to the
            // same moment. "shown" is yes only if IsShow() and Visible() both hold.
            for (TBrimComponent *c : driven) {
                out << "  " << c->ID() << ' ' << c->TypeID();
                if (!c->Alias().isEmpty())
                    out << " (" << c->Alias() << ')';
                out << " x=" << Num(c->X()) << " y=" << Num(c->Y()) << " w=" << Num(c->Width())
                    << " h=" << Num(c->Height()) << " scale=" << Num(c->GetScaleX()) << ',' << Num(c->GetScaleY())
                    << " angle=" << Num(c->RotationAngle()) << " opacity=" << Num(c->Opacity())
                    << " shown=" << (c->IsShow() && c->Visible() ? "yes" : "no") << '\n';
            }
        }
        // Ends whatever is still running, since the last time asked for may lie before the end of
        // an animation.
        InteractiveManager().TerminateAll();
        worker->SetIsPreview(false);
        return 0;
    });
}
