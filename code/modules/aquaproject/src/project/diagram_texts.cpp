#include <aquaproject/diagram_texts.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/project.h>

#include <fmt/format.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

DetailReplaceMapping::DetailReplaceMapping(const wxString& id, DetailData* detail, int precision, bool withUnit)
    : TextReplaceMapping(id), m_detail(detail), m_precision(precision), m_withUnit(withUnit) {}

DetailReplaceMapping::~DetailReplaceMapping() = default;

wxString DetailReplaceMapping::GetDisplayValue(const wxString& unitSystem) const {
    if (m_detail == nullptr) return {};
    if (m_withUnit) return m_detail->GetValueAsStringWithUnit(unitSystem, m_precision, 0);
    return m_detail->GetValueAsString(m_precision, 0);
}

namespace {

using Mapping = std::shared_ptr<TextReplaceMapping>;

DetailData* FindRowDetail(Project& project, const DBObjects::TextToDetailMapping& row) {
    // Drawings are shared by many projects: a row may name a step or filter
    // this project doesn't have. That is a missing detail like any other,
    // not a reason to refuse the whole drawing.
    try {
        return project.FindDetail(wxString::FromUTF8(row.value), static_cast<long>(row.liquid), row.step, row.filter,
                                  row.compartment, row.component);
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

wxString NotFoundText(const DBObjects::TextToDetailMapping& row) {
    // The value is added apart from the numbers so that a value that is no
    // valid UTF-8 still leaves the rest of the message readable.
    return wxS("DETAIL NOT FOUND: ") + wxString::FromUTF8(row.value) +
           wxString::FromUTF8(
               fmt::format(", {}, {}, {}, {}, {}", row.liquid, row.step, row.filter, row.compartment, row.component));
}

Mapping MakeMapping(Project& project, const DBObjects::TextToDetailMapping& row,
                    const std::function<std::string(std::string)>& translate) {
    const wxString id = wxString::FromUTF8(row.textid);
    if (row.type == "T_DETAIL") {
        if (DetailData* detail = FindRowDetail(project, row))
            return std::make_shared<DetailReplaceMapping>(id, detail, row.precision, row.displayUnit);
        return std::make_shared<StaticReplaceMapping>(id, NotFoundText(row));
    }
    if (row.type == "T_DETAIL_REPLACE") {
        const DetailData* detail = FindRowDetail(project, row);
        if (detail == nullptr) return nullptr;
        return std::make_shared<StaticReplaceMapping>(id, wxString::FromUTF8(translate(detail->GetStdStringValue())));
    }
    if (row.type == "T_STATIC") return std::make_shared<StaticReplaceMapping>(id, wxString::FromUTF8(row.value));
    return nullptr;
}

} // namespace

SvgGraphicInfo<ArchiveLoadPolicy> FromDbGraphicInfo(const DBObjects::GraphicInfo& record, Project* project,
                                                    const wxString& resourcePath,
                                                    std::function<std::string(std::string)> translate,
                                                    const std::string& unitSystem) {
    if (project == nullptr) return SvgGraphicInfo<ArchiveLoadPolicy>();
    SvgGraphicInfo<ArchiveLoadPolicy>::Mappings mappings;
    mappings.reserve(record.mappings.size());
    for (const DBObjects::TextToDetailMapping& row : record.mappings)
        mappings.push_back(MakeMapping(*project, row, translate));
    // The graphic reads its paths as UTF-8; the locale's conversion would
    // empty a path with "ä" under the C locale and so read the archive in the
    // working directory instead.
    return SvgGraphicInfo<ArchiveLoadPolicy>(record.filename, std::string(resourcePath.utf8_str()), unitSystem,
                                             mappings);
}
