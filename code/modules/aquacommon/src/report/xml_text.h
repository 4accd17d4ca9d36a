#pragma once
// A toolkit XML tree written as UTF-8 text, byte for byte what a new
// wxXmlDocument holding the tree writes with Save(stream, indentStep) (but
// for characters XML does not take, see AppendXmlDocumentText), but
// straight into one byte string: the report's stylesheet step reads the
// text as UTF-8 bytes, so the wide string and the stream the toolkit's
// writer goes through would only be copies.
#include <aquacommon/aquacommon_export.h>

#include <string>

class wxXmlNode;

namespace aquacommon::report {

/// Appends the declaration and the tree below root to out. A character
/// XML does not take (a control character but tab and the line ends,
/// U+FFFE, U+FFFF) is written as U+FFFD, so that the text stays a document
/// (a project's texts may hold them). False, with out unspecified, when a
/// text holds a character UTF-8 can't encode (a lone surrogate or beyond
/// U+10FFFF). The tree is walked without recursion.
/// Exported for the library's tests only.
AQUACOMMON_EXPORT bool AppendXmlDocumentText(const wxXmlNode& root, int indentStep, std::string& out);

} // namespace aquacommon::report
