#pragma once
// Documents that a server sends (currency rates, data-sheet lists, error
// documents) read into the toolkit's XML tree. They go through the one reader
// of outside XML, which refuses a document nested too deep before its tree
// exists: the toolkit frees a tree by recursion, and a tree a million levels
// deep would overflow the stack.
#include <cstddef>
#include <string>

#include <wx/stream.h>
#include <wx/string.h>

class wxXmlDocument;

namespace aquagui::network {

/// What a transfer receives into memory. Its store grows by doubling: the
/// toolkit's memory stream grows by each block's size, and an allocator that
/// moves the block at every growth copies an answer of megabytes thousands
/// of times.
class AnswerBuffer : public wxOutputStream {
public:
    const std::string& Bytes() const { return m_bytes; }

protected:
    size_t OnSysWrite(const void* data, size_t size) override;
    wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(m_bytes.size()); }

private:
    std::string m_bytes;
};

/// Reads the bytes as a document; false when they are none that can be read
/// (malformed, carrying a document type declaration, nested too deep, using
/// more distinct names than aquacommon::kMaxXmlNames, or more than memory
/// allows). Quiet: the caller reports.
bool ReadAnswerDocument(const char* data, std::size_t size, wxXmlDocument& document);
/// The same for what a transfer wrote into memory.
bool ReadAnswerDocument(const AnswerBuffer& answer, wxXmlDocument& document);
/// The same for a received file, which is read only when it holds at most
/// maxBytes; false for a larger or unreadable file.
bool ReadAnswerFile(const wxString& path, std::size_t maxBytes, wxXmlDocument& document);

} // namespace aquagui::network
