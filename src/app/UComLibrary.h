#pragma once
// The component catalogue as the main window's library lists see it.
#include "libs/vxlib/UBrimInterface.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class QFontMetrics;
class QListView;

struct TComLibraryEntry
{
    QString TypeID;
    QString Name;
    QImage Thumb;
    int Classify = 0;
};

// Loads the catalogue for the options' skin; false when it cannot be read.
bool LoadComModels();
// The drawer picture of a component type, ASize pixels square at the screen's
// density; a type without one gets the generic picture (and a log line).
QImage ComLibraryThumb(const QString &ATypeID, const QImage &AModelThumb, int ASize = 48);
// A thumbnail with its grey line work darkened for the drawer's light
// ground; colours and light fills stay as drawn.
QImage ComDrawerThumb(const QImage &AThumb);
// The classified models in catalogue order.
QList<TComLibraryEntry> ComLibraryEntries();
// The catalogue's search entries (not owned by the caller).
ISearchDataAdapterPtr ComSearchAdapter();
// Display names and search entries again, after a language change.
void RefreshComModelTexts();

// The name of a drawer entry on at most two lines AWidth pixels wide, broken
// only between words: at a blank, where the script changes (kanji, kana,
// latin), or between two of the drawer's names (AWords) that a compound is
// made of ("check box" + "group" in Japanese, written without blanks). A
// name that fits stays on one line; one with no such place breaks where its
// first line is full.
QString ComDrawerEntryText(const QString &AName, const QStringList &AWords, const QFontMetrics &AMetrics, int AWidth);
// Whether a line break between APos - 1 and APos of AName falls between
// words in the sense above.
bool IsComDrawerWordBreak(const QString &AName, int APos, const QStringList &AWords);

// Shows the names of a drawer list as ComDrawerEntryText breaks them for the
// list's cell width.
class TComDrawerDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TComDrawerDelegate(QListView *AView, QStringList AWords);
    QString displayText(const QVariant &AValue, const QLocale &ALocale) const override;
    // Every entry takes its whole cell, so a name broken in two keeps both lines.
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    // The name is drawn here: the style's item text drops a line break
    // between two lines that are laid out apart.
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override;

public:
    // The text width of a cell of the list.
    static int TextWidth(const QListView *AView);

private:
    QPointer<QListView> FView;
    QStringList FWords;
};
