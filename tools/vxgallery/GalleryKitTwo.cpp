// The second half of the kit on the gallery page: lists, drawers, search box,
// tab bars, number edits, overflow toolbar, accordion and the icon zoomer.
#include "libs/vxcoms/UBrimLakeCtrls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxcoms/VxAccordion.h"
#include "libs/vxcoms/VxNumbers.h"
#include "libs/vxcoms/VxPanelListView.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "libs/vxlib/kit/VxTheme.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Draws a filled circle with a margin of 2 pixels on each side, so size 16 gives a circle 12 wide.
// The size must be above 4 for anything to be left to draw.
QImage Dot(QColor c, int size = 16)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return img;
}

// The layout installs itself on the group box and adding the content makes it a child of the box,
// so deleting the box deletes the content too.
QGroupBox *Box(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *l = new QVBoxLayout(box);
    l->addWidget(content);
    return box;
}

// One search item whose single text serves as match text, shown name and key. Two entries with the
// same text therefore also share their key. The bitmap is drawn anew on each call.
class Entry : public ISearchData
{
public:
    explicit Entry(QString s) : FText(std::move(s)) {}
    QString GetMatchContent() override { return FText; }
    QString GetDisplayName() override { return FText; }
    QString GetKey() override { return FText; }
    QImage GetBitmap() override { return Dot(VxTheme::Argb(VxTheme::Accent)); }

private:
    QString FText;
};

// Hands the entries to the search edit. GetItem does not check its index, so callers must stay
// within 0 to GetCount() - 1.
class Source : public ISearchDataAdapter
{
public:
    QList<ISearchDataPtr> Items;
    int GetCount() override { return int(Items.size()); }
    ISearchDataPtr GetItem(int i) override { return Items[i]; }
};

} // namespace

