// Controls that keep their texts untranslated and show them translated: with
// and without the German test catalogue, suffixes, tool tips, the search
// control's width and the notebook's kept titles.
#include <aquagui/controls/dv_localizable_controls.h>

#include "controls_fixture.h"
#include "demo_panel_fixture.h"

#include <gtest/gtest.h>

#include <wx/statbox.h>
#include <wx/tooltip.h>

namespace {

using guitest::ControlsFixture;
using guitest::GermanTranslations;

// Adds nothing to ControlsFixture; the tests take panel and sizer from it and get a suite name of
// their own.
class LocalizableControls : public ControlsFixture {};

// The controls are built without a catalogue, localised under the German one and localised again
// once it is gone. Coming back to English works only if a control keeps its source text:
// "Berechnen" is no key that could lead back to "Calculate".
TEST_F(LocalizableControls, TextsFollowTheCatalogue) {
    auto* button = new DvButton(panel, wxID_ANY, wxS("Calculate"));
    button->SetToolTip(wxS("Feed flow"));
    auto* radio = new DvRadioButton(panel, wxID_ANY, wxS("Recovery"));
    auto* text = new DvStaticText(panel, wxID_ANY, wxS("Flow"), wxS(":"));
    auto* box = new DvStaticBoxSizer(wxVERTICAL, panel, wxS("Feed"));
    sizer->Add(box); // owned by the panel's sizer
    // The defaults are spelled out only to reach the last argument, the tool-tip text that check()
    // compares with bitmapTip.
    auto* bitmapButton = new DvBitmapButton(panel, wxID_ANY, wxBitmap(8, 8), nullptr, wxDefaultPosition, wxDefaultSize,
                                            0, wxDefaultValidator, wxButtonNameStr, wxS("Membrane"));
    // This text has no entry in the catalogue, so the same "No such text:" is expected in both
    // languages.
    auto* untranslated = new DvStaticText(panel, wxID_ANY, wxS("No such text"), wxS(":"));
    auto localizeAll = [&] {
        for (auto* control : {button}) control->Localize("");
        radio->Localize("");
        text->Localize("");
        box->Localize("");
        bitmapButton->Localize("");
        untranslated->Localize("");
    };
    struct Expect {
        const char* name;
        bool german;
        const wchar_t* button;
        const wchar_t* buttonTip;
        const wchar_t* radio;
        const wchar_t* text;
        const wchar_t* box;
        const wchar_t* bitmapTip;
    };
    const Expect english{"no catalogue", false,    L"Calculate", L"Feed flow",
                         L"Recovery",    L"Flow:", L"Feed",      L"Membrane"};
    const Expect german{"German",    true,           L"Berechnen", L"Zulaufstrom",
                        L"Ausbeute", L"Durchfluss:", L"Zulauf",    L"Membran"};
    // ASSERT_NE returns from the enclosing function, here the lambda, so a missing tool tip ends
    // this check but not the whole test. It also needs the lambda to return void.
    auto check = [&](const Expect& e) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(button->GetLabel(), e.button);
        ASSERT_NE(button->GetToolTip(), nullptr);
        EXPECT_EQ(button->GetToolTip()->GetTip(), e.buttonTip);
        EXPECT_EQ(radio->GetLabel(), e.radio);
        EXPECT_EQ(text->GetLabel(), e.text) << "the suffix is never translated";
        EXPECT_EQ(box->GetStaticBox()->GetLabel(), e.box);
        ASSERT_NE(bitmapButton->GetToolTip(), nullptr);
        EXPECT_EQ(bitmapButton->GetToolTip()->GetTip(), e.bitmapTip);
        EXPECT_EQ(untranslated->GetLabel(), wxS("No such text:"));
    };
    // No Localize has run yet: the constructors alone must show the texts, with "Flow" and ":"
    // already joined to "Flow:".
    check(english);
    {
        // German holds only while this object lives. The block ends it before the last
        // localizeAll().
        GermanTranslations catalogue;
        ASSERT_TRUE(catalogue.Ok());
        localizeAll();
        check(german);
    }
    localizeAll();
    check(english);
}

