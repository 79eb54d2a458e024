/*
 * Resolves a text's family, weight and bold/italic requests to one set of font values, which is
 * either a face borrowed from the font manager or a copy shared within the thread. A family change
 * picks a face by the current style set, then aligns that set with the face found; a weight change
 * ends in the same alignment. The values are read through Info(), so replacing its source changes
 * what the getters built on it answer. Listeners are told after the values have changed, while
 * reading XML tells them nothing.
 */
#include "talvik/UBasicFontInfo.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <vector>

namespace {

bool SameValues(const TFontInfo &A, const TFontInfo &B)
{
    // Sets that differ only in IsDefault must not end up sharing one copy.
    return A.IsEqual(B) && A.IsDefault == B.IsDefault;
}

// One shared copy per distinct set of values in the thread, while in use.
std::shared_ptr<const TFontInfo> SharedValues(const TFontInfo &AValues)
{
    // Weak entries let a copy go with its last user, and a list per thread needs no lock. Expired
    // entries are dropped as the search passes them.
    thread_local std::vector<std::weak_ptr<const TFontInfo>> known;
    for (auto it = known.begin(); it != known.end();) {
        if (std::shared_ptr<const TFontInfo> values = it->lock()) {
            if (SameValues(*values, AValues))
                return values;
            ++it;
        } else {
            it = known.erase(it);
        }
    }
    // With 64 entries already listed the new copy is still answered but not remembered, so equal
    // values asked for later get another copy.
    auto values = std::make_shared<const TFontInfo>(AValues);
    // A page of many different fonts does not make each look-up longer.
    if (known.size() < 64)
        known.push_back(values);
    return values;
}

} // namespace

TBrimFontInfo::TBrimFontInfo() = default;

TBrimFontInfo::~TBrimFontInfo() = default;

// UseFace and UseValues each clear the other's source, so at most one is set; with neither, the
// static empty values keep the reference valid.
const TFontInfo &TBrimFontInfo::Info() const
{
    static const TFontInfo none;
    if (FValues)
        return *FValues;
    return FFace ? *FFace : none;
}

void TBrimFontInfo::UseFace(const TFontInfo *AFace)
{
    // A null face keeps the values in use, which covers a style look-up in SetFontStyle that finds
    // nothing.
    if (!AFace)
        return;
    FFace = AFace;
    FValues.reset();
}

void TBrimFontInfo::UseValues(const TFontInfo &AValues)
{
    if (SameValues(AValues, Info()))
        return;
    FFace = nullptr;
    FValues = SharedValues(AValues);
}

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
        // Only the family name is emptied, the other values stay. A later SetFamily with a real
        // name then differs from it and loads again.
        TFontInfo values = Info();
        values.Family.clear();
        UseValues(values);
    } else {
        TFontInfo *face = member->GetFontInfoByStyle(FFontStyle);
        UseFace(face ? face : member->Default());
    }
    Notify(TFontInfoChange::Weight);
    SyncStyleWithFace();
}

void TBrimFontInfo::SyncStyleWithFace()
{
    // Flags other than bold and italic are kept. With an empty set and a bold face, fsBold is
    // added and Styles is told; a set that already agrees returns silently.
    TFontStyles s = FFontStyle;
    s.setFlag(fsBold, Info().IsBold);
    s.setFlag(fsItalic, Info().IsItalic);
    if (s == FFontStyle)
        return;
    // The set follows the face just chosen; picking a face for the set again
    // would replace a chosen weight (Black, Semibold) by the family's first
    // face of that set.
    FFontStyle = s;
    if (FFamilyMembers)
        Notify(TFontInfoChange::Weight);
    Notify(TFontInfoChange::Styles);
}

void TBrimFontInfo::SetFamily(const QString &family)
{
    // This compares with the family actually found: after a fallback from A to B, asking for A
    // loads again, while asking for B returns here.
    if (family == Info().Family)
        return;
    LoadFamily(family);
    Notify(TFontInfoChange::Family);
}

void TBrimFontInfo::SetFontStyle(TFontStyles styles)
{
    if (styles == FFontStyle)
        return;
    FFontStyle = styles;
    if (FFamilyMembers) {
        UseFace(FFamilyMembers->GetFontInfoByStyle(styles));
        Notify(TFontInfoChange::Weight);
    }
    Notify(TFontInfoChange::Styles);
}

void TBrimFontInfo::SetWeightStyle(const QString &styleName)
{
    if (styleName.isEmpty() || styleName == Info().StyleName || !FFamilyMembers)
        return;
    UseFace(FFamilyMembers->GetFontInfoByWeightStyle(styleName));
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
    TFontInfo values = Info();
    values.DisplayName = URLDecode(ReadAttrStr(node, QStringLiteral("displayName")));
    values.PostScript = URLDecode(ReadAttrStr(node, QStringLiteral("postScript")));
    values.SetWeight(ReadAttrInt(node, QStringLiteral("weight"), 0));
    // Letter case is ignored because PropertyToXML writes "True"; any other text counts as false.
    values.IsBold = ReadAttrStr(node, QStringLiteral("isBold")).compare(u"true", Qt::CaseInsensitive) == 0;
    values.IsItalic = ReadAttrStr(node, QStringLiteral("isItalic")).compare(u"true", Qt::CaseInsensitive) == 0;
    values.Family.clear();
    UseValues(values);
}

void TBrimFontInfo::PropertyToXML(pugi::xml_node node) const
{
    auto b = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    // Bold and italic are taken from the values in use, not from FFontStyle. Names are
    // URL-encoded, so "Open Sans" is stored as "Open+Sans".
    const TFontInfo &info = Info();
    WriteAttrStr(node, QStringLiteral("family"), URLEncode(info.Family));
    WriteAttrStr(node, QStringLiteral("displayName"), URLEncode(info.DisplayName));
    WriteAttrStr(node, QStringLiteral("postScript"), URLEncode(info.PostScript));
    WriteAttrStr(node, QStringLiteral("weightStyle"), URLEncode(info.StyleName));
    WriteAttrStr(node, QStringLiteral("weight"), QString::number(info.Weight()));
    WriteAttrStr(node, QStringLiteral("isBold"), b(info.IsBold));
    WriteAttrStr(node, QStringLiteral("isItalic"), b(info.IsItalic));
}
