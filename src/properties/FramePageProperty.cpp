/*
 * Shows a page's size, background colour, font size, font family and remark, and hands the edited
 * values to the FOnApply callback. ReadPage copies the document into the fields.
 * UpdateApplyEnabled compares the ticked fields with the page, and with the project defaults too
 * when all pages are chosen, to decide whether Apply is available. FIsAllow works as a mute flag:
 * while it is true the fields are being filled by code and their change handlers do nothing. The
 * remark bypasses Apply and is stored as soon as its memo loses the focus. Ticks and the chosen
 * scope are kept in the application options, which are written on Apply.
 */
#include "properties/FramePageProperty.h"

#include "components/core/UBrimComModels.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/colors/BrimColorboxs.h"
#include "talvik/TalvikFonts.h"
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kPageRowHeight = 22;
constexpr int kMaxRemark = 5000;

// Expects at most four entries, as the default branch reads indexes 0 to 3 and would drop a fifth.
// Both callers collect from the four distinct TPageProp values, so the limit holds.
TPageProps PropsOf(const QList<TPageProp> &AList)
{
    // TPageProps is built from a list; four members keep this short
    switch (AList.size()) {
    case 0: return {};
    case 1: return {AList[0]};
    case 2: return {AList[0], AList[1]};
    case 3: return {AList[0], AList[1], AList[2]};
    default: return {AList[0], AList[1], AList[2], AList[3]};
    }
}

bool HasSizeRow(TBrimPlatform APlatform)
{
    return APlatform == MtWeb || APlatform == MtDesktop || APlatform == MtCustom;
}

// On these platforms the size is not editable. The size box may still be ticked from an earlier
// page, so UpdateApplyEnabled and Btn_ApplyClick ask here before they count the size.
bool IsFixedSizePlatform(TBrimPlatform APlatform)
{
    return APlatform == MtMobile || APlatform == MtPad || APlatform == MtBlank;
}

// The layout must stay a QHBoxLayout: BuildForm casts row->layout() to it to reach addStretch,
// addSpacing and the stretch argument of addWidget, which QLayout lacks.
QWidget *MakeRow(QWidget *AParent, int AHeight)
{
    auto *row = new QWidget(AParent);
    row->setFixedHeight(AHeight);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    return row;
}

// Hands the new caption label back through ALabel without text; ApplyTexts fills it in. The
// stretch of 1 lets the line take the width the caption leaves.
QWidget *MakeHeader(QWidget *AParent, QLabel *&ALabel)
{
    auto *bar = new QWidget(AParent);
    bar->setFixedHeight(18);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    ALabel = new QLabel(bar);
    QFont f = ALabel->font();
    f.setBold(true);
    ALabel->setFont(f);
    h->addWidget(ALabel);
    auto *line = new QFrame(bar);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #B9B9B9"));
    h->addWidget(line, 1);
    return bar;
}

} // namespace

TFrame_PageProperty::TFrame_PageProperty(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Frame_PageProperty"));
    // Muted until the end of the constructor, because filling the combo box and setting the ticks
    // below fire the same signals as user input.
    FIsAllow = true;
    BuildForm();
    ApplyTexts();
    // The family list is filled once; a language change does not refill it.
    if (GetFontManager()->AvailableFamilies().isEmpty())
        GetFontManager()->Load();
    for (const QString &family : GetFontManager()->AvailableFamilies())
        if (Cmb_FontFamily->findText(family) < 0)
            Cmb_FontFamily->addItem(family);
    // The tag is the index used by CheckOf and PropLayoutOf and the bit number in FPageProps, so
    // these four numbers must change together with both switches.
    Chk_Size->setProperty("tag", 0);
    Chk_BgColor->setProperty("tag", 1);
    Chk_FontSize->setProperty("tag", 2);
    Chk_FontFamily->setProperty("tag", 3);
    const TPagePropertyData &data = GetAppOption()->PagePropertyData;
    Chk_Size->setChecked(data.ApplyPageSize);
    Chk_BgColor->setChecked(data.ApplyPageColor);
    Chk_FontSize->setChecked(data.ApplyFontSize);
    Chk_FontFamily->setChecked(data.ApplyFontFamily);
    Rb_AllPages->setChecked(data.ApplyTo == paAll);
    Rb_CurrentPage->setChecked(data.ApplyTo != paAll);
    // The ticks set above were muted, so OnPropCheckBoxChanged has not recorded them and the mask
    // is built here. With size (tag 0) and font size (tag 2) ticked it becomes 1 | 4 = 5.
    FPageProps = 0;
    for (int tag = 0; tag < 4; ++tag)
        if (CheckOf(tag)->isChecked())
            FPageProps |= 1 << tag;
    for (int tag = 0; tag < 4; ++tag)
        PropLayoutOf(tag)->setEnabled(CheckOf(tag)->isChecked());
    FIsAllow = false;
    FLanguageConnection =
        connect(LanguageManager.Get(), &TLanguageManager::LanguageChanged, this, &TFrame_PageProperty::ApplyTexts);
}

