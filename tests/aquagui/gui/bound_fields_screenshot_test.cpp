// A panel of fields bound to details, shown in the "us" unit system with a
// value above its maximum, one below its minimum, a money value, a text and
// a read-only output; the picture is kept as build/screenshots/bound_fields.png
// and checked for the limit colours.
#include <aquagui/controls/dv_text_controls.h>

#include "../aquagui_test_units.h"
#include "controls_fixture.h"

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace F = ValidatorFlags;
using guitest::MakeDetail;
using guitest::MakeDoubleDetail;

// Share of the pixels inside `rect` of `image` that have `colour`.
double ColourShare(const wxImage& image, const wxRect& rect, const wxColour& colour) {
    int hits = 0;
    int total = 0;
    // GetBottom and GetRight give the last pixel inside the rectangle, so these loops leave out
    // the last row and column: a field 160 wide is judged by 159 columns.
    for (int y = rect.y; y < rect.GetBottom(); ++y)
        for (int x = rect.x; x < rect.GetRight(); ++x) {
            // Pixels outside the image count neither as hits nor in the total, so a window partly
            // off the picture is judged by its visible part.
            if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) continue;
            ++total;
            if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue())
                ++hits;
        }
    // A rectangle wholly outside the image gives 0 instead of a division by zero, and so fails a
    // check for a minimum share.
    return total == 0 ? 0.0 : static_cast<double>(hits) / total;
}

class BoundFieldsScreenshot : public guitest::ControlsFixture {
protected:
    // As a fixture member it exists before SetUp runs and until after TearDown, so the unit
    // systems are there for the whole test.
    guitest::UnitSystemsScope units;
};

