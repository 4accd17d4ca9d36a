/*
 * Exports chosen compounds to a zip archive of XML data with MD5 checksums, and reads such
 * archives back into XML documents. Writing goes from records to XML attributes, to a document, to
 * text, to an archive, all in memory, so the target file is touched only by the last step. Reading
 * loads the stream into memory within fixed limits, sorts the zip entries into data and checksum
 * entries, compares the two and only then parses the data. Writing reports a record it can't
 * express by an exception and a failed step by false; reading reports a bad file through its
 * result.
 */
#include <aquagui/compounds/compound_file.h>

#include <aquacommon/checksum.h>
#include <aquacommon/save_to_zip.h>
#include <aquaproject/chemistry/compounds_importer.h>
#include <aquashared/number_converter.h>
#include <aquadata/file_replacement.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include "string_output.h"

namespace aquagui::compounds {

const wxString kEntryPrefix = wxS("compounds");

namespace {

const wxString kChecksumPrefix = wxS("checksum");

// The pKa is written for files: '.' whatever the user's locale, never grouped.
const NumberConverter kFileNumbers(false, '.', ',');

// Characters of the XML 1.0 Char production.
bool IsXmlChar(wxUniChar c) {
    const auto v = c.GetValue();
    // Left out are the control characters below 0x20 other than these three, the surrogates 0xD800
    // to 0xDFFF, and 0xFFFE and 0xFFFF. So 0x0B fails all the tests, while 0x1F600 passes the last
    // one.
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

// The record's UTF-8 text as a document text; throws when it has no such
// form. The message names the list position, not the text: the text is
// exactly what can't be shown.
wxString DocumentText(const std::string& text, int position, const char* what) {
    const wxString converted = wxString::FromUTF8(text.data(), text.size());
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so an empty result is a
    // failure unless the text itself was empty.
    bool ok = converted.length() > 0 || text.empty();
    for (auto it = converted.begin(); ok && it != converted.end(); ++it) ok = IsXmlChar(*it);
    if (!ok)
        throw std::invalid_argument("The " + std::string(what) + " of the compound at position " +
                                    std::to_string(position) + " of the list can't be written to a compound file.");
    return converted;
}

wxString Decimal(int value) { return wxString::FromAscii(std::to_string(value).c_str()); }

std::string ChecksumText(const std::string& bytes) {
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5)->CalculateChecksum(in).utf8_string();
}

// A file over its limit ends the reading at once; a damaged entry is kept and marked, and fails
// later in the checksum comparison.
enum class ReadOutcome { Complete, Damaged, TooLarge };

// Reads the current zip entry whole; Damaged when its data or CRC fails or it
// ends early, TooLarge when it holds more than `limit` bytes.
ReadOutcome ReadEntry(wxZipInputStream& zip, std::size_t limit, std::string& out) {
    out.clear();
    char chunk[65536];
    while (true) {
        zip.Read(chunk, sizeof chunk);
        const std::size_t n = zip.LastRead();
        // Tested before appending, so `out` never grows past the limit. With a limit of 100, an
        // entry of exactly 100 bytes passes and one of 101 does not.
        if (out.size() + n > limit) return ReadOutcome::TooLarge;
        out.append(chunk, n);
        // The last read can deliver bytes and reach the end at the same time, so the end is tested
        // after the append.
        if (zip.GetLastError() == wxSTREAM_EOF) return ReadOutcome::Complete;
        // A read that brings nothing without reporting the end would otherwise repeat forever.
        if (!zip.IsOk() || n == 0) return ReadOutcome::Damaged;
    }
}

// The whole stream, at most `limit` bytes.
ReadOutcome ReadStream(wxInputStream& stream, std::size_t limit, std::string& out) {
    out.clear();
    char chunk[65536];
    while (true) {
        stream.Read(chunk, sizeof chunk);
        const std::size_t n = stream.LastRead();
        if (out.size() + n > limit) return ReadOutcome::TooLarge;
        out.append(chunk, n);
        if (stream.Eof() || stream.GetLastError() == wxSTREAM_EOF) return ReadOutcome::Complete;
        if (!stream.IsOk() || n == 0) return ReadOutcome::Damaged;
    }
}

CompoundFileResult Failure(const char* text) { return {false, text}; }

} // namespace

// `position` indexes `compounds`: a list of 3 takes 0 to 2, anything else throws
// std::out_of_range. A text the file can't hold throws std::invalid_argument, by which time
// `element` may already carry some attributes, so the caller has to drop it.
void WriteCompoundAttributes(const std::vector<DBObjects::Compound>& compounds, int position, wxXmlNode* element) {
    if (position < 0 || static_cast<std::size_t>(position) >= compounds.size())
        throw std::out_of_range("No compound at position " + std::to_string(position) + " of the list.");
    const DBObjects::Compound& c = compounds[static_cast<std::size_t>(position)];
    element->AddAttribute(wxS("name"), DocumentText(c.name, position, "name"));
    element->AddAttribute(wxS("formula"), DocumentText(c.formula, position, "formula"));
    element->AddAttribute(wxS("baseElement"), DocumentText(c.baseElement, position, "base element"));
    element->AddAttribute(wxS("pka"), wxString::FromAscii(kFileNumbers.ToScientificString(c.pka, 16).c_str()));
    element->AddAttribute(wxS("valency"), Decimal(c.valency));
    element->AddAttribute(wxS("oxidationNrCommon"), Decimal(c.oxidationNrCommon));
    element->AddAttribute(wxS("conjugate"), Decimal(c.conjugate));
    element->AddAttribute(wxS("ionicCharge"), Decimal(c.ionicCharge));
    element->AddAttribute(wxS("category"), DocumentText(c.category, position, "category"));
}

// Elements follow the order of `selections`; a position listed twice is written twice, and an
// empty selection gives a root without children.
std::unique_ptr<wxXmlDocument> CreateCompoundsDocument(const std::vector<DBObjects::Compound>& compounds,
                                                       const wxArrayInt& selections) {
    auto document = std::make_unique<wxXmlDocument>();
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("compounds"));
    // From here the document owns the root and, through it, the elements appended below, so an
    // exception in the loop frees them all.
    document->SetRoot(root);
    wxXmlNode* last = nullptr;
    for (const int position : selections) {
        // Owned here until it hangs in the tree, because WriteCompoundAttributes may throw before
        // that.
        auto element = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, wxS("compound"));
        WriteCompoundAttributes(compounds, position, element.get());
        // Appended after the previous element directly: AddChild walks the
        // whole list each time.
        if (last)
            root->InsertChildAfter(element.get(), last);
        else
            root->AddChild(element.get());
        // Ownership is given up only after the root has taken the element; `last` then merely
        // points into the tree.
        last = element.release();
    }
    return document;
}