TFrame_PageProperty::~TFrame_PageProperty()
{
    // QObject would drop the connection only in its own destructor, after this class's members are
    // gone. Cutting it here keeps ApplyTexts from running in between.
    disconnect(FLanguageConnection);
}

void TFrame_PageProperty::BuildForm()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(ScrollBox);
    Lay_Context = new QWidget(ScrollBox);
    Lay_Context->setObjectName(QStringLiteral("Lay_Context"));
    // From here on events of Lay_Context reach eventFilter although Mem_Remark is created much
    // later, which is why the filter tests that pointer first.
    Lay_Context->installEventFilter(this);
    ScrollBox->setWidget(Lay_Context);
    auto *v = new QVBoxLayout(Lay_Context);
    v->setContentsMargins(0, 0, 6, 0);
    v->setSpacing(0);

    v->addWidget(MakeHeader(Lay_Context, Lab_Style));
    v->addSpacing(10);

    // Builds one row of a tick box and a container for its editors. The container is a widget of
    // its own so that unticking can disable all editors in it with one call. The row is returned
    // so that the size row can be hidden as a whole.
    auto addCheckRow = [&](QCheckBox *&ABox, QWidget *&AProp, int ABottom) {
        QWidget *row = MakeRow(Lay_Context, kPageRowHeight);
        ABox = new QCheckBox(row);
        ABox->setFixedWidth(90);
        row->layout()->addWidget(ABox);
        AProp = MakeRow(row, kPageRowHeight);
        static_cast<QHBoxLayout *>(row->layout())->addWidget(AProp, 1);
        v->addWidget(row);
        v->addSpacing(ABottom);
        connect(ABox, &QCheckBox::toggled, this, [this, box = ABox] { OnPropCheckBoxChanged(box); });
        return row;
    };
    auto makeReset = [](QWidget *AParent) {
        auto *b = new QPushButton(QStringLiteral("\u21BA"), AParent);
        b->setFixedSize(kPageRowHeight, kPageRowHeight);
        b->setFlat(true);
        AParent->layout()->addWidget(b);
        return b;
    };
    // Both signals are needed. valueChanged reports values the spin box accepted, including those
    // set by the reset button, while textEdited also reports typed text that is still outside the
    // range and changes no value yet.
    auto makeSpin = [this](QWidget *AParent, int AMin, int AMax, int AStep) {
        auto *s = new QSpinBox(AParent);
        s->setRange(AMin, AMax);
        s->setSingleStep(AStep);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        s->setObjectName(QStringLiteral("spinbox1style"));
        // digits only: the spin box takes no sign, blank or separator
        auto *edit = s->findChild<QLineEdit *>();
        // The pattern also matches empty text, so the field can be cleared before a new number is
        // typed. The validator belongs to the spin box and goes with it.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), s));
        connect(edit, &QLineEdit::textEdited, this, [this, s](const QString &t) { SpinTextTyped(s, t); });
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (!FIsAllow)
                UpdateApplyEnabled();
        });
        AParent->layout()->addWidget(s);
        return s;
    };

    Lyt_PageSize = addCheckRow(Chk_Size, Lay_PageSizeProp, 10);
    Spn_W = makeSpin(Lay_PageSizeProp, 0, 6000, 50);
    Lay_PageSizeProp->layout()->addWidget(new QLabel(QStringLiteral("\u00D7"), Lay_PageSizeProp));
    Spn_H = makeSpin(Lay_PageSizeProp, 0, 6000, 50);

    addCheckRow(Chk_BgColor, Lay_BgProp, 10);
    Cob_BgColor = new TVxComboColorBox(Lay_BgProp);
    Cob_BgColor->SetIsUseGradient(false);
    Cob_BgColor->SetIsUseAlpha(false);
    Cob_BgColor->SetExpandModes({});
    Cob_BgColor->SetShowRecentColors(false);
    Cob_BgColor->SetShowFavoriteolors(false);
    Cob_BgColor->SetShowPicker(false);
    Cob_BgColor->SetBoxStyle(isInner);
    Cob_BgColor->SetShowArrow(true);
    Cob_BgColor->OnChanged = [this](QObject *) {
        if (!FIsAllow)
            UpdateApplyEnabled();
    };
    Lay_BgProp->layout()->addWidget(Cob_BgColor);
    Btn_ResetColor = makeReset(Lay_BgProp);
    connect(Btn_ResetColor, &QPushButton::clicked, this, [this] {
        // All bits are set, which is opaque white. Apply is updated explicitly below, so the
        // result does not depend on SetColor raising OnChanged.
        Cob_BgColor->SetColor(0xFFFFFFFF);
        if (!FIsAllow)
            UpdateApplyEnabled();
    });

    addCheckRow(Chk_FontSize, Lay_FontSizeProp, 10);
    Sb_FontSize = makeSpin(Lay_FontSizeProp, 8, 300, 2);
    Btn_ResetFontSize = makeReset(Lay_FontSizeProp);
    // Goes back to the default of the page's platform, not to the project's font size. A changed
    // value reaches UpdateApplyEnabled through valueChanged.
    connect(Btn_ResetFontSize, &QPushButton::clicked, this,
            [this] { Sb_FontSize->setValue(GetDefaultFontSize(PagePlatform())); });

    addCheckRow(Chk_FontFamily, Lay_FamilyProp, 20);
    Cmb_FontFamily = new QComboBox(Lay_FamilyProp);
    Cmb_FontFamily->setMaxVisibleItems(20);
    // A long family name must not widen the panel beyond its column.
    Cmb_FontFamily->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Cmb_FontFamily->setMinimumContentsLength(8);
    Lay_FamilyProp->layout()->addWidget(Cmb_FontFamily);
    connect(Cmb_FontFamily, &QComboBox::currentIndexChanged, this, [this] {
        if (!FIsAllow)
            UpdateApplyEnabled();
    });
    Btn_ResetFamily = makeReset(Lay_FamilyProp);
    // If the default family is not in the list, findText gives -1 and the combo box is left
    // without a selection; the family then counts neither as a change nor as a value to apply.
    connect(Btn_ResetFamily, &QPushButton::clicked, this,
            [this] { Cmb_FontFamily->setCurrentIndex(Cmb_FontFamily->findText(ComModelManager().FontFamily())); });

    // Read once while the form is built: a later language change only replaces the captions and
    // keeps this arrangement. The Japanese row stacks the two radio buttons, hence 44, twice the
    // normal row height of 22.
    const bool japanese = LanguageManager->CurrentLocale() == mslJapanese;
    QWidget *applyRow = MakeRow(Lay_Context, japanese ? 44 : kPageRowHeight);
    Lab_ApplyTo = new QLabel(applyRow);
    Lab_ApplyTo->setFixedWidth(japanese ? 90 : 60);
    applyRow->layout()->addWidget(Lab_ApplyTo);
    Rb_CurrentPage = new QRadioButton(applyRow);
    Rb_AllPages = new QRadioButton(applyRow);
    // Radio buttons exclude each other only among siblings. Adding both to the stack's layout
    // moves both to that parent, so they remain one group in either arrangement.
    if (japanese) {
        auto *stack = new QWidget(applyRow);
        auto *sv = new QVBoxLayout(stack);
        sv->setContentsMargins(0, 0, 0, 0);
        sv->addWidget(Rb_CurrentPage);
        sv->addWidget(Rb_AllPages);
        applyRow->layout()->addWidget(stack);
    } else {
        Rb_CurrentPage->setMinimumWidth(95);
        applyRow->layout()->addWidget(Rb_CurrentPage);
        applyRow->layout()->addWidget(Rb_AllPages);
    }
    static_cast<QHBoxLayout *>(applyRow->layout())->addStretch(1);
    v->addWidget(applyRow);
    v->addSpacing(20);
    for (QRadioButton *rb : {Rb_CurrentPage, Rb_AllPages})
        connect(rb, &QRadioButton::toggled, this, [this] {
            if (!FIsAllow)
                UpdateApplyEnabled();
        });

    QWidget *bottom = MakeRow(Lay_Context, 30);
    static_cast<QHBoxLayout *>(bottom->layout())->addStretch(1);
    Btn_Apply = new QPushButton(bottom);
    Btn_Apply->setObjectName(QStringLiteral("ButtonRedstyle"));
    Btn_Apply->setFixedHeight(30);
    Btn_Apply->setEnabled(false);
    bottom->layout()->addWidget(Btn_Apply);
    static_cast<QHBoxLayout *>(bottom->layout())->addSpacing(10);
    connect(Btn_Apply, &QPushButton::clicked, this, &TFrame_PageProperty::Btn_ApplyClick);
    v->addWidget(bottom);
    v->addSpacing(10);

    v->addWidget(MakeHeader(Lay_Context, Lab_Remark));
    v->addSpacing(6);
    auto *remarkBox = new QFrame(Lay_Context);
    remarkBox->setObjectName(QStringLiteral("Lay_Remark"));
    remarkBox->setStyleSheet(QStringLiteral("#Lay_Remark { background: white; border: 1px solid #B9B9B9; }"));
    auto *rv = new QVBoxLayout(remarkBox);
    rv->setContentsMargins(2, 2, 2, 2);
    Mem_Remark = new QPlainTextEdit(remarkBox);
    Mem_Remark->setReadOnly(true);
    Mem_Remark->setFrameShape(QFrame::NoFrame);
    Mem_Remark->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Mem_Remark->setStyleSheet(QStringLiteral("background: transparent;"));
    // Both objects need the filter: mouse presses arrive at the viewport of the memo, focus
    // changes at the memo itself.
    Mem_Remark->viewport()->installEventFilter(this);
    Mem_Remark->installEventFilter(this);
    rv->addWidget(Mem_Remark);
    Lab_RemarkPlaceholder = new QLabel(Mem_Remark);
    Lab_RemarkPlaceholder->setStyleSheet(QStringLiteral("color: #999999"));
    // The label lies on top of the memo; without this attribute it would swallow the click that
    // starts editing.
    Lab_RemarkPlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_RemarkPlaceholder->move(4, 4);
    connect(Mem_Remark, &QPlainTextEdit::textChanged, this, [this] {
        // the memo holds at most 5000 characters
        const QString text = Mem_Remark->toPlainText();
        if (text.size() > kMaxRemark) {
            // Setting the text fires textChanged again and re-enters this handler. With 5003
            // characters the inner call sees exactly 5000, which is not above the limit, so the
            // nesting ends there.
            Mem_Remark->setPlainText(text.left(kMaxRemark));
            Mem_Remark->moveCursor(QTextCursor::End);
        }
        UpdateRemarkPlaceholder();
    });
    v->addWidget(remarkBox, 1);
}

