/*
 * Shows name and value pairs from an embedded XML list in a read-only grid of two columns. The
 * constructor builds the grid, derives the language from the language manager and loads the
 * resource; LoadShortcuts parses it into FShortLists, and FillGrid copies that list into the
 * table. The language and locale setters only store their value, so LoadShortcuts has to be called
 * again before the grid reflects them.
 */
#include "FormShortCuts.h"

#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"

#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <pugixml.hpp>

TFrm_ShortCuts::TFrm_ShortCuts(QWidget *parent) : TFrm_Dialog(parent)
{
    auto *l = new QVBoxLayout(ClientArea());
    l->setContentsMargins(20, 20, 20, 0);
    StringGrid1 = new QTableWidget(ClientArea());
    StringGrid1->setColumnCount(2);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    StringGrid1->setAlternatingRowColors(true);
    StringGrid1->setShowGrid(true);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    l->addWidget(StringGrid1);

    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen a height of 1080 is assumed, which makes the dialog 810 high.
    const int screenHeight = screen ? screen->size().height() : 1080;
    resize(640, qRound(screenHeight * 3.0 / 4.0));
    SetTitle(QStringLiteral("Brimlake ") + MessageStrs[msgShortcut]);
    DoCreateInitia({TDialogButtonType::BtOk}, {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    resize(640, qRound(screenHeight * 3.0 / 4.0));

    // Language and locale must be set before LoadShortcuts, which uses both to choose the XML
    // nodes.
    FLanguageType = LanguageTypeOf(LanguageManager->GetCurrentLanguageCode());
    FLocaleType = sltWIN;
    LoadShortcuts(ShortcutResource());
}

TShortLanguageType TFrm_ShortCuts::LanguageTypeOf(int ALangCode)
{
    switch (ALangCode) {
    case zh_CN: return sltZH;
    case zh_TW: return sltTW;
    case ja_JP: return sltJP;
    default: return sltEN;
    }
}

QByteArray TFrm_ShortCuts::ShortcutResource()
{
    BRIM_INIT_RESOURCE(AppRes);
    QFile f(QStringLiteral(":/app/short_cut"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TFrm_ShortCuts::LoadShortcuts(const QByteArray &AXml)
{
    FShortLists.clear();
    // Indexed by TShortLanguageType, so the order must match that enum: sltEN is 2 and picks
    // "enUS".
    static const char *const languages[] = {"zhCN", "zhTW", "enUS", "jaJP"};
    try {
        pugi::xml_document doc;
        if (LoadXmlDocument(doc, AXml)) {
            const pugi::xml_node root = doc.document_element();
            for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling()) {
                if (item.type() != pugi::node_element)
                    continue;
                const pugi::xml_node locale = item.child(FLocaleType == sltMAC ? "mac" : "win");
                const pugi::xml_node lang = locale.child(languages[FLanguageType]);
                // In pugixml a missing child is a null node, and looking up a child of it gives
                // another null node, so one test after both lookups is enough. An item without the
                // wanted language is left out; no other language is substituted.
                if (!locale || !lang)
                    continue;
                FShortLists.append({XmlNodeText(lang.child("name")), XmlNodeText(lang.child("value"))});
            }
        }
    } catch (...) {
        // A damaged list shows as far as it was read.
    }
    // Stands outside the try block so the grid matches FShortLists even when parsing threw
    // halfway.
    FillGrid();
}

void TFrm_ShortCuts::FillGrid()
{
    StringGrid1->clearContents();
    StringGrid1->setRowCount(int(FShortLists.size()));
    for (int i = 0; i < FShortLists.size(); ++i) {
        // The table takes ownership of the items; clearContents and a smaller row count delete the
        // old ones.
        StringGrid1->setItem(i, 0, new QTableWidgetItem(FShortLists[i].Name));
        StringGrid1->setItem(i, 1, new QTableWidgetItem(FShortLists[i].Value));
    }
}

void TFrm_ShortCuts::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // Measured on showing, after the base class has handled the event. A viewport of 601 gives
    // columns of 300 and 281, leaving 20 pixels free.
    const int width = StringGrid1->viewport()->width();
    StringGrid1->setColumnWidth(0, width / 2);
    StringGrid1->setColumnWidth(1, width - width / 2 - 20);
}
