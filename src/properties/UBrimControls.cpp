/*
 * Implements the editors of a property panel, together with the helpers that turn a set of flags
 * into text and back. A set type is an ordered list of member names in which position i stands for
 * bit i; the icon group and the check box panel both build their buttons from such a list. The
 * border selector, the font selector and the percent box are independent of it. The editors report
 * through callbacks, and several suppress these with a flag or a signal blocker while code is
 * filling them.
 */
#include "properties/UBrimControls.h"

#include "components/core/UBrimComText.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikError.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

// ---------------------------------------------------------------- set types

TSetTypeInfo TSetTypeInfo::FromEnum(const QMetaEnum &AElementType)
{
    // An invalid enumeration gives an info without name or members.
    TSetTypeInfo info;
    if (!AElementType.isValid())
        return info;
    // A flag type's texts are registered under its enumeration's name
    // ("TBrimArrowPointShowMode"), not the flag's ("...Modes").
    info.Name = QString::fromLatin1(AElementType.enumName());
    // The index of a key in this list is later used as its bit number, so the flags have to be
    // declared one bit each, in the order 1, 2, 4 and so on.
    for (int i = 0; i < AElementType.keyCount(); ++i)
        info.Members.append(QString::fromLatin1(AElementType.key(i)));
    return info;
}

namespace {

// Built on first use, so a registration made during program start finds it ready. The keys have
// the form "Class.Property".
QHash<QString, TSetTypeInfo> &IntSetRegistry()
{
    static QHash<QString, TSetTypeInfo> registry = [] {
        QHash<QString, TSetTypeInfo> r;
        // Text styles keep their bits in an integer (bold 1, italic 2, ...).
        r.insert(QStringLiteral("TFontStylesEnum.FontStyles"),
                 TSetTypeInfo{QStringLiteral("TFontStyles"),
                              {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
                               QStringLiteral("fsStrikeOut")}});
        return r;
    }();
    return registry;
}

} // namespace

// Registering the same class and property again replaces the earlier entry.
void RegisterIntSetProperty(const QString &AClassName, const QString &APropName, const TSetTypeInfo &AType)
{
    IntSetRegistry().insert(AClassName + QLatin1Char('.') + APropName, AType);
}

// A real flag property describes itself. A plain int is looked up by name, first in the class
// given and then up its base classes, so a registration for a base also serves the classes derived
// from it. Other properties give an empty info.
TSetTypeInfo SetTypeOfProperty(const QMetaObject *AClass, const QMetaProperty &AProp)
{
    if (AProp.isFlagType())
        return TSetTypeInfo::FromEnum(AProp.enumerator());
    if (AProp.metaType().id() == QMetaType::Int)
        for (const QMetaObject *mo = AClass; mo; mo = mo->superClass())
        {
            const auto it = IntSetRegistry().constFind(QString::fromLatin1(mo->className()) + QLatin1Char('.') +
                                                       QString::fromLatin1(AProp.name()));
            if (it != IntSetRegistry().constEnd())
                return *it;
        }
    return {};
}

