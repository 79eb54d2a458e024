/*
 * Holds a page or master as a pugixml tree and reads and writes its attributes, parameters and
 * controls. The elements under "controls" can be swapped for deflated text, with a comment left as
 * placeholder; TBrimControlsParking packs them one by one, and printing splices the text back in.
 * Code that needs them as nodes calls UnparkControls first, while counts and master IDs are
 * answered from notes taken during packing. Loading and creating put a new tree in place first and
 * then drop the kept text, which belonged to the old one.
 */
#include "UBrimPageDocument.h"
#include "UBrimPageText.h"

#include "pcommon/language/UBrimStrArrays.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QUuid>
#include <atomic>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <zlib.h>

namespace {

QByteArray ReadAllFromStart(QIODevice &stream)
{
    if (!stream.isSequential())
        stream.seek(0);
    return stream.readAll();
}

// A short write counts as a failure too: QIODevice may accept fewer bytes than it was given, or
// answer -1.
void WriteBytes(QIODevice &stream, const QByteArray &bytes)
{
    if (stream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Can not write the page data."));
}

// Nine significant digits without trailing zeros: 0.1 gives "0.1" and 1234567.891 gives
// "1234567.89".
QString RectNumberText(double v) { return QString::number(v, 'g', 9); }

void RaiseXmlError(const QString &error) { throw EConvertError(QStringLiteral("XML error: ") + error); }

void LoadOrRaise(pugi::xml_document &doc, const QByteArray &bytes)
{
    QString error;
    if (!LoadXmlDocument(doc, bytes, &error))
        RaiseXmlError(error);
}

} // namespace

// --- TBrimAbstractPageDocument ---------------------------------------------------

TBrimAbstractPageDocument::TBrimAbstractPageDocument() : FXmlDocument(std::make_unique<pugi::xml_document>()) {}

QString TBrimAbstractPageDocument::GetPageVersion() const { return ReadAttrStr(Root(), QStringLiteral("version"), QString()); }
void TBrimAbstractPageDocument::SetPageVersion(const QString &Value) { WriteAttrStr(Root(), QStringLiteral("version"), Value); }
QString TBrimAbstractPageDocument::GetMinAllowVersion() const { return ReadAttrStr(Root(), QStringLiteral("minAllowVersion"), QString()); }
void TBrimAbstractPageDocument::SetMinAllowVersion(const QString &Value) { WriteAttrStr(Root(), QStringLiteral("minAllowVersion"), Value); }
QString TBrimAbstractPageDocument::GetID() const { return ReadAttrStr(Root(), QStringLiteral("ID"), QString()); }
void TBrimAbstractPageDocument::SetID(const QString &Value) { WriteAttrStr(Root(), QStringLiteral("ID"), Value); }
// Although const, this may rebuild the elements in the tree. Callers that want just the "controls"
// element and its attributes use RawControlsData and leave the kept text alone.
pugi::xml_node TBrimAbstractPageDocument::GetControlsData() const
{
    UnparkControls();
    return RawControlsData();
}

void TBrimAbstractPageDocument::SaveToStream(QIODevice &AStream) const
{
    WriteBytes(AStream, SaveToBytes());
}

// ---------------------------------------------------------------- components kept aside

namespace brimpagetext {

// Indent and layout must match those in ProjectXmlBytes, because SaveToBytes splices this text
// into its output. The byte order mark is left out, as the text lands in the middle of a document.
constexpr unsigned ParkedPrintFlags = pugi::format_indent | pugi::format_no_declaration;
constexpr const char *ParkedIndent = "  ";

// The printed elements deflated as they come (zlib's fastest level: the text
// is kept only while the page is shown).
class TDeflateWriter : public pugi::xml_writer
{
public:
    // A constructor that throws gets no destructor call, so deflateEnd runs only for a stream that
    // was set up.
    TDeflateWriter()
    {
        if (deflateInit(&FStream, Z_BEST_SPEED) != Z_OK)
            throw std::bad_alloc();
    }
    ~TDeflateWriter() override { deflateEnd(&FStream); }
    // A copied z_stream would share zlib's inner state, and both copies would end it.
    TDeflateWriter(const TDeflateWriter &) = delete;
    TDeflateWriter &operator=(const TDeflateWriter &) = delete;

