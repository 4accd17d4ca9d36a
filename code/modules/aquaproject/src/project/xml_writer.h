#pragma once
// Writing project documents from the toolkit's XML tree. Internal to the library.
#include <string>

class wxXmlDocument;

namespace aquaproject::projectio {

class ChunkSink;

/// Writes the document byte for byte as the toolkit's writer does with an
/// indentation of 2, handing the bytes to `sink` in pieces as they are made.
/// Every node of the tree is written; what only the toolkit's writer can
/// write (raw text, another file encoding or line end, a document type)
/// makes the sink start again and take the toolkit's bytes. False, with
/// nothing complete in the sink, when the document can't be written
/// faithfully: a text holding a character without a UTF-8 form or one no
/// XML document can carry (control characters other than tab, line feed and
/// carriage return; U+FFFE, U+FFFF), or a sink that refused its bytes. The
/// toolkit would write such a document broken and report success.
bool WriteXml(const wxXmlDocument& doc, ChunkSink& sink);

/// The same into `bytes` (replaced); false as above, `bytes` then empty.
bool WriteXml(const wxXmlDocument& doc, std::string& bytes);

} // namespace aquaproject::projectio
