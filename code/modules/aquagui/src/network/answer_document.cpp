#include "network/answer_document.h"

#include <aquacommon/xml_parse.h>

#include <fstream>
#include <new>
#include <string>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace aquagui::network {

bool ReadAnswerDocument(const char* data, std::size_t size, wxXmlDocument& document) {
    // The sites' answers use a few dozen names; one of a flood of them is
    // refused while it is read, as any answer that can't be read.
    aquacommon::XmlParseOptions options;
    options.maxNames = aquacommon::kMaxXmlNames;
    try {
        return aquacommon::ParseXml(data, size, document, options) == aquacommon::XmlParseResult::Read;
    } catch (const std::bad_alloc&) {
        // A document that memory can't hold is one that wasn't received.
        return false;
    }
}

bool ReadAnswerDocument(const wxMemoryOutputStream& answer, wxXmlDocument& document) {
    const wxStreamBuffer* buffer = answer.GetOutputStreamBuffer();
    const wxFileOffset length = answer.GetLength();
    if (!buffer || length <= 0) return false;
    return ReadAnswerDocument(static_cast<const char*>(buffer->GetBufferStart()), static_cast<std::size_t>(length),
                              document);
}

bool ReadAnswerFile(const wxString& path, std::size_t maxBytes, wxXmlDocument& document) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in) return false;
    // One byte more than allowed tells a file that is too large, whatever
    // its size said a moment ago.
    std::string bytes(maxBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (in.bad() || got > maxBytes) return false;
    bytes.resize(got);
    return ReadAnswerDocument(bytes.data(), bytes.size(), document);
}

} // namespace aquagui::network
