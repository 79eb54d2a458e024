#pragma once
// The XML documents of one page ("brimup") and one master ("master").
#include "UBrimDocumentParams.h"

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
    // As LoadFromBytes, without a copy of the text: the tree is parsed where
    // the bytes lie and keeps them. The bytes are changed even when the parse
    // fails, so a caller gives them up only where it can read them again.
    void LoadFromOwnBytes(QByteArray bytes);
    QByteArray SaveToBytes() const;

    // The whole tree: components kept aside are read back first.
    pugi::xml_document &XmlDocument()
    {
        UnparkControls();
        return *FXmlDocument;
    }
    const pugi::xml_document &XmlDocument() const
    {
        UnparkControls();
        return *FXmlDocument;
    }

    // While a page worker holds a page's components, their elements are kept
    // as compressed text instead of a tree (a tree costs several times the
    // text). Any reader of the components' elements reads them back into the
    // tree first; writing the document splices the text in unread.
    bool IsControlsParked() const { return bool(FParked); }
    void UnparkControls() const;
    // The "controls" element as it stands, its children possibly kept aside:
    // only for its own attributes.
    pugi::xml_node ControlsElement() const { return RawControlsData(); }
    // Calls AEdit for every element named AName below "controls", in
    // document order, and keeps what it changes. Kept text is read one
    // top-level element at a time and stays text.
    void EditControls(const char *AName, const std::function<void(pugi::xml_node)> &AEdit);
    // Empties the "controls" element (attributes, children and any kept
    // text), making it if missing.
    pugi::xml_node ClearControls();

protected:
    TBrimAbstractPageDocument();
    void ReplaceFromStream(QIODevice &AStream);
    pugi::xml_node Root() const { return FXmlDocument->document_element(); }
    pugi::xml_node RawControlsData() const { return Root().child("controls"); }
    void DropParked() { FParked.reset(); }
    // A tree and the text it was parsed in place from, if any: they go together.
    void SetXmlDocument(std::unique_ptr<pugi::xml_document> ADoc, QByteArray AText = QByteArray());
    // Declared before the tree, so that it outlives it.
    QByteArray FXmlText;
    std::unique_ptr<pugi::xml_document> FXmlDocument;
    friend class TBrimControlsParking;
    struct TParked;
    mutable std::shared_ptr<TParked> FParked;
};

// Moves the elements of a "controls" element into the document's kept text,
// one at a time, as a page worker reads or writes them: each Take prints the
// element (and any text or other nodes before it) and removes it from its
// tree. Finish prints what is left of the source and installs the text; the
// document's tree is then rebuilt so that the freed pages go back.
class TBrimControlsParking
{
public:
    // ASource: the document's own "controls" element (reading) or one in a
    // scratch document (writing); its children are moved.
    TBrimControlsParking(TBrimAbstractPageDocument &ADoc, pugi::xml_node ASource);
    ~TBrimControlsParking();
    TBrimControlsParking(const TBrimControlsParking &) = delete;
    TBrimControlsParking &operator=(const TBrimControlsParking &) = delete;

    void Take(pugi::xml_node AElement);
    void Finish();
    // Runs AStep with Take as its hand-over, then Finish, also when AStep
    // throws: what was not taken yet joins the text, so the document keeps
    // every element.
    using THandOver = std::function<void(pugi::xml_node)>;
    void Run(const std::function<void(const THandOver &)> &AStep);

    // Off: elements stay a tree (to compare in benchmarks); on by default.
    static void SetEnabled(bool AValue);
    static bool Enabled();

private:
    friend class TBrimAbstractPageDocument;
    struct TState;
    static void Install(TBrimAbstractPageDocument &ADoc, TState &AState);
    static void Edit(TBrimAbstractPageDocument &ADoc, const char *AName,
                     const std::function<void(pugi::xml_node)> &AEdit);
    TBrimAbstractPageDocument &FDoc;
    pugi::xml_node FSource;
    std::unique_ptr<TState> FState;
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
