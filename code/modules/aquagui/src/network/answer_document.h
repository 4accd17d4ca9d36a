#pragma once
// Documents that a server sends (currency rates, data-sheet lists, error
// documents) read into the toolkit's XML tree. They go through the one reader
// of outside XML, which refuses a document nested too deep before its tree
// exists: the toolkit frees a tree by recursion, and a tree a million levels
// deep would overflow the stack.
#include <cstddef>

#include <wx/string.h>

class wxMemoryOutputStream;
class wxXmlDocument;

namespace aquagui::network {

/// Reads the bytes as a document; false when they are none that can be read
/// (malformed, carrying a document type declaration, nested too deep, using
/// more distinct names than aquacommon::kMaxXmlNames, or more than memory
/// allows). Quiet: the caller reports.
bool ReadAnswerDocument(const char* data, std::size_t size, wxXmlDocument& document);
/// The same for what a transfer wrote into memory.
bool ReadAnswerDocument(const wxMemoryOutputStream& answer, wxXmlDocument& document);
/// The same for a received file, which is read only when it holds at most
/// maxBytes; false for a larger or unreadable file.
bool ReadAnswerFile(const wxString& path, std::size_t maxBytes, wxXmlDocument& document);

} // namespace aquagui::network
