// Pictures of the detail rows in a frame (kept as build/screenshots/*.png):
// choice rows, value rows shown in "us", the country-and-place row, the
// combo row with its list open, and ion inputs in a grid. Each picture is
// checked for the input colour of its editable fields.
#include <aquagui/controls/dv_autocombobox.h>
#include <aquagui/controls/dv_choice_combinations.h>
#include <aquagui/controls/dv_combo_combination.h>
#include <aquagui/controls/dv_data_combination.h>
#include <aquagui/controls/dv_ion_inputs.h>
#include <aquagui/controls/dv_text_controls.h>

#include <aquashared/unitconverter.h>

#include "../aquagui_test_units.h"
#include "controls_fixture.h"
#include "widgets_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using guitest::MakeDetail;
using guitest::MakeDoubleDetail;

// The tests build rows of controls on local details, lay them out in the fixture's panel and save
// a picture of the result. The rows take pointers to their details, so the details are declared
// first and destroyed after the rows that are locals. Layout has to run before a picture is taken,
// since it gives the fields the positions and sizes at which the colours are then looked up. The
// first two tests check field colours in the picture; the combo test checks only that its two
// pictures are valid.
class DetailRowsScreenshot : public guitest::ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // Hidden so that it does not appear among the rows in the pictures.
        spare->Hide();
        frame->SetSize(wxSize(620, 420));
    }
    // Checks that a field is painted in the input colour. The picture's origin is the panel's
    // corner, so the field's place is the difference of the two screen positions, which holds
    // however deeply the field is nested. A share above 0.3 is enough because text and border
    // cover part of the field.
    void ExpectInputColour(const wxImage& image, wxWindow* field) {
        ASSERT_TRUE(image.IsOk());
        const wxRect rect(field->GetScreenPosition() - panel->GetScreenPosition(), field->GetSize());
        EXPECT_GT(widgettest::ColourShare(image, rect, wxColour(255, 248, 208), 2), 0.3);
    }
    guitest::UnitSystemsScope units;
};

TEST_F(DetailRowsScreenshot, ChoiceAndValueRows) {
    DetailData answer = MakeDetail("answer", "string", "");
    answer.SetValue(wxString(wxS("No")));
    DetailData level = MakeDetail("level", "long", "");
    // The suffix makes the value a long, matching the detail's type; 2 is the id of the entry
    // "high".
    level.SetValue(2L);
    DetailData country = MakeDetail("country", "string", "");
    country.SetValue(wxString(wxS("GR")));
    // 22.71247 m3/h is about 100 US gallons per minute, a round number for a picture in US units.
    DetailData flow = MakeDoubleDetail("flow", "m3/h", 22.71247);
    DetailData pressure = MakeDoubleDetail("pressure", "kPa", 1200.0);
    DetailData permeate = MakeDoubleDetail("permeate", "m3/h", 17.03435);
    DetailData name = MakeDetail("name", "string", "");
    name.SetValue(wxString(wxS("Plant A")));

    ChoiceCombination text(panel, wxID_ANY, wxS("Cleaning"), &answer, nullptr, {wxS("Yes"), wxS("No")});
    DvChoiceCombination id(panel, wxID_ANY, wxS("Level"), &level, nullptr, {{1, wxS("low")}, {2, wxS("high")}});
    // The detail holds the code "GR"; the list pairs each code with the name to show, here
    // "Greece".
    dvAutoComboBoxCombination box(panel, wxID_ANY, wxS("Country"), &country, nullptr,
                                  {{wxS("DE"), wxS("Germany")}, {wxS("GR"), wxS("Greece")}}, wxString(),
                                  wxDefaultPosition, wxString(), wxSize(160, -1));
    DataCombinationConfig config;
    config.parent = panel;
    config.labelSuffix = wxS(":");
    // All four rows below share this configuration. The flow of 22.7 stays under the maximum,
    // while the pressure of 1200 kPa exceeds it and must be coloured. In psi it would be only
    // about 174, so the limit applies to the ISO value and not to the shown one.
    config.maximum = 1000.0;
    config.validatorFlags = ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum;
    InputCombination<double> flowRow(wxID_ANY, wxS("Feed flow"), wxS("m3/h"), &flow, config);
    InputCombination<double> pressureRow(wxID_ANY, wxS("Feed pressure"), wxS("kPa"), &pressure, config);
    InputCombination<wxString> nameRow(wxID_ANY, wxS("Name"), wxString(), &name, config);
    OutputCombination<double> permeateRow(wxS("Permeate flow"), wxS("m3/h"), &permeate, config);
    // The rows are of different types, so they are switched to US units through their common base
    // class.
    for (DataBaseCombination* row :
         std::vector<DataBaseCombination*>{&text, &id, &box, &flowRow, &pressureRow, &nameRow, &permeateRow})
        row->Localize("us");
    // Adding a row's sizer hands it over to the panel's sizer, which also places the rows in the
    // order of this list.
    for (wxSizer* rowSizer : {text.GetSizer(), id.GetSizer(), box.GetSizer(), flowRow.GetSizer(),
                              pressureRow.GetSizer(), nameRow.GetSizer(), permeateRow.GetSizer()})
        sizer->Add(rowSizer, 0, wxALL, 4);
    panel->Layout();
    const wxImage image = widgettest::Screenshot(panel, "detail_rows");
    ExpectInputColour(image, flowRow.GetTextCtrl());
    // The pressure is above its maximum, so its field carries the warning colour in place of the
    // input colour and needs a check of its own.
    const wxWindow* above = pressureRow.GetTextCtrl();
    const wxRect rect(above->GetScreenPosition() - panel->GetScreenPosition(), above->GetSize());
    EXPECT_GT(widgettest::ColourShare(image, rect, ValidatorColours::AboveMaximum(), 2), 0.3);
}

