#pragma once
// One row of the revision list: the list item keeps the revision, its
// handlers, its selection state and the column widths; the row renderer
// draws its labels ("Lab_Version", "Lab_Date", "Lab_Owner", "Lab_Comment")
// and, on the selected row, the buttons "Btn_Download" and "Btn_Copy", and
// turns clicks on the buttons into the item's handlers.
#include "team/data/UEnterpriseData.h"

#include <QListWidgetItem>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QListWidget;

using THistoryVersionProc = std::function<void(const TProjectHistoryVersionInfo &AInfo)>;

class THistoryVersionListBoxItem : public QListWidgetItem
{
public:
    static constexpr int ItemHeight = 30;
    // Label widths before any SetColumnWidth: version, owner, date (FCol order).
    static constexpr int DefaultVersionWidth = 80;
    static constexpr int DefaultDateWidth = 150;
    static constexpr int DefaultOwnerWidth = 150;
    // Left and right margins of every label.
    static constexpr int LabelMarginLeft = 10;
    static constexpr int LabelMarginRight = 0;

    explicit THistoryVersionListBoxItem(QListWidget *AList = nullptr);

    const TProjectHistoryVersionInfo &HistoryVersion() const { return FHistoryVersion; }
    void SetHistoryVersion(const TProjectHistoryVersionInfo &AValue);
    bool IsSelected() const { return FIsSelected; }
    void DoSetIsSelected(bool AValue);
    // The label widths in column order (Lab_Version, Lab_Owner, Lab_Date,
    // Lab_Comment): each given width less the label's margins.
    void SetColumnWidth(const QList<int> &AWidths);
    int LabelWidth(int AColumn) const { return FLabelWidth[AColumn]; }

    // The texts the labels show.
    QString VersionText() const;
    QString DateText() const;
    QString OwnerText() const { return FHistoryVersion.Owner; }
    // The comment on one line.
    QString CommentText() const;
    bool IsDownloadVisible() const { return FIsSelected; }
    bool IsCopyVisible() const { return FIsSelected && FHistoryVersion.PreviewURL != QLatin1String("-"); }

    THistoryVersionProc OnDownload;
    THistoryVersionProc OnPreview;

private:
    TProjectHistoryVersionInfo FHistoryVersion;
    bool FIsSelected = false;
    // Lab_Version, Lab_Owner, Lab_Date; Lab_Comment takes the rest.
    int FLabelWidth[3] = {DefaultVersionWidth - LabelMarginLeft - LabelMarginRight,
                          DefaultOwnerWidth - LabelMarginLeft - LabelMarginRight,
                          DefaultDateWidth - LabelMarginLeft - LabelMarginRight};
};

class TFrameHistoryItemRender : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TFrameHistoryItemRender(QListWidget *AList);

    // Where a named element of the row lies ("Lab_Version", "Lab_Date",
    // "Lab_Owner", "Lab_Comment", "Btn_Download", "Btn_Copy", "Lay_Download",
    // "Lay_Copy"); empty for an element the row does not show.
    static QRect ElementRect(const THistoryVersionListBoxItem &AItem, const QString &AElement, const QRect &ARow);
    // The hover hints of the buttons.
    static QString DownloadHint();
    static QString CopyHint();

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    bool editorEvent(QEvent *AEvent, QAbstractItemModel *AModel, const QStyleOptionViewItem &AOption,
                     const QModelIndex &AIndex) override;
    bool helpEvent(QHelpEvent *AEvent, QAbstractItemView *AView, const QStyleOptionViewItem &AOption,
                   const QModelIndex &AIndex) override;

private:
    THistoryVersionListBoxItem *ItemOf(const QModelIndex &AIndex) const;
    QPointer<QListWidget> FList;
    // The visible button a press went down on, for the release to match.
    QPersistentModelIndex FPressedIndex;
    QString FPressedButton;
};
