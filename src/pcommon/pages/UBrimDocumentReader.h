#pragma once
// The project index "Main.blk" and the configuration entries: one small
// reader-writer class per section, each made over the object it fills and the
// element (or stream) it reads, used once and freed.
#include "UBrimAbstractDocument.h"
#include "UDocumentImageList.h"

#include <QIODevice>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>
#include <pugixml.hpp>

// --- names and versions of the container --------------------------------------------

inline const QString BrimIndexFormatVersion = QStringLiteral("2.9");
inline const QString BrimMainIndexEntry = QStringLiteral("Main.blk");
inline const QString BrimImageFolder = QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA");
inline const QString BrimPreviewEntry = QStringLiteral("Config/Preview.xml");
inline const QString BrimColorsEntry = QStringLiteral("Config/Colors.xml");
inline const QString BrimComLinkSourceEntry = QStringLiteral("Config/ComLinkSource.xml");
inline const QString BrimComLinkSourceVersion = QStringLiteral("1.02");
inline const QString BrimPreviewParamVersion = QStringLiteral("1.0");
inline const QString BrimColorParamVersion = QStringLiteral("1.0");

// Texts shown to the user when a project can not be opened.
QString MsgProjectOpenErrorByHighVersion();
QString MsgProjectOpenErrorByConfigInfo();
QString MsgProjectReadFileError();
QString MsgProjectOpenErrorByExtractImage();

// Versions are dotted numbers: "10.0" is newer than "5.3", "2.10" newer than
// "2.9". Parts that are no numbers compare as text. Answers -1, 0 or 1.
int CompareVersion(const QString &A, const QString &B);

// An image key: 32 hexadecimal digits (an MD5 digest) and an optional short
// extension of letters and digits. Nothing else may name a file of the cache.
bool IsValidImageKey(const QString &AKey);
// A node ID that can form entry paths: not empty, no separators, no "..".
bool IsValidNodeID(const QString &AID);

// Dates of the project files: "yyyy-MM-dd hh:mm:ss", 24-hour clock.
QString DocumentDateToStr(const QDateTime &AValue);
// The current time when the text does not parse.
QDateTime DocumentStrToDate(const QString &AText);

// Stored names of the enumerations of the project files; an unknown name
// reads as the first value.
QString PlatformToName(TBrimPlatform AValue);
TBrimPlatform NameToPlatform(const QString &AName);
QString PageStatusToName(TBrimPageStatus AValue);
TBrimPageStatus NameToPageStatus(const QString &AName);
QString ProjectTypeToName(TBrimProjectType AValue);
TBrimProjectType NameToProjectType(const QString &AName);
QSize PlatformDefaultPageSize(TBrimPlatform APlatform);

// The node readers report every image key of a page or master.
using TImageReadCallback = std::function<void(const QString &AKey, TBrimAbstractPage *ANode)>;

// The found or newly appended child element of that name.
pugi::xml_node FindOrAddChild(pugi::xml_node AParent, const char *AName);

// --- sections of the index ----------------------------------------------------------

class TAbstractDocumentIndexReader
{
public:
    TAbstractDocumentIndexReader(TBrimParamBase *AParams, pugi::xml_node ARoot);
    virtual ~TAbstractDocumentIndexReader() = default;
    virtual void ReadParams() = 0;
    virtual void WriteParams() = 0;

protected:
    TBrimParamBase *FParams;
    pugi::xml_node FRoot;
};

class TBrimPageParamWrapper : public TAbstractDocumentIndexReader
{
public:
    TBrimPageParamWrapper(TBrimPageParam *AParams, pugi::xml_node ARoot);
    void ReadParams() override;
    void WriteParams() override;

private:
    TBrimPageParam *Params() const { return static_cast<TBrimPageParam *>(FParams); }
};

class TBrimProjectParamWrapper : public TAbstractDocumentIndexReader
{
public:
    TBrimProjectParamWrapper(TBrimProjectParam *AParams, pugi::xml_node ARoot);
    void ReadParams() override;
    void WriteParams() override;

private:
    TBrimProjectParam *Params() const { return static_cast<TBrimProjectParam *>(FParams); }
};

