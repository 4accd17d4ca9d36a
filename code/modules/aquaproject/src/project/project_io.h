#pragma once
// The project storage codec: what the documents of the stored forms share
// (limits, text conversions, ids, tree helpers). Reading lives in
// xml_reader.h, writing in xml_writer.h, the byte sinks and zlib blocks in
// byte_sinks.h. Internal to the library; the model knows nothing of it.
#include <wx/string.h>

#include <cstddef>
#include <string>

class wxXmlDocument;
class wxXmlNode;

namespace aquaproject::projectio {

/// Largest document (inflated or read from an archive entry) the loaders
/// accept; larger input is refused rather than read into memory.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{512} * 1024 * 1024;

std::string Utf8(const wxString& s);
wxString FromUtf8(const std::string& s);

/// The decimal text of `id` as a 32-bit number (what "%d" gives).
wxString IdText(long id);

/// A whole 32-bit decimal number (optional sign, nothing else); false otherwise.
bool ParseId(const wxString& text, long& id);

/// A document with a root element `rootName` holding nothing yet.
wxXmlNode* NewRoot(wxXmlDocument& doc, const char* rootName);
/// The first element child of `node`, or null.
wxXmlNode* FirstElementChild(const wxXmlNode* node);

} // namespace aquaproject::projectio
