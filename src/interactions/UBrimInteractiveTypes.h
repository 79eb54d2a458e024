#pragma once
// Shared pieces of interactions and page links: the enumerations whose
// ordinals or names are stored in parameters and files (keep their order),
// the hotspot area of a link or an interaction entry, the owning lists of the
// interaction tree and the float animation the runtime drives.
#include <QMetaEnum>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <pugixml.hpp>

// Unscoped, as everywhere in the program: values are used unqualified.
namespace UBrimInteractiveTypes {
Q_NAMESPACE
enum TInteractiveExecuteMode : int { emSequence, emParallel };
Q_ENUM_NS(TInteractiveExecuteMode)
enum TPopupPanelAniType : int { dnNone, dnFade, dnZoomIn };
Q_ENUM_NS(TPopupPanelAniType)
enum TPopupPanelAniType_Mobile : int {
    aniNone, aniFade, aniZoomIn, aniMoveUp, aniMoveDown, aniMoveLeft, aniMoveRight, aniExpandDown, aniExpandRight
};
Q_ENUM_NS(TPopupPanelAniType_Mobile)
enum TAniInterpolationType : int { aiNone, aiLinear, aiAccelerative, aiBack, aiElastic, aiBounce };
Q_ENUM_NS(TAniInterpolationType)
enum TInteractiveWorkStateType : int { wsNone, wsRunning };
Q_ENUM_NS(TInteractiveWorkStateType)
enum TCommandVisibility : int { vbShow, vbHide, vbToggle };
Q_ENUM_NS(TCommandVisibility)
enum TCommandPopupState : int { psPopup, psClose, psToggle };
Q_ENUM_NS(TCommandPopupState)
enum TCommandMoveMode : int { mmMoveBy, mmMoveTo, mmMovePlaceHori, mmMovePlaceVert };
Q_ENUM_NS(TCommandMoveMode)
enum TCommandResizeDirection : int {
    rdTopLeft, rdTopRight, rdBottomLeft, rdBottomRight, rdCenter, rdLeft, rdRight, rdTop, rdBottom
};
Q_ENUM_NS(TCommandResizeDirection)
enum TCommandScaleDirection : int {
    smCenter, smTopLeft, smTopRight, smBottomLeft, smBottomRight, smLeft, smRight, smTop, smBottom, smCustom
};
Q_ENUM_NS(TCommandScaleDirection)
enum TCommandRotateDirection : int { rmClockwise, rmCounterClockwise };
Q_ENUM_NS(TCommandRotateDirection)
enum TPageLinkEventType : int { AtClick, AtRightClick, AtDoubleClick };
Q_ENUM_NS(TPageLinkEventType)
enum TScrollPosition : int { spTop, spCenter, spBottom };
Q_ENUM_NS(TScrollPosition)
enum TBrimLinkAreaShape : int { StRectangle, StPath };
Q_ENUM_NS(TBrimLinkAreaShape)
enum TEventCategory : int { ecBasic, ecExtand, ecSpecial };
Q_ENUM_NS(TEventCategory)
} // namespace UBrimInteractiveTypes
using namespace UBrimInteractiveTypes;

// The run-time component a target, source or command refers to. Never owned
// and never stored; defined by the component core.
class TBrimComponent;

// The area rectangle is kept as left, top, right, bottom; (0,0,0,0) is the
// empty area that no link or entry is valid with.
bool IsEmptyAreaRect(const QRectF &rect);
// Left and top inclusive, right and bottom exclusive.
bool AreaRectContains(const QRectF &rect, const QPointF &point);
// "(L,T,R,B)" with "." as decimal point, shortest general form.
QString AreaCoordsToStr(const QRectF &rect);
// Splits at "," "(" ")"; anything but four numbers gives (0,0,0,0).
QRectF AreaCoordsFromStr(const QString &text);

// The hotspot area of a page link or an interaction entry, in the owning
// component's local coordinates.
class TBrimLinkArea
{
public:
    TBrimLinkArea();
    void Assign(const TBrimLinkArea &source);

    QString ID; // "{…}" GUID given at construction
    TBrimLinkAreaShape Shape = StRectangle;
    QRectF Coords;
    QString Alt;
};