// With the text styles above, 5 is bits 0 and 2 and becomes "[fsBold,fsUnderline]". Bits beyond
// the last member are dropped, and no bits give "[]".
QString SetValueToText(const TSetTypeInfo &AType, quint64 ABits)
{
    QStringList names;
    for (int i = 0; i < AType.Members.size(); ++i)
        if (ABits & (quint64(1) << i))
            names.append(AType.Members[i]);
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The reverse of SetValueToText. Brackets and spaces are optional and unknown names are skipped,
// so "fsBold, fsItalic" gives 1 + 2 = 3 and an empty text gives 0.
quint64 SetTextToValue(const TSetTypeInfo &AType, const QString &AText)
{
    QString text = AText.trimmed();
    if (text.startsWith(QLatin1Char('[')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(']')))
        text.chop(1);
    quint64 bits = 0;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
    {
        const qsizetype i = AType.Members.indexOf(part.trimmed());
        if (i >= 0)
            bits |= quint64(1) << i;
    }
    return bits;
}

// ---------------------------------------------------------------- TIconEnumGroup

TIconEnumGroup::TIconEnumGroup(QWidget *AOwner) : TVxButtonGroup(AOwner)
{
    ButtonSize = 20;
    HoriGap = 2;
}

// Rebuilds the group for the given object: finds its first set or enumeration property, makes one
// button per member and checks the buttons that match the current value. AValue must not be null.
// It throws when there is no such property or when there are fewer icons than members.
void TIconEnumGroup::SetIconEnum(TBrimIconEnum *AValue)
{
    FIconEnum = AValue;
    FDataTypeKind = tkUnknown;
    FDataPropInfo = QMetaProperty();
    const QMetaObject *mo = AValue->metaObject();
    // Starting after the properties of QObject itself leaves just those declared by the derived
    // classes.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
    {
        const QMetaProperty prop = mo->property(i);
        // The set test has to come first, because Qt reports a flag property as an enumeration
        // type too and it would otherwise become a single choice.
        const TSetTypeInfo set = SetTypeOfProperty(mo, prop);
        if (set.IsValid())
        {
            FDataPropInfo = prop;
            FDataTypeKind = tkSet;
            FSetType = set;
            break;
        }
        if (prop.isEnumType())
        {
            FDataPropInfo = prop;
            FDataTypeKind = tkEnumeration;
            FEnumType = prop.enumerator();
            break;
        }
    }
    if (FDataTypeKind == tkUnknown)
        throw EBrimError(QStringLiteral("TVxSpeedButtnGroup:Enumeration or Set type properites not found in "
                                        "TIconEnum, please check your class."));

    QStringList names;
    if (FDataTypeKind == tkSet)
    {
        SetIsMultiSelect(true);
        names = FSetType.Members;
        FSetBaseValues = names;
    }
    else
    {
        SetIsMultiSelect(false);
        for (int i = 0; i < FEnumType.keyCount(); ++i)
            names.append(QString::fromLatin1(FEnumType.key(i)));
    }
    const int count = int(names.size());
    // Icons are matched to members by position. Surplus icons are ignored, and a null entry leaves
    // its button without a picture.
    if (AValue->Icons.size() < count)
        throw EBrimError(QStringLiteral("TVxSpeedButtnGroup:Icons''s count not enough."));

    SetItemCount(0);
    SetItemCount(count);
    FPropObjectList.clear();
    double x = 0, y = 0;
    for (int v = 0; v < count; ++v)
    {
        TVXSpeedButton *b = Items()[v];
        if (const QImage *icon = AValue->Icons[v])
            b->SetBitmap(*icon);
        b->SetGroupIndex(FDataTypeKind == tkSet ? v : 0);
        b->resize(int(ButtonSize), int(ButtonSize));
        // Starts a new row when the next button would pass the right edge. With size 20 and gap 2
        // in a width of 64, buttons go to 0, 22 and 44, and the fourth would end at 86, so it
        // wraps. A group without a width yet stays in one row, and the first button is never
        // wrapped.
        if (width() > 0 && v > 0 && x + ButtonSize > width())
        {
            x = 0;
            y += ButtonSize + VertGap;
        }
        b->move(int(x), int(y));
        x += ButtonSize + HoriGap;
        FPropObjectList.insert(names[v], b);
    }

    // The current value, without raising changes.
    const TNotifyProc change = OnChange;
    OnChange = nullptr;
    const QVariant value = FDataPropInfo.read(AValue);
    if (FDataTypeKind == tkSet)
    {
        const quint64 bits = FDataPropInfo.isFlagType() ? quint64(value.toInt()) : quint64(value.toInt());
        for (int v = 0; v < count; ++v)
            Items()[v]->SetIsChecked(false);
        // Going through the text removes bits that have no member, so every bit left has a button.
        const QString text = SetValueToText(FSetType, bits);
        const quint64 checked = SetTextToValue(FSetType, text);
        for (int v = 0; v < count; ++v)
            if (checked & (quint64(1) << v))
                Items()[v]->SetIsChecked(true);
    }
    else
    {
        const int raw = value.toInt();
        // Compares the value of the key and not its position, so enumerations with gaps in their
        // numbering work.
        for (int v = 0; v < count; ++v)
            Items()[v]->SetIsChecked(FEnumType.value(v) == raw);
    }
    OnChange = change;
    // The height follows the last row; the width, which decided the wrapping, is kept.
    resize(width(), int(y + ButtonSize));
}

// Gives the position of the first checked button, or -1 if none is checked. For an enumeration
// with gaps this position is not the value of the key.
int TIconEnumGroup::SelectedOrdinal() const
{
    for (int v = 0; v < Items().size(); ++v)
        if (Items()[v]->IsChecked())
            return v;
    return -1;
}

// Lists the checked members in declaration order, in the form that SetTextToValue reads.
QString TIconEnumGroup::CheckedSetText() const
{
    QStringList names;
    for (int v = 0; v < Items().size() && v < FSetBaseValues.size(); ++v)
        if (Items()[v]->IsChecked())
            names.append(FSetBaseValues[v]);
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// ---------------------------------------------------------------- border selector

TRectangleBorderShower::TRectangleBorderShower(bool AIsVert, QWidget *AParent) : QWidget(AParent), FIsVert(AIsVert)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// The strip paints nothing itself: its panel, and the selector face, draw the line with this pen.
// An unselected side gives no pen, even under the mouse.
QPen TRectangleBorderShower::StrokePen() const
{
    if (!FSelected)
        return QPen(Qt::NoPen);
    QPen pen(QColor::fromRgba(FHovered ? 0xFF41C7D6 : 0xFF000000));
    pen.setWidthF(1);
    pen.setStyle(Qt::DashLine);
    return pen;
}

// The parent is repainted because it draws the line for this strip. OnSelected is raised on every
// call, also when the value stays the same.
void TRectangleBorderShower::SetSelected(bool AValue)
{
    FSelected = AValue;
    if (parentWidget())
        parentWidget()->update();
    if (OnSelected)
        OnSelected(this);
}

void TRectangleBorderShower::mousePressEvent(QMouseEvent *)
{
    SetSelected(!FSelected);
}

void TRectangleBorderShower::enterEvent(QEnterEvent *)
{
    FHovered = true;
    if (parentWidget())
        parentWidget()->update();
}

void TRectangleBorderShower::leaveEvent(QEvent *)
{
    FHovered = false;
    if (parentWidget())
        parentWidget()->update();
}

TRectanglePanel::TRectanglePanel(QWidget *AParent) : QWidget(AParent)
{
    FLeftBorder = new TRectangleBorderShower(true, this);
    FRightBorder = new TRectangleBorderShower(true, this);
    FTopBorder = new TRectangleBorderShower(false, this);
    FBottomBorder = new TRectangleBorderShower(false, this);
    FItems = {FLeftBorder, FRightBorder, FTopBorder, FBottomBorder};
    for (TRectangleBorderShower *s : FItems)
        s->OnSelected = [this](QObject *) {
            if (OnChange)
                OnChange(this);
        };
}

// The side strips take the full height, corners included, and the other two fit between them. At
// 100 by 100 the top strip starts at x 24 and is 52 wide. Below a width of 48 it shrinks to
// nothing instead of going negative.
void TRectanglePanel::resizeEvent(QResizeEvent *)
{
    const int w = width(), h = height();
    FLeftBorder->setGeometry(0, 0, 24, h);
    FRightBorder->setGeometry(w - 24, 0, 24, h);
    FTopBorder->setGeometry(24, 0, qMax(0, w - 48), 24);
    FBottomBorder->setGeometry(24, h - 24, qMax(0, w - 48), 24);
}

void TRectanglePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(Qt::white);
    p.setPen(QColor::fromRgba(0xFF666666));
    p.drawRect(outer);
    // An inset of 12 puts each line in the middle of its 24 pixel strip, so it appears where the
    // user clicks. At 100 by 100 the lines run at 12.5 and 87.5; the half pixel keeps a one pixel
    // pen sharp.
    const QRectF in = outer.adjusted(12, 12, -12, -12);
    p.setBrush(Qt::NoBrush);
    p.setPen(FLeftBorder->StrokePen());
    p.drawLine(in.topLeft(), in.bottomLeft());
    p.setPen(FRightBorder->StrokePen());
    p.drawLine(in.topRight(), in.bottomRight());
    p.setPen(FTopBorder->StrokePen());
    p.drawLine(in.topLeft(), in.topRight());
    p.setPen(FBottomBorder->StrokePen());
    p.drawLine(in.bottomLeft(), in.bottomRight());
}

TRectangleBorderModeSelector::TRectangleBorderModeSelector(QWidget *AOwner) : QWidget(AOwner)
{
    setFixedSize(20, 20);
    // As a popup it is a window of its own that closes on a click outside, while the selector
    // still owns it as its parent.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->resize(100, 100);
    auto *lay = new QVBoxLayout(FPopup);
    lay->setContentsMargins(0, 0, 0, 0);
    FPanel = new TRectanglePanel(FPopup);
    lay->addWidget(FPanel);
    // A side toggled in the popup also changes the small picture on the selector, so that is
    // repainted before the change is passed on.
    FPanel->OnChange = [this](QObject *) {
        update();
        if (OnChange)
            OnChange(this);
    };
}

TRectangleBorderModeSelector::~TRectangleBorderModeSelector() = default;

// Combines the sides as left 1, top 2, right 4 and bottom 8, so left and right together give 5.
// The strips are the source here, not FBorder, which clicks do not update.
int TRectangleBorderModeSelector::Border() const
{
    return (FPanel->FLeftBorder->Selected() ? 1 : 0) | (FPanel->FTopBorder->Selected() ? 2 : 0) |
           (FPanel->FRightBorder->Selected() ? 4 : 0) | (FPanel->FBottomBorder->Selected() ? 8 : 0);
}

// Each of the four calls raises OnChange, so a listener is called four times and can read values
// in between. Going from 0 to 6, Border() gives 0, 2, 6 and 6.
void TRectangleBorderModeSelector::SetBorder(int AValue)
{
    FBorder = AValue;
    FPanel->FLeftBorder->SetSelected(AValue & 1);
    FPanel->FTopBorder->SetSelected(AValue & 2);
    FPanel->FRightBorder->SetSelected(AValue & 4);
    FPanel->FBottomBorder->SetSelected(AValue & 8);
}

int TRectangleBorderModeSelector::DrawnSides() const
{
    return Border();
}

QColor TRectangleBorderModeSelector::FaceFillColor() const
{
    return QColor::fromRgba(isEnabled() ? 0xFFF0F0F0 : 0xFFEDEDED);
}

void TRectangleBorderModeSelector::TogglePopup()
{
    if (FPopup->isVisible())
    {
        FPopup->hide();
        return;
    }
    // The popup is a top-level window, so its place just below the selector has to be given in
    // screen coordinates.
    FPopup->move(mapToGlobal(QPoint(0, height())));
    FPopup->show();
}

void TRectangleBorderModeSelector::mousePressEvent(QMouseEvent *)
{
    TogglePopup();
}

void TRectangleBorderModeSelector::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.fillRect(r, FaceFillColor());
    const QColor colour = QColor::fromRgba(isEnabled() ? 0xFF666666 : 0xFFA0A0A0);
    auto side = [&](TRectangleBorderShower *s, QPointF a, QPointF b) {
        if (!s->Selected())
            return;
        // Takes the dash style from the strip but replaces its colour, so hovering in the popup
        // does not show here and a disabled selector looks grey.
        QPen pen = s->StrokePen();
        pen.setColor(colour);
        p.setPen(pen);
        p.drawLine(a, b);
    };
    side(FPanel->FLeftBorder, r.topLeft(), r.bottomLeft());
    side(FPanel->FTopBorder, r.topLeft(), r.topRight());
    side(FPanel->FRightBorder, r.topRight(), r.bottomRight());
    side(FPanel->FBottomBorder, r.bottomLeft(), r.bottomRight());
}

