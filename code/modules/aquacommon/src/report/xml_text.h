#pragma once
// A toolkit XML tree written as UTF-8 text, byte for byte what a new
// wxXmlDocument holding the tree writes with Save(stream, indentStep) (but
// for characters XML does not take, see AppendXmlDocumentText), but
// straight into one byte string. The report's stylesheets once read a
// part's tree so; they now read the tree handed over as it is, and this
// text, read by the XML parser, is what the tests hold that to.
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
