// The alert card: title, message and up to two buttons from its lines.
#include "components/basic/UBrimComExts.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"

#include <cmath>

// Turns one text into an alert card and paints it. DoSetText cuts FText into a title, a content
// block and a button line, and ParseButtons cuts that line into a left and a right label, which it
// also copies into the link and interactive entries. DrawCom reads those parts and never parses,
// so a change of text has to pass through DoSetText to show. FBtnSelection is kept apart from the
// text and decides which button gets the darker outline.
void TBrimAlert::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimAlert::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetTextHAlign(HaCenter);
    SetTextVAlign(VaTop);
    SetSize(200, 130);
}

void TBrimAlert::InitDefaultText()
{
    // Assigns FText directly instead of going through a setter, so DoSetText can call it halfway
    // without starting itself again.
    FText = MessageStrs[msgComDefaultTextAlert];
}

void TBrimAlert::SetBtnSelection(TBrimYesAndNo AValue)
{
    FBtnSelection = AValue;
    Repaint();
}

// Yes belongs to the right button and No to the left one, the same pairing DrawCom uses for the
// highlight; change both together.
QString TBrimAlert::GetButtonSelectionText(TBrimYesAndNo ASelection)
{
    switch (ASelection) {
    case MBYes:
        return FRightBtnText;
    case MBNo:
        return FLeftBtnText;
    default:
        return MessageStrs[msgNone];
    }
}

void TBrimAlert::ClearTexts()
{
    FLeftBtnText.clear();
    FRightBtnText.clear();
    FTitleText.clear();
    FContentText.clear();
}

// The order matters: the default text goes in first, then trailing control characters and spaces
// are cut, and only then are the lines counted. Otherwise a trailing line break could pass for an
// empty button line.
void TBrimAlert::DoSetText(const QString &AValue)
{
    TBrimTextComponent::DoSetText(AValue);
    if (IsBlankText(AValue))
        InitDefaultText();
    // A default text of the language tables may itself be blank; then the
    // card stays empty rather than asking for it again.
    while (!FText.isEmpty() && FText.back().unicode() < 33)
        FText.chop(1);
    // ParseButtons appends to FRightBtnText, so labels of the previous text must be gone before it
    // runs.
    ClearTexts();
    FShowButtons = FShowLeftBtn = FShowRightBtn = false;
    QStringList lines;
    SplitText(lines, 0, FText);
    QString buttonLine;
    if (!lines.isEmpty())
        FTitleText = lines.first();
    // With three or more lines the last is the button line and all between the first and last
    // break is content. "Title\nBody a\nBody b\nNo,Yes" has breaks at 5 and 19, so mid(6, 13)
    // gives "Body a\nBody b".
    if (lines.size() >= 3) {
        buttonLine = lines.last();
        const qsizetype first = FText.indexOf(QLatin1Char('\n'));
        const qsizetype last = FText.lastIndexOf(QLatin1Char('\n'));
        if (first >= 0 && last > first)
            FContentText = FText.mid(first + 1, last - first - 1).trimmed();
    } else if (lines.size() == 2) {
        // Two lines are ambiguous: a second line with a comma, plain or full-width (U+FF0C), is
        // taken as buttons, any other as content.
        const QString &second = lines.at(1);
        if (second.contains(QLatin1Char(',')) || second.contains(QChar(0xFF0C)))
            buttonLine = second;
        else
            FContentText = second.trimmed();
    }
    FShowButtons = !buttonLine.isEmpty();
    ParseButtons(buttonLine);
    Repaint();
}

void TBrimAlert::ParseButtons(const QString &AButtonLine)
{
    QStringList items;
    SplitText(items, 1, AButtonLine);
    if (!items.isEmpty()) {
        FLeftBtnText = items.first();
        FShowLeftBtn = true;
    }
    // Items after the first all go to the right button, one per line: "A,B,C" gives "A" on the
    // left and "B", "C" on the right. The trim below removes the last line break.
    if (items.size() >= 2) {
        for (int i = 1; i < items.size(); ++i)
            FRightBtnText += items.at(i) + QStringLiteral("\r\n");
        FShowRightBtn = true;
    }
    // The default labels also fill in when there is no button line. The show flags stay false
    // then, so they reach the entries but are not drawn.
    if (FLeftBtnText.isEmpty() && FRightBtnText.isEmpty()) {
        FLeftBtnText = MessageStrs[msgNo];
        FRightBtnText = MessageStrs[msgYes];
    }
    FLeftBtnText = FLeftBtnText.trimmed();
    FRightBtnText = FRightBtnText.trimmed();
    FTextItemsList = {FLeftBtnText, FRightBtnText};
    TBrimLinks *links = LinkList();
    TInteractiveEntries *entries = EntryList();
    // Entry 0 is the left button and entry 1 the right, matching the area indexes in DrawCom.
    // Missing entries are added, surplus ones are left alone.
    for (int i = 0; i < 2; ++i) {
        if (links) {
            while (links->Count() <= i)
                AddLink(QString());
            links->Items[i]->Title = FTextItemsList.at(i);
        }
        if (entries) {
            while (entries->Count() <= i)
                AddEntry();
            entries->Items[i]->Title = FTextItemsList.at(i);
        }
    }
    // There are two items, so a larger index left from earlier is lowered to 1; a negative one
    // stays.
    FSelectedIndex = std::min(FSelectedIndex, 1);
}