TEST_F(LocalizableControls, StaticTextSuffixAndToolTip) {
    GermanTranslations catalogue;
    ASSERT_TRUE(catalogue.Ok());
    // Built while the catalogue is active, so the label is "Durchfluss:" at once, without a
    // Localize call.
    auto* text = new DvStaticText(panel, wxID_ANY, wxS("Flow"), wxS(":"));
    EXPECT_EQ(text->GetToolTip(), nullptr) << "an empty tool tip gives none";
    // Only stores the new suffix. The label keeps ":" until something rebuilds it from text and
    // suffix.
    text->SetSuffix(wxS(" ="));
    EXPECT_EQ(text->GetLabel(), wxS("Durchfluss:")) << "the suffix shows from the next Localize";
    text->Localize("");
    EXPECT_EQ(text->GetLabel(), wxS("Durchfluss ="));
    // Replaces the kept source text and rebuilds the label straight away: "Recovery" becomes
    // "Ausbeute", followed by the suffix " =" set above.
    text->SetLabelText(wxS("Recovery"));
    EXPECT_EQ(text->GetLabel(), wxS("Ausbeute ="));
    text->SetTranslatableToolTip(wxS("Feed"));
    ASSERT_NE(text->GetToolTip(), nullptr);
    EXPECT_EQ(text->GetToolTip()->GetTip(), wxS("Zulauf"));
}

TEST_F(LocalizableControls, ButtonToolTipObjects) {
    auto* button = new DvButton(panel, wxID_ANY, wxS("Calculate"));
    button->SetToolTip(wxS("Feed"));
    // The cast picks the overload that takes a tool-tip object instead of the one that takes a
    // text.
    button->SetToolTip(static_cast<wxToolTip*>(nullptr));
    ASSERT_NE(button->GetToolTip(), nullptr) << "a null tool-tip object changes nothing";
    EXPECT_EQ(button->GetToolTip()->GetTip(), wxS("Feed"));

    GermanTranslations catalogue;
    ASSERT_TRUE(catalogue.Ok());
    // A text handed over inside a tool-tip object is translated like a plain one: "Silica" shows
    // as "Kieselsäure" before any Localize.
    button->SetToolTip(new wxToolTip(wxS("Silica")));
    ASSERT_NE(button->GetToolTip(), nullptr);
    EXPECT_EQ(button->GetToolTip()->GetTip(), wxS("Kieselsäure"));
    button->Localize("");
    EXPECT_EQ(button->GetToolTip()->GetTip(), wxS("Kieselsäure")) << "the kept text is the untranslated one";
}

// A hint widens the control's minimum size to the measured text plus 60 device-independent pixels.
// At 100 % scaling a hint 100 pixels wide gives 160.
TEST_F(LocalizableControls, SearchControlFitsItsHint) {
    auto* search = new DvSearchControl(panel, wxID_ANY);
    sizer->Add(search);
    panel->Layout();
    // The reference for the empty hint, which must not shrink the control to the bare 60 pixels.
    const wxSize before = search->GetMinSize();
    search->SetHint(wxString());
    EXPECT_EQ(search->GetMinSize(), before) << "an empty hint leaves the size";
    const wxString hint = wxS("Search the resins");
    search->SetHint(hint);
    // FromDIP scales the 60 with the display, so the sum is compared in real pixels and holds on
    // high-resolution screens too.
    EXPECT_EQ(search->GetMinSize().GetWidth(), search->GetTextExtent(hint).GetWidth() + search->FromDIP(60));

    GermanTranslations catalogue;
    ASSERT_TRUE(catalogue.Ok());
    search->SetToolTip(wxS("Feed"));
    ASSERT_NE(search->GetToolTip(), nullptr);
    EXPECT_EQ(search->GetToolTip()->GetTip(), wxS("Zulauf"));
    EXPECT_EQ(search->GetHint(), hint) << "the hint is shown as given";
}

