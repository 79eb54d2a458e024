#pragma once
// The controls of one entity of a design library inside the panel: the
// resource panel (sections and the add-section bar), a section (title bar
// with its add button over tiles or rows), one control per resource, and the
// entity bar. They lay themselves out with fixed sizes, decode pictures only
// inside the visible part of the scroll box, start a drag of a resource onto
// the page and report clicks that apply a resource. The resource data
// belongs to the library.
#include "assets/designsystem/UDesignTypes.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class QSvgRenderer;
class QToolButton;
class QPushButton;

class TCustomResource : public QWidget
{
    Q_OBJECT
public:
    explicit TCustomResource(QWidget *AParent);
    TResDataBase *Data() const { return FData; }
    void SetData(TResDataBase *AData);
    QString ResName() const { return FResName; }
    void SetResName(const QString &Value);
    TApplyResEvent OnApplyRes;
    bool IsSupportDrag() const { return FIsSupportDrag; }
    bool IsSupportApplyWhenClick() const { return FIsSupportApplyWhenClick; }

    virtual QImage MakeDragBitmap();
    virtual QString GetApplyPropName() const { return QString(); }
    virtual void MeasureSize() {}
    // Bitmap, GIF and component tiles drop their picture out of view.
    virtual bool IsBitmapResource() const { return false; }
    virtual void ReleaseBitmap() {}
    virtual void LoadBitmap() {}

protected:
    virtual void DoSetData(TResDataBase *) {}
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

    TResDataBase *FData = nullptr;
    QString FResName;
    QString FResID;
    bool FIsSupportApplyWhenClick = false;
    bool FIsSupportDrag = false;

private:
    QPoint FPressPos;
    bool FPressed = false;
    bool FDragging = false;
};

// A 70 x 100 tile: a picture or swatch over a title.
class TTileResourceBase : public TCustomResource
{
    Q_OBJECT
public:
    explicit TTileResourceBase(QWidget *AParent);
    void MeasureSize() override;
    // The framed area above the title.
    QRect ContentRect() const { return QRect(0, 0, width(), height() - 30); }
    static constexpr int TileWidth = 70;
    static constexpr int TileHeight = 100;

protected:
    void DoSetData(TResDataBase *AData) override;
    void paintEvent(QPaintEvent *e) override;
    virtual void PaintContent(QPainter &) {}
    TAlphaColor FContentFill = 0;
};

class TColorResource : public TTileResourceBase
{
    Q_OBJECT
public:
    explicit TColorResource(QWidget *AParent);
    QString GetApplyPropName() const override { return FApplyProp; }
    // The three buttons of the mask: border, text, fill.
    QRect ButtonRect(int AIndex) const;
    bool IsMaskVisible() const { return FMaskVisible; }
    // The hint of the place under the pointer.
    void UpdateHint(const QPoint &APos);

protected:
    void DoSetData(TResDataBase *AData) override;
    void PaintContent(QPainter &p) override;
    void mousePressEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    QString FApplyProp = QStringLiteral("Color");
    bool FMaskVisible = false;
};

class TFontStyleResource : public TCustomResource
{
    Q_OBJECT
public:
    explicit TFontStyleResource(QWidget *AParent);
    void MeasureSize() override;
    QFont TextFont() const;

protected:
    void DoSetData(TResDataBase *AData) override;
    void paintEvent(QPaintEvent *e) override;
};

class TImageResource : public TTileResourceBase
{
    Q_OBJECT
public:
    explicit TImageResource(QWidget *AParent);
    ~TImageResource() override;
    void DownloadSource();
    virtual void LoadSource();
    void LoadWhenVisible();
    QImage MakeDragBitmap() override;
    bool IsLoaded() const { return FIsLoaded; }
    bool HasPicture() const { return !FPicture.isNull(); }
    QString ImageFileName() const { return FImageFileName; }
    QString ThumbFileName() const { return FThumbFileName; }
    bool IsBitmapResource() const override { return true; }
    void ReleaseBitmap() override;
    void LoadBitmap() override { LoadSource(); }

protected:
    void DoSetData(TResDataBase *AData) override;
    void PaintContent(QPainter &p) override;
    QString SourceFile() const { return FThumbFileName.isEmpty() ? FImageFileName : FThumbFileName; }