// Returns false at the first step that fails. The exceptions of WriteCompoundAttributes pass
// through, and they come before the target file is touched.
bool WriteCompoundFile(const wxString& path, const std::vector<DBObjects::Compound>& compounds,
                       const wxArrayInt& selections) {
    const std::unique_ptr<wxXmlDocument> document = CreateCompoundsDocument(compounds, selections);
    std::string text;
    {
        // The inner block ends the stream before `text` is read below, so nothing is still writing
        // to it then.
        aquagui_detail::StringOutput out(text);
        if (!document->Save(out, 2)) return false;
    }
    wxMemoryOutputStream xml;
    if (!xml.WriteAll(text.data(), text.size())) return false;
    SaveToZip zip(xml, kEntryPrefix, wxString());
    wxMemoryOutputStream archive;
    if (!zip.Save(archive)) return false;
    // The view passed on borrows this buffer, so `archive` must live until the replacement is
    // done. Its size comes from the archive's length, not from the buffer's capacity.
    const wxStreamBuffer* buffer = archive.GetOutputStreamBuffer();
    return aquadata::ReplaceFileContent(std::filesystem::path(path.utf8_string()),
                                        std::string_view(static_cast<const char*>(buffer->GetBufferStart()),
                                                         static_cast<std::size_t>(archive.GetLength())));
}

// Prefix "compounds" and number 2 look for "compounds2.dat". Without a match the result is
// entries.size(), which a caller must rule out before using it as an index.
std::size_t FindNumberedEntry(const std::vector<CompoundFileEntry>& entries, const wxString& prefix, unsigned number) {
    const wxString name = prefix + wxString::Format("%u.dat", number);
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const CompoundFileEntry& entry) { return entry.name == name; });
    return static_cast<std::size_t>(it - entries.begin());
}

// Archives of one or two entries are checked as a single pair whatever the entries are called;
// larger ones pair prefix1.dat with checksum1.dat and so on, up to the first number without data.
// `totalEntries` counts the entries of other names too, so one pair plus a foreign entry already
// needs numbered names.
bool VerifyCompoundFileChecksums(const wxString& prefix, const std::vector<CompoundFileEntry>& dataEntries,
                                 const std::vector<CompoundFileEntry>& checksumEntries, std::size_t totalEntries) {
    if (dataEntries.empty() || checksumEntries.empty()) return false;
    const auto matches = [](const CompoundFileEntry& data, const CompoundFileEntry& checksum) {
        // The checksum entry must hold exactly the computed text: an added line break or another
        // letter case fails.
        return data.complete && checksum.complete && ChecksumText(data.bytes) == checksum.bytes;
    };
    std::vector<bool> verified(dataEntries.size(), false);
    if (totalEntries < 3) {
        if (!matches(dataEntries.front(), checksumEntries.front())) return false;
        verified.front() = true;
    } else {
        // Each entry's position by name, the first of a name as
        // FindNumberedEntry finds it: looked up, not searched for each number.
        const auto positions = [](const std::vector<CompoundFileEntry>& entries) {
            std::map<wxString, std::size_t> byName;
            // emplace keeps the first entry of a name. A second data entry of the same name is
            // therefore never marked as verified and the file is refused.
            for (std::size_t i = 0; i < entries.size(); ++i) byName.emplace(entries[i].name, i);
            return byName;
        };
        const std::map<wxString, std::size_t> data = positions(dataEntries);
        const std::map<wxString, std::size_t> checksums = positions(checksumEntries);
        // With compounds1.dat and compounds3.dat the loop stops at 2, entry 3 stays unmarked and
        // the last test refuses the file.
        for (unsigned n = 1;; ++n) {
            const auto d = data.find(prefix + wxString::Format("%u.dat", n));
            if (d == data.end()) break;
            const auto c = checksums.find(kChecksumPrefix + wxString::Format("%u.dat", n));
            if (c == checksums.end() || !matches(dataEntries[d->second], checksumEntries[c->second])) return false;
            verified[d->second] = true;
        }
    }
    // Whatever the numbering left out would otherwise be read unverified.
    return std::all_of(verified.begin(), verified.end(), [](bool v) { return v; });
}

