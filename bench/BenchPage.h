#pragma once
// The generated page the canvas benchmarks load: 100 user groups of 10
// children and 900 top-level components beside them (2,000 in all). The
// environment variable BRIM_BENCH_COMPONENTS scales the page to another
// total (rounded to a multiple of 20), keeping the same proportions.
#include <QLatin1String>
#include <QString>
#include <pugixml.hpp>

#include <algorithm>

namespace benchpage {

inline int Scale()
{
    static const int scale = qEnvironmentVariableIsSet("BRIM_BENCH_COMPONENTS")
                                 ? std::max(1, qEnvironmentVariableIntValue("BRIM_BENCH_COMPONENTS") / 20)
                                 : 100;
    return scale;
}

// AScale: the page of 20 x AScale components (Scale() by default).
inline int GroupCount(int AScale = Scale()) { return AScale; } // each with 10 children
inline int PlainCount(int AScale = Scale()) { return AScale * 9; } // top-level components beside them
inline int Total(int AScale = Scale()) { return GroupCount(AScale) * 11 + PlainCount(AScale); }

// AWithProps adds a colour and a remark to every component.
inline void AddControl(pugi::xml_node parent, const QString &id, const char *type, int index, bool AWithProps)
{
    pugi::xml_node c = parent.append_child("control");
    c.append_attribute("controlID") = id.toUtf8().constData();
    c.append_attribute("controlTypeID") = type;
    c.append_attribute("x") = (index % 10) * 96;
    c.append_attribute("y") = (index / 10) * 48;
    c.append_attribute("w") = 88;
    c.append_attribute("h") = 40;
    c.append_attribute("zOrder") = index;
    c.append_child("caption").text() = QStringLiteral("Item%20%1").arg(index).toUtf8().constData();
    if (AWithProps) {
        c.append_child("color").text() = "4293980400";
        c.append_child("remarkText").text() = "Note";
    }
}

// Fills a "controls" element with the generated components.
inline void FillControls(pugi::xml_node controls, bool AWithProps, int AScale = Scale())
{
    int z = 0;
    for (int g = 0; g < GroupCount(AScale); ++g) {
        AddControl(controls, QStringLiteral("G%1").arg(g), "__group__", z++, AWithProps);
        pugi::xml_node children = controls.last_child().append_child("groupChildrenDescriptors");
        for (int i = 0; i < 10; ++i)
            AddControl(children, QStringLiteral("G%1-%2").arg(g).arg(i), "Shape", i, AWithProps);
    }
    for (int i = 0; i < PlainCount(AScale); ++i)
        AddControl(controls, QStringLiteral("C%1").arg(i), i % 2 ? "Shape" : "Label", z++, AWithProps);
}

// Every top-level component moved to a place inside 1,100 x 850 (the groups'
// children keep their places inside their group), scattered the same way
// on every run: the "dense" page, all of it in view.
inline void MakeDense(pugi::xml_node AControls)
{
    quint32 seed = 12345;
    const auto next = [&seed](int AMax) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(AMax));
    };
    for (pugi::xml_node c : AControls.children("control")) {
        const int w = c.attribute("w").as_int();
        const int h = c.attribute("h").as_int();
        const bool group = QLatin1String(c.attribute("controlTypeID").value()) == QLatin1String("__group__");
        // A group spans its children's row.
        const int span = group ? 960 : w;
        c.attribute("x") = next(std::max(1, 1100 - span));
        c.attribute("y") = next(850 - h);
    }
}

} // namespace benchpage
