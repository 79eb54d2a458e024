// Page components made from design resources, and resources applied to the
// selected components with their old and new values recorded for undo.
#include "assets/designplugin/UDesignSystemPluginManager.h"
#include "assets/designsystem/UDesignSystemUtils.h"

#include "components/basic/UBrimComExtsImage.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QUuid>

#include <cmath>

namespace {

// Pictures from the service never allocate more than this when decoded.
constexpr int KDesignPictureAllocMB = 256;

// An empty name means that the type has no component of its own; CreateComByResData then creates
// nothing.
QString DesignTypeName(TResDataType AType)
{
    switch (AType) {
    case dtPNG:
        return QStringLiteral("Image");
    case dtSVG:
        return QStringLiteral("Svg");
    case dtGIF:
        return QStringLiteral("Gif");
    case dtTEXT:
        return QStringLiteral("TextArea");
    default:
        return QString();
    }
}

// Writes a property through AWrite and records old and new value.
bool DesignSetProp(TBrimComponent *ACom, const QString &AName, TPropertyCmd *ACmd, const std::function<void()> &AWrite)
{
    // False means that the property is not published and AWrite was not run. ApplyRes relies on
    // this to try another property name.
    if (!ACom->HasPublishedProperty(AName))
        return false;
    // The old value has to be read before AWrite runs, or undo would have nothing to return to.
    const QVariant old = ACom->GetComponentPropValue(AName);
    AWrite();
    // The value is read back instead of taken from the caller, so the record and the notification
    // carry what the component really holds after the write.
    const QVariant now = ACom->GetComponentPropValue(AName);
    if (ACmd)
        ACmd->AddPropValue(ACom, AName, old, now);
    ACom->NotifyPropertyChange(AName, now);
    return true;
}

bool DesignSetValue(TBrimComponent *ACom, const QString &AName, const QVariant &AValue, TPropertyCmd *ACmd)
{
    return DesignSetProp(ACom, AName, ACmd, [&] { ACom->SetComponentPropValue(AName, AValue); });
}

// Gives null when the property is missing or holds no QObject, so callers test the result before
// writing through it.
QObject *DesignPropObject(TBrimComponent *ACom, const char *AName)
{
    return ACom->property(AName).value<QObject *>();
}

// Tells observers that a font family is missing on this machine. An empty family or an installed
// one sends nothing. TDesignPersenter is one such observer and shows the text as a toast.
void DesignSendFontMessage(TFontStyleResData *AFont)
{
    if (!AFont || AFont->FontFamily().isEmpty() || TDesignUtils::IsFontInstalled(AFont->FontFamily()))
        return;
    TDesignMessage msg(QString(MessageStrs[msgDesignSystemNotExistFontFamily]).replace(QStringLiteral("%s"),
                                                                                        AFont->FontFamily()));
    // The message is a local object, so its pointer is good just for the length of this call.
    DesignMessages()->NotifyObservers(&msg, false);
}

} // namespace

// Sends a copy of the event to the nearest ancestor that accepts mouse input. True means that such
// an ancestor was found and the event delivered, not that it was accepted.
bool TDesignUtils::PassMouseDownToParent(QWidget *AControl, QMouseEvent *AEvent)
{
    if (!AControl || !AEvent)
        return false;
    QWidget *target = AControl->parentWidget();
    // Transparent ancestors are stepped over because they are not meant to receive mouse events.
    while (target && target->testAttribute(Qt::WA_TransparentForMouseEvents))
        target = target->parentWidget();
    if (!target)
        return false;
    // The target reads positions in its own coordinates, so the local point is mapped; the scene
    // and global positions hold for both widgets and are passed unchanged.
    const QPointF local = AControl->mapTo(target, AEvent->position().toPoint());
    QMouseEvent passed(AEvent->type(), local, AEvent->scenePosition(), AEvent->globalPosition(), AEvent->button(),
                       AEvent->buttons(), AEvent->modifiers());
    QCoreApplication::sendEvent(target, &passed);
    return true;
}

TTalvikObservable *DesignMessages()
{
    // Created on first use and kept until the program ends, so observers and senders share the one
    // object whatever the order in which they start.
    static TTalvikObservable observable;
    return &observable;
}

