#pragma once
// What the water library's dialog and its save share inside the library.
#include <aquaproject/detail_list.h>

#include <wx/listbase.h>
#include <wx/string.h>

#include <algorithm>
#include <utility>

/// One water of the list: its row as the database gave it (texts untranslated,
/// so that sorting never depends on the language) and where it comes from.
class WaterLibListViewItem : public wxListItem {
public:
    WaterLibListViewItem(bool userEntry, wxString country, wxString place, wxString waterSource, long waterId)
        : m_userEntry(userEntry),
          m_country(std::move(country)),
          m_place(std::move(place)),
          m_waterSource(std::move(waterSource)),
          m_waterId(waterId) {}
    ~WaterLibListViewItem() override = default;
    WaterLibListViewItem(const WaterLibListViewItem&) = default;
    WaterLibListViewItem& operator=(const WaterLibListViewItem&) = default;

    bool IsUserEntry() const { return m_userEntry; }
    const wxString& GetCountry() const { return m_country; }
    const wxString& GetPlace() const { return m_place; }
    const wxString& GetWaterSource() const { return m_waterSource; }
    long GetWaterId() const { return m_waterId; }

private:
    bool m_userEntry;
    wxString m_country;
    wxString m_place;
    wxString m_waterSource;
    long m_waterId;
};

namespace aquagui_detail::water {

/// The detail of that key, or null without a log line: a key the list lacks
/// is expected here (a library row of another module, a missing sibling).
inline DetailData* FindDetailQuietly(DetailList& list, const wxString& key) {
    const bool found = std::any_of(list.begin(), list.end(), [&key](const auto& entry) { return entry.first == key; });
    return found ? list.GetDetail(key) : nullptr;
}

inline const DetailData* FindDetailQuietly(const DetailList& list, const wxString& key) {
    const bool found = std::any_of(list.begin(), list.end(), [&key](const auto& entry) { return entry.first == key; });
    return found ? list.GetDetail(key) : nullptr;
}

} // namespace aquagui_detail::water