// Needs all widgets of BuildForm, so the constructor calls it afterwards; later it runs on each
// language change.
void TFrame_PageProperty::ApplyTexts()
{
    Lab_Style->setText(MessageStrs[msgPagePropertyStyle]);
    Chk_Size->setText(MessageStrs[msgPagePropertySize]);
    Chk_BgColor->setText(MessageStrs[msgPagePropertyBackground]);
    Chk_FontSize->setText(MessageStrs[msgPagePropertyFontSize]);
    Chk_FontFamily->setText(MessageStrs[msgPagePropertyFontFamily]);
    // The four boxes share one width, 90 or what the longest caption needs.
    int boxWidth = 90;
    // sizeHint does not depend on the fixed width set before, so the column can also shrink again.
    // If the widest caption needs 112, all four boxes get 112; if it needs 70, they stay at 90.
    for (QCheckBox *box : {Chk_Size, Chk_BgColor, Chk_FontSize, Chk_FontFamily})
        boxWidth = std::max(boxWidth, box->sizeHint().width());
    for (QCheckBox *box : {Chk_Size, Chk_BgColor, Chk_FontSize, Chk_FontFamily})
        box->setFixedWidth(boxWidth);
    Lab_ApplyTo->setText(MessageStrs[msgPagePropertyApplyTo]);
    Rb_AllPages->setText(MessageStrs[msgPagePropertyAllPages]);
    Rb_CurrentPage->setText(MessageStrs[msgPagePropertyCurrentPage]);
    Btn_Apply->setText(MessageStrs[msgApply]);
    Lab_Remark->setText(MessageStrs[msgPagePropertyRemark]);
    Lab_RemarkPlaceholder->setText(MessageStrs[msgPagePropertyClickHereEdit]);
    // The label is in no layout, so nothing else would fit its size to the new text.
    Lab_RemarkPlaceholder->adjustSize();
    HintManager()->SetHint(Btn_ResetColor, MessageStrs[msgPagePropertyRevertDefaultColor]);
    HintManager()->SetHint(Btn_ResetFontSize, MessageStrs[msgPagePropertyRevertDefaultFontSize]);
    HintManager()->SetHint(Btn_ResetFamily, MessageStrs[msgPagePropertyRevertDefaultFontFamily]);
}