// The notebook keeps untranslated titles by page index, so adding and deleting pages must change
// titles and pages together.
TEST_F(LocalizableControls, NotebookKeepsTitlesOfAddedPages) {
    auto* book = new DvNotebook(panel, wxID_ANY, wxS("Options"));
    sizer->Add(book, 1, wxEXPAND);
    for (const wchar_t* title : {L"Feed", L"Membrane", L"Recovery"}) book->AddPage(new wxPanel(book), title);
    panel->Layout();
    // With three pages the valid indexes are 0 to 2. Both 5 and 3, the first one past the end,
    // must be refused without touching pages or titles.
    EXPECT_FALSE(book->DeletePage(5));
    EXPECT_FALSE(book->RemovePage(3));
    EXPECT_EQ(book->GetPageCount(), 3u);
    {
        GermanTranslations catalogue;
        ASSERT_TRUE(catalogue.Ok());
        book->Localize("");
        EXPECT_EQ(book->GetPageText(0), wxS("Zulauf"));
        EXPECT_EQ(book->GetPageText(2), wxS("Ausbeute"));
        // Removes "Membrane", so "Recovery" moves from index 2 to 1. Had its title stayed behind
        // in the kept list, the next Localize would label page 1 "Membran".
        EXPECT_TRUE(book->DeletePage(1));
        book->Localize("");
        EXPECT_EQ(book->GetPageText(1), wxS("Ausbeute")) << "the titles moved with the pages";
    }
    // An emptied notebook refuses even index 0 but still takes new pages. The catalogue is gone by
    // now, so the new title stays "Feed".
    EXPECT_TRUE(book->DeleteAllPages());
    EXPECT_EQ(book->GetPageCount(), 0u);
    EXPECT_FALSE(book->DeletePage(0));
    book->AddPage(new wxPanel(book), wxS("Feed"));
    book->Localize("");
    EXPECT_EQ(book->GetPageText(0), wxS("Feed"));
}

// The control is built under the German catalogue and never localised afterwards, so the labels
// seen here are those its constructor sets.
TEST_F(LocalizableControls, AdvancedOptionsResetButton) {
    GermanTranslations catalogue;
    ASSERT_TRUE(catalogue.Ok());
    auto* options = new AdvancedInputOptions(panel, wxID_ANY, wxS("Options"));
    sizer->Add(options);
    panel->Layout();
    EXPECT_EQ(options->GetName(), wxS("panel"));
    auto* box = dynamic_cast<wxStaticBoxSizer*>(options->GetSizer());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetStaticBox()->GetLabel(), wxS("Options")) << "the box label is shown as given";
    ASSERT_EQ(box->GetItemCount(), 1u);
    // GetItem is overloaded for windows, sizers and indexes. A plain 0 could also be a null
    // pointer, so size_t{0} makes the call unambiguous.
    auto* reset = dynamic_cast<wxButton*>(box->GetItem(size_t{0})->GetWindow());
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->GetLabel(), wxS("Zurücksetzen"));
}

// A notebook re-localises the module panels among its pages.
class NotebookWithPanel : public guitest::DemoPanelFixture {};

TEST_F(NotebookWithPanel, LanguageSwitchReachesModulePanelPages) {
    auto* book = new DvNotebook(host, wxID_ANY, wxS("Design"));
    host->GetSizer()->Add(book, 1, wxEXPAND);
    // The page is a child of the notebook, while the project stays owned by the fixture and is
    // only lent to the panel.
    auto* page = new demo::DemoModulePanel(project.get(), book);
    book->AddPage(page, wxS("Feed"));
    ASSERT_TRUE(testsupport::ShowAndWait(frame));
    GermanTranslations catalogue;
    ASSERT_TRUE(catalogue.Ok());
    // One call must change two things: the tab title kept by the notebook and the label inside the
    // page, which the notebook reaches by localising the panel.
    book->Localize("us");
    EXPECT_EQ(book->GetPageText(0), wxS("Zulauf"));
    EXPECT_EQ(page->FlowLabel()->GetLabel(), wxS("Zulaufstrom:"));
}

} // namespace
