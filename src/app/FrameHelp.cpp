/*
 * Offers a search box and three links, all of which open addresses in the browser through OpenURL.
 * Return in the box and the search button both lead to Search, which builds its address with
 * SearchAddress. ApplyTexts sets the captions once at construction and again whenever the language
 * manager reports a change. The placeholder is a separate label over the input box, shown or
 * hidden by UpdatePlaceholder.
 */
#include "FrameHelp.h"

#include "UShellGlyphs.h"
#include "libs/vxcoms/VXControls.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFrame_Help::TFrame_Help(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frame_Help"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(12, 8, 12, 8);
    l->setSpacing(10);
    Label1 = new QLabel(this);
    Label1->setStyleSheet(QStringLiteral("font-weight:bold;"));
    l->addWidget(Label1);
    Lay_SearchHelp = new QWidget(this);
    auto *h = new QHBoxLayout(Lay_SearchHelp);
    h->setContentsMargins(0, 0, 0, 0);
    Edt_Input = new QLineEdit(Lay_SearchHelp);
    Edt_Input->installEventFilter(this);
    h->addWidget(Edt_Input, 1);
    // A child of the input box itself and in no layout, so it floats over the text area at a fixed
    // offset.
    Lab = new QLabel(Edt_Input);
    Lab->setStyleSheet(QStringLiteral("color:#A0A0A0;"));
    Lab->move(6, 3);
    // Lets clicks on the placeholder through to the input box, which would otherwise not get the
    // focus there.
    Lab->setAttribute(Qt::WA_TransparentForMouseEvents);
    Btn_Search = new TVXSpeedButton(Lay_SearchHelp);
    Btn_Search->SetBitmap(ShellGlyph(QStringLiteral("search"), QColor(0x59, 0x59, 0x59)));
    Btn_Search->setFixedSize(24, 24);
    h->addWidget(Btn_Search);
    l->addWidget(Lay_SearchHelp);
    // Creates a link label and appends it, so the order of the calls is the order on screen.
    auto link = [&](TVxlabel *&target) {
        target = new TVxlabel(this);
        target->SetIsLink(true);
        target->setCursor(Qt::PointingHandCursor);
        l->addWidget(target);
    };
    link(Lab_GetSupport);
    link(Lab_Tutorial);
    link(Lab_homepage);
    l->addStretch(1);

    connect(Edt_Input, &QLineEdit::textChanged, this, &TFrame_Help::UpdatePlaceholder);
    connect(Edt_Input, &QLineEdit::returnPressed, this, &TFrame_Help::Search);
    connect(Btn_Search, &QAbstractButton::clicked, this, &TFrame_Help::Search);
    // The login token never goes into a browser address.
    connect(Lab_GetSupport, &TVxlabel::clicked, this, [] { OpenURL(TURLHelper::WebLink(wlSupport)); });
    connect(Lab_Tutorial, &TVxlabel::clicked, this, [] { OpenURL(TURLHelper::DocumentationBase()); });
    connect(Lab_homepage, &TVxlabel::clicked, this, [] { OpenURL(TURLHelper::WebSiteBase()); });
    // The handle is kept so that the destructor can cut exactly this connection before the frame's
    // members are destroyed.
    FMessageId = connect(LanguageManager.Get(), &TLanguageManager::LanguageChanged, this, &TFrame_Help::ApplyTexts);
    ApplyTexts();
}

TFrame_Help::~TFrame_Help() { disconnect(FMessageId); }

void TFrame_Help::ApplyTexts()
{
    Label1->setText(MessageStrs[msgHelp]);
    Lab_GetSupport->setText(MessageStrs[msgAskQuestionsinCommunity]);
    Lab->setText(MessageStrs[msgSearch]);
    // No layout sizes this label, so it must be fitted to each new text; a longer translation
    // would otherwise be cut off.
    Lab->adjustSize();
    Lab_Tutorial->setText(MessageStrs[msgTutorials]);
    Lab_homepage->setText(MessageStrs[msgHomePage]);
    UpdatePlaceholder();
}

// Depends on the text alone: an empty box keeps its placeholder even while it has the focus.
void TFrame_Help::UpdatePlaceholder() { Lab->setVisible(Edt_Input->text().isEmpty()); }

bool TFrame_Help::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == Edt_Input && (e->type() == QEvent::FocusOut || e->type() == QEvent::FocusIn))
        UpdatePlaceholder();
    // The filter only watches. Passing the event on to the base class lets the input box still
    // handle its own focus changes.
    return QWidget::eventFilter(obj, e);
}

QString TFrame_Help::SearchAddress(const QString &AText)
{
    return TURLHelper::DocumentationBase() + QStringLiteral("/?s=") + AText;
}

// Empty input is not held back: the address then simply ends in "/?s=".
void TFrame_Help::Search() { OpenURL(SearchAddress(Edt_Input->text())); }