// Tag 3 is served by the default branch, as in PropLayoutOf; both switches must list the
// properties in the same order.
QCheckBox *TFrame_PageProperty::CheckOf(int ATag) const
{
    switch (ATag) {
    case 0: return Chk_Size;
    case 1: return Chk_BgColor;
    case 2: return Chk_FontSize;
    default: return Chk_FontFamily;
    }
}

QWidget *TFrame_PageProperty::PropLayoutOf(int ATag) const
{
    switch (ATag) {
    case 0: return Lay_PageSizeProp;
    case 1: return Lay_BgProp;
    case 2: return Lay_FontSizeProp;
    default: return Lay_FamilyProp;
    }
}

// Without a page the desktop platform stands in, so the font size reset still has a default to
// fetch.
TBrimPlatform TFrame_PageProperty::PagePlatform() const
{
    return FPage ? FPage->PageDocument()->BrimPlatform() : MtDesktop;
}

// A stored 0 means the page sets no size of its own. ReadPage shows this resolved value and
// UpdateApplyEnabled compares against it, so a page without its own size does not look edited.
int TFrame_PageProperty::ResolvedPageFontSize() const
{
    const int size = FPage ? FPage->PageDocument()->FontSize() : 0;
    return size == 0 ? GetDefaultFontSize(PagePlatform()) : size;
}