// ---------------------------------------------------------------- TFontSelector

namespace {

class TFontArrow : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Places a triangle 8 wide and 6 high. In a 24 by 22 area left is 9 and top is 8, so the
        // tip points down at (13, 14).
        const double left = (width() - 8) / 2.0 + 1, top = (height() - 6) / 2.0;
        QPainterPath path;
        path.moveTo(left, top);
        path.lineTo(left + 8, top);
        path.lineTo(left + 4, top + 6);
        path.closeSubpath();
        p.fillPath(path, Qt::black);
    }
};

class TFontFace : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor::fromRgba(0xFFB9B9B9));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

// Shows a flat face with the font name and an arrow over a hidden combo box. The combo is filled
// and shown when the face is clicked, so building the selector does not load the font list into
// it.
TFontSelector::TFontSelector(QWidget *AOwner) : QWidget(AOwner)
{
    resize(80, 22);
    setMinimumHeight(22);
    FCombobox = new TVxComboBox(this);
    FCombobox->setMaxVisibleItems(20);
    FCombobox->view()->setMinimumWidth(200);
    FCombobox->hide();
    FLay = new TFontFace(this);
    FText = new QLabel(FLay);
    FText->setWordWrap(false);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    FButtonFlag = new TFontArrow(FLay);
    // The arrow is a separate child and needs its own filter. The label lets the mouse through, so
    // a click on the name arrives at the face.
    FLay->installEventFilter(this);
    FButtonFlag->installEventFilter(this);
    connect(FCombobox, &QComboBox::currentIndexChanged, this, &TFontSelector::ComboChanged);
}