    // pugixml delivers the printed text in blocks of its own choosing. zlib declares its input
    // pointer non-const but does not write through it, hence the cast. FPlainSize counts the bytes
    // before packing and serves as the offset of the next element.
    void write(const void *data, size_t size) override
    {
        FStream.next_in = static_cast<Bytef *>(const_cast<void *>(data));
        FStream.avail_in = static_cast<uInt>(size);
        Pump(Z_NO_FLUSH);
        FPlainSize += size;
    }
    // Ends the stream and gives the result away, so it is called once and nothing may be written
    // afterwards.
    QByteArray Finish()
    {
        FStream.next_in = nullptr;
        FStream.avail_in = 0;
        Pump(Z_FINISH);
        return std::move(FOut);
    }
    size_t PlainSize() const { return FPlainSize; }

private:
    void Pump(int AFlush)
    {
        char chunk[16384];
        int rc;
        // A full chunk means that more output may be waiting. With 40000 bytes pending, the rounds
        // append 16384, 16384 and 7232. When finishing, it goes on until zlib reports the end of
        // the stream.
        do {
            FStream.next_out = reinterpret_cast<Bytef *>(chunk);
            FStream.avail_out = sizeof(chunk);
            rc = deflate(&FStream, AFlush);
            // Other codes are no failure here: if the output filled a chunk exactly, the extra
            // round finds nothing to do, reports Z_BUF_ERROR and appends no bytes.
            if (rc == Z_STREAM_ERROR)
                throw std::runtime_error("deflate failed");
            FOut.append(chunk, qsizetype(sizeof(chunk) - FStream.avail_out));
        } while (FStream.avail_out == 0 || (AFlush == Z_FINISH && rc != Z_STREAM_END));
    }
    z_stream FStream{};
    QByteArray FOut;
    size_t FPlainSize = 0;
};

} // namespace brimpagetext

using namespace brimpagetext;

namespace {

// The plain size is not stored in the packed bytes, so it must be the one the writer counted. Any
// other unpacked length is treated as damage.
QByteArray InflateParked(const QByteArray &APacked, size_t APlainSize)
{
    QByteArray out(qsizetype(APlainSize), Qt::Uninitialized);
    uLongf size = static_cast<uLongf>(APlainSize);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(APacked.constData()),
                   static_cast<uLong>(APacked.size())) != Z_OK ||
        size != APlainSize)
        throw EConvertError(QStringLiteral("The page's components kept in memory can not be read back."));
    return out;
}

// The descendant elements of ARoot named AName in document order, what
// ".//AName" selects: a plain walk, far cheaper than evaluating the query
// on every page that loads. Gathered first, so that the caller may edit them.
QList<pugi::xml_node> DescendantElements(const pugi::xml_node &ARoot, const char *AName)
{
    QList<pugi::xml_node> found;
    pugi::xml_node n = ARoot.first_child();
    while (n) {
        if (n.type() == pugi::node_element && qstrcmp(n.name(), AName) == 0)
            found << n;
        if (pugi::xml_node child = n.first_child()) {
            n = child;
            continue;
        }
        // Climbs from a finished branch to the nearest ancestor with a next sibling and stops at
        // ARoot, so the walk cannot run on into what follows it. For a root holding a(b, c) and d
        // the order is a, b, c, d. ARoot itself is not tested; callers that need it do so
        // themselves.
        while (n != ARoot && !n.next_sibling())
            n = n.parent();
        if (n == ARoot)
            break;
        n = n.next_sibling();
    }
    return found;
}

// What the master readers take from one control: the master it places
// (once, in document order) and a count for every masterID it names.
void NoteMasterUse(const pugi::xml_node &AControl, QStringList *AIDs, QHash<QString, int> *ARefs)
{
    // Either output may be null. If two controls name M1 and one of them has the type Master,
    // ARefs gets 2 for M1 and AIDs gets M1 once. An ID made of blanks is counted in ARefs but not
    // listed in AIDs.
    const QString master = ReadAttrStr(AControl, QStringLiteral("masterID"), QString());
    if (master.isEmpty())
        return;
    if (ARefs)
        (*ARefs)[master] += 1;
    if (AIDs && !master.trimmed().isEmpty() && !AIDs->contains(master)
        && ReadAttrStr(AControl, QStringLiteral("controlTypeID"), QString()) == QLatin1String("Master"))
        AIDs->append(master);
}

// The token holds a fresh UUID, so a comment that belongs to the page itself is not mistaken for
// the placeholder.
pugi::xml_node FindPlaceholder(pugi::xml_node AControls, const QByteArray &AToken)
{
    for (pugi::xml_node c = AControls.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_comment && AToken == c.value())
            return c;
    return {};
}

} // namespace

// All that stands in for the children of "controls" while they are text. FParked being set means
// that the tree holds the placeholder and not the elements.
struct TBrimAbstractPageDocument::TParked
{
    // Packed and PlainSize belong together: InflateParked refuses the text if the size differs.
    QByteArray Packed;
    size_t PlainSize = 0;
    // The comment standing in the "controls" element for the kept text.
    QByteArray Token;
    // Where each top-level element starts in the text.
    std::vector<size_t> Offsets;
    // What the master readers would find in the kept elements.
    QStringList MasterIDs;
    // The ID list and the counts are gathered from nested controls as well, so both readers can
    // answer without unpacking.
    QHash<QString, int> MasterRefs;
};