TEST_F(BoundFieldsScreenshot, PanelWithBoundFields) {
    frame->SetSize(wxSize(560, 330));
    spare->Hide();
    auto* grid = new wxFlexGridSizer(3, 6, 8);
    sizer->Add(grid, 1, wxALL | wxEXPAND, 10);

    // One US gallon per minute is 0.2271247 m3/h, so the value shows as 100 and the limits as 10
    // and 1000.
    DetailData flow = MakeDoubleDetail("flow", "m3/h", 22.71247);
    flow.SetMinValue(2.271247);
    flow.SetMaxValue(227.1247);
    // The value 1200 lies above the maximum of 1000, which gives this field its limit colour. The
    // temperature below does the opposite, with 2 under a minimum of 5.
    DetailData pressure = MakeDoubleDetail("pressure", "kPa", 1200.0);
    pressure.SetMinValue(0.0);
    pressure.SetMaxValue(1000.0);
    DetailData temperature = MakeDoubleDetail("temperature", guitest::kDegC, 2.0);
    temperature.SetMinValue(5.0);
    temperature.SetMaxValue(45.0);
    DetailData price = MakeDoubleDetail("price", "EUR/m3", 0.5);
    DetailData name = MakeDetail("name", "string", "");
    name.SetValue(wxString(wxS("Plant A")));
    DetailData permeate = MakeDoubleDetail("permeate", "m3/h", 17.03435);

    // The grid has three columns, so a row must add exactly three windows. An empty unit still
    // gets its label; without it the following rows would shift by one cell.
    auto addRow = [&](const wxString& label, wxWindow* field, const wxString& isoUnit) {
        grid->Add(new wxStaticText(panel, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(field, 0, wxEXPAND);
        auto* unit = new DvUnitLabel(panel, isoUnit, true, true);
        unit->Localize("us");
        grid->Add(unit, 0, wxALIGN_CENTER_VERTICAL);
    };
    // The field works on the detail through its address, in the detail's own unit, and Localize
    // switches the display to US units. The status flag is added to the caller's flags and gives
    // the third status text, "Value: 100".
    auto numberField = [&](DetailData& detail, int flags, long style = 0) {
        ValidatedDoubleTextCtrlConfig config;
        config.parent = panel;
        config.size = wxSize(160, -1);
        config.style = style | wxTE_RIGHT;
        config.detail = &detail;
        config.statusBar = statusBar;
        config.validator =
            DoubleValidatorConfig(detail, DvTextCtrlFormat::Automatic, 4, flags | F::PreciseValueInStatus, 0.0);
        auto* field = new DvValidatedDoubleTextCtrl(config);
        field->Localize(wxS("us"));
        return field;
    };

    DvValidatedDoubleTextCtrl* flowField = numberField(flow, F::Common);
    addRow(wxS("Feed flow"), flowField, wxS("m3/h"));
    DvValidatedDoubleTextCtrl* pressureField = numberField(pressure, F::BelowMinimum | F::AboveMaximum);
    addRow(wxS("Feed pressure"), pressureField, wxS("kPa"));
    DvValidatedDoubleTextCtrl* temperatureField = numberField(temperature, F::BelowMinimum | F::AboveMaximum);
    addRow(wxS("Feed temperature"), temperatureField, wxString::FromUTF8(guitest::kDegC));

    // Money values go through a binding with the project's currency rate.
    double priceValue = 0.0;
    // This validator knows only the plain number priceValue, not the detail. The value takes two
    // steps: the binding converts the detail into priceValue, then TransferDataToWindow writes
    // that into the field. In the other order the field would show 0.
    auto* priceField = new DvTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxSize(160, -1), wxTE_RIGHT,
                                      DoubleValidator(&priceValue, DvTextCtrlFormat::Fixed, 4, F::Common, 0, 1e6, 0));
    TransferDetail priceBinding(TransferFlags::FromWindow, &priceValue, priceField, &price);
    priceBinding.TransferToWindow(wxS("us"), 2.0);
    priceField->TransferDataToWindow();
    addRow(wxS("Water price"), priceField, wxS("EUR/m3"));

    ValidatedTextCtrlConfig nameConfig;
    nameConfig.parent = panel;
    nameConfig.size = wxSize(160, -1);
    nameConfig.detail = &name;
    addRow(wxS("Project name"), new DvValidatedTextCtrl(nameConfig), wxString());

    // With flags 0 the output field asks for no limit check, and its background is expected to
    // stay white.
    DvValidatedDoubleTextCtrl* permeateField = numberField(permeate, 0, wxTE_READONLY);
    permeateField->SetEditable(false);
    permeateField->TransferDataToWindow();
    addRow(wxS("Permeate flow"), permeateField, wxS("m3/h"));

    panel->Layout();
    // The status bar describes the field that has the focus, so the flow field needs it before the
    // status texts are read. The panel must also be painted before the screen is copied.
    ASSERT_TRUE(Focus(flowField));
    ASSERT_TRUE(guitest::PaintAndWait(panel));

    EXPECT_EQ(flowField->GetValue(), wxS("100"));
    EXPECT_EQ(statusBar->GetStatusText(0), wxS("Min: 10"));
    EXPECT_EQ(statusBar->GetStatusText(1), wxS("Max: 1000"));
    EXPECT_EQ(statusBar->GetStatusText(2), wxS("Value: 100"));
    // A US gallon is 0.003785 m3, so 0.5 per m3 is 0.00189 per gallon; times the rate 2 that is
    // 0.00379, shown with four decimals as 0.0038.
    EXPECT_EQ(priceField->GetValue(), wxS("0.0038")) << "0.5 EUR/m3 in EUR/gal at the rate 2";

    // The picture is copied from the screen, so it holds what is really visible at the frame's
    // position, its border included.
    const wxRect area = frame->GetScreenRect();
    wxBitmap shot(area.width, area.height);
    {
        // The block ends the memory DC before the bitmap is converted; a bitmap still selected
        // into a DC must not be used elsewhere.
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    const wxImage image = shot.ConvertToImage();
    // The file is written before the colours are checked, so a failed colour check still leaves a
    // picture to look at.
    const std::filesystem::path dir = testsupport::BinaryDir() / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8((dir / "bound_fields.png").string()), wxBITMAP_TYPE_PNG));

    // Turns screen coordinates into picture coordinates: a field at x 130 in a frame at x 100
    // starts at 30 in the picture.
    auto rectOf = [&](wxWindow* window) {
        wxRect rect = window->GetScreenRect();
        rect.Offset(-area.x, -area.y);
        return rect;
    };
    // Half is enough because text and border take some of the pixels, while the background fills
    // most of a field.
    EXPECT_GT(ColourShare(image, rectOf(pressureField), ValidatorColours::AboveMaximum()), 0.5);
    EXPECT_GT(ColourShare(image, rectOf(temperatureField), ValidatorColours::BelowMinimum()), 0.5);
    EXPECT_GT(ColourShare(image, rectOf(priceField), ValidatorColours::Input()), 0.5);
    EXPECT_GT(ColourShare(image, rectOf(permeateField), *wxWHITE), 0.5);
}

} // namespace
