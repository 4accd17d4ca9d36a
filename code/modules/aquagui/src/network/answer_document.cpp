#include "network/answer_document.h"

#include <aquacommon/xml_parse.h>

#include <exception>
#include <fstream>
#include <new>
#include <string>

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

size_t AnswerBuffer::OnSysWrite(const void* data, size_t size) {
    try {
        m_bytes.append(static_cast<const char*>(data), size);
    } catch (const std::exception&) {
        // An answer that memory can't hold ends its transfer as failed.
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    return size;
}

bool ReadAnswerDocument(const AnswerBuffer& answer, wxXmlDocument& document) {
    if (answer.Bytes().empty()) return false;
    return ReadAnswerDocument(answer.Bytes().data(), answer.Bytes().size(), document);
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
