#pragma once
// The XML documents of one page ("brimup") and one master ("master").
#include "PagesStandIns.h"

#include <QHash>
#include <QIODevice>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>

inline const QString BrimPageFormatVersion = QStringLiteral("5.3");

// XML entries of a project: UTF-8 with byte-order mark, no declaration,
// indented by two blanks, LF line ends.
QByteArray ProjectXmlBytes(const pugi::xml_document &doc);

// One guide line of a page.
struct TGuideLineValue
{
    bool IsHori = true;
    bool IsLocked = false;
    float Value = 0;
};

class TBrimAbstractPageDocument
{
public:
    virtual ~TBrimAbstractPageDocument() = default;

    QString PageVersion() const { return GetPageVersion(); }
    void SetPageVersionProp(const QString &v) { SetPageVersion(v); }
    QString MinAllowVersion() const { return GetMinAllowVersion(); }
    QString ID() const { return GetID(); }
    pugi::xml_node ControlsData() const { return GetControlsData(); }

    virtual QString GetPageVersion() const;
    virtual void SetPageVersion(const QString &Value);
    virtual QString GetMinAllowVersion() const;
    virtual void SetMinAllowVersion(const QString &Value);
    virtual QString GetID() const;
    virtual void SetID(const QString &Value);
    virtual pugi::xml_node GetControlsData() const;
    virtual void CreateNew() = 0;
    virtual void LoadFromStream(QIODevice &AStream) = 0;
    virtual void SaveToStream(QIODevice &AStream) const;
    // Calls AProc(controlID of the control holding the link, link element) for
    // every "link" element, in document order.
    virtual void TraversalAllLink(const std::function<void(const QString &, pugi::xml_node)> &AProc) const;
    // Every non-empty "controlID" below "controls"; nullptr when collecting fails.
    virtual std::unique_ptr<QSet<QString>> GetAllComIds() const;

    // Byte-level helpers over LoadFromStream/SaveToStream.
    void LoadFromBytes(const QByteArray &bytes);
    QByteArray SaveToBytes() const;

    pugi::xml_document &XmlDocument() { return *FXmlDocument; }
    const pugi::xml_document &XmlDocument() const { return *FXmlDocument; }

protected:
    TBrimAbstractPageDocument();
    void ReplaceFromStream(QIODevice &AStream);
    pugi::xml_node Root() const { return FXmlDocument->document_element(); }
    std::unique_ptr<pugi::xml_document> FXmlDocument;
};

class TBrimPageDocument : public TBrimAbstractPageDocument
{
public:
    TBrimPageDocument();

    void CreateNew() override;
    void LoadFromStream(QIODevice &AStream) override;

    pugi::xml_node ParamData();
    TBrimPlatform BrimPlatform() const;
    void SetBrimPlatform(TBrimPlatform Value);
    QSize PageSize() const;
    void SetPageSize(const QSize &Value);
    QSize DefaultPageSize() const;
    void SetDefaultPageSize(const QSize &Value);
    TBrimScreenOrientation ScreenOrientation() const;
    void SetScreenOrientation(TBrimScreenOrientation Value);
    float MobilePageRatio() const;
    void SetMobilePageRatio(float Value);
    QRectF ClipArea() const;
    void SetClipArea(const QRectF &Value);
    quint32 BackgroundColor() const;
    void SetBackgroundColor(quint32 Value);
    int FontSize() const;
    void SetFontSize(int Value);
    QString FontFamily() const;
    void SetFontFamily(const QString &Value);
    QString Remark() const;
    void SetRemark(const QString &Value);
    // nullptr when the page has no guide lines element.
    std::unique_ptr<QList<TGuideLineValue>> GuideLineValueList() const;
    void SetGuideLineValueList(const QList<TGuideLineValue> *Value);
    int ComponentCount() const;
    void SetComponentCount(int Value);
    int ComsCoumt() const;

    QStringList GetAllRefMasterID() const;
    QHash<QString, int> GetMasterReference() const;
    QRectF GetValidRectWithXML() const;
    QString WriteToString() const;

private:
    pugi::xml_node ExistingParam() const;
};

class TBrimMasterDocument : public TBrimAbstractPageDocument
{
public:
    TBrimMasterDocument();

    void CreateNew() override;
    void LoadFromStream(QIODevice &AStream) override;
    void SaveToStream(QIODevice &AStream) const override;

    pugi::xml_node MasterCtrlData();
    void LoadFromXml(const QString &AXmlStr);
};
