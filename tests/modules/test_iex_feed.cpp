/*
 * Copies a feed medium and a feed composition between their records and a project's keyed details.
 * Constant keys name each detail with its type text and unit. Values are written through Store,
 * which reports whether the stored text changed, and read through typed readers that fall back
 * when a detail is absent or of another kind. The save functions gather these reports and mark the
 * project changed at most once. Saving a composition also stores its medium and rebuilds the
 * compounds against a copy of the old ones; loading gives back only the pH and the switches.
 */
#include "test_iex_feed.h"

#include <aquaproject/iex_project.h>

#include <algorithm>
#include <string>

namespace testix {

namespace {

// A stored value: its key ("class/name"), type text and ISO unit.
struct Key {
    const char* key;
    const char* type;
    const char* unit;
};

// Project level. Temperatures other than the range are stored in the unit
// code they were entered in, so a medium reads back exactly as it was saved.
const Key kMediumId{"project/medium.id", "long", "n/a"};
const Key kMediumKey{"project/medium.key", "string", "n/a"};
const Key kMediumName{"project/medium.name", "string", "n/a"};
const Key kMinimum{"project/medium.temp.min", "double", "°C"};
const Key kMaximum{"project/medium.temp.max", "double", "°C"};
// The unit text stays empty because the unit varies; the code under medium.temp.unit tells how to
// read both this value and the effective temperature.
const Key kTemperature{"project/medium.temp", "double", ""};
const Key kTemperatureUnit{"project/medium.temp.unit", "long", "n/a"};
const Key kEffective{"project/medium.temp.effective", "double", ""};
const Key kDensity{"project/medium.density", "double", "g/cm3"};
const Key kViscosity{"project/medium.viscosity", "double", "cP"};
const Key kToc{"project/medium.toc", "double", "ppm"};
const Key kDensityGiven{"project/medium.density.given", "bool", "n/a"};
const Key kViscosityGiven{"project/medium.viscosity.given", "bool", "n/a"};
const Key kPh{"project/feed.ph", "double", ""};
const Key kPhAdjusted{"project/feed.ph.adjust", "bool", "n/a"};
const Key kEffluentInput{"project/feed.effluent.input", "bool", "n/a"};

// Per feed compound.
const Key kName{"feedcompound/name", "string", "n/a"};
const Key kFormula{"feedcompound/formula", "string", "n/a"};
const Key kCategory{"feedcompound/category", "string", "n/a"};
const Key kIonicCharge{"feedcompound/ioniccharge", "long", "n/a"};
const Key kAcidBase{"feedcompound/acid_base", "long", "n/a"};
const Key kOxidationNumber{"feedcompound/oxidationNrCommon", "long", "n/a"};
const Key kValency{"feedcompound/valency", "long", "n/a"};
const Key kPka{"feedcompound/pka", "double", ""};
const Key kFeedMeql{"feedcompound/conc.meql", "double", "meq/l"};
const Key kEffluentMeql{"feedcompound/conc.effluent.meql", "double", "meq/l"};

// Converts explicitly from UTF-8, so that a unit such as °C comes out the same in any locale.
wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }
wxString Text(const std::string& utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

// Looks a detail up without the list's report of a missing key: a project
// stored before these details existed simply lacks them.
const DetailData* Probe(const DetailList& list, const Key& key) {
    const wxString name = Text(key.key);
    const bool present =
        std::any_of(list.begin(), list.end(), [&name](const auto& entry) { return entry.first == name; });
    return present ? list.GetDetail(name) : nullptr;
}

// Shares the search of the const overload. Casting const away is sound here because the list came
// in as non-const.
DetailData* Probe(DetailList& list, const Key& key) {
    return const_cast<DetailData*>(Probe(static_cast<const DetailList&>(list), key));
}

// Stores the value; true when the stored text changed (a new detail counts
// as a change). A changed detail is marked changed.
template <class T>
bool Store(DetailList& list, const Key& key, const T& value) {
    // A missing detail is first added with the key's type and unit, then filled; an existing one
    // keeps its type and unit and only gets the value.
    DetailData* detail = Probe(list, key);
    if (detail == nullptr) {
        const wxString full = Text(key.key);
        const int slash = full.Find('/');
        // Splits the key at its first slash: "project/medium.id" becomes class "project" and name
        // "medium.id". Each key therefore needs a slash.
        list.AddDetail(full, DetailData(full.Left(slash), full.Mid(slash + 1), Text(key.type), Text(key.unit)));
        // AddDetail was handed a temporary, so the entry is looked up again to set the value on
        // the one in the list.
        detail = Probe(list, key);
        detail->SetValue(value);
        detail->SetChanged(true);
        return true;
    }
    // The comparison uses the detail's own text before and after, which works alike for every
    // value type. The new value is set in either case; a difference that the text doesn't show is
    // not reported.
    const wxString before = detail->GetValueAsString();
    detail->SetValue(value);
    if (detail->GetValueAsString() == before) return false;
    detail->SetChanged(true);
    return true;
}

bool Store(DetailList& list, const Key& key, const std::string& utf8) { return Store(list, key, Text(utf8)); }
// Widens to long, the kind that the "long" keys declare and ReadLong insists on.
bool Store(DetailList& list, const Key& key, int value) { return Store(list, key, static_cast<long>(value)); }

// Readers: a missing detail or one of another kind gives the fallback.
double ReadDouble(const DetailList& list, const Key& key, double fallback) {
    const DetailData* detail = Probe(list, key);
    if (detail == nullptr) return fallback;
    // A whole number stored as long is accepted too, so 7 reads as 7.0 and not as the fallback.
    if (detail->IsLong()) return static_cast<double>(detail->GetLongValue());
    return detail->IsDouble() ? detail->GetDoubleValue() : fallback;
}

long ReadLong(const DetailList& list, const Key& key, long fallback) {
    const DetailData* detail = Probe(list, key);
    if (detail == nullptr || !detail->IsLong()) return fallback;
    return detail->GetLongValue();
}

bool ReadBool(const DetailList& list, const Key& key, bool fallback) {
    const DetailData* detail = Probe(list, key);
    if (detail == nullptr || !detail->IsBool()) return fallback;
    return detail->GetBoolValue();
}

std::string ReadText(const DetailList& list, const Key& key) {
    const DetailData* detail = Probe(list, key);
    if (detail == nullptr || !detail->IsString()) return {};
    return detail->GetStdStringValue();
}

// The results are joined with |= and not with ||, which would skip the remaining stores after the
// first change.
bool StoreMedium(DetailList& list, const FeedMedium::Data& medium) {
    const int unit = medium.temperature.GetUnit();
    bool changed = false;
    changed |= Store(list, kMediumId, medium.id);
    changed |= Store(list, kMediumKey, medium.key);
    changed |= Store(list, kMediumName, medium.name);
    // The range is converted to °C whatever unit the medium uses, since LoadFeedMedium reads both
    // limits as °C.
    changed |=
        Store(list, kMinimum, ConvertTemperature(medium.minimumTemperature, TemperatureUnit::Celsius).GetValue());
    changed |=
        Store(list, kMaximum, ConvertTemperature(medium.maximumTemperature, TemperatureUnit::Celsius).GetValue());
    changed |= Store(list, kTemperature, medium.temperature.GetValue());
    changed |= Store(list, kTemperatureUnit, unit);
    // Brought into the unit of the entered temperature, because one stored unit code serves both
    // values.
    changed |= Store(list, kEffective, ConvertTemperature(medium.effectiveTemperature, unit).GetValue());
    changed |= Store(list, kDensity, medium.density);
    changed |= Store(list, kViscosity, medium.viscosity);
    changed |= Store(list, kToc, medium.toc);
    changed |= Store(list, kDensityGiven, medium.densityGiven);
    changed |= Store(list, kViscosityGiven, medium.viscosityGiven);
    return changed;
}

bool StoreCompound(DetailList& list, const FeedComposition::CompoundEntry& entry) {
    const Compound& compound = entry.compound;
    bool changed = false;
    changed |= Store(list, kName, compound.GetName());
    changed |= Store(list, kFormula, compound.GetFormula());
    changed |= Store(list, kCategory, compound.GetCategory());
    changed |= Store(list, kIonicCharge, compound.GetIonicCharge());
    changed |= Store(list, kAcidBase, compound.GetAcidBaseType());
    changed |= Store(list, kOxidationNumber, compound.GetOxidationNrCommon());
    changed |= Store(list, kValency, compound.GetValency());
    changed |= Store(list, kPka, compound.GetPka());
    // Only the meq/l figure of each concentration is stored, for feed and effluent alike.
    changed |= Store(list, kFeedMeql, entry.feed[FeedComposition::Meql]);
    changed |= Store(list, kEffluentMeql, entry.effluent[FeedComposition::Meql]);
    return changed;
}

} // namespace

void SaveFeedMedium(iex::IEXProject& project, const FeedMedium::Data& medium) {
    if (StoreMedium(*project.GetProjectData()->GetDetails(), medium)) project.SetChanged(true);
}

FeedMedium::Data LoadFeedMedium(const iex::IEXProject& project) {
    const DetailList& list = *project.GetProjectData()->GetDetails();
    FeedMedium::Data medium;
    // Read first, as the two temperatures below are built with it. Without a stored code the unit
    // of a default record applies.
    const int unit = static_cast<int>(ReadLong(list, kTemperatureUnit, medium.temperatureUnit));
    medium.id = static_cast<int>(ReadLong(list, kMediumId, medium.id));
    medium.key = ReadText(list, kMediumKey);
    medium.name = ReadText(list, kMediumName);
    // A missing limit reads as 0 °C.
    medium.minimumTemperature = Temperature(ReadDouble(list, kMinimum, 0.0), TemperatureUnit::Celsius);
    medium.maximumTemperature = Temperature(ReadDouble(list, kMaximum, 0.0), TemperatureUnit::Celsius);
    medium.temperature = Temperature(ReadDouble(list, kTemperature, 0.0), unit);
    medium.effectiveTemperature = Temperature(ReadDouble(list, kEffective, 0.0), unit);
    medium.density = ReadDouble(list, kDensity, 0.0);
    medium.viscosity = ReadDouble(list, kViscosity, 0.0);
    medium.toc = ReadDouble(list, kToc, 0.0);
    medium.temperatureUnit = unit;
    medium.previousTemperatureUnit = unit;
    medium.densityGiven = ReadBool(list, kDensityGiven, false);
    medium.viscosityGiven = ReadBool(list, kViscosityGiven, false);
    return medium;
}

void SaveFeedComposition(iex::IEXProject& project, const FeedComposition* composition) {
    if (composition == nullptr) return;
    IEXProjectData* data = project.GetProjectData();
    DetailList& list = *data->GetDetails();
    bool changed = false;
    changed |= Store(list, kPh, composition->GetPh());
    changed |= Store(list, kPhAdjusted, composition->GetPhAdjustment());
    changed |= Store(list, kEffluentInput, composition->GetUseEffluentInput());
    // Goes to StoreMedium directly, so a change in the medium joins the same flag as the rest.
    changed |= StoreMedium(list, composition->GetMedium());

    // The compounds are written anew as 0, 1, 2, ...; each starts from the
    // one stored under its id, so only real differences count as a change.
    const IEXProjectData::FeedCompoundMap before = data->GetFeedCompounds();
    const std::vector<FeedComposition::CompoundEntry>& entries = composition->GetEntries();
    // Catches removed compounds. Going from three to two with the first two unaltered, the loop
    // below would find no difference.
    if (before.size() != entries.size()) changed = true;
    data->ClearFeedCompounds();
    const wxString moduleType = Text(project.GetModuleType());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const long id = static_cast<long>(i);
        FeedCompoundData* compound = data->InsertFeedCompound(id);
        // Ids are positions, so swapping two different compounds counts as a change: each is
        // compared with the one formerly in its place.
        const auto old = before.find(id);
        if (old != before.end())
            *compound = old->second;
        else
            changed = true;
        compound->SetId(id);
        // Follows the copy, which would replace details loaded earlier, and precedes
        // StoreCompound, so that the entry's values are the last ones written.
        compound->GetDetails()->LoadGroup(moduleType, "feedcompound");
        changed |= StoreCompound(*compound->GetDetails(), entries[i]);
    }
    // One call after all stores; an unchanged composition leaves the project's changed state as it
    // was.
    if (changed) project.SetChanged(true);
}

FeedComposition LoadFeedCompositionBase(const iex::IEXProject& project) {
    const DetailList& list = *project.GetProjectData()->GetDetails();
    // Carries neither compounds nor the medium, though SaveFeedComposition stores both. Missing
    // switches read as off and a missing pH as 7.
    FeedComposition composition;
    composition.SetUseEffluentInput(ReadBool(list, kEffluentInput, false));
    composition.SetPhAdjustment(ReadBool(list, kPhAdjusted, false));
    // Last: a pH that is not adjusted by hand would be derived again.
    composition.SetPh(ReadDouble(list, kPh, 7.0));
    return composition;
}

} // namespace testix
