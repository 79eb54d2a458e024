#pragma once
// The popup beside the project tree that shows a page's thumbnail under its
// title while the mouse rests on the page.
#include <QDateTime>
#include <QImage>
#include <QWidget>

class TPageZoomer : public QWidget
{
    Q_OBJECT
public:
    explicit TPageZoomer(QWidget *AParent = nullptr);

    // Null hides the popup; otherwise it shows a copy and sizes itself to it.
    void SetBitmap(const QImage &ABitmap);
    void SetTitle(const QString &AText);
    void SetAuthor(const QString &AText);
    void SetModifiedTime(const QDateTime &AValue);
    void SetIsTeam(bool AValue) { FIsTeam = AValue; }

    const QImage &Bitmap() const { return FBitmap; }
    QString Title() const { return FTitle; }
    // The two lines a team project shows under the thumbnail.
    QString AuthorText() const { return FAuthor; }
    QString ModifiedText() const;
    // Height at which the thumbnail is drawn.
    int ThumbHeight() const { return height() - (FIsTeam ? 106 : 58); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void FitTeamLines();

    QImage FBitmap;
    QString FTitle;
    QString FAuthor;
    QDateTime FModifiedTime;
    bool FIsTeam = false;
};