class TBrimImagesWrapper : public TAbstractDocumentIndexReader
{
public:
    TBrimImagesWrapper(TDocumentImageList *AImageList, pugi::xml_node AParent);
    void ReadParams() override;
    void WriteParams() override;

private:
    TDocumentImageList *FImageList;
};

class TBrimEnterpriseInfoWrapper : public TAbstractDocumentIndexReader
{
public:
    TBrimEnterpriseInfoWrapper(TBrimEnterpriseParam *AParams, pugi::xml_node ARoot);
    void ReadParams() override;
    void WriteParams() override;

private:
    TBrimEnterpriseParam *Params() const { return static_cast<TBrimEnterpriseParam *>(FParams); }
};

class TBrimDeletedDataWrapper : public TAbstractDocumentIndexReader
{
public:
    TBrimDeletedDataWrapper(TBrimAbstractDocument *ADocument, pugi::xml_node ARoot);
    void ReadParams() override;
    void WriteParams() override;

private:
    TBrimAbstractDocument *FDocument;
};

class TBrimDataWrapperBase : public TAbstractDocumentIndexReader
{
public:
    TBrimDataWrapperBase(TBrimAbstractDocument *ADocument, pugi::xml_node ARoot);
    void ReadParams() override { ReadParams(nullptr); }
    virtual void ReadParams(const TImageReadCallback &AImageProc) = 0;

protected:
    bool IsTeam() const;
    static void WriteImages(pugi::xml_node AElement, TBrimAbstractPage *APage);
    static void ReportImages(const pugi::xml_node &AElement, TBrimAbstractPage *APage,
                             const TImageReadCallback &AImageProc);
    TBrimAbstractDocument *FDocument;
};

// The page trees of the index written from parts kept between writes: a
// node whose written values are those of the last write takes its lines
// from the last written index again, so saving one edited page prints one
// node and copies the rest in runs. Joined, the parts are the text the
// whole document prints.
class TBrimIndexParts
{
public:
    TBrimIndexParts();
    ~TBrimIndexParts();
    TBrimIndexParts(const TBrimIndexParts &) = delete;
    TBrimIndexParts &operator=(const TBrimIndexParts &) = delete;

    // Starts a write. One that did not reach Splice leaves nothing to take
    // again: its parts may already describe values the kept text lacks.
    void Begin();
    // Puts a placeholder for the nodes under ARoot into the section (none
    // when no node is written) and plans their text for Splice.
    void WriteSection(pugi::xml_node ASection, TBrimAbstractNode *ARoot, bool ATeam);
    // The printed entry (ProjectEntryBytes) with each placeholder replaced
    // by its nodes; parts of nodes not written this time are dropped.
    QByteArray Splice(const QByteArray &AEntry);
    // How many nodes the last write printed anew.
    int PrintedCount() const { return FLastPrinted; }

private:
    struct TPart;
    // A run of a section's text: bytes of the last written index, or of
    // this write's fresh prints.
    struct TRun
    {
        bool Fresh = false;
        qsizetype From = 0;
        qsizetype Size = 0;
    };
    struct TSection
    {
        std::vector<TRun> Runs;
        qsizetype Size = 0;
        // FOrder's end when the section was done.
        size_t OrderEnd = 0;
    };
    void AppendNode(TSection &ASection, TBrimAbstractNode *ANode, int ADepth, bool ATeam);
    void AddRun(TSection &ASection, bool AFresh, qsizetype AFrom, qsizetype ASize);
    void Forget();

    std::unordered_map<const TBrimAbstractNode *, std::unique_ptr<TPart>> FParts;
    // The parts in the order the last write and this one visited them.
    std::vector<TPart *> FLastOrder;
    std::vector<TPart *> FOrder;
    size_t FCursor = 0;
    std::vector<TSection> FSections;
    // The index the last write returned; kept parts point into it.
    QByteArray FText;
    // Lines printed anew in this write.
    QByteArray FFresh;
    quint64 FGeneration = 1;
    int FPrinted = 0;
    int FLastPrinted = 0;
    bool FWriting = false;
};