    QString FURL;
    QString FThumbURL;
    QString FExtesion;
    QString FImageFileName;
    QString FThumbFileName;
    bool FIsDestory = false;
    bool FIsLoaded = false;
    QImage FPicture;
};

class TBitmapResource : public TImageResource
{
    Q_OBJECT
public:
    using TImageResource::TImageResource;
};

class TGIFResource : public TImageResource
{
    Q_OBJECT
public:
    using TImageResource::TImageResource;
};

class TComResource : public TImageResource
{
    Q_OBJECT
public:
    using TImageResource::TImageResource;
};

class TSVGResource : public TImageResource
{
    Q_OBJECT
public:
    explicit TSVGResource(QWidget *AParent);
    ~TSVGResource() override;
    void LoadSource() override;
    bool IsBitmapResource() const override { return false; }
    bool IsInvalid() const { return FInvalid; }

protected:
    void PaintContent(QPainter &p) override;

private:
    std::unique_ptr<QSvgRenderer> FSvg;
    bool FInvalid = false;
};

class TSection : public QWidget
{
    Q_OBJECT
public:
    explicit TSection(QWidget *AParent);
    void MeasureSize();
    void BuilderRes(const std::vector<TResDataBase *> &AList);
    void AppendRes(TResDataBase *ARes);
    void SetEditEnabled(bool Value);
    void SetSectionName(const QString &Value);
    QString SectionID() const { return FSectionID; }
    QString Title() const;
    QToolButton *AddButton() const { return FAddBtn; }
    QList<TCustomResource *> Resources() const;

    TAddResEvent OnAddRes;
    TApplyResEvent OnApplyRes;
    QString FSectionID;
    QString FLibID;
    TEntityType FResType = rtLogo;
    static constexpr int TitleBarHeight = 26;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QToolButton *FAddBtn;
    QString FSectionName;
    bool FEditEnabled = false;
    QList<TCustomResource *> FItems;
};

class TAddSectionBar : public QWidget
{
    Q_OBJECT
public:
    explicit TAddSectionBar(QWidget *AParent);
    void Measure();
    QPushButton *Button() const { return FBtn; }
    std::function<void()> OnAddSection;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QPushButton *FBtn;
};

class TResPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TResPanel(QWidget *AParent);
    void Clear();
    void BuilderSections(const std::vector<TSectionData *> &AList);
    void AppendSection(TSectionData *ASection);
    void AppendRes(const QString &ASectionID, TResDataBase *ARes);
    void Measure();
    void RecyclingResource(double ATop);
    void LoadResWhenInViewPort(QPointF AViewPortPosition);
    void SetViewPort(const QRectF &Value) { FViewPort = Value; }
    QRectF ViewPort() const { return FViewPort; }
    void SetEditEnabled(bool Value);
    void SetSelEntityType(TEntityType Value);
    const QList<TSection *> &Sections() const { return FSections; }
    TAddSectionBar *AddBar() const { return FAdd; }

    TApplyResEvent OnApplyResource;
    TAddResEvent OnAddResource;
    TAddSectionEvent OnAddSection;
    QString FSelLibID;

private:
    void UpdateAddBar();
    TSection *NewSection(TSectionData *AData);
    QList<TSection *> FSections;
    TAddSectionBar *FAdd;
    TEntityType FSelEntityType = rtLogo;
    bool FEditEnabled = false;
    QRectF FViewPort;
};

class TEntityBar : public QWidget
{
    Q_OBJECT
public:
    explicit TEntityBar(QWidget *AParent);
    TEntityType SelectedType() const { return FSelectedType; }
    void SetSelectedType(TEntityType Value);
    QRect ItemRect(TEntityType AType) const;
    std::function<void()> OnChanged;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    TEntityType FSelectedType = rtLogo;
};

// The resource control of a data object, or none for other data.
TCustomResource *CreateResourceControl(TResDataBase *AData, QWidget *AParent);
// The resource a drag of the panel carries, or none.
TResDataBase *DesignResOfDragSource(QObject *ASource);
// Draws the panel's own small pictures: "plus", "design_color_*" and
// "design_type_*".
void PaintDesignGlyph(QPainter &p, const QString &AName, const QRectF &ARect, const QColor &AColor);
