#pragma once
// The compound exchange file (extension "cvcf"): user compounds carried from
// one installation to another.
//
// Format, as written: a zip archive (entry names in UTF-8, default
// compression) of exactly two entries, in this order:
//   compounds1.dat  the XML document below (UTF-8, indented by 2 spaces)
//   checksum1.dat   its checksum: 32 lower-case hex digits of the system's
//                   stream checksum (ChecksumCalculator::MD5), no line end
// The document: root "compounds", one "compound" element per compound in the
// order chosen, without content, with the attributes "name", "formula",
// "baseElement", "pka" (16 digits after the point in exponent form, '.' as
// decimal point: 4.76 is "4.7599999999999998e+00"), "valency",
// "oxidationNrCommon", "conjugate" (acid/base type 0-4), "ionicCharge"
// (0-2) (integers in decimal) and "category". Texts are UTF-8.
//
// Reading accepts any number of data entries (prefix + n + ".dat") with
// their checksum entries ("checksum" + n + ".dat"). The archive is untrusted:
// its size, its number of entries and the bytes read from its entries are
// bounded; entry names are only compared, never used as paths; every data
// entry is read only when its own checksum entry matches it; documents with
// a document type declaration are refused. A file that fails in any way
// imports nothing.
#include <aquagui/aquagui_export.h>

#include <aquadata/dbobjects.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <wx/dynarray.h>
#include <wx/string.h>

class wxInputStream;
class wxXmlDocument;
class wxXmlNode;

namespace aquagui::compounds {

/// The entry-name prefix of the data entries ("compounds").
AQUAGUI_EXPORT extern const wxString kEntryPrefix;

/// Reader error texts (untranslated; the caller shows them).
inline constexpr const char* kNoEntries = "No entries found";
inline constexpr const char* kStructureWrong = "File structure wrong";
inline constexpr const char* kChecksumWrong = "Checksum wrong";
inline constexpr const char* kInvalidData = "Invalid compound data";

/// Bounds of what a reader takes in.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} * 1024 * 1024;
/// All data entries together, inflated. A compound takes some 250 bytes, so
/// this holds some 4000 of them. The XML parser's time grows with the square
/// of its longest piece of markup (a start tag with its attributes, a
/// comment), whose length this bounds too: any document within it is read in
/// a few seconds.
inline constexpr std::size_t kMaxDataBytes = std::size_t{1} * 1024 * 1024;
inline constexpr std::size_t kMaxChecksumBytes = 4096; ///< one checksum entry
inline constexpr std::size_t kMaxEntries = 4096;

/// One archive entry the reader took in: its name and its bytes.
/// `complete` is false when the entry could not be read to its end intact
/// (damaged data, a failed CRC, cut short).
struct CompoundFileEntry {
    wxString name;
    std::string bytes;
    bool complete = false;
};

/// The outcome of reading a compound file: success, or one of the error texts.
struct CompoundFileResult {
    bool success = false;
    std::string error; ///< empty on success
};

/// A new document: root "compounds" holding one "compound" element per
/// selection position, in order, for the compound at that position.
/// Throws std::out_of_range for a position outside the list, and
/// std::invalid_argument (naming the field and the position) for a text
/// that is not UTF-8 or holds a character an XML document can't carry
/// (control characters other than tab and line ends, U+FFFE, U+FFFF), which
/// could never be read back.
AQUAGUI_EXPORT std::unique_ptr<wxXmlDocument> CreateCompoundsDocument(const std::vector<DBObjects::Compound>& compounds,
                                                                      const wxArrayInt& selections);

/// Adds the nine attributes of the compound at `position` to `element`, in
/// the file's order. Throws as CreateCompoundsDocument does.
AQUAGUI_EXPORT void WriteCompoundAttributes(const std::vector<DBObjects::Compound>& compounds, int position,
                                            wxXmlNode* element);

/// Writes the compound file of the selected compounds to `path`: through a
/// temporary file in the same folder, renamed over the target only when it
/// is complete, so a failed write leaves an existing file as it was. False
/// when the file could not be written; throws as CreateCompoundsDocument
/// does (and then touches no file).
AQUAGUI_EXPORT bool WriteCompoundFile(const wxString& path, const std::vector<DBObjects::Compound>& compounds,
                                      const wxArrayInt& selections);

/// Reads a compound file from `stream`: data entries are those whose name
/// starts with `prefix` (case-sensitive), checksum entries the others whose
/// name starts with "checksum"; other entries are ignored. On success every
/// data entry's document is appended to `documents` in archive order (each
/// with a root element); on failure `documents` is left as it was and the
/// error is kNoEntries (not a zip archive, no entries, an unreadable
/// stream), kStructureWrong (no data entry, unequal numbers of data and
/// checksum entries, beyond the bounds above), kChecksumWrong (see
/// VerifyCompoundFileChecksums) or kInvalidData (a verified entry that is not
/// a well-formed document, or one with a document type declaration).
AQUAGUI_EXPORT CompoundFileResult ReadCompoundFile(const wxString& prefix, wxInputStream& stream,
                                                   std::vector<std::unique_ptr<wxXmlDocument>>& documents);

/// True when every data entry matches its own checksum entry, the checksum
/// text (ChecksumCalculator::MD5) of its bytes being exactly (case counts)
/// the checksum entry's bytes. An archive of fewer than 3 entries in all
/// compares its one data entry with its one checksum entry, whatever their
/// names; otherwise data entry prefix + n + ".dat" is compared with
/// "checksum" + n + ".dat" for n = 1, 2, ... up to the first n without a
/// data entry, and any data entry left over (off the numbering, a duplicate
/// name) fails the verification: no data entry is ever read unverified.
AQUAGUI_EXPORT bool VerifyCompoundFileChecksums(const wxString& prefix,
                                                const std::vector<CompoundFileEntry>& dataEntries,
                                                const std::vector<CompoundFileEntry>& checksumEntries,
                                                std::size_t totalEntries);

/// The position of the first entry named prefix + number + ".dat", or
/// entries.size() when there is none.
AQUAGUI_EXPORT std::size_t FindNumberedEntry(const std::vector<CompoundFileEntry>& entries, const wxString& prefix,
                                             unsigned number);

} // namespace aquagui::compounds