// An empty or blank name counts as not set and gives way to the component models' family.
QString TFrame_PageProperty::ResolvedPageFamily() const
{
    const QString family = FPage ? FPage->PageDocument()->FontFamily().trimmed() : QString();
    return family.isEmpty() ? ComModelManager().FontFamily() : family;
}

void TFrame_PageProperty::SetPage(TBrimPage *APage)
{
    if (APage == FPage)
        return;
    FPage = APage;
    FIsAllow = true;
    // With this flag off, UpdateApplyEnabled always ends in a disabled button. A newly shown page
    // therefore starts with Apply off, even if it differs from the project defaults and all pages
    // are chosen.
    FIsCanResponseChanged = false;
    ReadPage();
    UpdateApplyEnabled();
    FIsCanResponseChanged = true;
    FIsAllow = false;
}

// Unlike SetPage it also reloads the page already shown, and it evaluates Apply for real
// afterwards. The former mute state is put back rather than cleared, so a call during a muted
// phase does not end that phase.
void TFrame_PageProperty::RefreshPageSize(TBrimPage *APage)
{
    FPage = APage;
    const bool allow = FIsAllow;
    FIsAllow = true;
    ReadPage();
    FIsAllow = allow;
    UpdateApplyEnabled();
}

void TFrame_PageProperty::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    updateGeometry();
}

