/*
 * Holds the values behind icon and SVG properties and the corner radius of a component. An icon or
 * SVG value is written to one "#"-separated string by ToValue and restored by ParseValue, which is
 * how undo carries it. The icon bitmap is not part of that string: it is loaded from the URL when
 * first asked for. The radius object keeps a number and a percent flag, and its setters end in
 * VerifyRadius, which fits the number to the current limit and tells the editor.
 */
#include "components/core/UWorkerTypes.h"

#include "components/core/UBrimComBase.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFile>
#include <QFileInfo>

// ---------------------------------------------------------------- icon value

const QImage *TIconAssetData::GetBitmap()
{
    // A missing file leaves the URL alone, so a later call looks for it again.
    if (!FBitmap && !FURL.isEmpty() && QFileInfo::exists(FURL)) {
        QFile file(FURL);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        bool decoded = false;
        // The file is read on the calling thread and decoded on the main one. The lambda borrows
        // local variables, so it has to finish before this method goes on.
        RunOnMainThread([this, &bytes, &decoded] {
            auto image = std::make_unique<QImage>();
            decoded = !bytes.isEmpty() && image->loadFromData(bytes);
            if (decoded)
                FBitmap = std::move(image);
        });
        // With the URL emptied, later calls return null without reading the bad file again.
        if (!decoded) {
            FURL.clear();
            FBitmap.reset();
        }
    }
    return FBitmap.get();
}

void TIconAssetData::SetBitmap(const QImage *AValue)
{
    if (!AValue) {
        FBitmap.reset();
        return;
    }
    if (!FBitmap)
        FBitmap = std::make_unique<QImage>();
    *FBitmap = *AValue;
}

void TIconAssetData::Assign(IIconAssetData *ASource)
{
    if (!ASource || ASource == this)
        return;
    FID = ASource->GetID();
    FURL = ASource->GetURL();
    // Asking the source for its bitmap can make it load its file.
    SetBitmap(ASource->GetBitmap());
}

void TIconAssetData::Clear()
{
    FID.clear();
    FURL.clear();
    FBitmap.reset();
}

QVariant TIconAssetData::ToValue() const
{
    // An empty icon gives "#", which is not an empty string, so ParseValue does restore the
    // emptied state.
    return QVariant(FID + "#" + FURL);
}

namespace {

// Empty and null variants leave an undo value as it is.
bool IsEmptyUndoValue(const QVariant &AValue)
{
    return !AValue.isValid() || IsNullVariant(AValue) || AValue.toString().isEmpty();
}

} // namespace

void TIconAssetData::ParseValue(const QVariant &AValue)
{
    if (IsEmptyUndoValue(AValue))
        return;
    const QString text = AValue.toString();
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        FID.clear();
        FURL = text;
    } else {
        FID = text.left(hash);
        FURL = text.mid(hash + 1);
    }
    // The old bitmap belongs to the previous URL; dropping it makes GetBitmap load the new one.
    FBitmap.reset();
}

QString TIconAssetData::ToString() const
{
    RaiseUnknownError();
}

// ---------------------------------------------------------------- SVG value

void TSvgAssetData::Assign(ISvgAssetData *ASource)
{
    if (!ASource || ASource == this)
        return;
    FURL = ASource->GetURL();
    FFontName = ASource->GetFontName();
    FFontCode = ASource->GetFontCode();
}

void TSvgAssetData::Clear()
{
    FURL.clear();
    FFontName.clear();
    FFontCode = -1;
}

QVariant TSvgAssetData::ToValue() const
{
    // The getters are not const, hence the cast.
    auto *self = const_cast<TSvgAssetData *>(this);
    return QVariant(self->GetFontName() + "#" + QString::number(self->GetFontCode()) + "#" + FURL);
}

void TSvgAssetData::ParseValue(const QVariant &AValue)
{
    if (IsEmptyUndoValue(AValue))
        return;
    const QString text = AValue.toString();
    const qsizetype first = text.indexOf(QLatin1Char('#'));
    if (first < 0) {
        FFontName = text;
        FFontCode = -1;
        FURL.clear();
        return;
    }
    FFontName = text.left(first);
    const qsizetype second = text.indexOf(QLatin1Char('#'), first + 1);
    // "Lib#61#a.svg" has its separators at 3 and 6, so two characters from position 4 give the
    // code "61". "Lib#61" leaves the URL empty.
    const QString code = second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
    FURL = second < 0 ? QString() : text.mid(second + 1);
    bool ok = false;
    const int v = code.toInt(&ok);
    FFontCode = ok ? v : -1;
}

QString TSvgAssetData::ToString() const
{
    RaiseUnknownError();
}

// ---------------------------------------------------------------- radius

TRadiusObject::TRadiusObject(QObject *ACom) : FCom(qobject_cast<TBrimComponent *>(ACom))
{
    // The cast gives null for an object of another class, and the methods below use FCom
    // unchecked.
    AssertTrue(FCom != nullptr, QStringLiteral("TRadiusObject needs a component."));
}

int TRadiusObject::MaxRadius() const
{
    return MaxCornerRadius(FCom);
}

void TRadiusObject::InitValue(bool AIsPercent, float ARadius)
{
    FRadius.SetValue(ARadius);
    FIsPercent = AIsPercent;
    VerifyRadius();
}

void TRadiusObject::SetRadius(const TRange *AValue)
{
    if (AValue)
        FRadius.CopyFrom(AValue);
    VerifyRadius();
}

void TRadiusObject::SetIsPercent(bool AValue)
{
    // The number is not converted: 40 pixels become 40 percent, and 150 pixels are lowered to 100
    // percent.
    FIsPercent = AValue;
    VerifyRadius();
}

float TRadiusObject::UsedRadiusValue() const
{
    if (!FIsPercent)
        return FRadius.Value();
    // With a maximum of 50, 40 percent gives 20 pixels.
    return MaxRadius() * FRadius.Value() / 100.0f;
}

void TRadiusObject::VerifyRadius()
{
    const float limit = FIsPercent ? 100.0f : static_cast<float>(MaxRadius());
    const bool lowered = FRadius.Value() > limit;
    if (lowered)
        FRadius.SetValue(limit);
    FRadius.SetMax(limit);
    // A lowered radius reaches the panel even while the panel is the one
    // editing (a typed radius or size): its row must not keep the refused value.
    if (FCom->PageLayer() && FCom->HasPublishedProperty(QStringLiteral("Radius")))
        if (IWorkerEditor *editor = FCom->PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(FCom, {QStringLiteral("Radius")}, lowered);
}
