// Text controls, unit labels, the status bar and the validated fields bound
// to details, on real windows.
#include <aquagui/controls/dv_detail_container.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_text_controls.h>

#include "../aquagui_test_units.h"
#include "controls_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace F = ValidatorFlags;
using guitest::MakeDetail;
using guitest::MakeDoubleDetail;

// Fixture for tests that build a field on the shared panel, change it by typing or by Localize,
// and then read the text, the detail and the status bar. Details are locals of the tests and the
// fields keep their addresses, so a field must not be used once its detail is gone.
class TextControlsTest : public guitest::ControlsFixture {
protected:
    // The base set-up has to run first, because the handler is bound to the panel it provides. The
    // ids land in changeIds only when the event loop delivers the posted events, so a test must
    // pump events before it reads the list.
    void SetUp() override {
        ControlsFixture::SetUp();
        // Change events posted to the panel by the validated fields.
        panel->Bind(dvCHANGE_EVENT, [this](wxCommandEvent& event) {
            changeIds.push_back(event.GetId());
            // The event carries only the id of its field. A listener has to look up the new value
            // in the detail.
            EXPECT_EQ(event.GetInt(), 0);
            EXPECT_TRUE(event.GetString().empty());
        });
    }

    // An owner that commits a field on Enter (or on the validator's
    // text-enter after a focus loss), as the value rows do.
    template <class Control>
    void CommitOnEnter(Control* control) {
        // The handler does not skip the event, so Enter stops at the field and does not travel on
        // to the panel. The result of the transfer is dropped, so a test of a rejected entry looks
        // at the detail and the text instead.
        control->Bind(wxEVT_TEXT_ENTER, [control](wxCommandEvent&) { control->TransferDataFromWindow(); });
    }

    // Builds a number field on the detail, which must outlive the field's use because only its
    // address is passed. No limits are set in the config: where the detail has none either, the
    // record's own apply, such as the maximum of 999999 that ValidatedNumberFollowsTheUnitSystem
    // expects. The default of 2.5 is what SetToDefault is checked against.
    DvValidatedDoubleTextCtrl* AddDoubleField(DetailData& detail, int transferFlags = TransferFlags::FromWindow,
                                              int validatorFlags = F::Common) {
        ValidatedDoubleTextCtrlConfig config;
        config.parent = panel;
        config.id = nextId++;
        config.detail = &detail;
        config.transferFlags = transferFlags;
        config.statusBar = statusBar;
        config.validator.flags = validatorFlags;
        config.defaultValue = 2.5;
        auto* field = new DvValidatedDoubleTextCtrl(config);
        sizer->Add(field, 0, wxALL, 4);
        CommitOnEnter(field);
        return field;
    }

    // As a member it lives through the whole test body, and it is destroyed only after TearDown
    // has run.
    guitest::UnitSystemsScope units;
    std::vector<int> changeIds;
    // Counts up with each field, so that an id in changeIds names exactly one field even when a
    // test builds several.
    int nextId = 7001;
};

TEST_F(TextControlsTest, EditabilityDecidesTheBackground) {
    double value = 1.0;
    auto* field = new DvTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY,
                                 DoubleValidator(&value, DvTextCtrlFormat::Automatic, 6, 0, 0, 0, 0));
    EXPECT_FALSE(field->IsEditable());
    EXPECT_EQ(field->GetBackgroundColour(), *wxWHITE);
    field->SetEditable(true);
    EXPECT_EQ(field->GetBackgroundColour(), ValidatorColours::Input());
    // The validator's default colour follows at the next transfer: a value
    // inside the limits then gets the input colour, not the old white.
    field->SetBackgroundColour(*wxBLACK);
    // Black is neither of the two expected colours, so the next check passes only if the transfer
    // itself paints the background.
    EXPECT_TRUE(field->TransferDataToWindow());
    EXPECT_EQ(field->GetBackgroundColour(), ValidatorColours::Input());
    field->SetEditable(false);
    // The way back is checked too: a transfer after the field turned read-only must not bring the
    // input colour back.
    EXPECT_TRUE(field->TransferDataToWindow());
    EXPECT_EQ(field->GetBackgroundColour(), *wxWHITE);

    auto* plain = new DvTextCtrl(panel, wxID_ANY, wxS("text"));
    EXPECT_EQ(plain->GetBackgroundColour(), ValidatorColours::Input());
    EXPECT_FALSE(plain->TransferDataToWindow()) << "no Validator: nothing filled";
    EXPECT_EQ(plain->GetValue(), wxS("text"));
    // The style was not asked for in the constructor call above, so the control adds it itself.
    // Without it wxWidgets sends no wxEVT_TEXT_ENTER, and handlers such as the one in
    // CommitOnEnter would never run.
    EXPECT_TRUE(plain->HasFlag(wxTE_PROCESS_ENTER));
}

