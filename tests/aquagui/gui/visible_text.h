#pragma once
// What a control really shows of its text. A single-line field, a choice or a
// label narrower than its text shows only a piece of it, and a cut number
// reads as another number ("2.500000" of "2.500000e+06"). These helpers
// measure the text's extent in the control's own font against the room the
// control gives it (its width less the toolkit's frame and padding), so a test
// can ask whether a user reads the whole text, and which number he reads.
//
//   EXPECT_TRUE(guitest::ShowsWholeText(field));
//   EXPECT_TRUE(guitest::ReadsAs(field, 2.5e6));   // "2.5e+06", not "2.500000"
//   EXPECT_TRUE(guitest::ShowsEveryTextWhole(panel));
//
// Text fields (single-line; a multi-line one wraps and counts as whole),
// choices, combo boxes, check boxes, radio buttons and static texts; other
// windows show no text here.
#include <gtest/gtest.h>

#include <wx/string.h>

class wxGrid;
class wxWindow;

namespace guitest {

/// The text the control holds: a field's value, a choice's or combo box's
/// selected entry, a label's text (without mnemonics).
wxString ControlText(const wxWindow* control);

/// The part of ControlText that the control's width shows: the whole text
/// when it fits, else the longest start of it that does (a field that is not
/// scrolled shows its text from the start).
wxString VisibleText(const wxWindow* control);

/// Success when the control shows its whole text; the failure names the
/// text, the part shown and the widths.
::testing::AssertionResult ShowsWholeText(const wxWindow* control);

/// Success when the control's visible text reads as `value`: a number (with
/// the display's decimal point and grouping) that is `value` correctly
/// rounded to the digits the text shows. "2.5e+06" and "2500000" read as
/// 2,500,000; "2.500000" and "" do not.
::testing::AssertionResult ReadsAs(const wxWindow* control, double value);

/// ShowsWholeText for every shown control with a text below `root` (root
/// included); the failure lists each control that cuts its text.
::testing::AssertionResult ShowsEveryTextWhole(const wxWindow* root);

/// Success when the grid shows every column label and every cell text whole
/// in its column and every column within the visible width of the grid and
/// of the windows around it. A column reached only by scrolling counts as
/// not shown: the desktop's scroll bars (overlay scrolling) appear only under
/// the pointer, so nothing tells that there is more. The failure names what
/// is cut.
::testing::AssertionResult ShowsEveryColumn(const wxGrid* grid);

} // namespace guitest