void TFrame_PageProperty::PageFreed()
{
    // The pointer must be cleared as well as the handlers muted: RemarkEditExit and the focus
    // branch of eventFilter do not look at FIsAllow, only the test of FPage stops them. The fields
    // keep their last contents.
    FPage = nullptr;
    FIsAllow = true;
    Btn_Apply->setEnabled(false);
}

void TFrame_PageProperty::ProjectManagerFreed()
{
    FProjectManager = nullptr;
    // Mutes the handlers as PageFreed does, but keeps FPage, so a remark being edited can still be
    // stored in its document.
    FIsAllow = true;
    Btn_Apply->setEnabled(false);
}

// Callers set FIsAllow first; otherwise each setter below would evaluate Apply on half-filled
// fields. Without a page the fields stay as they are.
void TFrame_PageProperty::ReadPage()
{
    if (!FPage)
        return;
    TBrimPageDocument *doc = FPage->PageDocument();
    for (int tag = 0; tag < 4; ++tag)
        PropLayoutOf(tag)->setEnabled(CheckOf(tag)->isChecked());
    const TBrimPlatform platform = doc->BrimPlatform();
    // Ranges come before values because setValue clamps. If the web limit of 3000 were still in
    // force, a desktop page 4000 wide would be shown as 3000.
    switch (platform) {
    case MtWeb:
        Spn_W->setRange(500, 3000);
        Spn_H->setRange(200, 6000);
        break;
    case MtDesktop:
        Spn_W->setRange(200, 6000);
        Spn_H->setRange(200, 6000);
        break;
    case MtCustom:
        Spn_W->setRange(100, 6000);
        Spn_H->setRange(50, 6000);
        break;
    default:
        Spn_W->setRange(0, 6000);
        Spn_H->setRange(0, 6000);
        break;
    }
    const QSize size = doc->PageSize();
    Spn_W->setValue(size.width());
    Spn_H->setValue(size.height());
    Cob_BgColor->SetColor(doc->BackgroundColor());
    Sb_FontSize->setValue(ResolvedPageFontSize());
    const bool sizeRow = HasSizeRow(platform);
    Lyt_PageSize->setVisible(sizeRow);
    Spn_W->setEnabled(sizeRow);
    Spn_H->setEnabled(sizeRow);
    // A family missing from the list gives index -1, an empty selection that UpdateApplyEnabled
    // ignores, so such a page does not look edited.
    Cmb_FontFamily->setCurrentIndex(Cmb_FontFamily->findText(ResolvedPageFamily()));
    Mem_Remark->setPlainText(doc->Remark());
    UpdateRemarkPlaceholder();
}

void TFrame_PageProperty::UpdateRemarkPlaceholder()
{
    Lab_RemarkPlaceholder->setVisible(Mem_Remark->toPlainText().trimmed().isEmpty());
}

