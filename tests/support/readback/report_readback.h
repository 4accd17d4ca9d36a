#pragma once
// A finished PDF read back as its reader reads it: the words each page
// shows, where they stand, and the pictures drawn on it. The words come from
// poppler (an independent reader of the document), the pictures from its
// pdftohtml. Beside the reading, the checks a reader makes with the eye:
// nothing beyond its page, nothing printed over anything else, a text found
// whole where it should stand (or cut with a visible mark), a number with
// its unit and the label it stands under.
//
// Lengths are points, y downwards from the top of the page.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace readback {

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double Width() const { return x1 - x0; }
    double Height() const { return y1 - y0; }
    double MiddleY() const { return (y0 + y1) / 2; }
};

/// A word the page shows: the reader's pieces on one line that no blank
/// parts, as one. Its text is in reading order: the letters of a
/// right-to-left word, which the reader gives where the page shows them,
/// are put back into the order they are read.
struct Word {
    std::string text;
    Box box;
    int page = 0; ///< from 1
    bool rightToLeft = false;
};

/// The words of one line of a page, from the left.
struct Line {
    Box box;
    std::vector<Word> words;
};

struct Picture {
    Box box;
    int page = 0;
};

struct Page {
    int number = 0; ///< from 1
    double width = 0, height = 0;
    std::vector<Word> pieces; ///< what the reader gave, each with its own box
    std::vector<Line> lines;  ///< from the top
    std::vector<Picture> pictures;
};

struct Document {
    std::vector<Page> pages;
    std::string title; ///< the document information's title
    std::string error; ///< why the document could not be read; empty when it was
    /// Where a page's body starts (below its header): a text that goes on
    /// on the next page goes on below it.
    double bodyTop = 0;
};

/// Reads a PDF document. The pictures are asked of pdftohtml, which gets a
/// copy of the document in `scratch` (a folder of the caller's).
Document Read(std::string_view pdf, const std::filesystem::path& scratch);

/// A word in a message: page, text and box, as "p3 'Feed' [10,20 40x9]".
std::string Describe(const Word& word);

// ---- What the eye sees ---------------------------------------------------------

/// Each word that reaches beyond its page by more than `tolerance`. The
/// reader sees what the page shows: of a word beyond its edge the letters
/// that reach onto the page, of one wholly beyond nothing (the checks of
/// texts and values find it missing).
std::vector<std::string> OutsideTheirPage(const Document& document, double tolerance = 0.5);
/// Each pair of words on a page whose boxes share more than a sliver
/// (`tolerance` across, a third of the lower one's height downwards): one
/// printed over the other. Lines of a paragraph may touch, never cover.
std::vector<std::string> OverEachOther(const Document& document, double tolerance = 0.5);
/// Each word a picture covers (more than `tolerance` of it on each side).
std::vector<std::string> UnderPictures(const Document& document, double tolerance = 1.0);

// ---- Texts ---------------------------------------------------------------------

/// Whether a text is read whole from a first word on: each of its words in
/// turn, on the same line, on the next lines of its column or at the top of
/// the next page's column, a word longer than its line going on at the start
/// of the next (a hyphen at the break is allowed). A right-to-left text is
/// read from the right. `shown` is what was read; `cut` says that the
/// reading ended on an ellipsis ("…"), the mark of a text cut on purpose.
/// `oneLine`: the text stands on one line (a page header's), it goes on
/// nowhere else.
struct Reading {
    bool whole = false;
    bool cut = false;
    std::string shown;
    std::string problem; ///< where the reading stopped and what stood there
};
Reading ReadText(const Document& document, const Word& first, std::string_view text, bool oneLine = false);

/// The first word of `text` as it stands on the line of `label` (the label's
/// words in a row), beyond the label in the text's reading direction: the
/// nearest word after the label for a left-to-right text, the farthest for a
/// right-to-left one (whose first word stands at the right end of its cell).
/// The label is looked for on the pages [firstPage, lastPage].
std::optional<Word> FirstWordBeside(const Document& document, std::string_view label, std::string_view text,
                                    int firstPage, int lastPage);
/// A text read from the word beside its label, or why not: "label not found".
Reading ReadTextBeside(const Document& document, std::string_view label, std::string_view text, int firstPage,
                       int lastPage);

/// Whether the text's first strong letter is one of a right-to-left script.
bool IsRightToLeft(std::string_view text);
/// The words of a text, split at blanks (tabs and runs of blanks alike).
std::vector<std::string> WordsOf(std::string_view text);

// ---- Numbers with units ---------------------------------------------------------

/// A number and the unit printed right after it, with what stands left of
/// it on its line (its row's label) and, in a table of many columns, the
/// heading above it.
struct Quantity {
    std::string number; ///< as printed
    double value = 0;
    int decimals = 0;
    std::string unit;
    Word numberWord, unitWord;
    std::string rowLabel; ///< the words left of it on its line that are no numbers, joined by blanks
    std::string rowFirst; ///< the first word of its line
    bool inGrid = false;  ///< other numbers stand left of it on its line
    /// In a grid: the words over its column in the nearest row above that
    /// holds words, not numbers, there (its heading's row; the lines of a
    /// wrapped heading joined by blanks)
    std::string heading;
};

/// Every number on the page followed by one of the units, with the decimal
/// separator given. A number is read as the unit converter writes one: an
/// optional sign, digits, the separator and digits, an exponent "E+308".
std::vector<Quantity> Quantities(const Page& page, const std::vector<std::string>& units, char separator);
/// A number as printed, in the decimal separator given; nothing when it is none.
std::optional<double> Number(std::string_view text, char separator, int* decimals = nullptr);

/// The lines of a page's body (below `top` points), joined into text, for messages.
std::string PageText(const Page& page, double top = 0);

} // namespace readback
