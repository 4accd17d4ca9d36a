#pragma once
// A text from outside (a project's, read from an exchange file) made
// printable before a page, a picture or the document's entries see it, so
// that it costs what its place can show of it, whatever its characters.
//
// Laying a text out costs for every character it holds, and the text
// library's costs grow faster than its length with its lines and with runs
// of characters drawn with the one before them. Characters without width
// (zero-width blanks, marks) never run off a page, so no clip ends what
// they cost. The printable text keeps:
// - the first lines its place can show, the last of them ending in an
//   ellipsis (U+2026) when lines after it are left out; a place of one
//   line shows line breaks as blanks, as the PDF layer's cells do; flowing
//   text keeps its breaks and blanks, and of its characters so many, its
//   start and its end;
// - of each line (of flowing text: of each word, a run without blanks) at
//   most as many characters as its place can show, whatever their width:
//   its start and its end, so that a longer one still shows as written
//   from the end it is drawn from (left-aligned its start, right-aligned
//   its end), with an ellipsis between them, counted among the
//   characters, for what is left out;
// - whole the characters a reader sees as one (a letter and its marks, a
//   flag's two letters, an emoji sequence): a text is cut only where the
//   text library's cursor may stand, as it finds it within some 600
//   characters of the cut, so that a cut costs the same in any text. Only
//   a cluster that is cut short anyway (a letter with more marks than a
//   run holds, below) is cut inside, where a start of more characters than
//   such a run ends; any other that doesn't fit is left out whole, and so
//   is the end of one that reaches across the window (a run of some 300
//   flags and more is paired from the window's start);
// - of a run of characters drawn with the one before them (marks, joiners,
//   variation selectors) the first 512, grapheme joiners counted, and
//   after every 30 of them a U+034F COMBINING GRAPHEME JOINER, as
//   Unicode's Stream-Safe Text Format (UAX #15) does for combining marks:
//   a long text may be cut there into pieces that are measured one by one.
//   The joiner has no width and changes no character's look.
#include <aquacommon/aquacommon_export.h>

#include <wx/string.h>

#include <cstddef>

namespace aquacommon {

/// What a place can show of a text.
struct TextPlace {
    /// The most lines; 1: one line, on which line breaks show as blanks;
    /// 0: flowing text, which keeps its breaks.
    std::size_t lines;
    /// The most characters of a line, of flowing text of a word (at least
    /// 2): its first half and its last, and the ellipsis between them.
    std::size_t characters;
    /// Flowing text: the most characters in all, its first half and its
    /// last and the ellipsis between them (a table's cell shows its start, a
    /// right-aligned line its end).
    std::size_t total = 0;
};

/// A line of a page: a cell, a title of the page header. A line across the
/// widest page (A3, 1,191 points) at the smallest size a header title is
/// shrunk to (4 points) shows some 1,200 of the narrowest letters.
inline constexpr TextPlace kPageLine{1, 4096};
/// Text that flows from line to line (formatted text: a table's cell, a
/// heading): a word longer than a line of a page shows whole nowhere, and
/// a table's row shows no more than a page of its cell, some 4,000 letters
/// of the report's widest column (160 mm) at 9 points.
inline constexpr TextPlace kFlowingText{0, 4096, 4096};
/// A label of a report diagram: each stands in a place of a few lines and
/// of some hundred letters (a tank's box of 60 by 60 pixels, the feed's
/// line near the bottom of a picture of 640 by 360), laid out in one piece.
inline constexpr TextPlace kDiagramLabel{8, 128};
/// An entry of the document's metadata (title, author, creator) or of its
/// outline, shown on one line by a viewer.
inline constexpr TextPlace kDocumentEntry{1, 1024};

/// The most characters in a row that are drawn with the one before them
/// before a U+034F is put between two of them (the Stream-Safe Text
/// Format's most non-starters in a row).
inline constexpr std::size_t kMostJoiningInARow = 30;
/// The most characters drawn with the one before them and grapheme joiners
/// kept after one base character (the joiners put in too); the rest of
/// such a run is left out. A longer stack of marks reaches beyond the page
/// at 9 points and more, or its marks are drawn over each other, and the
/// text library places a run of marks in time growing with the square of
/// its length.
inline constexpr std::size_t kMostJoiningKept = 512;

/// Whether the character is drawn together with the one before it (a mark,
/// a zero-width joiner or non-joiner, a variation selector, a skin tone): a
/// text is never cut into pieces before one. U+034F, which holds such runs
/// apart, is not.
AQUACOMMON_EXPORT bool JoinsPrevious(wxUniChar c);

/// Whether the place shows the text as it is: PrintableText would give it
/// back unchanged. Reads the text without copying it.
AQUACOMMON_EXPORT bool IsPrintable(const wxString& text, const TextPlace& place);

/// The text as its place can show it (see above). A text that its place
/// shows whole, without a break on a place of one line and without a longer
/// run of joining characters, comes back as it is. Costs time linear in the
/// part of the text it keeps (and the windows around its cuts), for a place
/// of several lines in the part up to the end of its last line kept, for
/// flowing text in the text's length.
AQUACOMMON_EXPORT wxString PrintableText(const wxString& text, const TextPlace& place);

} // namespace aquacommon