// Starts from false and lets any ticked property that differs switch it on. No page, no project
// manager or a page just being loaded leaves Apply disabled.
void TFrame_PageProperty::UpdateApplyEnabled()
{
    bool enabled = false;
    if (FPage && FIsCanResponseChanged && FProjectManager) {
        TBrimPageDocument *doc = FPage->PageDocument();
        const bool all = Rb_AllPages->isChecked();
        const TBrimPlatform platform = doc->BrimPlatform();
        // Without a project document the comparisons for all pages run against a
        // default-constructed parameter set.
        TBrimProjectParams defaults;
        if (FProjectManager->Document())
            defaults = FProjectManager->Document()->ProjectParam()->Params;
        if (IsPropTicked(PageSize) && !IsFixedSizePlatform(platform)) {
            const QSize page = doc->PageSize();
            const int w = Spn_W->value(), h = Spn_H->value();
            enabled |= w != page.width() || h != page.height();
            if (all)
                enabled |= w != defaults.FDefaultPageSize.width() || h != defaults.FDefaultPageSize.height();
        }
        if (IsPropTicked(PageColor)) {
            const quint32 color = Cob_BgColor->Color();
            enabled |= color != doc->BackgroundColor();
            if (all)
                enabled |= color != defaults.FBackgroundColor;
        }
        if (IsPropTicked(FontSize)) {
            const int size = Sb_FontSize->value();
            enabled |= size != ResolvedPageFontSize();
            // Applying to all pages is useful even if this page already has the value. With the
            // page at 14, the project at 16 and 14 in the box, Apply is off for the current page
            // but on for all pages.
            if (all) {
                // The project, like a page, stores 0 for no size of its own, but the default is
                // taken for the project's platform rather than the page's.
                const int projectSize = defaults.FDefaultFontSize == 0 ? GetDefaultFontSize(defaults.BrimPlatform)
                                                                       : defaults.FDefaultFontSize;
                enabled |= size != projectSize;
            }
        }
        if (IsPropTicked(FontFamily) && Cmb_FontFamily->currentIndex() >= 0) {
            const QString family = Cmb_FontFamily->currentText();
            enabled |= family != ResolvedPageFamily();
            if (all) {
                const QString projectFamily = defaults.FDefaultFontFamily.isEmpty() ? ComModelManager().FontFamily()
                                                                                     : defaults.FDefaultFontFamily;
                enabled |= family != projectFamily;
            }
        }
    }
    Btn_Apply->setEnabled(enabled);
}

// Judges the typed text instead of the spin box value. On a web page 1200 wide, typing 4 lies
// below the minimum of 500, so value() is still 1200 and UpdateApplyEnabled would see no change;
// here 4 differs from 1200 and Apply is switched on. Ticks need no test, since an unticked row is
// disabled and cannot be typed in.
void TFrame_PageProperty::SpinTextTyped(QSpinBox *ASpin, const QString &AText)
{
    if (FIsAllow || !FPage)
        return;
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    if (!AText.contains(digit))
        return; // no number typed yet: Apply stays as it is
    bool ok = false;
    // A number too long for an int leaves ok false, and the decision falls back to the value the
    // spin box holds.
    const int typed = AText.toInt(&ok);
    int pageValue = 0;
    if (ASpin == Sb_FontSize)
        pageValue = ResolvedPageFontSize();
    else if (ASpin == Spn_W)
        pageValue = FPage->PageDocument()->PageSize().width();
    else
        pageValue = FPage->PageDocument()->PageSize().height();
    if (ok && typed != pageValue && FIsCanResponseChanged && FProjectManager)
        Btn_Apply->setEnabled(true);
    else
        UpdateApplyEnabled();
}

void TFrame_PageProperty::OnPropCheckBoxChanged(QCheckBox *ABox)
{
    if (FIsAllow)
        return;
    // the tags follow TPageProp: 0 size, 1 colour, 2 font size, 3 family
    const int tag = ABox->property("tag").toInt();
    // Only the bit of this box changes: unticking font size, tag 2, turns a mask of 5 into 1.
    if (ABox->isChecked())
        FPageProps |= 1 << tag;
    else
        FPageProps &= ~(1 << tag);
    PropLayoutOf(tag)->setEnabled(ABox->isChecked());
    UpdateApplyEnabled();
}

// Lists the ticks as they are, in a fixed order. PageSize stays in even on platforms of fixed
// size, where Btn_ApplyClick leaves it out.
TPageProps TFrame_PageProperty::PageProps() const
{
    QList<TPageProp> ticked;
    for (TPageProp p : {PageSize, PageColor, FontSize, FontFamily})
        if (IsPropTicked(p))
            ticked << p;
    return PropsOf(ticked);
}