void TFontSelector::resizeEvent(QResizeEvent *)
{
    FCombobox->setGeometry(rect());
    FLay->setGeometry(rect());
    FText->setGeometry(5, 4, qMax(0, width() - 24 - 6), qMax(0, height() - 8));
    FButtonFlag->setGeometry(width() - 24, 0, 24, height());
}

bool TFontSelector::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if ((AWatched == FLay || AWatched == FButtonFlag) && AEvent->type() == QEvent::MouseButtonRelease)
    {
        OpenCombo();
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// Refilling the combo changes its current index several times. FComboAttached is off meanwhile, so
// ComboChanged ignores those steps, and is on again before the list opens for the user. A font
// name that is not in FData leaves no entry selected.
void TFontSelector::OpenCombo()
{
    FComboAttached = false;
    FCombobox->clear();
    FCombobox->addItems(FData);
    FCombobox->setCurrentIndex(int(FData.indexOf(FFontName)));
    FLay->hide();
    FCombobox->show();
    FComboAttached = true;
    FCombobox->showPopup();
}

// Passes on a choice made by the user. It stores nothing: FFontName and the label change when
// SetFontName is called. Picking the entry that is already current raises no index change and so
// no event.
void TFontSelector::ComboChanged(int AIndex)
{
    if (!FComboAttached || AIndex < 0)
        return;
    if (OnChanged)
        OnChanged(this);
}

void TFontSelector::SetFontName(const QString &AValue)
{
    FFontName = AValue;
    FText->setText(AValue);
    // The flag is put back as it was and not simply set, because this may be called from OnChanged
    // while the combo is in use.
    const bool attached = FComboAttached;
    FComboAttached = false;
    FCombobox->setCurrentIndex(FCombobox->findText(AValue));
    FComboAttached = attached;
}

// ---------------------------------------------------------------- TSetPropPanel

TSetPropPanel::TSetPropPanel(QWidget *AOwner) : QWidget(AOwner) {}

// Replaces the check boxes with one per member, stacked by hand with 4 pixels between them. The
// new boxes start unchecked, so SetValue has to follow for a value to show.
void TSetPropPanel::SetTypeInfo(const TSetTypeInfo &AType)
{
    qDeleteAll(FSetObjectList);
    FSetObjectList.clear();
    FTypeInfo = AType;
    int top = 0;
    for (const QString &member : AType.Members)
    {
        auto *box = new TVxCheckBox(this);
        QString caption = member;
        // The lookup is guarded for each member separately, so one missing text does not stop the
        // remaining boxes from being built.
        try
        {
            caption = EnumStrManager().GetEnumNameStr(AType.Name, member);
        }
        catch (const EBrimError &)
        {
            // Unregistered members show their identifier.
        }
        box->setText(caption);
        box->adjustSize();
        box->move(0, top);
        top += box->height() + 4;
        box->show();
        connect(box, &QCheckBox::toggled, this, [this] {
            if (OnValueChange)
                OnValueChange(this);
        });
        FSetObjectList.insert(member, box);
    }
    resize(width(), top);
    // There is no layout to pass the height on, so the parent is given it as its minimum.
    if (parentWidget())
        parentWidget()->setMinimumHeight(top);
}

// Takes names separated by commas, without the brackets that SetValueToText writes: in "[fsBold]"
// the name would not match. Names not in the type are ignored and an empty text clears the boxes.
// SetTypeInfo must have been called with a type that has members, otherwise this throws.
void TSetPropPanel::SetValue(const QString &AValue)
{
    if (!FTypeInfo.IsValid() || FSetObjectList.isEmpty())
        throw EBrimError(QStringLiteral("SetPropPanel can not build, typeinfo need."));
    const QStringList names = AValue.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (auto it = FSetObjectList.constBegin(); it != FSetObjectList.constEnd(); ++it)
    {
        // Keeps toggled from being sent, so setting the value from code does not raise
        // OnValueChange.
        QSignalBlocker block(it.value());
        bool on = false;
        for (const QString &n : names)
            on = on || n.trimmed() == it.key();
        it.value()->setChecked(on);
    }
}

QString TSetPropPanel::Value() const
{
    if (FSetObjectList.isEmpty())
        throw EBrimError(QStringLiteral("SetPropPanel''checkbox list has not built."));
    QStringList names;
    // Going through the members and not the box list gives the names in declaration order,
    // whatever order they were checked in.
    for (const QString &member : FTypeInfo.Members)
        if (FSetObjectList.value(member)->isChecked())
            names.append(member);
    return names.join(QLatin1Char(','));
}

// ---------------------------------------------------------------- TPercentComboEdit

TPercentComboEdit::TPercentComboEdit(QWidget *AOwner) : QComboBox(AOwner)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // A typed "5" stays 5 (then 6 by the range), not the item "50%".
    setCompleter(nullptr);
    // Four characters are enough for the largest preset, "400%".
    lineEdit()->setMaxLength(4);
    lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9%]*")), lineEdit()));
    // The list sets the allowed range, so it has to be filled before SetValue clamps 100 to it.
    SetItems({QStringLiteral("6%"), QStringLiteral("12%"), QStringLiteral("16%"), QStringLiteral("25%"),
              QStringLiteral("33%"), QStringLiteral("50%"), QStringLiteral("66%"), QStringLiteral("80%"),
              QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%"),
              QStringLiteral("300%"), QStringLiteral("400%")});
    connect(lineEdit(), &QLineEdit::textChanged, this, &TPercentComboEdit::TextEdited);
    // A choice from the list has usually been reported by the text change already; TextEdited then
    // sees the same text and does not report it twice.
    connect(this, &QComboBox::activated, this, [this](int) { TextEdited(currentText()); });
    SetValue(100);
}

