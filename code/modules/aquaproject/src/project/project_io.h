#pragma once
// The project storage codec: what the documents of the stored forms share
// (limits, text conversions, ids, tree helpers). Reading lives in
// aquacommon/xml_parse.h, writing in xml_writer.h, the byte sinks and zlib blocks in
// byte_sinks.h. Internal to the library; the model knows nothing of it.
#include <aquacommon/int_text.h>
#include <aquacommon/utf8.h>

#include <wx/string.h>

#include <cstddef>
#include <string>

class wxXmlDocument;
class wxXmlNode;

namespace aquaproject::projectio {

/// Largest document (inflated or read from an archive entry) the loaders
/// accept; larger input is refused rather than read into memory.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{512} * 1024 * 1024;

using aquacommon::FromUtf8;
using aquacommon::IntText;
using aquacommon::Utf8;

/// A whole 32-bit decimal number (optional sign, nothing else); false otherwise.
bool ParseId(const wxString& text, long& id);

/// A document with a root element `rootName` holding nothing yet.
wxXmlNode* NewRoot(wxXmlDocument& doc, const char* rootName);
/// The first element child of `node`, or null.
wxXmlNode* FirstElementChild(const wxXmlNode* node);

} // namespace aquaproject::projectio
