// The panel-side interfaces of the detail controls.
#include <aquagui/controls/dv_detail_container.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Checks that destroying a row through either of its base interfaces runs the row's own
// destructor, and that ContCtrl hands one UTF-8 unit system name both to a control taking wxString
// and to one taking std::string. The row reports its end by incrementing a counter that belongs to
// the test, so the counter has to outlive the row.
class Row : public DataBaseCombination {
public:
    explicit Row(int* destroyed) : m_destroyed(destroyed) {}
    ~Row() override { ++*m_destroyed; }
    void TransferDetailToWindow() override {}
    void UpdateUnit(const std::string&) override {}
    void Localize(const std::string&) override {}
    void EnableCtrl(bool) override {}
    void SetStatusBar(wxStatusBar*) override {}
    long GetId() override { return 17; }

private:
    int* m_destroyed;
};

TEST(DetailContainers, DestroyedThroughTheInterfaceRunsTheRowsDestructor) {
    int destroyed = 0;
    std::unique_ptr<DetailContainerWindow> asContainer = std::make_unique<Row>(&destroyed);
    asContainer.reset();
    EXPECT_EQ(destroyed, 1);
    std::unique_ptr<DataBaseCombination> asRow = std::make_unique<Row>(&destroyed);
    EXPECT_EQ(asRow->GetId(), 17);
    asRow.reset();
    EXPECT_EQ(destroyed, 2);
}

struct WideControl {
    wxString received;
    void Localize(const wxString& unitSystem) { received = unitSystem; }
};

struct NarrowControl {
    std::string received;
    void Localize(const std::string& unitSystem) { received = unitSystem; }
};

TEST(DetailContainers, ContCtrlPassesTheUnitSystemInTheControlsOwnForm) {
    // A user system name beyond ASCII must arrive intact, whatever the locale.
    const std::string name = "m\xC3\xA9trique";
    // The traits are built on the addresses of these two controls, so the controls are declared
    // first and destroyed after them.
    WideControl wide;
    NarrowControl narrow;
    std::shared_ptr<LocalizeableCtrl::LocalizableTrait> traits[] = {
        std::make_shared<LocalizeableCtrl::ContCtrl<WideControl*>>(&wide),
        std::make_shared<LocalizeableCtrl::ContCtrl<NarrowControl*>>(&narrow)};
    for (auto& trait : traits) trait->Localize(name);
    // The name is 9 bytes but 8 characters; a conversion through the current locale could change
    // it, so the expected text is decoded explicitly as UTF-8.
    EXPECT_EQ(wide.received, wxString::FromUTF8(name));
    EXPECT_EQ(narrow.received, name);
}

} // namespace