// The "shape", "alt", "ID" and "coords" attributes of an "area" element,
// shared by interaction entries and page links. Reading leaves absent
// attributes at 0 or empty text (also the ID).
void WriteLinkAreaXml(pugi::xml_node ANode, const TBrimLinkArea &AArea);
void ReadLinkAreaXml(const pugi::xml_node &ANode, TBrimLinkArea &AArea);

// An owning list of the interaction tree: freeing the list frees the items.
// Look-ups return the first match in list order.
template <typename T>
class TInteractiveObjectList
{
public:
    TInteractiveObjectList() = default;
    TInteractiveObjectList(const TInteractiveObjectList &) = delete;
    TInteractiveObjectList &operator=(const TInteractiveObjectList &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    T *Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    T *operator[](int index) const { return Items(index); }
    T *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    // Takes ownership; returns the item.
    T *Add(T *item)
    {
        FItems.emplace_back(item);
        return item;
    }
    T *Add(std::unique_ptr<T> item) { return Add(item.release()); }
    int IndexOf(const T *item) const
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    // Takes ownership; the index is clamped to the list.
    T *Insert(int index, T *item)
    {
        index = std::clamp(index, 0, Count());
        FItems.emplace(FItems.begin() + index, item);
        return item;
    }
    // Frees the item at the index.
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    // Swaps two items; indexes outside the list do nothing.
    void Exchange(int a, int b)
    {
        if (a >= 0 && b >= 0 && a < Count() && b < Count())
            std::swap(FItems[static_cast<size_t>(a)], FItems[static_cast<size_t>(b)]);
    }
    void Clear() { FItems.clear(); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

// The float animation the interaction runtime and the page transitions
// drive. It animates one property of its target over the animation clock
// (UBrimAniClock): "Position.X", "Position.Y", "Opacity", "Width", "Height",
// "Scale.X", "Scale.Y" and "RotateAngle" of a control, any other name as a
// Qt property. A termination ends it through the normal finish path, so the
// finish handler runs once either way and can tell the two ends apart.
class TBrimFloatAni : public QObject
{
    Q_OBJECT
public:
    // The curves of the animation framework the files name.
    enum TInterpolationType { itLinear, itCircular, itBack, itElastic, itBounce };
    enum TAnimationType { atIn, atOut, atInOut };

    explicit TBrimFloatAni(QObject *parent = nullptr);
    ~TBrimFloatAni() override;

    // Settings, read when the animation starts.
    QString PropertyName;
    double Duration = 0.2; // seconds
    double StartValue = 0;
    double StopValue = 0;
    bool StartFromCurrent = false;
    TInterpolationType Interpolation = itLinear;
    TAnimationType AnimationType = atIn;
    bool AutoReverse = false;
    bool Loop = false;
    void SetTarget(QObject *ATarget) { FTarget = ATarget; }
    QObject *Target() const { return FTarget; }

    bool IsFinishByTernimate = false;
    std::function<void(TBrimFloatAni *Sender)> OnFinish;

    bool Running() const { return FRunning; }
    // Starts from the current value or StartValue. Without a target the
    // animation ends at once (a normal end).
    void Start();
    // Ends a running animation at once as a normal end: at its final value,
    // or where the property is now.
    void Stop(bool AJumpToEnd = true);
    // Sets the flag; a running animation stops where it is. The finish
    // handler runs in both cases.
    void Ternimate();
    // The clock's frame: applies the value of that time; the end applies the
    // final value and runs the finish handler.
    void Tick(qint64 ANow);
    // When a running animation ends on its own (-1: it loops).
    qint64 EndTime() const;
    void ShiftStart(qint64 ADelta) { FStartTime += ADelta; }

    // The animatable property of an object, by the names above.
    static bool ReadProperty(QObject *ATarget, const QString &AName, double &AValue);
    static bool WriteProperty(QObject *ATarget, const QString &AName, double AValue);

private:
    void Finish();
    qint64 DurationMs() const;

    QPointer<QObject> FTarget;
    bool FRunning = false;
    qint64 FStartTime = 0;
    double FFrom = 0;
};