class TBrimMainDataWrapperBase : public TBrimDataWrapperBase
{
public:
    using TBrimDataWrapperBase::ReadParams;
    TBrimMainDataWrapperBase(TBrimAbstractDocument *ADocument, pugi::xml_node ARoot);
    void ReadParams(const TImageReadCallback &AImageProc) override;
    void WriteParams() override;
    // The same section through kept parts (TBrimIndexParts::Splice joins them).
    void WriteParams(TBrimIndexParts &AParts);

protected:
    virtual const char *SectionName() const = 0;
    virtual TBrimAbstractNode *TargetRoot() const = 0;

private:
    void ReadChildren(const pugi::xml_node &AElement, TBrimAbstractNode *AParent, QSet<QString> &AIDs,
                      const TImageReadCallback &AImageProc);
    void WriteNode(pugi::xml_node AParentElement, TBrimAbstractNode *ANode);
};

// "pages" into the page-tree root.
class TBrimMainDataWrapper : public TBrimMainDataWrapperBase
{
public:
    using TBrimMainDataWrapperBase::TBrimMainDataWrapperBase;

protected:
    const char *SectionName() const override { return "pages"; }
    TBrimAbstractNode *TargetRoot() const override;
};

// "trash" into the trash root.
class TBrimMainRecoveryDataWrapper : public TBrimMainDataWrapperBase
{
public:
    using TBrimMainDataWrapperBase::TBrimMainDataWrapperBase;

protected:
    const char *SectionName() const override { return "trash"; }
    TBrimAbstractNode *TargetRoot() const override;
};

// "masters" into the master root.
class TBrimMasterDataWrapper : public TBrimDataWrapperBase
{
public:
    using TBrimDataWrapperBase::ReadParams;
    using TBrimDataWrapperBase::TBrimDataWrapperBase;
    void ReadParams(const TImageReadCallback &AImageProc) override;
    void WriteParams() override;
};

// --- configuration entries --------------------------------------------------------------

class TAbstractDocumentReader
{
public:
    virtual ~TAbstractDocumentReader() = default;
    virtual void ReadParams(QIODevice *AStream) = 0;
    virtual void WriteParams(QIODevice &AStream) = 0;
};

// "Config/Preview.xml".
class TBrimPreviewParamWrapper : public TAbstractDocumentReader
{
public:
    explicit TBrimPreviewParamWrapper(TBrimPreviewParam *AParams);
    void ReadParams(QIODevice *AStream) override;
    void WriteParams(QIODevice &AStream) override;

private:
    TBrimPreviewParam *FParams;
};

// "Config/Colors.xml".
class TBrimColorParamWrapper : public TAbstractDocumentReader
{
public:
    explicit TBrimColorParamWrapper(TBrimColorParams *AParams);
    void ReadParams(QIODevice *AStream) override;
    void WriteParams(QIODevice &AStream) override;

private:
    TBrimColorParams *FParams;
};

// "Config/ComLinkSource.xml": a cache of the reverse link index; a missing or
// old entry (no stream) is rebuilt from the pages.
class TBrimComLinkSourceWrapper : public TAbstractDocumentReader
{
public:
    explicit TBrimComLinkSourceWrapper(TBrimAbstractDocument *ADocument);
    void ReadParams(QIODevice *AStream) override;
    // Raises EIngoreInfoError when the pages hold more than 30 link sources on average.
    void WriteParams(QIODevice &AStream) override;
    void Rebuild();

private:
    TBrimAbstractDocument *FDocument;
};

// Parses a whole XML entry; raises ETalvikError naming the entry on bad XML.
void LoadEntryXml(pugi::xml_document &ADoc, const QByteArray &ABytes, const QString &AEntryName);
// A project XML entry: UTF-8 with byte-order mark, two-blank indentation, LF
// line ends, no declaration and no line end after the root's closing tag.
QByteArray ProjectEntryBytes(const pugi::xml_document &ADoc);
