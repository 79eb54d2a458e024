#pragma once
// The font of one text component: family, weight style and bold/italic
// resolved against the installed faces, with a fallback family, and the
// "font" element of page XML.
#include "talvik/TalvikFonts.h"

#include <functional>
#include <memory>
#include <pugixml.hpp>

class TBrimFontInfo
{
public:
    TBrimFontInfo();
    ~TBrimFontInfo();
    TBrimFontInfo(const TBrimFontInfo &) = delete;
    TBrimFontInfo &operator=(const TBrimFontInfo &) = delete;

    void SetDefaultFontFamily(const QString &family);
    const QString &DefaultFontFamily() const { return FDefaultFontFamily; }

    QString GetFamily() const { return FFontInfo->Family; }
    void SetFamily(const QString &family);
    QString GetWeightStyle() const { return FFontInfo->StyleName; }
    void SetWeightStyle(const QString &styleName);
    TFontStyles GetFontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles styles);
    int GetWeight() const { return FFontInfo->Weight(); }
    // The style names of the family, or nullptr without a family.
    const QStringList *GetWeightStyleList() const;
    QString GetFontPostScript() const { return FFontInfo->PostScript; }
    TFontInfo *FontInfo() const { return FFontInfo.get(); }
    TFontFamilyMember *FamilyMembers() const { return FFamilyMembers; }

    // Attributes of the "font" element.
    void XMLToProperty(const pugi::xml_node &node);
    void PropertyToXML(pugi::xml_node node) const;
    // Text components apply the font themselves.
    void ApplyCanvasFont() {}

    std::function<void()> OnFamilyChange;
    std::function<void()> OnFontStyleChange;
    std::function<void()> OnWeightChange;

private:
    void LoadFamily(const QString &family);
    void SyncStyleWithFace();

    QString FDefaultFontFamily;
    std::unique_ptr<TFontInfo> FFontInfo;
    TFontFamilyMember *FFamilyMembers = nullptr;
    TFontStyles FFontStyle;
};