void TBrimAlert::DrawFrame(TCanvas &Canvas, float AOpacity)
{
    Canvas.DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 3, 3, AllCorners, AOpacity,
                    TStrokeBrush(TBrushKind::Solid, 0xFF666666));
}

void TBrimAlert::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    const qreal L = local.left(), T = local.top(), R = local.right(), B = local.bottom();
    Canvas.FillRect(QRectF(QPointF(L + 2, T + 2), QPointF(R - 2, B - 2)), 3, 3, AllCorners, opacity,
                    TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    DrawFrame(Canvas, opacity);

    ApplyCanvasFontTo(Canvas.Painter());
    const QFont plain = CanvasFont();
    QFont title = plain;
    title.setPixelSize(std::max(1, plain.pixelSize() + 4));
    title.setBold(true);
    TTextLayoutParams probe;
    // A space stands in for an empty title, so the row keeps the height of a text line.
    probe.Text = FTitleText.isEmpty() ? QStringLiteral(" ") : FTitleText;
    probe.Font = title;
    const qreal h = std::ceil(TCanvas::TextSize(probe, 0).height()) + 6;
    DrawItemText(Canvas, QRectF(QPointF(L + 6, T + 6), QPointF(R - 6, T + 6 + h)), FTitleText, title, TextColor(),
                 TTextAlign::Center, TTextAlign::Leading, opacity);
    // Without content the buttons keep the title's larger size, not bold; once the content block
    // is entered they use the plain font.
    QFont current = title;
    current.setBold(false);

    if (!FContentText.isEmpty() && T + h + 10 < B) {
        current = plain;
        // The content ends 41 above the bottom and the buttons begin 35 above it, leaving 6
        // between them. On a card 130 high that is 89 and 95.
        const QRectF content(QPointF(L + 12, T + h + 10), QPointF(R - 12, B - 41));
        if (content.width() > 0 && content.height() > 0) {
            TTextLayoutParams p;
            p.Text = FContentText;
            p.Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            p.Font = plain;
            p.Color = TextColor();
            p.HorzAlign = HAlignToTextAlign(GetTextHAlign());
            p.VertAlign = VAlignToTextAlign(GetTextVAlign());
            p.WordWrap = true;
            Canvas.SaveState();
            Canvas.IntersectClipRect(content);
            Canvas.FillText(content, p, opacity);
            Canvas.RestoreState();
        }
    }

    QRectF leftArea, rightArea;
    if (FShowButtons) {
        const auto button = [&](const QRectF &ARect, const QString &AText, bool AHighlighted) {
            const QRectF r = RoundRectF(ARect).adjusted(0.5, 0.5, -0.5, -0.5);
            Canvas.DrawRect(r, 3, 3, AllCorners, opacity,
                            TStrokeBrush(TBrushKind::Solid, AHighlighted ? 0xFF666666 : 0xFFCCCCCC));
            DrawItemText(Canvas, r, AText, current, TextColor(), TTextAlign::Center, TTextAlign::Center, opacity);
            return r;
        };
        if (FShowLeftBtn && !FLeftBtnText.isEmpty() && T + h + 30 < B) {
            // A lone left button takes the full width; with a right one beside it, each stops 5
            // short of the middle.
            const QRectF r = FShowRightBtn ? QRectF(QPointF(L + 5, B - 35), QPointF(R / 2 - 5, B - 5))
                                           : QRectF(QPointF(L + 5, B - 35), QPointF(R - 5, B - 5));
            leftArea = button(r, FLeftBtnText, FBtnSelection == MBNo);
        }
        if (FShowRightBtn && !FRightBtnText.isEmpty() && T + h + 30 < B)
            rightArea = button(QRectF(QPointF(R / 2 + 5, Height() - 35), QPointF(Width() - 5, Height() - 5)),
                               FRightBtnText, FBtnSelection == MBYes);
    }
    // Both areas are handed over on every paint, and a button that was not drawn passes an empty
    // rectangle.
    webcoms::SetItemArea(this, 0, leftArea);
    webcoms::SetItemArea(this, 1, rightArea);
    DrawLinkFlag(Canvas, 0);
    DrawLinkFlag(Canvas, 1);
}

void TBrimAlert::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("selection"), TEnumHelper<TBrimYesAndNo>::EnumToStr(FBtnSelection));
}

void TBrimAlert::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    // The read calls take no node, so the reader must point at this one before the first of them.
    XmlReader()->SetComXmlNode(AComNode);
    SetBtnSelection(TEnumHelper<TBrimYesAndNo>::StrToEnum(ReadPropString(QStringLiteral("selection"))));
}
