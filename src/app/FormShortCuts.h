#pragma once
// The list of keyboard shortcuts, read from the built-in "short_cut" list in
// the interface language.
#include "dialogs/UDialogForm.h"

#include <QList>

class QTableWidget;

struct TKeyValuePair
{
    QString Name;
    QString Value;
};

enum TShortLanguageType { sltZH, sltTW, sltEN, sltJP };
enum TShortLocaleType { sltWIN, sltMAC };

class TFrm_ShortCuts : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_ShortCuts(QWidget *parent = nullptr);

    // Reads the list for the language and locale (errors leave it as far as
    // it was read) and fills the grid.
    void LoadShortcuts(const QByteArray &AXml);
    const QList<TKeyValuePair> &ShortLists() const { return FShortLists; }
    TShortLanguageType LanguageType() const { return FLanguageType; }
    void SetLanguageType(TShortLanguageType v) { FLanguageType = v; }
    void SetLocaleType(TShortLocaleType v) { FLocaleType = v; }
    static QByteArray ShortcutResource();
    static TShortLanguageType LanguageTypeOf(int ALangCode);

    QTableWidget *StringGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FillGrid();
    QList<TKeyValuePair> FShortLists;
    TShortLanguageType FLanguageType = sltEN;
    TShortLocaleType FLocaleType = sltWIN;
};
