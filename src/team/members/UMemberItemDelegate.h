#pragma once
// Draws the member rows of the contributor lists: the avatar disc with its
// letter ("colortag", "indextag"), the text ("text"), the role tag ("role")
// and, in the styles that have one, the tick box ("check"). The row's data
// under the roles of TMemberListBoxItem feeds the parts.
#include <QStyledItemDelegate>

class TMemberItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // AStyleLookup: "listboxitementerprisecontributor",
    // "listboxitementerpriselibmember" (with a tick box) or
    // "listboxitementerprisemember".
    TMemberItemDelegate(const QString &AStyleLookup, QObject *AParent = nullptr);
    // A row's own style, when it has one, wins over the list's.
    static constexpr int KStyleLookupRole = Qt::UserRole + 30;

    QString StyleLookup() const { return FStyleLookup; }
    void SetStyleLookup(const QString &AValue) { FStyleLookup = AValue; }
    // Whether a row of the style shows the tick box part.
    bool HasCheckPart() const { return IsCheckStyle(FStyleLookup); }
    static bool IsCheckStyle(const QString &AStyleLookup);

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

private:
    QString FStyleLookup;
};
