#pragma once
// The font of one text component: family, weight style and bold/italic
// resolved against the installed faces, with a fallback family, and the
// "font" element of page XML.
#include "talvik/TalvikFonts.h"

#include <functional>
#include <memory>
#include <pugixml.hpp>

// What changed in a font info, as its listener is told.
enum class TFontInfoChange { Family, Styles, Weight };

class TBrimFontInfo
{
public:
    TBrimFontInfo();
    ~TBrimFontInfo();
    TBrimFontInfo(const TBrimFontInfo &) = delete;
    TBrimFontInfo &operator=(const TBrimFontInfo &) = delete;

    void SetDefaultFontFamily(const QString &family);
    const QString &DefaultFontFamily() const { return FDefaultFontFamily; }

    QString GetFamily() const { return Info().Family; }
    void SetFamily(const QString &family);
    QString GetWeightStyle() const { return Info().StyleName; }
    void SetWeightStyle(const QString &styleName);
    TFontStyles GetFontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles styles);
    int GetWeight() const { return Info().Weight(); }
    // The style names of the family, or nullptr without a family.
    const QStringList *GetWeightStyleList() const;
    QString GetFontPostScript() const { return Info().PostScript; }
    const TFontInfo *FontInfo() const { return &Info(); }
    TFontFamilyMember *FamilyMembers() const { return FFamilyMembers; }

    // Attributes of the "font" element.
    void XMLToProperty(const pugi::xml_node &node);
    void PropertyToXML(pugi::xml_node node) const;
    // Text components apply the font themselves.
    void ApplyCanvasFont() {}

    // Told of each change, in the order they happen.
    std::function<void(TFontInfoChange)> OnChange;

private:
    void LoadFamily(const QString &family);
    void SyncStyleWithFace();
    void Notify(TFontInfoChange AChange) const
    {
        if (OnChange)
            OnChange(AChange);
    }
    // The values in use: the chosen face of the family, else values of
    // their own (read from a page for a family this machine lacks), else
    // none. Faces belong to the font manager and are shared by every text
    // that uses them; values of their own are shared by the font infos of
    // the thread that hold the same ones. A page's texts mostly use a few
    // fonts, and each would otherwise hold a copy.
    const TFontInfo &Info() const;
    void UseFace(const TFontInfo *AFace);
    void UseValues(const TFontInfo &AValues);

    QString FDefaultFontFamily;
    const TFontInfo *FFace = nullptr;
    std::shared_ptr<const TFontInfo> FValues;
    TFontFamilyMember *FFamilyMembers = nullptr;
    TFontStyles FFontStyle;
};
