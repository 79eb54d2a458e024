#include "talvik/UBasicFontInfo.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

TBrimFontInfo::TBrimFontInfo() : FFontInfo(std::make_unique<TFontInfo>())
{
}

TBrimFontInfo::~TBrimFontInfo() = default;

void TBrimFontInfo::SetDefaultFontFamily(const QString &family)
{
    FDefaultFontFamily = family;
    LoadFamily(family);
}

void TBrimFontInfo::LoadFamily(const QString &family)
{
    TFontManager *m = GetFontManager();
    TFontFamilyMember *member = m->FindFamilyMember(family);
    if (!member)
        member = m->FindFamilyMember(FDefaultFontFamily);
    FFamilyMembers = member;
    if (!member) {
        FFontInfo->Family.clear();
    } else {
        TFontInfo *face = member->GetFontInfoByStyle(FFontStyle);
        FFontInfo->Assign(face ? face : member->Default());
    }
    if (OnWeightChange)
        OnWeightChange();
    SyncStyleWithFace();
}

void TBrimFontInfo::SyncStyleWithFace()
{
    TFontStyles s = FFontStyle;
    s.setFlag(fsBold, FFontInfo->IsBold);
    s.setFlag(fsItalic, FFontInfo->IsItalic);
    if (s == FFontStyle)
        return;
    // The set follows the face just chosen; picking a face for the set again
    // would replace a chosen weight (Black, Semibold) by the family's first
    // face of that set.
    FFontStyle = s;
    if (FFamilyMembers && OnWeightChange)
        OnWeightChange();
    if (OnFontStyleChange)
        OnFontStyleChange();
}

void TBrimFontInfo::SetFamily(const QString &family)
{
    if (family == FFontInfo->Family)
        return;
    LoadFamily(family);
    if (OnFamilyChange)
        OnFamilyChange();
}

void TBrimFontInfo::SetFontStyle(TFontStyles styles)
{
    if (styles == FFontStyle)
        return;
    FFontStyle = styles;
    if (FFamilyMembers) {
        if (TFontInfo *face = FFamilyMembers->GetFontInfoByStyle(styles))
            FFontInfo->Assign(face);
        if (OnWeightChange)
            OnWeightChange();
    }
    if (OnFontStyleChange)
        OnFontStyleChange();
}

void TBrimFontInfo::SetWeightStyle(const QString &styleName)
{
    if (styleName.isEmpty() || styleName == FFontInfo->StyleName || !FFamilyMembers)
        return;
    if (TFontInfo *face = FFamilyMembers->GetFontInfoByWeightStyle(styleName))
        FFontInfo->Assign(face);
    SyncStyleWithFace();
}

const QStringList *TBrimFontInfo::GetWeightStyleList() const
{
    return FFamilyMembers ? &FFamilyMembers->WeightStyles() : nullptr;
}

void TBrimFontInfo::XMLToProperty(const pugi::xml_node &node)
{
    // The family is read and cleared again so that the family assignment that
    // follows always loads the family.
    FFontInfo->Family = URLDecode(ReadAttrStr(node, QStringLiteral("family")));
    FFontInfo->DisplayName = URLDecode(ReadAttrStr(node, QStringLiteral("displayName")));
    FFontInfo->PostScript = URLDecode(ReadAttrStr(node, QStringLiteral("postScript")));
    FFontInfo->SetWeight(ReadAttrInt(node, QStringLiteral("weight"), 0));
    FFontInfo->IsBold = ReadAttrStr(node, QStringLiteral("isBold")).compare(u"true", Qt::CaseInsensitive) == 0;
    FFontInfo->IsItalic = ReadAttrStr(node, QStringLiteral("isItalic")).compare(u"true", Qt::CaseInsensitive) == 0;
    FFontInfo->Family.clear();
}

void TBrimFontInfo::PropertyToXML(pugi::xml_node node) const
{
    auto b = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    WriteAttrStr(node, QStringLiteral("family"), URLEncode(FFontInfo->Family));
    WriteAttrStr(node, QStringLiteral("displayName"), URLEncode(FFontInfo->DisplayName));
    WriteAttrStr(node, QStringLiteral("postScript"), URLEncode(FFontInfo->PostScript));
    WriteAttrStr(node, QStringLiteral("weightStyle"), URLEncode(FFontInfo->StyleName));
    WriteAttrStr(node, QStringLiteral("weight"), QString::number(FFontInfo->Weight()));
    WriteAttrStr(node, QStringLiteral("isBold"), b(FFontInfo->IsBold));
    WriteAttrStr(node, QStringLiteral("isItalic"), b(FFontInfo->IsItalic));
}
