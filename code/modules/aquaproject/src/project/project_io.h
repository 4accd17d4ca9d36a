#pragma once
// Byte-level helpers of the project documents: ids, UTF-8, untrusted XML,
// zlib blocks and checked file writes. Internal to the library.
#include <wx/string.h>

#include <cstddef>
#include <string>

class wxXmlDocument;
class wxXmlNode;

namespace projectio {

/// Largest document (inflated or read from an archive entry) the loaders
/// accept; larger input is refused rather than read into memory.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{512} * 1024 * 1024;

std::string Utf8(const wxString& s);
wxString FromUtf8(const std::string& s);

/// The decimal text of `id` as a 32-bit number (what "%d" gives).
wxString IdText(long id);

/// A whole 32-bit decimal number (optional sign, nothing else); false otherwise.
bool ParseId(const wxString& text, long& id);

/// Parses UTF-8 XML bytes into `doc`, building the same tree as the toolkit's
/// own loader. Documents carrying a DOCTYPE, and documents holding a zero byte
/// (UTF-16, which could hide one), are refused, so no entity is ever declared,
/// expanded or fetched. Quiet: a failure only returns false.
bool ParseXml(const char* data, std::size_t size, wxXmlDocument& doc);
/// The document byte for byte as the toolkit's writer produces it, indented
/// by 2; false when it cannot be written.
bool WriteXml(const wxXmlDocument& doc, std::string& bytes);
/// A document with a root element `rootName` holding nothing yet.
wxXmlNode* NewRoot(wxXmlDocument& doc, const char* rootName);
/// The first element child of `node`, or null.
wxXmlNode* FirstElementChild(const wxXmlNode* node);

/// zlib stream (RFC 1950 header) at the default level.
bool Deflate(const std::string& in, std::string& out);
/// Inflates a zlib or gzip stream that must end within `size`; fails for
/// damaged or truncated data and when the output would exceed `limit`.
bool Inflate(const char* data, std::size_t size, std::size_t limit, std::string& out);

/// Writes the bytes to the file (replacing it); false when anything failed.
bool WriteFile(const wxString& path, const std::string& bytes);

} // namespace projectio
