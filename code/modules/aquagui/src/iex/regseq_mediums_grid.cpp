/*
 * Lists stored volumes as read-only text, one row per medium. The volumes stay in ISO m3 in the
 * member map, and cell text is only ever derived from them, so switching units back and forth adds
 * no rounding. New volumes and a new unit system both end in the same refill, which rebuilds all
 * rows.
 */
#include "iex/regseq_mediums_grid.h"

#include <aquadata/masterdatabase.h>

#include <wx/wupdlock.h>

namespace bd {

DVRegSeqMediumsGrid::DVRegSeqMediumsGrid(wxWindow* parent, int id, const wxString& moduleType, const wxPoint& pos,
                                         const wxSize& size, long style)
    : wxGrid(parent, id, pos, size, style, wxGridNameStr), m_unitSystem(wxS("iso")), m_moduleType(moduleType) {
    wxWindowUpdateLocker freeze(this);
    CreateGrid(0, 0, wxGridSelectCells);
    UseNativeColHeader(true);
    AppendCols(static_cast<int>(RegSeqMediumsGridColumns.size()));
    regseq_detail::SetColumnLabels(*this, RegSeqMediumsGridColumns, m_unitSystem.utf8_string());
    SetDefaultCellAlignment(wxALIGN_CENTRE, wxALIGN_BOTTOM);
}

DVRegSeqMediumsGrid::~DVRegSeqMediumsGrid() = default;

void DVRegSeqMediumsGrid::SetVolumes(const Volumes& volumes) {
    m_volumes = volumes;
    Refill();
}

void DVRegSeqMediumsGrid::SetUnitSystem(const std::string& unitSystem) {
    m_unitSystem = wxString::FromUTF8(unitSystem);
    wxWindowUpdateLocker freeze(this);
    ClearGrid();
    regseq_detail::SetColumnLabels(*this, RegSeqMediumsGridColumns, unitSystem);
    Refill();
}

// Old rows go first, so numbering restarts at 0 and row n is the n-th medium in the map's key
// order. Read-only marks belong to cells and vanish with deleted rows, hence they are set again
// for each new row.
void DVRegSeqMediumsGrid::Refill() {
    wxWindowUpdateLocker freeze(this);
    if (GetNumberRows() > 0) DeleteRows(0, GetNumberRows());
    AppendRows(static_cast<int>(m_volumes.size()));
    const std::string moduleType = m_moduleType.utf8_string();
    const std::string system = m_unitSystem.utf8_string();
    int row = 0;
    for (const auto& [medium, volume] : m_volumes) {
        // The label as the catalogue holds it, untranslated.
        SetCellValue(row, 0, wxString::FromUTF8(MasterDatabase::GetRegSeqMediumLabel(moduleType, medium)));
        SetReadOnly(row, 0);
        SetCellValue(row, 1, regseq_detail::FormatQuantity(volume, RegSeqMediumsGridColumns[1].unit, system));
        SetReadOnly(row, 1);
        ++row;
    }
    AutoSizeColumns(true);
    regseq_detail::FitColumnsToLabels(*this);
}

} // namespace bd
