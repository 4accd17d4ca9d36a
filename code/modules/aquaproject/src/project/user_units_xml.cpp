/*
 * Builds the user's own unit table: Generate() reads units.xml from the input directory and writes
 * units_user.xml, in which a unit has just one label and one factor. GetConfiguration() runs first
 * and collects the base system and the units chosen for temperature, flow and pressure from the
 * model catalogue. For each unit element a chosen unit comes first, then the US or ISO texts of
 * the input file. A failed read, parse or write gives an empty path instead of the output path.
 */
#include <aquaproject/user_units_xml.h>

#include <aquaproject/model_catalogue.h>

#include "project_io.h"
#include <aquacommon/xml_parse.h>
#include "xml_writer.h"

#include <aquacommon/utf8.h>
#include <aquacommon/xml_helpers.h>
#include <aquadata/file_replacement.h>

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <charconv>
#include <fstream>
#include <iterator>

namespace projectio = aquaproject::projectio;

namespace UserUnitsXML {

namespace {

// Used as a key that must match the id attribute byte for byte, hence UTF-8; the cast is needed
// because u8 literals may be char8_t, which std::string does not take.
const std::string kDegC = reinterpret_cast<const char*>(u8"°C");

// Shortest text that reads back to the same double, '.' whatever the locale.
std::string ExactNumber(double value) {
    char buf[64];
    // The error code can be ignored: the shortest form of a double takes at most 24 characters,
    // well within the buffer.
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

// Gives an empty text when the unit has no child element of that name.
wxString ChildContent(const wxXmlNode* unit, const char* name) {
    wxString text;
    // A child that occurs twice: the later one counts.
    for (const wxXmlNode* child = unit->GetChildren(); child != nullptr; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
            text = XMLHelpers::GetNodeContent(child);
    return text;
}

// The caller owns the returned element until it is added to a parent, which then deletes it.
wxXmlNode* TextElement(const char* name, const std::string& text) {
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), aquacommon::FromUtf8(text)));
    return element;
}

} // namespace

UserUnitsConfiguration GetConfiguration() {
    const ModelCatalogue& catalogue = GetModelCatalogue();
    UserUnitsConfiguration config;
    config.baseSystem = catalogue.GetUserParameter("/Settings/UserBaseSystem", "iso");
    const std::pair<std::string, const char*> choices[] = {
        {kDegC, "/Settings/UserTemperatureUnit"},
        {"m3/h", "/Settings/UserFlowUnit"},
        {"kPa", "/Settings/UserPressureUnit"},
    };
    for (const auto& [isoUnit, parameter] : choices) {
        UserUnitEntry entry;
        entry.unit = catalogue.GetUserParameter(parameter, isoUnit);
        // The last matching row wins, as in the unit systems themselves.
        for (const UnitRow& row : catalogue.GetUnits("user", entry.unit, isoUnit)) {
            entry.factor = ExactNumber(row.factor);
            entry.label = row.unitxml;
        }
        // The key is the ISO unit, not the chosen one, because Generate() looks entries up by the
        // id in units.xml. The entry is added even when no row matched.
        config.units.emplace(isoUnit, entry);
    }
    return config;
}

wxString Generate(const wxString& inputDirectory, const wxString& outputDirectory) {
    const UserUnitsConfiguration config = GetConfiguration();
    const wxString inputPath = wxFileName(inputDirectory, "units.xml").GetFullPath();
    const wxString outputPath = wxFileName(outputDirectory, "units_user.xml").GetFullPath();

    std::ifstream in(aquacommon::Utf8(inputPath), std::ios::binary);
    if (!in) return wxString();
    const std::string inputBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    wxXmlDocument input;
    // The unit file uses a few names; one of a flood of them is refused.
    aquacommon::XmlParseOptions options;
    options.maxNames = aquacommon::kMaxXmlNames;
    if (aquacommon::ParseXml(inputBytes.data(), inputBytes.size(), input, options) !=
            aquacommon::XmlParseResult::Read ||
        input.GetRoot() == nullptr)
        return wxString();

    wxXmlDocument output;
    wxXmlNode* root = projectio::NewRoot(output, "units");
    for (const wxXmlNode* unit = input.GetRoot()->GetChildren(); unit != nullptr; unit = unit->GetNext()) {
        if (unit->GetType() != wxXML_ELEMENT_NODE || unit->GetName() != "unit") continue;
        const std::string id = aquacommon::Utf8(unit->GetAttribute("id", wxString()));
        std::string label, factor;
        // With base system "us" and a configured "kPa", the unit "kPa" takes the configured label
        // and factor, while an id outside the three choices takes its label-us and factor
        // children.
        if (const auto it = config.units.find(id); it != config.units.end()) {
            label = it->second.label;
            factor = it->second.factor;
        } else if (config.baseSystem == "us") {
            label = aquacommon::Utf8(ChildContent(unit, "label-us"));
            factor = aquacommon::Utf8(ChildContent(unit, "factor"));
        } else {
            label = aquacommon::Utf8(ChildContent(unit, "label-iso"));
            // ISO is the reference the factors relate to, so its own factor is 1.
            factor = std::string(1, '1');
        }
        auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "unit");
        element->AddAttribute("id", aquacommon::FromUtf8(id));
        element->AddChild(TextElement("label", label));
        element->AddChild(TextElement("factor", factor));
        root->AddChild(element);
    }
    std::string bytes;
    // The document is complete in memory before the file is touched, so a tree that can't be
    // written leaves an existing output file as it was.
    if (!projectio::WriteXml(output, bytes) || !aquadata::ReplaceFileContent(aquacommon::Utf8(outputPath), bytes))
        return wxString();
    return outputPath;
}

} // namespace UserUnitsXML