TEST_F(TextControlsTest, HintsAndStatusTextsStayUntranslatedAndFollowTheLanguage) {
    auto* field = new DvTextCtrl(panel, wxID_ANY);
    field->SetHint(wxS("Enter a name"));
    field->ChangeValue(wxS("Enter a name")); // where a hint is shown as text
    statusBar->SetStatusText(wxS("Ready"), 1);
    EXPECT_EQ(statusBar->GetStatusText(1), wxS("Ready"));

    // The translations stay active until the end of the test, so both calls of Localize on the
    // field run in German.
    guitest::GermanTranslations german;
    ASSERT_TRUE(german.Ok());
    // The text has to be compared with the hint in the old language, before the new hint replaces
    // it. "Enter a name" equals the old hint and is cleared, while "Plant A" further down equals
    // no hint and is kept.
    field->Localize("iso");
    EXPECT_TRUE(field->GetValue().empty()) << "a text equal to the old hint goes";
    EXPECT_EQ(field->GetHint(), wxS("Namen eingeben"));
    statusBar->Localize();
    EXPECT_EQ(statusBar->GetStatusText(1), wxS("Bereit"));

    field->ChangeValue(wxS("Plant A"));
    field->Localize("iso");
    EXPECT_EQ(field->GetValue(), wxS("Plant A")) << "a real entry stays";
}

