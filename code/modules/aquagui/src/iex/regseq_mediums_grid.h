#pragma once
// The list of the mediums panel: one read-only row per medium (its catalogue
// label and its volume), ordered by medium id, with the volumes and the
// column unit in a display unit system ("iso" until the first SetUnitSystem).
#include "iex/regseq_columns.h"

#include <wx/grid.h>

#include <map>
#include <string>

namespace bd {

class DVRegSeqMediumsGrid : public wxGrid {
public:
    /// Volumes by medium id (UTF-8), in ISO m3.
    using Volumes = std::map<std::string, double>;

    /// Two labelled columns, no rows; the medium labels are those the
    /// catalogue holds for `moduleType`.
    DVRegSeqMediumsGrid(wxWindow* parent, int id, const wxString& moduleType, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS);
    ~DVRegSeqMediumsGrid() override;

    /// Replaces the rows. Catalogue failures pass.
    void SetVolumes(const Volumes& volumes);
    /// Shows the volumes and the column unit in `unitSystem` from now on.
    void SetUnitSystem(const std::string& unitSystem);

private:
    void Refill();

    Volumes m_volumes;
    wxString m_unitSystem;
    wxString m_moduleType;
};

} // namespace bd
