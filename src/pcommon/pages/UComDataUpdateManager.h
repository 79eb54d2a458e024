#pragma once
// Brings page documents and other component XML of older formats to the
// current page format, one step per historical format version. Every step
// rewrites names, values and defaults on the XML tree in place; nothing is
// kept between calls.
#include "resources/UBrimTypes.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>

// Root attribute set by steps that point a component at a picture file
// written outside the project.
inline constexpr const char *PageUpdateFlagAttr = "___page__update__flag__";

// A stored link animation name ("AmFade"); numbers and other texts are not.
bool IsLinkAnimateName(const QString &AText);

class TComDataUpdateManager
{
public:
    // A stored page or master document: parsed from the start of the stream,
    // upgraded and stamped with the current version. IsUpdated tells whether
    // a step wrote a picture file the page now refers to. Bad XML raises.
    static std::unique_ptr<QIODevice> UpgradePageStream(QIODevice &aStream, bool &IsUpdated);
    static QByteArray UpgradePageBytes(const QByteArray &ABytes, bool &IsUpdated);
    // Component XML handed over as text; AKind decides whether the steps run
    // (0: root with a version, 1: any root, 3: always, 4: root with version
    // and platform, other: never). The versions are not stamped.
    static void UpgradeXMLString(const QString &AXML, int AKind, QString &AResult);
    // Runs every step from the version on; nothing for the current version.
    static void UpgradeNodeByVersion(const QString &AVersion, pugi::xml_node ARoot,
                                     std::optional<TBrimPlatform> APlatform);

    // The step versions in ladder order, and one step on its own (false for
    // a version that has no step).
    static QStringList StepVersions();
    static bool RunStep(const QString &AStep, pugi::xml_node ARoot, std::optional<TBrimPlatform> APlatform);

    // Whether the file is a picture that a step of this process wrote for a
    // component (the only outside files an upgraded page may take in).
    static bool IsUpgradePicture(const QString &APath);

    // The PNG icons of the icon libraries by ID; the icon library registers
    // it. Without it library icons stay as they are.
    using TPngIconLookup = std::function<QImage(const QString &AIconID)>;
    static void SetPngIconLookup(TPngIconLookup ALookup);
};