TEST_F(DetailRowsScreenshot, CountryPlaceAndIonRows) {
    DetailData country = MakeDetail("country", "string", "");
    country.SetValue(wxString(wxS("FR")));
    DetailData place = MakeDetail("place", "string", "");
    place.SetValue(wxString(wxS("Lyon")));
    CountryPlaceCombinationConfig config;
    config.countryDetail = &country;
    config.placeDetail = &place;
    config.label = wxS("Country");
    config.placeLabel = wxS("Place");
    // This row gets the sizer through its configuration, so unlike the rows of the first test it
    // is not added here.
    config.sizer = sizer;
    config.parent = panel;
    config.countries = {{wxS("DE"), wxS("Germany")}, {wxS("FR"), wxS("France")}};
    CountryPlaceCombination countryRow(config);
    countryRow.Localize("iso");

    DetailData calcium = MakeDoubleDetail("ca.meql", "", 50.1);
    calcium.SetMinValue(0.5);
    calcium.SetMaxValue(100.0);
    // The limits of 0.5 and 100 carry their own unit, meq/l, while the unit detail below selects
    // mg/l.
    calcium.SetLimitUnit(wxS("meq/l"));
    DetailData unit = MakeDetail("ca.unit", "string", "");
    unit.SetValue(wxString(wxS("mg/l")));
    DetailData output = MakeDoubleDetail("ca.out", "", 125.25);
    DetailData name = MakeDetail("x.name", "string", "");
    name.SetValue(wxString(wxS("Lithium")));
    DetailData named = MakeDoubleDetail("x.meql", "", 0.2);
    DetailData namedUnit = MakeDetail("x.unit", "string", "");
    namedUnit.SetValue(wxString(wxS("meq/l")));
    DetailData namedOut = MakeDoubleDetail("x.out", "", 0.2);
    auto* grid = new wxFlexGridSizer(4);
    // The ion rows share this grid of four columns. The first column takes the spare width, which
    // exists only because the grid itself is added with wxEXPAND.
    grid->AddGrowableCol(0);
    sizer->Add(grid, 0, wxALL | wxEXPAND, 4);
    const std::vector<wxString> ionUnits{wxS("meq/l"), wxS("mg/l"), wxS("ppm CaCO3")};
    // The control receives its own copy of the shared converter and owns it through the unique
    // pointer.
    DynamicLimitIonInputCtrl ion(panel, wxID_ANY, wxS("Calcium"), wxS(":"), &calcium, &unit, &output, grid, ionUnits,
                                 std::make_unique<UnitConverter>(UnitConverter::Instance()), statusBar, 0.0, 1000.0);
    auto* namedRow = new InputCombinationNamedIonConcentrationCtrl(panel, wxID_ANY, &name, &named, &namedUnit,
                                                                   &namedOut, grid, ionUnits, statusBar);
    panel->Layout();
    const wxImage image = widgettest::Screenshot(panel, "country_place_and_ions");
    ExpectInputColour(image, ion.GetInputControl());
    // In the named row the ion's name is an input as well, so its field must have the input colour
    // too.
    ExpectInputColour(image, namedRow->GetNameControl());
}

TEST_F(DetailRowsScreenshot, ComboRowWithItsListOpen) {
    DetailData product = MakeDetail("product", "string", "");
    product.SetValue(wxString(wxS("B-200")));
    ComboCombination row(panel, wxID_ANY, wxS("Product"), &product, nullptr);
    row.AppendColumn(wxS("Product"), wxLIST_FORMAT_LEFT, 80);
    // The unit given with a column is the ISO unit of its entries; the product column has none and
    // stays plain text.
    row.AppendColumn(wxS("Flow"), wxLIST_FORMAT_RIGHT, 90, wxS("m3/h"));
    row.AppendColumn(wxS("Pressure"), wxLIST_FORMAT_RIGHT, 90, wxS("kPa"));
    const wchar_t* entries[][3] = {
        {L"A-100", L"10", L"800"}, {L"B-200", L"22.71247", L"1200"}, {L"C-300", L"45", L"1600"}};
    for (long r = 0; r < 3; ++r) {
        // InsertItem creates the row with its first column, so it has to come before SetItem fills
        // the other two.
        row.InsertItem(r, wxString(entries[r][0]));
        row.SetItem(r, 1, wxString(entries[r][1]));
        row.SetItem(r, 2, wxString(entries[r][2]));
    }
    // The entries are in place by now, so the switch to US units can change their texts; the
    // widths are adjusted afterwards to fit the new texts.
    row.UpdateUnit("us");
    row.AdjustColumnsWidth();
    // The detail's "B-200" is the first column of the second entry, so that entry becomes the
    // selected one.
    row.SetToDetailValue();
    sizer->Add(row.GetSizer(), 0, wxALL, 8);
    panel->Layout();
    row.GetComboCtrl()->Popup();
    // The list needs some turns of the event loop to appear and paint itself before it can be
    // captured.
    testsupport::PumpEvents(300);
    // The open list is a window of its own, so it is captured through GetPopup and not as part of
    // the panel.
    const wxImage image = widgettest::Screenshot(row.GetPopup(), "combo_row_list");
    EXPECT_TRUE(image.IsOk());
    // The list is closed first, so that the second picture shows the row in its normal state.
    row.GetComboCtrl()->Dismiss();
    EXPECT_TRUE(widgettest::Screenshot(panel, "combo_row").IsOk());
}

} // namespace