namespace {

// `documents` is added to only after the last entry has been parsed, so a file refused on the way
// adds nothing to it.
CompoundFileResult ReadCompoundFileUnguarded(const wxString& prefix, wxInputStream& stream,
                                             std::vector<std::unique_ptr<wxXmlDocument>>& documents) {
    // The toolkit logs what it finds wrong with an archive; the result says it.
    const wxLogNull quiet;

    std::string archive;
    switch (ReadStream(stream, kMaxFileBytes, archive)) {
    case ReadOutcome::Complete: break;
    case ReadOutcome::TooLarge: return Failure(kStructureWrong);
    case ReadOutcome::Damaged: return Failure(kNoEntries);
    }
    if (archive.empty()) return Failure(kNoEntries);

    // The memory stream reads straight from `archive`, which must stay unchanged while `zip` is in
    // use.
    wxMemoryInputStream in(archive.data(), archive.size());
    wxZipInputStream zip(in, wxConvUTF8);
    if (!zip.IsOk() || zip.GetTotalEntries() <= 0) return Failure(kNoEntries);

    // Entry names are only compared with the prefixes, never used as paths.
    std::vector<CompoundFileEntry> dataEntries;
    std::vector<CompoundFileEntry> checksumEntries;
    std::size_t totalEntries = 0;
    std::size_t dataBytes = 0;
    std::unique_ptr<wxZipEntry> entry;
    while (entry.reset(zip.GetNextEntry()), entry != nullptr) {
        // Entries of other names count as well, so they can't stretch the loop past the limit.
        if (++totalEntries > kMaxEntries) return Failure(kStructureWrong);
        const wxString name = entry->GetInternalName();
        const bool isData = name.StartsWith(prefix);
        if (!isData && !name.StartsWith(kChecksumPrefix)) continue;
        CompoundFileEntry read;
        read.name = name;
        // The data entries share one allowance: were it 100 bytes and 60 already read, the next
        // could have 40. The subtraction can't wrap, since ReadEntry never stores more than it is
        // allowed. Each checksum entry has its own limit.
        const std::size_t limit = isData ? kMaxDataBytes - dataBytes : kMaxChecksumBytes;
        const ReadOutcome outcome = ReadEntry(zip, limit, read.bytes);
        if (outcome == ReadOutcome::TooLarge) return Failure(kStructureWrong);
        // A damaged entry is not refused here; its flag makes the comparison fail, so the result
        // is kChecksumWrong.
        read.complete = outcome == ReadOutcome::Complete;
        if (isData) {
            // The size is taken before the move on the next line gives the bytes away.
            dataBytes += read.bytes.size();
            dataEntries.push_back(std::move(read));
        } else {
            checksumEntries.push_back(std::move(read));
        }
    }
    if (totalEntries == 0) return Failure(kNoEntries);

    if (dataEntries.empty() || dataEntries.size() != checksumEntries.size()) return Failure(kStructureWrong);
    if (!VerifyCompoundFileChecksums(prefix, dataEntries, checksumEntries, totalEntries))
        return Failure(kChecksumWrong);

    std::vector<std::unique_ptr<wxXmlDocument>> read;
    for (const CompoundFileEntry& data : dataEntries) {
        wxMemoryInputStream bytes(data.bytes.data(), data.bytes.size());
        try {
            read.push_back(CompoundsImporter::ReadDocument(bytes));
        } catch (const std::runtime_error&) {
            // The documents parsed so far are dropped along with `read`.
            return Failure(kInvalidData);
        }
    }
    for (auto& document : read) documents.push_back(std::move(document));
    return {true, std::string()};
}

} // namespace

CompoundFileResult ReadCompoundFile(const wxString& prefix, wxInputStream& stream,
                                    std::vector<std::unique_ptr<wxXmlDocument>>& documents) {
    // Running out of memory on a file is a file that could not be read, not
    // an exception for the dialog that imports it.
    try {
        return ReadCompoundFileUnguarded(prefix, stream, documents);
    } catch (const std::bad_alloc&) {
        return Failure(kInvalidData);
    }
}

} // namespace aquagui::compounds