QStringList TPercentComboEdit::Items() const
{
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list.append(itemText(i));
    return list;
}

// The first and last items become the limits, so the list has to run from smallest to largest: the
// presets give 6 to 400. An item that is not a number falls back to 0 or 100, and so does an empty
// list. The text shown is kept, and no change is raised.
void TPercentComboEdit::SetItems(const QStringList &AItems)
{
    FSettingByCode = true;
    const QString shown = currentText();
    clear();
    addItems(AItems);
    setMaxVisibleItems(qMax(1, int(AItems.size())));
    setEditText(shown);
    FSettingByCode = false;
    bool ok = false;
    const int lo = AItems.isEmpty() ? 0 : NormalizeText(AItems.first()).toInt(&ok);
    FMinValue = ok ? lo : 0;
    ok = false;
    const int hi = AItems.isEmpty() ? 100 : NormalizeText(AItems.last()).toInt(&ok);
    FMaxValue = ok ? hi : 100;
}

// Cuts at the first percent sign and drops leading zeros: "050%" becomes "50". Zero itself loses
// its digit, so "0%" counts as no number, just like an empty text.
QString TPercentComboEdit::NormalizeText(const QString &AText)
{
    QString text = AText.trimmed();
    const qsizetype pct = text.indexOf(QLatin1Char('%'));
    if (pct >= 0)
        text.truncate(pct);
    while (text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    bool hasDigit = false;
    for (QChar c : text)
        hasDigit = hasDigit || c.isDigit();
    return hasDigit ? text : QString();
}

// A limit of -1 means that side is open.
int TPercentComboEdit::Clamp(int AValue) const
{
    if (FMinValue != -1 && AValue < FMinValue)
        AValue = FMinValue;
    if (FMaxValue != -1 && AValue > FMaxValue)
        AValue = FMaxValue;
    return AValue;
}

// Reads the text as it stands, also halfway through typing: "5" gives 6 and "999" gives 400 with
// the preset range. A text without a number gives 100, not the stored value.
int TPercentComboEdit::Value() const
{
    bool ok = false;
    const int v = NormalizeText(currentText()).toInt(&ok);
    return ok ? Clamp(v) : 100;
}

void TPercentComboEdit::SetValue(int AValue)
{
    FValue = Clamp(AValue);
    ShowStored();
}

// Writes FValue into the box without raising a change, and records the text so that TextEdited can
// tell later edits from it.
void TPercentComboEdit::ShowStored()
{
    FSettingByCode = true;
    FShownText = QString::number(FValue) + QLatin1Char('%');
    // The list opens on the value shown (none marked for a value not in it).
    setCurrentIndex(findText(FShownText));
    // Must come after setting the index, because an index of -1 empties the edit line. A value
    // such as 75 is not in the presets and would otherwise show nothing.
    setEditText(FShownText);
    lineEdit()->setCursorPosition(0);
    lineEdit()->deselect();
    FSettingByCode = false;
}

// Reports each new text at once but leaves FValue alone until the box loses focus. Typing 150 over
// the selected text reports three times, and Value() then gives 6, 15 and 150.
void TPercentComboEdit::TextEdited(const QString &AText)
{
    if (FSettingByCode)
        return;
    if (AText == FShownText || !FAllowCauseChange)
        return;
    FShownText = AText;
    DoChange();
}

// OnChangeProc is a fallback and is not called when OnChange is set.
void TPercentComboEdit::DoChange()
{
    if (OnChange)
        OnChange(this);
    else if (OnChangeProc)
        OnChangeProc(Value());
}

void TPercentComboEdit::focusInEvent(QFocusEvent *e)
{
    QComboBox::focusInEvent(e);
    QPointer<TPercentComboEdit> self(this);
    // Selecting is delayed because the rest of the focus or click handling would move the cursor
    // and undo it. The focus is checked again, as it may have moved on within those 10 ms.
    QTimer::singleShot(10, this, [self] {
        if (self && self->hasFocus())
            self->lineEdit()->selectAll();
    });
}

// A click in a box that already has the focus brings no focus event, so the text is selected from
// here as well.
void TPercentComboEdit::mousePressEvent(QMouseEvent *e)
{
    QComboBox::mousePressEvent(e);
    QPointer<TPercentComboEdit> self(this);
    QTimer::singleShot(10, this, [self] {
        if (self && self->hasFocus())
            self->lineEdit()->selectAll();
    });
}

void TPercentComboEdit::keyReleaseEvent(QKeyEvent *e)
{
    QComboBox::keyReleaseEvent(e);
    // Enter does not store or reformat the value; it selects the text so that the next key
    // replaces it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
    {
        setFocus();
        QPointer<TPercentComboEdit> self(this);
        QTimer::singleShot(1, this, [self] {
            if (self)
                self->lineEdit()->selectAll();
        });
    }
}

void TPercentComboEdit::wheelEvent(QWheelEvent *e)
{
    QComboBox::wheelEvent(e);
    QPointer<TPercentComboEdit> self(this);
    // Reports after each wheel event, even at the end of the list where the text does not change,
    // since this goes past the comparison in TextEdited.
    QTimer::singleShot(1, this, [self] {
        if (self)
            self->DoChange();
    });
}

// This is where typed text becomes the stored value. With the presets "5" is stored as 6 and shown
// as "6%", while a text without a number brings back the last stored value.
void TPercentComboEdit::focusOutEvent(QFocusEvent *e)
{
    const QString text = NormalizeText(currentText());
    bool ok = false;
    const int v = text.toInt(&ok);
    FValue = ok ? Clamp(v) : FValue;
    ShowStored();
    // An emptied box reported 100 while being emptied; the value it shows
    // again on leaving is reported too, so that the two agree.
    if (!ok && FAllowCauseChange)
        DoChange();
    QComboBox::focusOutEvent(e);
}