// Returns the page without a parent, so the caller has to place it in a layout or delete it. Its
// sections fill a grid of three rows and two columns.
QWidget *BuildKitTwoGallery()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    // List box and combo box.
    auto *lists = new QWidget;
    auto *ll = new QHBoxLayout(lists);
    auto *list = new TVXListBox;
    list->setFixedSize(150, 110);
    for (const char *t : {"Button", "Text field", "Image", "Slider"})
        list->addItem(QString::fromLatin1(t));
    // Rows count from 0, so this selects "Text field"; the items must have been added by then.
    list->item(1)->setSelected(true);
    auto *combo = new TVxComboBox;
    combo->addItems({QStringLiteral("iPhone"), QStringLiteral("Android"), QStringLiteral("Web")});
    ll->addWidget(list);
    ll->addWidget(combo, 0, Qt::AlignTop);
    grid->addWidget(Box(QStringLiteral("List box and combo box"), lists), 0, 0);

    // Drawer group with the second drawer open.
    auto *drawers = new TBrimDrawerGroup;
    drawers->setFixedSize(220, 180);
    for (const char *t : {"Basic", "Forms", "Charts"}) {
        // Each drawer gets a list of its own, because a widget can have only one parent.
        auto *content = new TVXListBox;
        content->addItems({QStringLiteral("Rectangle"), QStringLiteral("Circle"), QStringLiteral("Line")});
        TBrimDrawerItem *item = drawers->AddItem(QString::fromLatin1(t), content);
        item->SetTitleBorderColor(VxTheme::Argb(0xFFE0E0E0));
        item->SetSides(int(TSide::Bottom));
    }
    // The duration is set to 0 before a drawer is opened, so the opening below already runs under
    // it. Index 1 is "Forms".
    drawers->SetAnimationDuration(0);
    drawers->SetOpenItemIndex(1);
    drawers->UpdateItemsPosition();
    grid->addWidget(Box(QStringLiteral("Drawer group"), drawers), 0, 1);

    // Search edit with its drop-down shown as a picture under it.
    auto *search = new QWidget;
    auto *sl = new QVBoxLayout(search);
    auto *edit = new TVxSearchEdit;
    edit->setFixedWidth(220);
    edit->SetPromptText(QStringLiteral("Search components"));
    // The adapter and its entries are held by shared pointers, so the local src may go out of
    // scope when this function ends. It is filled before the edit receives it.
    auto src = std::make_shared<Source>();
    for (const char *t : {"Button", "Radio button", "Toggle button", "Icon button"})
        src->Items.append(std::make_shared<Entry>(QString::fromLatin1(t)));
    edit->SetAdapter(src);
    edit->SetDropItemWidth(220);
    sl->addWidget(edit);
    // The order of these steps matters: the text is set, searched for and its first page shown,
    // then pending events run so that the popup is ready to be grabbed.
    edit->setText(QStringLiteral("button"));
    edit->DoSearch();
    edit->ShowPage(0);
    QApplication::processEvents();
    auto *drop = new QLabel;
    drop->setPixmap(edit->Popup()->grab());
    // Closed only after its picture was taken. Clearing the edit as well keeps the search text out
    // of the live control on the page.
    edit->Popup()->ClosePopup();
    edit->clear();
    sl->addWidget(drop);
    grid->addWidget(Box(QStringLiteral("Search edit"), search), 1, 0);

    // Tab bars in the three looks; the classic one too narrow for its tabs.
    auto *tabs = new QWidget;
    auto *tl = new QVBoxLayout(tabs);
    const TVxTabButtonBarStyle styles[] = {TVxTabButtonBarStyle::tsButton, TVxTabButtonBarStyle::tsFlat,
                                           TVxTabButtonBarStyle::tsOld};
    for (TVxTabButtonBarStyle s : styles) {
        auto *bar = new TVxTabButtonBar;
        bar->setFixedSize(300, 28);
        bar->SetStyle(s);
        if (s == TVxTabButtonBarStyle::tsButton)
            bar->SetRadius(4);
        // Five tabs of 90 pixels need 450, while the bar is 300 wide. The tabs are selected by
        // index after SetText, which supplies the names; index 1 is "Pages".
        if (s == TVxTabButtonBarStyle::tsOld) {
            bar->SetShowAllItems(false);
            bar->SetItemWidth(90);
            bar->SetText(QStringLiteral("Home,Pages,Masters,Widgets,Icons"));
            bar->SetSelectedIndex(1);
        } else
            bar->SetText(QStringLiteral("Personal,Team,Recent"));
        tl->addWidget(bar);
    }
    grid->addWidget(Box(QStringLiteral("Tab button bars"), tabs), 1, 1);

    // Number edits, overflow toolbar, review icon.
    auto *misc = new QWidget;
    auto *ml = new QVBoxLayout(misc);
    auto *nums = new QHBoxLayout;
    auto *num = new TNumberEdit;
    // The limits are set before the text in both edits, and the sample values lie inside them: 15
    // in 5 to 60, and 14 in 8 to 300.
    num->SetMinValue(5);
    num->SetMaxValue(60);
    num->SetText(QStringLiteral("15"));
    auto *size = new TNumberComboEdit;
    size->SetMinValue(8);
    size->SetMaxValue(300);
    size->SetItemsText(QStringLiteral("8,9,10,11,12,13,14,16,18,20,24,28,32,40,60,72"));
    size->SetText(QStringLiteral("14"));
    nums->addWidget(num);
    nums->addWidget(size);
    ml->addLayout(nums);
    auto *panel = new TVxPanel;
    panel->setFixedSize(110, 24);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow, Qt::magenta, Qt::darkCyan};
    // Six buttons of 24 pixels need 144, more than the panel's 110, so they cannot all fit. They
    // are children of the panel and sit in no layout.
    for (int i = 0; i < 6; ++i) {
        auto *b = new TVXSpeedButton(panel);
        b->setFixedSize(24, 24);
        b->SetBitmap(Dot(colours[i]));
        b->setProperty("TagString", QStringLiteral("Tool %1").arg(i + 1));
    }
    // Called once the buttons exist, since the panel has to learn about children that were added
    // in code.
    panel->Loaded();
    panel->RefreshControlList();
    panel->SetBitmap(Dot(QColor(80, 80, 80), 10));
    auto *icons = new QHBoxLayout;
    icons->addWidget(panel);
    auto *review = new TBrimReviewMessageIcon;
    review->setFixedSize(28, 28);
    review->SetBitmapSize(20);
    review->SetIconBmp(Dot(VxTheme::Argb(VxTheme::LinkRed), 20));
    icons->addWidget(review);
    icons->addStretch(1);
    ml->addLayout(icons);
    grid->addWidget(Box(QStringLiteral("Number edits, overflow toolbar, review icon"), misc), 2, 0);

    // Accordion and icon zoomer.
    auto *accHost = new QWidget;
    auto *al = new QHBoxLayout(accHost);
    auto *acc = new TVxAccordion;
    // The height of 10 is only a start value. ReCalcLayout() runs after the sections are filled,
    // and the height it leaves is then fixed, so a section added later would need both steps
    // again.
    acc->resize(200, 10);
    const char *sections[] = {"Common", "Text", "Interaction"};
    for (int i = 0; i < 3; ++i) {
        TVxAccordionItem *s = acc->AddAccordionItem(QString::fromLatin1(sections[i]), false);
        auto *body = new QLabel(QStringLiteral("  properties of %1").arg(QString::fromLatin1(sections[i])));
        body->setFixedSize(200, 30);
        s->AddControl(body);
        // The middle section, "Text", is collapsed, so both states are on the page.
        if (i == 1)
            s->SetIsExpand(false);
    }
    acc->ReCalcLayout();
    acc->setFixedSize(200, acc->height());
    al->addWidget(acc, 0, Qt::AlignTop);
    auto *zoomer = new TIconZoomer;
    const QImage big = Dot(VxTheme::Argb(VxTheme::Accent), 48);
    // The image is passed by address, so it must outlive the zoomer; that holds here because the
    // zoomer is deleted before the function ends.
    zoomer->SetSourceData(&big, QStringLiteral("circle,dot,round,point"));
    auto *zoomShot = new QLabel;
    zoomShot->setPixmap(zoomer->grab());
    // It never gets a parent, so nothing else would delete it. The label keeps the picture.
    delete zoomer;
    al->addWidget(zoomShot, 0, Qt::AlignTop);
    al->addStretch(1);
    grid->addWidget(Box(QStringLiteral("Accordion and icon zoomer"), accHost), 2, 1);
    return page;
}
