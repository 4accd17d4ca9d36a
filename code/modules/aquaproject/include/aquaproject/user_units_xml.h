#pragma once
// The user's own unit choices and the unit-label file of the user's unit
// system (units_user.xml), made from the installation's units.xml.
#include <aquaproject/aquaproject_export.h>

#include <wx/string.h>

#include <map>
#include <string>

namespace UserUnitsXML {

/// One quantity of the user's choice. Texts are UTF-8.
struct UserUnitEntry {
    std::string unit;   ///< the unit the user chose (user parameter value)
    std::string label;  ///< unitxml text of the catalogue's "user" row; "" when none
    std::string factor; ///< that row's factor, '.' notation, every significant digit; "" when none
};

struct UserUnitsConfiguration {
    std::string baseSystem;                     ///< "/Settings/UserBaseSystem" ("iso")
    std::map<std::string, UserUnitEntry> units; ///< keyed by "°C", "m3/h" and "kPa" (UTF-8)
};

/// Reads "/Settings/UserBaseSystem", "/Settings/UserTemperatureUnit",
/// "/Settings/UserFlowUnit" and "/Settings/UserPressureUnit" and the
/// catalogue's "user" unit rows through GetModelCatalogue(); catalogue
/// exceptions pass.
AQUAPROJECT_EXPORT UserUnitsConfiguration GetConfiguration();

/// Writes units_user.xml into `outputDirectory` from `inputDirectory`'s
/// units.xml: per `unit` element its id, label and factor in the user's
/// system (the three chosen units from the catalogue, the rest from the base
/// system: "us" labels and factors, otherwise ISO labels with factor "1").
/// Returns the full path of the written file; an empty text when nothing was
/// written (no readable units.xml, such as one using more distinct names
/// than aquacommon::kMaxXmlNames, or the file could not be written).
/// Catalogue exceptions pass.
AQUAPROJECT_EXPORT wxString Generate(const wxString& inputDirectory, const wxString& outputDirectory);

} // namespace UserUnitsXML