void TFrame_PageProperty::Btn_ApplyClick()
{
    if (!FOnApply)
        return;
    // SpinTextTyped may have enabled the button for a number the spin box never accepted. Checking
    // again with the real values turns such a click into nothing but a disabled button.
    UpdateApplyEnabled();
    if (!Btn_Apply->isEnabled())
        return;
    TPageProperties values;
    if (Chk_Size->isChecked())
        values.PageSize = QSize(Spn_W->value(), Spn_H->value());
    if (Chk_BgColor->isChecked())
        values.BackgroundColor = Cob_BgColor->Color();
    if (Chk_FontSize->isChecked())
        values.FontSize = Sb_FontSize->value();
    if (Chk_FontFamily->isChecked() && Cmb_FontFamily->currentIndex() >= 0)
        values.FontFamily = Cmb_FontFamily->currentText();
    // Sent along whatever is ticked, as the remark has no tick box and no entry in props.
    values.Remark = Mem_Remark->toPlainText();
    values.IsCenterThemeWithPreview = true;
    TPageProps props;
    {
        // PageProps cannot be used here, because the size must be dropped on fixed-size platforms.
        // values.PageSize may still be filled in that case; only props leaves it out.
        std::initializer_list<TPageProp> all = {PageSize, PageColor, FontSize, FontFamily};
        QList<TPageProp> ticked;
        for (TPageProp p : all)
            if (IsPropTicked(p) && !(p == PageSize && IsFixedSizePlatform(PagePlatform())))
                ticked << p;
        props = PropsOf(ticked);
    }
    bool success = false;
    // Taken before the callback, so the scope passed to FOnApply and the one stored in the options
    // below are the same.
    const bool all = Rb_AllPages->isChecked();
    FOnApply(values, props, all, success);
    // Reads the page back whatever the callback reported, so the fields show what the document now
    // holds. Muting avoids a check of Apply for each field; one check follows when all are filled.
    FIsAllow = true;
    ReadPage();
    FIsAllow = false;
    UpdateApplyEnabled();
    TPagePropertyData &data = GetAppOption()->PagePropertyData;
    data.ApplyTo = all ? paAll : paCurrent;
    data.ApplyPageSize = Chk_Size->isChecked();
    data.ApplyPageColor = Chk_BgColor->isChecked();
    data.ApplyFontSize = Chk_FontSize->isChecked();
    data.ApplyFontFamily = Chk_FontFamily->isChecked();
    GetAppOption()->Save();
}

// Runs from eventFilter before the memo handles the mouse press, so the same click already places
// the cursor in an editable memo.
void TFrame_PageProperty::RemarkEditEnter()
{
    Mem_Remark->setReadOnly(false);
    Lab_RemarkPlaceholder->hide();
    Mem_Remark->setFocus();
}

void TFrame_PageProperty::RemarkEditExit()
{
    // Locked again even without a page; eventFilter starts the next edit only while the memo is
    // read-only.
    Mem_Remark->setReadOnly(true);
    UpdateRemarkPlaceholder();
    if (!FPage)
        return;
    TBrimPageDocument *doc = FPage->PageDocument();
    const QString text = Mem_Remark->toPlainText();
    // The page is marked modified only if the text really differs, so clicking in and out of the
    // memo leaves it unchanged.
    if (doc->Remark() != text) {
        doc->SetRemark(text);
        FPage->SetIsModified(true);
    }
}

bool TFrame_PageProperty::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (!Mem_Remark) // still being built
        return QWidget::eventFilter(AObject, AEvent);
    if ((AObject == Mem_Remark->viewport() || AObject == Mem_Remark) && AEvent->type() == QEvent::MouseButtonPress &&
        Mem_Remark->isReadOnly())
        RemarkEditEnter();
    else if (AObject == Mem_Remark && AEvent->type() == QEvent::FocusOut)
        RemarkEditExit();
    else if (AObject == Lay_Context && AEvent->type() == QEvent::MouseButtonPress && focusWidget() != Lay_Context) {
        // Taking the focus ends a spin box's typing, so Apply may follow it.
        Lay_Context->setFocusPolicy(Qt::ClickFocus);
        Lay_Context->setFocus();
        // Losing the focus makes a spin box settle unfinished input, possibly back to its old
        // value without a valueChanged. Apply, which SpinTextTyped may have enabled for that
        // input, is therefore evaluated again here.
        UpdateApplyEnabled();
    }
    // The events are only observed; the base class lets them pass on to their widgets, which the
    // memo needs for cursor placement and focus handling.
    return QWidget::eventFilter(AObject, AEvent);
}