TEST_F(TextControlsTest, UnitLabels) {
    struct Case {
        const char* name;
        std::string isoUnit;
        bool inBrackets;
        bool follows;
        const char* suffix;
        const char* unitSystem;
        std::string expect;
    };
    // Brackets go round the unit and the suffix follows them, so m3/h in "us" becomes "[gpm]:".
    // Where there is no unit text to show, brackets and suffix go as well, leaving an empty label
    // rather than "[]:". An unknown unit system also gives an empty label here, whereas the
    // validated number field throws.
    const Case cases[] = {
        {"flow in us", "m3/h", false, true, "", "us", "gpm"},
        {"in brackets with a colon", "m3/h", true, true, ":", "us", "[gpm]:"},
        {"not following the unit system", "m3/h", false, false, "", "us", guitest::kCubicPerHour},
        {"temperature in iso", guitest::kDegC, true, true, "", "iso", "[" + guitest::kDegC + "]"},
        {"n/a shows nothing", "n/a", true, true, ":", "us", ""},
        {"empty unit shows nothing", "", true, true, ":", "us", ""},
        {"unit without a label", "mg/l", true, true, "", "us", ""},
        {"unknown unit system", "m3/h", false, true, "", "imperial", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* label = new DvUnitLabel(panel, wxString::FromUTF8(c.isoUnit), c.inBrackets, c.follows,
                                      wxString::FromUTF8(c.suffix));
        label->Localize(c.unitSystem);
        EXPECT_EQ(label->GetLabel(), wxString::FromUTF8(c.expect));
        label->Destroy();
    }
    auto* label = new DvUnitLabel(panel, wxS("kPa"), false, true);
    EXPECT_EQ(label->GetLabel(), wxS("kPa")) << "iso until localised";
    // SetIsoUnit only stores the unit. A caller that changes it must call Localize afterwards, or
    // the label goes on showing the old one.
    label->SetIsoUnit(wxS("m3/h"));
    EXPECT_EQ(label->GetLabel(), wxS("kPa")) << "a new unit waits for Localize";
    label->Localize("us");
    EXPECT_EQ(label->GetLabel(), wxS("gpm"));
}

// The field shows ISO values until localised, then the panel's unit system;
// its limits come from the detail or, where the detail has none, from the
// record, converted as the value is.
TEST_F(TextControlsTest, ValidatedNumberFollowsTheUnitSystem) {
    // One gallon per minute in m3/h. ISO values are divided by it for display, so 22.71247 m3/h
    // reads 100 gpm and the minimum of 2.271247 m3/h becomes 10 gpm.
    const double gpm = 0.2271247;
    DetailData flow = MakeDoubleDetail("flow", "m3/h", 22.71247);
    // Only the minimum is set on the detail. The maximum is left out on purpose of the check
    // below, which expects 999999 m3/h from the record, divided by the same factor.
    flow.SetMinValue(2.271247);
    DvValidatedDoubleTextCtrl* field = AddDoubleField(flow);
    EXPECT_EQ(field->GetValue(), wxS("22.71247"));
    EXPECT_EQ(field->GetUnit(), wxS("m3/h"));

    field->Localize(wxS("us"));
    EXPECT_EQ(field->GetValue(), wxS("100"));
    auto* validator = dynamic_cast<DoubleValidator*>(field->GetValidator());
    ASSERT_NE(validator, nullptr);
    EXPECT_NEAR(validator->GetMinValue(), 10.0, 1e-9);
    EXPECT_NEAR(validator->GetMaxValue(), 999999.0 / gpm, 1e-6) << "the record's maximum, converted";

    // A second field on the same detail that opts out of the unit system. Its text must stay at
    // the ISO number after the same Localize call that turned the first field's text into 100.
    ValidatedDoubleTextCtrlConfig fixed;
    fixed.parent = panel;
    fixed.detail = &flow;
    fixed.followsUnitSystem = false;
    auto* isoField = new DvValidatedDoubleTextCtrl(fixed);
    isoField->Localize(wxS("us"));
    EXPECT_EQ(isoField->GetValue(), wxS("22.71247"));

    // An unknown system is an error for the validator, not a silent fall back to ISO, since limits
    // in the wrong unit would accept or reject the wrong numbers.
    EXPECT_THROW(field->UpdateValidator(wxS("imperial")), std::out_of_range);
}

// The hints a field writes when it gets the focus follow a unit-system
// switch that happens while it keeps the focus, written as the focus writes
// them.
TEST_F(TextControlsTest, FocusedFieldsHintsFollowTheUnitSystem) {
    DetailData pressure = MakeDoubleDetail("pressure", "kPa", 1500.0);
    pressure.SetMinValue(100.0);
    pressure.SetMaxValue(8000.0);
    DvValidatedDoubleTextCtrl* field =
        AddDoubleField(pressure, TransferFlags::FromWindow, F::BelowMinimum | F::AboveMaximum);
    field->Localize(wxS("iso"));
    // The hints are written on focus, so the field must hold it before the first switch. Otherwise
    // the status bar would have nothing to update.
    ASSERT_TRUE(Focus(field));
    struct Case {
        const char* system;
        const char* min;
        const char* max;
    };
    // The field starts in "iso", so "us" comes first to make both cases real switches. At about
    // 6.894757 kPa per psi, 100 kPa gives 14.503774.
    const Case cases[] = {
        {"us", "Min: 14.503774", "Max: 1160.302"},
        {"iso", "Min: 100", "Max: 8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        field->Localize(wxString::FromUTF8(c.system));
        EXPECT_EQ(statusBar->GetStatusText(0), wxString::FromUTF8(c.min));
        EXPECT_EQ(statusBar->GetStatusText(1), wxString::FromUTF8(c.max));
        // What the field writes when it gets the focus anew.
        ASSERT_TRUE(LeaveField());
        // Leaving and returning makes the field write its hints by the focus path. Both paths must
        // give the same text, so the same two strings are checked again.
        ASSERT_TRUE(Focus(field));
        EXPECT_EQ(statusBar->GetStatusText(0), wxString::FromUTF8(c.min));
        EXPECT_EQ(statusBar->GetStatusText(1), wxString::FromUTF8(c.max));
    }
}

TEST_F(TextControlsTest, CommitsPostAChangeEventOnlyForAChangedValue) {
    struct Case {
        const char* name;
        int transferFlags;
        const char* typed;
        bool expectEvent;
        double expectIso;
    };
    const double gpm = 0.2271247;
    // The typed numbers are gpm and the expected ones m3/h: 200 typed is stored as 200 * 0.2271247
    // = 45.42494. MarksChanged makes no difference to the event for this field. With flags of 0
    // the detail keeps its first value and no event is sent.
    const Case cases[] = {
        {"same value typed again", TransferFlags::FromWindow, "100", false, 100 * gpm},
        {"new value, flags without bit 2", TransferFlags::FromWindow, "200", true, 200 * gpm},
        {"new value, flags with bit 2", TransferFlags::FromWindow | TransferFlags::MarksChanged, "50", true, 50 * gpm},
        {"display only", 0, "300", false, 100 * gpm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailData flow = MakeDoubleDetail("flow", "m3/h", 100 * gpm);
        DvValidatedDoubleTextCtrl* field = AddDoubleField(flow, c.transferFlags);
        field->Localize(wxS("us"));
        // Drops what the previous case or the building of this field may have recorded, so that
        // only the commit counts.
        changeIds.clear();
        Enter(field, wxString::FromUTF8(c.typed));
        ASSERT_TRUE(Focus(field));
        // Losing the focus is what commits the typed text, by way of the handler from
        // CommitOnEnter.
        ASSERT_TRUE(LeaveField());
        // The event is posted, so the loop has to run before the list is read. It also gives an
        // unwanted event time to show up in the cases that expect none.
        testsupport::PumpEvents(50);
        EXPECT_NEAR(flow.GetDoubleValue(), c.expectIso, 1e-9);
        if (c.expectEvent)
            EXPECT_EQ(changeIds, std::vector<int>{field->GetId()});
        else
            EXPECT_TRUE(changeIds.empty());
        // The detail ends with this pass of the loop, so the field that points to it must go
        // first. Destroy deletes a child window at once.
        field->Destroy();
    }
}

TEST_F(TextControlsTest, ChangeEventIsQueuedNotProcessedAtOnce) {
    DetailData pressure = MakeDoubleDetail("pressure", "kPa", 1.0);
    DvValidatedDoubleTextCtrl* field = AddDoubleField(pressure);
    Enter(field, wxS("2"));
    EXPECT_TRUE(field->TransferDataFromWindow());
    // The value is stored by now, but the handler must not have run inside the transfer. Listeners
    // may therefore rely on the commit being finished when they are called.
    EXPECT_TRUE(changeIds.empty());
    EXPECT_TRUE(testsupport::RunLoopUntil([&] { return !changeIds.empty(); }));
    EXPECT_EQ(pressure.GetDoubleValue(), 2.0);
}

TEST_F(TextControlsTest, ARejectedEntryLeavesTheDetailAlone) {
    DetailData pressure = MakeDoubleDetail("pressure", "kPa", 4.0);
    DvValidatedDoubleTextCtrl* field = AddDoubleField(pressure);
    Enter(field, wxS("4..5"));
    field->TransferDataFromWindow();
    testsupport::PumpEvents(50);
    EXPECT_EQ(pressure.GetDoubleValue(), 4.0);
    EXPECT_FALSE(pressure.HasChanged());
    EXPECT_TRUE(changeIds.empty());
    // The rejected text is replaced by the last good value. What was typed survives only in the
    // status bar message.
    EXPECT_EQ(field->GetValue(), wxS("4"));
    EXPECT_EQ(statusBar->GetStatusText(0), wxS("Not a number: 4..5"));
}

// A money value per volume in the "us" system with the project's currency
// rate: shown multiplied by the rate, stored divided by it, in ISO units.
TEST_F(TextControlsTest, MoneyFieldThroughABindingWithARate) {
    const double eurPerGal = 264.172052;
    DetailData price = MakeDoubleDetail("price", "EUR/m3", 0.5);
    double value = 0.0;
    auto* field = new DvTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxSize(160, -1), 0,
                                 DoubleValidator(&value, DvTextCtrlFormat::Fixed, 6, F::Common, 0, 1e6, 0));
    sizer->Add(field, 0, wxALL, 4);
    TransferContainer bindings;
    bindings.AddTransfer(std::make_unique<TransferDetail>(TransferFlags::FromWindow | TransferFlags::MarksChanged,
                                                          &value, field, &price));
    // The binding must fill the buffer before the panel writes it to the field. 0.5 EUR/m3 times
    // the rate of 2 is 1 per m3, and divided by 264.172052 gallons that is 0.003785 at six
    // decimals.
    bindings.TransferToWindow(wxS("us"), 2.0);
    panel->TransferDataToWindow();
    EXPECT_EQ(field->GetValue(), wxS("0.003785"));

    field->ChangeValue(wxString());
    ASSERT_TRUE(TypeInto(field, "0.01", wxS("0.01")));
    ASSERT_TRUE(LeaveField());
    // On the way back the order is reversed: text to buffer first, then buffer to detail. 0.01 per
    // gallon divided by 2 and multiplied by 264.172052 stores about 1.32086 EUR/m3.
    panel->TransferDataFromWindow();
    bool changed = false;
    EXPECT_TRUE(bindings.TransferFromWindow(wxS("us"), changed, 2.0));
    EXPECT_TRUE(changed);
    EXPECT_NEAR(price.GetDoubleValue(), 0.01 / 2.0 * eurPerGal, 1e-12);
    EXPECT_TRUE(price.HasChanged());
}

TEST_F(TextControlsTest, SetToDefaultWritesTheRecordsDefault) {
    DetailData pressure = MakeDoubleDetail("pressure", "kPa", 4.0);
    DvValidatedDoubleTextCtrl* field = AddDoubleField(pressure);
    Enter(field, wxS("9"));
    // The default goes straight into the detail and the text without a commit by Enter or focus
    // loss, and the typed 9 is discarded.
    field->SetToDefault();
    EXPECT_EQ(pressure.GetDoubleValue(), 2.5);
    EXPECT_EQ(field->GetValue(), wxS("2.5"));
}

TEST_F(TextControlsTest, ValidatedTextField) {
    DetailData name = MakeDetail("name", "string", "");
    name.SetValue(wxString(wxS("Plant")));
    ValidatedTextCtrlConfig config;
    config.parent = panel;
    config.id = 7100;
    config.detail = &name;
    config.defaultValue = wxS("New plant");
    auto* field = new DvValidatedTextCtrl(config);
    sizer->Add(field, 0, wxALL, 4);
    CommitOnEnter(field);
    EXPECT_EQ(field->GetValue(), wxS("Plant"));

    ASSERT_TRUE(TypeInto(field, "s", wxS("Plants")));
    ASSERT_TRUE(LeaveField());
    EXPECT_EQ(name.GetStringValue(), wxS("Plants"));
    // Comparing the whole list means that exactly one event, with this field's id, has arrived.
    EXPECT_TRUE(testsupport::RunLoopUntil([&] { return changeIds == std::vector<int>{7100}; }));

    field->SetToDefault();
    EXPECT_EQ(field->GetValue(), wxS("New plant"));
    EXPECT_EQ(name.GetStringValue(), wxS("New plant"));
}

TEST_F(TextControlsTest, AFieldNeedsADetail) {
    ValidatedDoubleTextCtrlConfig config;
    config.parent = panel;
    // Counted before the attempt, so that a window added to the panel by the failed constructor
    // would show as a difference.
    const std::size_t children = panel->GetChildren().GetCount();
    EXPECT_THROW(DvValidatedDoubleTextCtrl{config}, std::invalid_argument);
    EXPECT_EQ(panel->GetChildren().GetCount(), children) << "no half-built window is left behind";
}

// Panels re-translate through ContCtrl; the validated number field takes the
// unit system as a wxString.
TEST_F(TextControlsTest, LocalizableWrapperReachesTheValidatedField) {
    DetailData flow = MakeDoubleDetail("flow", "m3/h", 22.71247);
    DvValidatedDoubleTextCtrl* field = AddDoubleField(flow);
    std::shared_ptr<LocalizeableCtrl::LocalizableTrait> trait =
        std::make_shared<LocalizeableCtrl::ContCtrl<DvValidatedDoubleTextCtrl*>>(field);
    trait->Localize("us");
    EXPECT_EQ(field->GetValue(), wxS("100"));
    DetailContainerWindow* container = field;
    flow.SetValue(2.271247);
    // The call passes no unit system, so the field must remember "us" from the last Localize:
    // 2.271247 m3/h is shown as 10.
    container->TransferDetailToWindow();
    EXPECT_EQ(field->GetValue(), wxS("10"));
}

} // namespace
