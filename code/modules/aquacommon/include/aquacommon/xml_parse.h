#pragma once
// Reading XML from outside (project documents, drawings, files and server
// answers) into the toolkit's XML tree, with bounds that hold while the
// document is read: nesting depth, memory, and no document type declaration.
// Every reader of outside XML goes through here, so a hostile document is
// refused before a tree exists that the toolkit would free by recursion.
#include <aquacommon/aquacommon_export.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

class wxXmlDocument;
struct XML_ParserStruct;

namespace aquacommon {

class WorkMeter;

/// What a document may build in memory by default: this many times its size
/// in bytes, plus kTreeAllowanceBytes. A tree of ordinary toolkit nodes takes
/// about 13 times the bytes of the detail elements it is read from; a flood
/// of tiny elements (`<a/>`, a node of some 200 bytes per 4 bytes of input)
/// far more, and is refused instead of taking gigabytes. Readers that know
/// their documents better set a lower factor (XmlParseOptions).
inline constexpr std::size_t kTreeBudgetFactor = 24;
inline constexpr std::size_t kTreeAllowanceBytes = std::size_t{1} << 20;
/// The toolkit frees, copies and writes trees by recursion: 1024 levels
/// take some 100 KB of stack, far below any thread's.
inline constexpr int kMaxXmlDepth = 1024;
/// Distinct element and attribute names a document of a kind the system
/// knows may use (XmlParseOptions::maxNames). Each kind uses a few dozen:
/// project documents 13 to 25 (the sample projects, the storage tests'
/// project of 100,000 details and its ion-exchange ones of 500 sequence
/// steps), compound documents 11, the unit file 7, the sites' answers as
/// their readers read them 1 to 8. Drawings use SVG's hundreds and set a
/// bound of their own.
inline constexpr std::size_t kMaxXmlNames = 1024;

enum class XmlParseResult {
    Read,         ///< the document is in the tree
    NotXml,       ///< malformed, or refused as untrusted (see ParseXml)
    OverBudget,   ///< well formed so far, but it would build more than its budget
    TooManyNames, ///< well formed so far, but it names more than XmlParseOptions::maxNames
};

struct XmlParseOptions {
    /// Elements nested deeper than this are refused (1 is the root alone).
    int maxDepth = kMaxXmlDepth;
    /// Keep text nodes of white space only (SVG text needs them); by
    /// default they are dropped, as the toolkit's loader drops them.
    bool keepWhitespace = false;
    /// Read a document whose type declaration only names an outside
    /// definition (`<!DOCTYPE svg PUBLIC "..." "...">`, as drawing programs
    /// write): the definition is never fetched, and a reference to an entity
    /// it would declare is dropped. A declaration with an internal subset is
    /// always refused.
    bool externalDoctype = false;
    /// The tree may take this many times the document's size in bytes
    /// (plus kTreeAllowanceBytes); more is refused as OverBudget.
    std::size_t treeBudgetFactor = kTreeBudgetFactor;
    /// Attributes an element keeps: those after the first `maxAttributes`
    /// are neither built nor charged. A reader that refuses elements of more
    /// than N attributes sets N + 1, so it still sees them over its bound
    /// without the tree holding (and copying and freeing) a flood of them.
    std::size_t maxAttributes = std::numeric_limits<std::size_t>::max();
    /// Distinct names a document may use, its elements' and its attributes'
    /// together (those of attributes beyond `maxAttributes` too). The parser
    /// keeps each name it meets until the document ends, before the element
    /// naming it is seen: a flood of new names costs a microsecond or more
    /// each there. A document naming more is refused as TooManyNames while
    /// it is read, by either reader. Under a bound, the memory keeping each
    /// name takes is charged to the tree's budget.
    std::size_t maxNames = std::numeric_limits<std::size_t>::max();
    /// The meter of the reading the document is parsed for, when it has one
    /// (a project load): the parse charges it nothing, as the reader
    /// charged the document before it is parsed, but counts each node and
    /// attribute it builds, and each kilobyte it reads, as a step done
    /// (WorkMeter::Done), so that the meter's ceiling of processor time
    /// holds the parse too. A parse the meter stops ends as OverBudget, with
    /// the meter spent.
    WorkMeter* meter = nullptr;
};

/// Parses UTF-8 XML bytes into `doc`: a tree of ordinary toolkit nodes, the
/// same tree the toolkit's own loader builds (line numbers included).
/// Documents carrying a DOCTYPE (see `externalDoctype` for the one form that
/// may be let through), and documents holding a zero byte (UTF-16, which
/// could hide one), are refused, so no entity is ever declared, expanded or
/// fetched; so are documents nested deeper than
/// `options.maxDepth`, checked as each element opens, documents in an
/// encoding neither the parser nor HandleUnknownEncodings reads, and
/// documents whose byte-order mark contradicts their declaration
/// (FindEncodingConflict). Quiet: failures are
/// only reported by the result; `doc` is changed only when the result is
/// Read. An allocation failure within the budget passes as std::bad_alloc,
/// a key the hash of names can't draw (aquadata::KeyedHashOfBytes) as
/// std::runtime_error. `names`, when given, receives the distinct names of a document read under
/// a bound on them (0 without one), for a reader that charges them.
AQUACOMMON_EXPORT XmlParseResult ParseXml(const char* data, std::size_t size, wxXmlDocument& doc,
                                          const XmlParseOptions& options = {}, std::size_t* names = nullptr);

/// A byte-order mark that names another encoding than the document's
/// declaration: `mark` the encoding of the mark ("UTF-8", "UTF-16"),
/// `declared` the name the declaration gives, as written (its first 64
/// bytes), and `line` and `column` where that name starts, as the parser
/// counts them (1 the first line, 0 its first column, the mark not counted).
struct EncodingConflict {
    std::string mark;
    std::string declared;
    std::size_t line = 1;
    std::size_t column = 0;
};

/// The conflict between a document's byte-order mark and the encoding its
/// declaration names, if there is one: a UTF-8 mark before a declaration of
/// any encoding but UTF-8, a UTF-16 mark before a declaration written in
/// one-byte characters that names any encoding but UTF-16 (each by any of
/// the names HandleUnknownEncodings reads it by), or a document
/// of 16 or 32 bits a character (TranscodeWideXml) whose declaration, read
/// in that width, names an encoding of another width or byte order (`mark`
/// then "UTF-16" or "UTF-32", marked or not). XML 1.0 makes
/// such a document a fatal error; the parser would instead read the text
/// in the declared encoding ("Müller" in UTF-8 read as ISO-8859-1 becomes
/// "MÃ¼ller"). ParseXml refuses it; a caller that explains a refusal names
/// both encodings. Only the mark and the declaration are looked at.
AQUACOMMON_EXPORT std::optional<EncodingConflict> FindEncodingConflict(const char* data, std::size_t size);

/// How TranscodeWideXml ended.
enum class WideTranscoding {
    NotWide,    ///< the document is not of 16 or 32 bits a character: read it as it is
    Transcoded, ///< `out` holds the document in UTF-8
    Malformed,  ///< a code unit stands for no character, or the document is cut inside one
    Conflict,   ///< its declaration names an encoding of another width (FindEncodingConflict)
    TooLarge,   ///< its UTF-8 form takes more than the limit
};

/// A document in UTF-16 or UTF-32 (marked, or opening with its declaration
/// in code units of its width, as XML 1.0 recognises them) rewritten in
/// UTF-8 into `out`, for readers of UTF-8 (ParseXml refuses zero bytes, so a
/// wide document could not hide a declaration from its checks). The mark
/// is dropped and the name the declaration gives (which must be of the
/// document's width and byte order) becomes "UTF-8". A document without a
/// mark must declare its encoding. Stops once `out` would hold more than
/// `limit` bytes: a reader that bounds a document's size bounds what the
/// rewriting makes (up to 1.5 times a UTF-16 document). Any other document
/// is NotWide and `out` stays empty.
AQUACOMMON_EXPORT WideTranscoding TranscodeWideXml(const char* data, std::size_t size, std::string& out,
                                                   std::size_t limit = std::numeric_limits<std::size_t>::max());

/// Has an expat parser read the encodings ParseXml reads, for a caller that
/// parses a refused document again to say where and why (line, column,
/// message). Besides the parser's own (UTF-8, UTF-16, ISO-8859-1, US-ASCII),
/// these are the encodings of one byte per character that the toolkit
/// converts: ISO-8859-x, KOI8-R and KOI8-U, the single-byte Windows and DOS
/// code pages but windows-1255 and -1258; a byte such an encoding leaves
/// undefined is an error. Each is read by the names and aliases the
/// character set registry gives it ("latin1", "ANSI_X3.4-1968",
/// "csUTF8"), by "UTF8" and "ASCII", and by the names the toolkit knows it
/// by. Any other encoding ends the parse with XML_ERROR_UNKNOWN_ENCODING and
/// its name, as the document declares it, in `refused`, for a message that
/// names it (`unknown encoding "UTF16"`). `refused` must outlive the parse.
/// `document` is what the parser is to read: one that declares UTF-8 by
/// another name than the parser's is read as UTF-8 only when it is given.
AQUACOMMON_EXPORT void HandleUnknownEncodings(XML_ParserStruct* parser, std::string& refused,
                                              std::string_view document = {});

} // namespace aquacommon