// Unpacks the text, parses it under "controls" and removes the placeholder. FParked is released
// last, so text that cannot be unpacked is still held when the exception leaves.
void TBrimAbstractPageDocument::UnparkControls() const
{
    if (!FParked)
        return;
    const std::shared_ptr<TParked> parked = FParked;
    pugi::xml_node controls = RawControlsData();
    const QByteArray text = InflateParked(parked->Packed, parked->PlainSize);
    const pugi::xml_node placeholder = FindPlaceholder(controls, parked->Token);
    if (!placeholder)
        throw EConvertError(QStringLiteral("The page's components kept in memory have lost their place."));
    // The flag keeps a text of blanks when it is the sole content of an element, which default
    // parsing would drop. append_buffer copies its input, so the local text may go afterwards.
    const pugi::xml_parse_result result =
        controls.append_buffer(text.constData(), size_t(text.size()),
                               pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!result)
        throw EConvertError(QStringLiteral("The page's components kept in memory can not be read back."));
    controls.remove_child(placeholder);
    FParked.reset();
}

// The kept text is dropped without unpacking, since its elements are to vanish anyway. Answers the
// emptied "controls" element, or a new one if the root had none.
pugi::xml_node TBrimAbstractPageDocument::ClearControls()
{
    FParked.reset();
    pugi::xml_node controls = RawControlsData();
    if (!controls)
        return Root().append_child("controls");
    ClearXmlNode(controls);
    return controls;
}

struct TBrimControlsParking::TState
{
    TDeflateWriter Writer;
    // Printing starts at this depth so that the indentation fits the place of the elements in the
    // page. The value is replaced by the measured depth before anything is printed.
    unsigned Depth = 2;
    bool Enabled = true;
    std::vector<size_t> Offsets;
    QStringList MasterIDs;
    QHash<QString, int> MasterRefs;

    // The offset is noted before printing: elements of 120 and 80 bytes start at 0 and 120.
    // Masters are noted now, because the caller removes the node right after.
    void Put(pugi::xml_node ANode)
    {
        Offsets.push_back(Writer.PlainSize());
        ANode.print(Writer, ParkedIndent, ParkedPrintFlags, pugi::encoding_utf8, Depth);
        Visit(ANode);
    }

    // DescendantElements leaves out the element it starts from, so the element itself is looked at
    // first.
    void Visit(pugi::xml_node AElement)
    {
        if (qstrcmp(AElement.name(), "control") == 0)
            NoteMasterUse(AElement, &MasterIDs, &MasterRefs);
        for (const pugi::xml_node &c : DescendantElements(AElement, "control"))
            NoteMasterUse(c, &MasterIDs, &MasterRefs);
    }
};

TBrimControlsParking::TBrimControlsParking(TBrimAbstractPageDocument &ADoc, pugi::xml_node ASource)
    : FDoc(ADoc), FSource(ASource), FState(std::make_unique<TState>())
{
    // Reading: the document's own elements, read back before. Writing: what
    // the document kept is replaced.
    if (ASource == ADoc.RawControlsData())
        ADoc.UnparkControls();
    const pugi::xml_node controls = ADoc.RawControlsData();
    FState->Depth = XmlChildDepth(controls);
    // Text between elements is printed by its neighbours' rules, not alone:
    // such (hand-made) pages stay a tree.
    for (pugi::xml_node c = ASource.first_child(); c; c = c.next_sibling())
        if (c.type() != pugi::node_element)
            FState->Enabled = false;
    // Parking needs a "controls" element to hold the placeholder, a source, and the global switch
    // turned on. Otherwise Take does nothing and Finish leaves the elements as a tree.
    if (!controls || !ASource || !Enabled())
        FState->Enabled = false;
}

namespace {
// Shared by all documents and atomic, so it can be switched while another thread reads it. A
// parking reads it once in its constructor and keeps that answer.
std::atomic<bool> ParkingEnabled{true};
}

void TBrimControlsParking::SetEnabled(bool AValue) { ParkingEnabled = AValue; }
bool TBrimControlsParking::Enabled() { return ParkingEnabled; }

// Defined here, where TState is complete. Elements already taken live only in FState, so without
// Finish they are lost with this object; Run sees to that call.
TBrimControlsParking::~TBrimControlsParking() = default;

// Packs AElement together with the siblings still before it, so the text keeps document order.
// With a, b, c in the source, taking b packs a and b and leaves c for a later call or for Finish.
// The nodes are removed, so the caller's handles to them are dead afterwards. An element that is
// not a direct child of the source is ignored.
void TBrimControlsParking::Take(pugi::xml_node AElement)
{
    if (!FState || !FState->Enabled || AElement.parent() != FSource)
        return;
    // Siblings before it were taken already: it is the first child.
    while (pugi::xml_node first = FSource.first_child()) {
        FState->Put(first);
        // Compared before the removal, because the handle cannot be used after it.
        const bool last = first == AElement;
        FSource.remove_child(first);
        if (last)
            break;
    }
}

