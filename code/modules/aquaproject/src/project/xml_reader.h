#pragma once
// Reading project documents into the toolkit's XML tree. Internal to the library.
#include <cstddef>

class wxXmlDocument;

namespace aquaproject::projectio {

/// What a document may build in memory: this many times its size in bytes,
/// plus kTreeAllowanceBytes. A tree of ordinary toolkit nodes takes about
/// 13 times the bytes of the detail elements it is read from; a flood of
/// tiny elements (`<a/>`, a node of some 200 bytes per 4 bytes of input)
/// far more, and is refused instead of taking gigabytes.
inline constexpr std::size_t kTreeBudgetFactor = 24;
inline constexpr std::size_t kTreeAllowanceBytes = std::size_t{1} << 20;

enum class ParseResult {
    Read,       ///< the document is in the tree
    NotXml,     ///< malformed, or refused as untrusted (see ParseXml)
    OverBudget, ///< well formed so far, but it would build more than its budget
};

/// Parses UTF-8 XML bytes into `doc`: a tree of ordinary toolkit nodes, the
/// same tree the toolkit's own loader builds (line numbers included).
/// Documents carrying a DOCTYPE, and documents holding a zero byte (UTF-16,
/// which could hide one), are refused, so no entity is ever declared,
/// expanded or fetched; so are documents nested deeper than 1024 elements
/// (trees are freed, copied and written by recursion). Quiet: failures are
/// only reported by the result; `doc` is changed only when the result is
/// Read. An allocation failure within the budget passes as std::bad_alloc.
ParseResult ParseXml(const char* data, std::size_t size, wxXmlDocument& doc);

} // namespace aquaproject::projectio