// A missing or undecodable file gives a null image. A limit of zero or less means no scaling, and
// a picture already within the limit is returned at its own size.
QImage TDesignUtils::LoadResBitmap(const QString &AFileName, int ALimit)
{
    if (AFileName.isEmpty() || !QFileInfo::exists(AFileName))
        return QImage();
    QImageReader reader(AFileName);
    reader.setAllocationLimit(KDesignPictureAllocMB);
    QImage image = reader.read();
    if (image.isNull() || ALimit <= 0)
        return image;
    if (image.width() <= ALimit && image.height() <= ALimit)
        return image;
    // The smaller ratio keeps both sides within the limit: 4000 x 1000 with a limit of 1000 gives
    // min(1, 0.25) and so 1000 x 250. The floor of 1 below saves very flat pictures: 5000 x 2
    // scales by 0.2, and a height of 0.4 would otherwise become 0.
    const double scale = std::min(double(ALimit) / image.height(), double(ALimit) / image.width());
    const int w = std::max(1, int(std::floor(image.width() * scale)));
    const int h = std::max(1, int(std::floor(image.height() * scale)));
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Returns the new component just for picture, SVG, GIF and text resources. Component resources are
// put on the page here and still return null, so null does not by itself mean failure. Colours
// create nothing.
TBrimComponent *TDesignUtils::CreateComByResData(TResDataBase *AResData, TBrimGroup *AGroup, QPointF APoint)
{
    if (!AResData || !AGroup)
        return nullptr;
    TDesignSystemPluginManager &manager = TDesignSystemPluginManager::I();
    TBrimPageWorker *worker = manager.PageWorker();
    if (AResData->ResType() == dtCOLOR)
        return nullptr;
    if (AResData->ResType() == dtCOM) {
        auto *com = static_cast<TComResData *>(AResData);
        if (com->SourceType() == TComResourceType::Brimlake) {
            manager.InsertPackage(com->SourceFileName(), APoint);
            return nullptr;
        }
        // A picture of a component made elsewhere.
        TBrimComponent *image = AGroup->CreateNewCom(QStringLiteral("Image"), APoint, false, QString());
        if (!image)
            return nullptr;
        // The null command means that no property changes are recorded; the creation is recorded
        // as a whole by AddCreateUndo.
        ApplyRes(image, AResData, QString(), nullptr);
        if (worker)
            worker->AddCreateUndo({image});
        AGroup->SelOneItem(image);
        return nullptr;
    }
    const QString type = DesignTypeName(AResData->ResType());
    if (type.isEmpty())
        return nullptr;
    // The file is checked before CreateNewCom, so a refused GIF leaves no empty component behind.
    if (AResData->ResType() == dtGIF) {
        QSizeF size;
        const TGIFState state = TBrimGif::ValidateGIF(static_cast<TImageResData *>(AResData)->FileName(), size);
        if (state != gsNormal) {
            manager.ShowAlert(TBrimGif::GifStateMessage(state));
            return nullptr;
        }
    }
    TBrimComponent *com = AGroup->CreateNewCom(type, APoint, false, QString());
    if (!com)
        return nullptr;
    ApplyRes(com, AResData, QString(), nullptr);
    if (AResData->ResType() == dtTEXT) {
        auto *font = static_cast<TFontStyleResData *>(AResData);
        if (QObject *v = DesignPropObject(com, "TextVAlignEnum"))
            v->setProperty("TextVAlign", QVariant::fromValue(UBrimTypes::VaMiddle));
        // Rounded up so that the last line is not cut: 17.2 becomes 18. A height of zero or less
        // keeps the one the component already has.
        if (font->MeasureHeight() > 0)
            com->SetHeight(std::ceil(font->MeasureHeight()));
        // ApplyRes does not send this message itself, so both of its callers do.
        DesignSendFontMessage(font);
    }
    AGroup->SelOneItem(com);
    return com;
}

bool TDesignUtils::ApplyResToComs(TResDataBase *AResData, const QList<TBrimComponent *> &AComs,
                                  const QString &APropName, TPropertyCmd *ACmd)
{
    bool changed = false;
    // ApplyRes stands on the left of the or on purpose: with changed first, the remaining
    // components would be skipped after the first success.
    for (TBrimComponent *com : AComs)
        changed = ApplyRes(com, AResData, APropName, ACmd) || changed;
    TBrimPageWorker *worker = TDesignSystemPluginManager::I().PageWorker();
    if (changed && worker && worker->CurrentPage())
        worker->CurrentPage()->SetIsModified(true);
    // Sent after the loop, so a selection of ten components brings one message and not ten.
    if (AResData && AResData->ResType() == dtTEXT)
        DesignSendFontMessage(static_cast<TFontStyleResData *>(AResData));
    return changed;
}

// Writes one resource into one component and tells whether a property was set. APropName matters
// just for colours. With a command, old and new property values are recorded for undo; without
// one, a text resource also brings its sample text.
bool TDesignUtils::ApplyRes(TBrimComponent *ACom, TResDataBase *AResData, const QString &APropName, TPropertyCmd *ACmd)
{
    if (!ACom || !AResData)
        return false;
    switch (AResData->ResType()) {
    case dtSVG: {
        auto *res = static_cast<TImageResData *>(AResData);
        // URL is tried just when SourceFile is not published, because the or stops at the first
        // success.
        const bool set = DesignSetValue(ACom, QStringLiteral("SourceFile"), res->FileName(), ACmd) ||
                         DesignSetValue(ACom, QStringLiteral("URL"), res->FileName(), ACmd);
        // A resource without a known size leaves the component's size as it is.
        if (res->Size().width() > 0 && res->Size().height() > 0)
            ACom->SetSize(res->Size().width(), res->Size().height());
        return set;
    }
    case dtGIF: {
        auto *res = static_cast<TImageResData *>(AResData);
        const bool set = DesignSetValue(ACom, QStringLiteral("URL"), res->FileName(), ACmd);
        if (res->Size().width() > 0 && res->Size().height() > 0)
            ACom->SetSize(res->Size().width(), res->Size().height());
        return set;
    }
    case dtPNG:
    case dtCOM: {
        // Picture data needs SetNewBitmap, so a component that is not a TBrimImage is refused
        // unchanged.
        auto *image = dynamic_cast<TBrimImage *>(ACom);
        if (!image)
            return false;
        auto *res = static_cast<TImageResData *>(AResData);
        QString file = res->FileName();
        // A component resource is shown by its thumbnail.
        if (AResData->ResType() == dtCOM)
            file = res->ThumbFile();
        const QImage bitmap = LoadResBitmap(file, TDesignSystemPluginManager::MaxBitmapSize - 200);
        if (bitmap.isNull())
            return false;
        // The bitmap setter runs inside DesignSetProp so that the change of URL is recorded and
        // announced like any other property.
        DesignSetProp(ACom, QStringLiteral("URL"), ACmd, [&] { image->SetNewBitmap(bitmap, QStringLiteral(".png")); });
        // The size is that of the bitmap after LoadResBitmap has scaled it, not that of the
        // picture in the file.
        ACom->SetSize(bitmap.width(), bitmap.height());
        return true;
    }
    case dtCOLOR: {
        // Without a name the colour goes to the component's Color property.
        const QString prop = APropName.isEmpty() ? QStringLiteral("Color") : APropName;
        return DesignSetValue(ACom, prop, QVariant::fromValue(quint32(static_cast<TColorResData *>(AResData)->Color())),
                              ACmd);
    }
    case dtTEXT: {
        auto *font = static_cast<TFontStyleResData *>(AResData);
        bool set = false;
        // In this and the following writes the call comes before set, so each one runs whatever
        // the earlier ones returned.
        set = DesignSetValue(ACom, QStringLiteral("Color"), QVariant::fromValue(quint32(font->BackgroundColor())), ACmd) ||
              set;
        set = DesignSetValue(ACom, QStringLiteral("TextColor"), QVariant::fromValue(quint32(font->TextColor())), ACmd) ||
              set;
        set = DesignSetValue(ACom, QStringLiteral("TextSize"), font->FontSize(), ACmd) || set;
        // A style without a family keeps the component's present font.
        if (!font->FontFamily().isEmpty())
            set = DesignSetValue(ACom, QStringLiteral("TextFontFamily"), font->FontFamily(), ACmd) || set;
        // The flags sit on an inner object, so they are written there while the change is recorded
        // under the name of the outer property.
        if (QObject *styles = DesignPropObject(ACom, "StylesEnum"))
            set = DesignSetProp(ACom, QStringLiteral("StylesEnum"), ACmd,
                                [&] { styles->setProperty("FontStyles", int(font->FontStyles())); }) ||
                  set;
        if (auto *range = qobject_cast<TRange *>(DesignPropObject(ACom, "LineSpacingMultiple"))) {
            // The line height is added to the height of one line of the
            // component's font; no measurable line leaves the spacing alone.
            QFont f(font->FontFamily().isEmpty() ? QStringLiteral("Roboto") : font->FontFamily());
            // QFont does not take a pixel size of zero or less, so 1 is the floor.
            f.setPixelSize(std::max(1, font->FontSize()));
            const double h = std::ceil(QFontMetricsF(f).height());
            // With a measured height of 20 and a line height of 5 the multiple is 25 / 20 = 1.25;
            // a line height of 0 gives exactly 1.
            if (h > 0)
                set = DesignSetProp(ACom, QStringLiteral("LineSpacingMultiple"), ACmd,
                                    [&] { range->SetValue(float((h + font->LineHeight()) / h)); }) ||
                      set;
        }
        // The sample text is written just when no command is given, as for a component newly made
        // by CreateComByResData. Applying a style with a command must not overwrite the text the
        // user has typed.
        if (!ACmd && !font->Text().isEmpty()) {
            if (ACom->HasPublishedProperty(QStringLiteral("MultilineText")))
                ACom->SetComponentPropValue(QStringLiteral("MultilineText"), font->Text());
            else
                ACom->SetComponentPropValue(QStringLiteral("Text"), font->Text());
        }
        if (QObject *align = DesignPropObject(ACom, "TextHAlignEnum")) {
            const UBrimTypes::THoriAlign a = font->TextAlign() == TDesignTextAlign::Center   ? UBrimTypes::HaCenter
                                             : font->TextAlign() == TDesignTextAlign::Trailing ? UBrimTypes::HaRight
                                                                                               : UBrimTypes::HaLeft;
            set = DesignSetProp(ACom, QStringLiteral("TextHAlignEnum"), ACmd,
                                [&] { align->setProperty("TextHAlign", QVariant::fromValue(a)); }) ||
                  set;
        }
        return set;
    }
    }
    return false;
}