// Finish runs even when AStep throws: elements taken by then are gone from the source and would
// otherwise be missing from the document.
void TBrimControlsParking::Run(const std::function<void(const THandOver &)> &AStep)
{
    try {
        AStep([this](pugi::xml_node e) { Take(e); });
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
}

void TBrimControlsParking::Finish()
{
    if (!FState)
        return;
    // Moving the state out makes later calls of Take and Finish do nothing.
    std::unique_ptr<TState> state = std::move(FState);
    if (!state->Enabled) {
        // Not kept as text: elements written elsewhere go into the tree.
        pugi::xml_node controls = FDoc.RawControlsData();
        // When the source is the document's own "controls", the elements already stand where they
        // belong and a copy would double them.
        if (FSource != controls && controls)
            for (pugi::xml_node c = FSource.first_child(); c; c = c.next_sibling())
                controls.append_copy(c);
        return;
    }
    // Packs what Take did not get, including the case where it was never called.
    for (pugi::xml_node c = FSource.first_child(); c; c = FSource.first_child()) {
        state->Put(c);
        FSource.remove_child(c);
    }
    Install(FDoc, *state);
}

// Turns the packed state into the document's kept text: builds the record, leaves the placeholder
// in "controls" and exchanges the tree for a compact copy.
void TBrimControlsParking::Install(TBrimAbstractPageDocument &ADoc, TState &AState)
{
    // Without elements there is nothing to keep, and the document stays as it is.
    if (AState.Writer.PlainSize() == 0)
        return;
    auto parked = std::make_shared<TBrimAbstractPageDocument::TParked>();
    parked->PlainSize = AState.Writer.PlainSize();
    parked->Packed = AState.Writer.Finish();
    parked->Token = "kept " + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    parked->Offsets = std::move(AState.Offsets);
    parked->MasterIDs = std::move(AState.MasterIDs);
    parked->MasterRefs = std::move(AState.MasterRefs);
    pugi::xml_node controls = ADoc.RawControlsData();
    // Removes children only, so attributes such as "controlCount" stay readable while the elements
    // are text.
    controls.remove_children();
    controls.append_child(pugi::node_comment).set_value(parked->Token.constData());
    // Removed nodes go back to the allocator only page by page, and a parsed
    // document keeps its whole text: a copy of what is left frees both.
    auto fresh = std::make_unique<pugi::xml_document>();
    for (pugi::xml_node n = ADoc.FXmlDocument->first_child(); n; n = n.next_sibling())
        fresh->append_copy(n);
    // Frees the old tree, so node handles into it, including a parking's source in the same
    // document, are dead from here on. The copied nodes own their strings and do not need the old
    // text.
    ADoc.SetXmlDocument(std::move(fresh));
    ADoc.FParked = std::move(parked);
}

// Edits kept elements without building the whole tree. FParked must be set. The old text stays
// installed until Install at the end, so an exception from AEdit leaves the document unchanged.
void TBrimControlsParking::Edit(TBrimAbstractPageDocument &ADoc, const char *AName,
                                const std::function<void(pugi::xml_node)> &AEdit)
{
    const std::shared_ptr<TBrimAbstractPageDocument::TParked> parked = ADoc.FParked;
    const QByteArray text = InflateParked(parked->Packed, parked->PlainSize);
    // Most pages hold none of what is looked for: nothing to read back.
    if (!TextNamesElement(text, AName))
        return;
    TState state;
    state.Depth = XmlChildDepth(ADoc.RawControlsData());
    // One element at a time in a scratch tree, printed again once edited.
    pugi::xml_document scratch;
    pugi::xml_node holder = scratch.append_child("controls");
    int held = 0;
    for (size_t i = 0; i < parked->Offsets.size(); ++i) {
        // An element reaches to the start of the next, the last one to the end of the text:
        // offsets 0, 120 and 200 in 260 bytes give 0-120, 120-200 and 200-260.
        const size_t from = parked->Offsets[i];
        const size_t to = i + 1 < parked->Offsets.size() ? parked->Offsets[i + 1] : size_t(text.size());
        // Each read keeps its text in the scratch document until it is reset.
        if (++held > 256) {
            // The reset happens before the 257th element is read. It also destroys the holder,
            // which must be created anew.
            scratch.reset();
            holder = scratch.append_child("controls");
            held = 1;
        }
        if (!holder.append_buffer(text.constData() + from, to - from,
                                  pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8))
            throw EConvertError(QStringLiteral("The page's components kept in memory can not be read back."));
        for (pugi::xml_node e = holder.first_child(); e; e = holder.first_child()) {
            if (qstrcmp(e.name(), AName) == 0)
                AEdit(e);
            for (const pugi::xml_node &n : DescendantElements(e, AName))
                AEdit(n);
            // Printed after the edit, so a changed length moves the offsets of later elements and
            // changed master IDs enter the new notes.
            state.Put(e);
            holder.remove_child(e);
        }
    }
    Install(ADoc, state);
}

void TBrimAbstractPageDocument::EditControls(const char *AName, const std::function<void(pugi::xml_node)> &AEdit)
{
    // If parking was switched off after the text was made, the second way is taken:
    // GetControlsData brings the elements back and they are edited in the tree.
    if (FParked && TBrimControlsParking::Enabled()) {
        TBrimControlsParking::Edit(*this, AName, AEdit);
        return;
    }
    const pugi::xml_node controls = GetControlsData();
    if (!controls)
        return;
    for (pugi::xml_node n : DescendantElements(controls, AName))
        AEdit(n);
}

// Hands each link over with the "controlID" of its grandparent element, which is empty if that
// element has no such attribute. The search covers the whole document, so kept elements must be
// read back first.
void TBrimAbstractPageDocument::TraversalAllLink(
    const std::function<void(const QString &, pugi::xml_node)> &AProc) const
{
    if (!AProc)
        return;
    UnparkControls();
    for (const pugi::xpath_node &xn : FXmlDocument->select_nodes("//link")) {
        pugi::xml_node link = xn.node();
        pugi::xml_node control = link.parent().parent();
        AProc(ReadAttrStr(control, QStringLiteral("controlID"), QString()), link);
    }
}

// An empty set means that there are no controls or none with an ID; nullptr means that reading
// failed.
std::unique_ptr<QSet<QString>> TBrimAbstractPageDocument::GetAllComIds() const
{
    try {
        auto ids = std::make_unique<QSet<QString>>();
        pugi::xml_node controls = GetControlsData();
        if (!controls)
            return ids;
        for (const pugi::xpath_node &xn : controls.select_nodes(".//control")) {
            QString id = ReadAttrStr(xn.node(), QStringLiteral("controlID"), QString());
            if (!id.isEmpty())
                ids->insert(id);
        }
        return ids;
    } catch (...) {
        return nullptr;
    }
}

void TBrimAbstractPageDocument::ReplaceFromStream(QIODevice &AStream)
{
    LoadFromBytes(ReadAllFromStart(AStream));
}

void TBrimAbstractPageDocument::LoadFromBytes(const QByteArray &bytes)
{
    // Parsed into a fresh document so that damaged data leaves the old one
    // intact; straight from the bytes, without a stream's copy of them.
    auto doc = std::make_unique<pugi::xml_document>();
    LoadOrRaise(*doc, bytes);
    // Text without an element, such as a lone comment, is refused here, while the old tree is
    // still in place.
    if (!doc->document_element())
        throw EConvertError(QStringLiteral("The page data has no root element."));
    SetXmlDocument(std::move(doc));
    DropParked();
}

// Parses inside the given bytes, so the tree's strings point into them. The bytes are therefore
// taken by value and moved in together with the tree; the move keeps their address.
void TBrimAbstractPageDocument::LoadFromOwnBytes(QByteArray bytes)
{
    auto doc = std::make_unique<pugi::xml_document>();
    QString error;
    if (!LoadXmlDocumentInPlace(*doc, bytes, &error))
        RaiseXmlError(error);
    if (!doc->document_element())
        throw EConvertError(QStringLiteral("The page data has no root element."));
    SetXmlDocument(std::move(doc), std::move(bytes));
    DropParked();
}

void TBrimAbstractPageDocument::SetXmlDocument(std::unique_ptr<pugi::xml_document> ADoc, QByteArray AText)
{
    // The old tree may point into the old text: it goes first.
    FXmlDocument = std::move(ADoc);
    FXmlText = std::move(AText);
}

QByteArray TBrimAbstractPageDocument::SaveToBytes() const
{
    QByteArray bytes = ProjectXmlBytes(*FXmlDocument);
    if (!FParked)
        return bytes;
    // The kept text is what printing the elements in place would give.
    const qsizetype at = bytes.indexOf(QByteArray("<!--" + FParked->Token + "-->"));
    if (at < 0)
        throw EConvertError(QStringLiteral("The page's components kept in memory have lost their place."));
    // The placeholder's whole line is replaced, since the kept text brings its own indentation and
    // line ends. With line breaks at 60 and 113 around four blanks and the 48-byte comment, start
    // is 61 and 53 bytes are exchanged.
    const qsizetype start = bytes.lastIndexOf('\n', at) + 1;
    const qsizetype end = bytes.indexOf('\n', at);
    bytes.replace(start, (end < 0 ? bytes.size() : end + 1) - start, InflateParked(FParked->Packed, FParked->PlainSize));
    return bytes;
}

// False is certain, true is only a hint: a name that merely begins with AName, such as "URLs" for
// "URL", is found as well. Callers use it to skip work, not to prove that the element exists.
bool TextNamesElement(const QByteArray &AText, const char *AName)
{
    // A scan for the name's first letter, checked where it is found: in page
    // text that letter ("U" of "URL") is far rarer than "<", and the C
    // library scans for one byte several times faster than it searches for a
    // string (its string search was a tenth of loading every page).
    const size_t name = qstrlen(AName);
    const size_t size = size_t(AText.size());
    if (name == 0)
        return memchr(AText.constData(), '<', size) != nullptr;
    // A match needs the "<" as well as the name, so the text must be at least one byte longer than
    // the name.
    if (size <= name)
        return false;
    const char *text = AText.constData();
    // Where the name may start: after a "<", with room for the rest.
    const char *from = text + 1;
    // In the 13 bytes of "<page/><URL/>" with "URL", the scan covers positions 1 to 10. It finds
    // the U at 8, sees "<" at 7 and compares "RL". Starting at 1 keeps the look at the byte before
    // inside the text.
    const char *last = text + (size - name);
    while (from <= last) {
        const auto *hit = static_cast<const char *>(memchr(from, AName[0], size_t(last - from) + 1));
        if (!hit)
            return false;
        if (hit[-1] == '<' && memcmp(hit + 1, AName + 1, name - 1) == 0)
            return true;
        from = hit + 1;
    }
    return false;
}

// Prints the tree as it stands, so kept components appear as their placeholder comment;
// SaveToBytes puts them back in.
QByteArray ProjectXmlBytes(const pugi::xml_document &doc)
{
    std::ostringstream os;
    doc.save(os, "  ", pugi::format_indent | pugi::format_write_bom | pugi::format_no_declaration,
             pugi::encoding_utf8);
    return QByteArray::fromStdString(os.str());
}

// --- TBrimPageDocument -------------------------------------------------------------

TBrimPageDocument::TBrimPageDocument() = default;

void TBrimPageDocument::CreateNew()
{
    auto doc = std::make_unique<pugi::xml_document>();
    doc->append_child("brimup").append_child("controls");
    SetXmlDocument(std::move(doc));
    DropParked();
}

void TBrimPageDocument::LoadFromStream(QIODevice &AStream) { ReplaceFromStream(AStream); }

pugi::xml_node TBrimPageDocument::ExistingParam() const { return Root().child("param"); }

// Creates "param" when it is missing. Getters use ExistingParam instead, so that reading does not
// change the document.
pugi::xml_node TBrimPageDocument::ParamData()
{
    pugi::xml_node p = ExistingParam();
    return p ? p : Root().append_child("param");
}

TBrimPlatform TBrimPageDocument::BrimPlatform() const
{
    // An unknown name reads as the first value, MtMobile.
    return TEnumHelper<TBrimPlatform>::StrToEnum(ReadAttrStr(Root(), QStringLiteral("platform"), QString()));
}

void TBrimPageDocument::SetBrimPlatform(TBrimPlatform Value) { WriteAttrStr(Root(), QStringLiteral("platform"), TEnumHelper<TBrimPlatform>::EnumToStr(Value)); }

QSize TBrimPageDocument::PageSize() const
{
    return BoundPageSize(
        QSize(ReadAttrInt(Root(), QStringLiteral("measureW"), 0), ReadAttrInt(Root(), QStringLiteral("measureH"), 0)));
}

void TBrimPageDocument::SetPageSize(const QSize &Value)
{
    WriteAttrInt(Root(), QStringLiteral("measureW"), Value.width());
    WriteAttrInt(Root(), QStringLiteral("measureH"), Value.height());
}

QSize TBrimPageDocument::DefaultPageSize() const
{
    return BoundPageSize(
        QSize(ReadAttrInt(Root(), QStringLiteral("defaultW"), 0), ReadAttrInt(Root(), QStringLiteral("defaultH"), 0)));
}

void TBrimPageDocument::SetDefaultPageSize(const QSize &Value)
{
    WriteAttrInt(Root(), QStringLiteral("defaultW"), Value.width());
    WriteAttrInt(Root(), QStringLiteral("defaultH"), Value.height());
}

// Any text other than "MoLandscape", including a missing attribute, reads as portrait.
TBrimScreenOrientation TBrimPageDocument::ScreenOrientation() const
{
    return ReadAttrStr(Root(), QStringLiteral("screenOrientation"), QString()) == QLatin1String("MoLandscape")
               ? MoLandscape
               : MoPortrait;
}

void TBrimPageDocument::SetScreenOrientation(TBrimScreenOrientation Value)
{
    WriteAttrStr(Root(), QStringLiteral("screenOrientation"),
                 Value == MoLandscape ? QStringLiteral("MoLandscape") : QStringLiteral("MoPortrait"));
}

float TBrimPageDocument::MobilePageRatio() const { return float(ReadAttrFloat(Root(), QStringLiteral("mobileScreenScale"), 0)); }
void TBrimPageDocument::SetMobilePageRatio(float Value) { WriteAttrFloat(Root(), QStringLiteral("mobileScreenScale"), Value); }

// The four numbers are left, top, right and bottom, not a size: "(10,20,110,220)" gives a
// rectangle 100 wide and 200 high. A wrong count or an unreadable number gives an empty rectangle.
QRectF TBrimPageDocument::ClipArea() const
{
    const QString text = ReadAttrStr(Root(), QStringLiteral("clipArea"), QString());
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[(,)]")), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return QRectF();
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return QRectF();
    }
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

void TBrimPageDocument::SetClipArea(const QRectF &Value)
{
    WriteAttrStr(Root(), QStringLiteral("clipArea"),
                 u'(' + RectNumberText(Value.left()) + u',' + RectNumberText(Value.top()) + u','
                     + RectNumberText(Value.right()) + u',' + RectNumberText(Value.bottom()) + u')');
}

quint32 TBrimPageDocument::BackgroundColor() const
{
    pugi::xml_node p = ExistingParam();
    if (!p)
        return 0;
    bool ok = false;
    // Read as 64 bits because the accepted values exceed a signed 32-bit integer. They run from
    // 0xFF000000 to 0xFFFFFFFF: 4278190080 is taken, 4278190079 gives 0.
    qint64 v = ReadChildStr(p, QStringLiteral("backgroundColor"), QString()).trimmed().toLongLong(&ok);
    // Only opaque colours count as a page background.
    if (!ok || v <= qint64(0xFEFFFFFF) || v > qint64(0xFFFFFFFF))
        return 0;
    return quint32(v);
}

void TBrimPageDocument::SetBackgroundColor(quint32 Value)
{
    // 0 stands for no colour and removes the entry; a page without "param" does not get one for
    // this.
    if (Value == 0) {
        pugi::xml_node p = ExistingParam();
        if (p)
            p.remove_child("backgroundColor");
        return;
    }
    WriteChildStr(ParamData(), QStringLiteral("backgroundColor"), QString::number(Value));
}

// A missing entry gives 0, an entry that is no number gives 14.
int TBrimPageDocument::FontSize() const
{
    pugi::xml_node p = ExistingParam();
    if (!p || !p.child("fontSize"))
        return 0;
    bool ok = false;
    int v = ReadChildStr(p, QStringLiteral("fontSize"), QString()).trimmed().toInt(&ok);
    return ok ? v : 14;
}

// Stores the value as given, so 0 stays 0 in "param", while the controls receive a real size: 14
// on MtMobile and MtPad, 12 on the other platforms.
void TBrimPageDocument::SetFontSize(int Value)
{
    int effective = Value;
    if (Value == 0) {
        TBrimPlatform p = BrimPlatform();
        effective = (p == MtMobile || p == MtPad) ? 14 : 12;
    }
    WriteChildStr(ParamData(), QStringLiteral("fontSize"), QString::number(Value));
    // The query below runs on the tree and would miss controls kept as text.
    UnparkControls();
    for (const pugi::xpath_node &xn : FXmlDocument->select_nodes("//control")) {
        pugi::xml_node control = xn.node();
        pugi::xml_node useDefault = control.child("useDefaultTextSize");
        // A control follows the page unless it has both "textSize" and "useDefaultTextSize" and
        // the latter is neither "true" nor "1". One with size 20 and "false" keeps its 20; one
        // without "textSize" gets it added.
        bool follows = !control.child("textSize") || !useDefault;
        if (!follows) {
            QString t = QString::fromUtf8(useDefault.text().get()).trimmed();
            follows = t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
        }
        if (follows)
            WriteChildStr(control, QStringLiteral("textSize"), QString::number(effective));
    }
}

QString TBrimPageDocument::FontFamily() const
{
    pugi::xml_node p = ExistingParam();
    return p ? URLDecode(ReadChildStr(p, QStringLiteral("fontFamily"), QString())) : QString();
}

void TBrimPageDocument::SetFontFamily(const QString &Value)
{
    const QString encoded = URLEncode(Value);
    WriteChildStr(ParamData(), QStringLiteral("fontFamily"), encoded);
    UnparkControls();
    for (const pugi::xpath_node &xn : FXmlDocument->select_nodes("//font")) {
        pugi::xml_node font = xn.node();
        // A font without the attribute counts as using the default, so its family is overwritten.
        // The value goes in URL-encoded, as it does in "param".
        if (ReadAttrBool(font, QStringLiteral("useDefaultFontFamily"), true))
            WriteAttrStr(font, QStringLiteral("family"), encoded);
    }
}

QString TBrimPageDocument::Remark() const
{
    pugi::xml_node p = ExistingParam();
    return p ? URLDecode(ReadChildStr(p, QStringLiteral("remark"), QString())) : QString();
}

void TBrimPageDocument::SetRemark(const QString &Value)
{
    WriteChildStr(ParamData(), QStringLiteral("remark"), URLEncode(Value));
}

// nullptr means that the page has no "guideLines" element, an empty list that the element is there
// without lines. A line without "isHori" is taken as horizontal.
std::unique_ptr<QList<TGuideLineValue>> TBrimPageDocument::GuideLineValueList() const
{
    pugi::xml_node lines = ExistingParam().child("guideLines");
    if (!lines)
        return nullptr;
    auto list = std::make_unique<QList<TGuideLineValue>>();
    for (pugi::xml_node n : lines.children()) {
        if (n.type() != pugi::node_element)
            continue;
        TGuideLineValue v;
        v.IsLocked = ReadAttrBool(n, QStringLiteral("isLocked"), false);
        v.IsHori = ReadAttrBool(n, QStringLiteral("isHori"), true);
        v.Value = float(ReadAttrFloat(n, QStringLiteral("value"), 0));
        list->append(v);
    }
    return list;
}

void TBrimPageDocument::SetGuideLineValueList(const QList<TGuideLineValue> *Value)
{
    pugi::xml_node param = ParamData();
    pugi::xml_node lines = param.child("guideLines");
    if (lines)
        ClearXmlNode(lines);
    else
        lines = param.append_child("guideLines");
    // With a null list the emptied element stays, so the getter then answers an empty list and not
    // nullptr.
    if (!Value)
        return;
    for (const TGuideLineValue &v : *Value) {
        pugi::xml_node n = lines.append_child("guideLine");
        WriteAttrBool(n, QStringLiteral("isLocked"), v.IsLocked);
        WriteAttrBool(n, QStringLiteral("isHori"), v.IsHori);
        WriteAttrFloat(n, QStringLiteral("value"), v.Value);
    }
}

// Reads the number stored by SetComponentCount and counts nothing; ComsCoumt looks at the elements
// themselves. Going through RawControlsData leaves kept components packed.
int TBrimPageDocument::ComponentCount() const { return ReadAttrInt(RawControlsData(), QStringLiteral("controlCount"), 0); }

void TBrimPageDocument::SetComponentCount(int Value)
{
    pugi::xml_node controls = RawControlsData();
    if (!controls)
        controls = Root().append_child("controls");
    WriteAttrInt(controls, QStringLiteral("controlCount"), Value);
}

// Nested controls are not included in either way: Offsets has one entry per top-level element, and
// the loop visits direct children of "controls".
int TBrimPageDocument::ComsCoumt() const
{
    // Counting must not read kept components back into a tree.
    if (FParked)
        return int(FParked->Offsets.size());
    int count = 0;
    for (pugi::xml_node c = GetControlsData().child("control"); c; c = c.next_sibling("control"))
        ++count;
    return count;
}

QStringList TBrimPageDocument::GetAllRefMasterID() const
{
    // Kept elements were looked at as they were put aside.
    QStringList ids = FParked ? FParked->MasterIDs : QStringList();
    // With components kept as text the query still finds controls elsewhere in the tree, and their
    // IDs are added unless already listed.
    for (const pugi::xpath_node &xn : FXmlDocument->select_nodes("//control"))
        NoteMasterUse(xn.node(), &ids, nullptr);
    return ids;
}

// The values are numbers of uses: three controls naming the same master give 3, whatever their
// type.
QHash<QString, int> TBrimPageDocument::GetMasterReference() const
{
    if (FParked)
        return FParked->MasterRefs;
    QHash<QString, int> counts;
    pugi::xml_node controls = GetControlsData();
    if (!controls)
        return counts;
    for (const pugi::xml_node &c : DescendantElements(controls, "control"))
        NoteMasterUse(c, nullptr, &counts);
    return counts;
}

QRectF TBrimPageDocument::GetValidRectWithXML() const
{
    // Starting from zeros keeps the origin inside the result. One control at 50,40 sized 100 by 20
    // gives 0,0 to 150,60; another at x -30 moves the left edge to -30. Nested controls are not
    // looked at.
    double l = 0, t = 0, r = 0, b = 0;
    for (pugi::xml_node c = GetControlsData().child("control"); c; c = c.next_sibling("control")) {
        int x = ReadAttrInt(c, QStringLiteral("x"), 0), y = ReadAttrInt(c, QStringLiteral("y"), 0);
        int w = ReadAttrInt(c, QStringLiteral("w"), 0), h = ReadAttrInt(c, QStringLiteral("h"), 0);
        l = std::min(l, double(x));
        t = std::min(t, double(y));
        r = std::max(r, double(x) + w);
        b = std::max(b, double(y) + h);
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QString TBrimPageDocument::WriteToString() const { return QString::fromUtf8(SaveToBytes()); }

// --- TBrimMasterDocument -------------------------------------------------------------

TBrimMasterDocument::TBrimMasterDocument() = default;

// A new master starts with one empty "control", the element that MasterCtrlData answers.
void TBrimMasterDocument::CreateNew()
{
    auto doc = std::make_unique<pugi::xml_document>();
    doc->append_child("master").append_child("controls").append_child("control");
    SetXmlDocument(std::move(doc));
    DropParked();
}

void TBrimMasterDocument::LoadFromStream(QIODevice &AStream) { ReplaceFromStream(AStream); }

// Rewinds a seekable stream before writing, where the base method writes at the current position.
void TBrimMasterDocument::SaveToStream(QIODevice &AStream) const
{
    if (!AStream.isSequential())
        AStream.seek(0);
    TBrimAbstractPageDocument::SaveToStream(AStream);
}

// Answers the first top-level "control", which stands for the whole master. Missing elements are
// created, so the call can change the document.
pugi::xml_node TBrimMasterDocument::MasterCtrlData()
{
    pugi::xml_node controls = GetControlsData();
    if (!controls)
        controls = Root().append_child("controls");
    pugi::xml_node c = controls.child("control");
    return c ? c : controls.append_child("control");
}

void TBrimMasterDocument::LoadFromXml(const QString &AXmlStr)
{
    pugi::xml_document parsed;
    // Parsed into a separate document first, so broken XML raises its error before the master's
    // control is touched.
    LoadOrRaise(parsed, AXmlStr.toUtf8());
    CopyXmlNode(MasterCtrlData(), parsed.document_element());
}
