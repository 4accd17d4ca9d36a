#pragma once
// Conversions between a project's waters as detail lists (classes "liquid"
// and "summary") and the calculation records the modules work on (Liquid,
// Ions, LiquidUnits), and the feed configuration and feed results of a
// project.
//
// Detail keys of an ion: "liquid/" + ion key + ".meql" (meq/l), ".mgl"
// (mg/l), ".orig" (as entered) and ".unit" (the unit it was entered in). The
// further ions x1, x2, y1, y2 are read but never written; the make-up ions
// na.plus and cl.plus have meq/l and mg/l details only.
//
// A detail these functions need and the list lacks is logged by the list
// ("Detail: <key> doesn't exist."): a missing value reads as 0, false or an
// empty text, and a missing target is not written. Only the analysis type
// ("FULL" when missing) and the optional parameters (0 and off when either
// of their two details is missing; neither is written then) are optional by
// design. A detail of the wrong kind throws DetailTypeError. Unit texts and
// water types pass as UTF-8. No function keeps state; GUI thread only.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_list.h>

#include <aquashared/feedconfig.h>
#include <aquashared/liquid.h>

class Project;

namespace DetailUtility {

/// The water of a liquid's list: meq/l and mg/l ions, temperature (from
/// "liquid/temp.orig" in the unit of "liquid/temp.unit": "K" kelvin, "°F"
/// Fahrenheit, anything else Celsius), pH, flow, the short-analysis inputs,
/// the summary shares, TDS, TSS, turbidity, conductivity, TOC, osmotic
/// pressure, ionic strength, SDI, the analysis type and the optional
/// parameters. Everything else keeps its default.
AQUAPROJECT_EXPORT Liquid LoadLiquidFromDetailList(const DetailList& details);
/// The 31 read ions' ".meql" values in a record of unit "meq/l".
AQUAPROJECT_EXPORT Ions LoadMeqlIonsFromDetailList(const DetailList& details);
/// The 31 read ions' ".mgl" values in a record of unit "mg/l".
AQUAPROJECT_EXPORT Ions LoadMglIonsFromDetailList(const DetailList& details);
/// The ".unit" texts of the 29 ions that have an entered value.
AQUAPROJECT_EXPORT LiquidUnits LoadIonUnitsFromDetailList(const DetailList& details);
/// "liquid/balance.auto", "liquid/balance.ph" and "liquid/calculate.co2" of
/// the project's liquid; the other two switches false.
AQUAPROJECT_EXPORT Liquid::InputLiquidCalculationConfig LoadLiquidCalculationConfig(const Project& project, int liquid);

/// Writes a calculated water into the list: meq/l and mg/l ions, the
/// temperature in degrees Celsius, pH, flow (whose needs-initialisation flag
/// is cleared), TDS, TSS, turbidity, conductivities, ionic strength, osmotic
/// pressure, TOC, the two ion sums as they are now, the summary values and
/// the optional parameters. A list whose own analysis type is short gets
/// sodium and chloride as entered in "mg/l".
AQUAPROJECT_EXPORT void SaveLiquidToDetailList(const Liquid& liquid, DetailList& details);
/// The 27 written ions' ".meql" (resp. ".mgl") values.
AQUAPROJECT_EXPORT void SaveMeqlIonsToDetailList(const Ions& ions, DetailList& details);
AQUAPROJECT_EXPORT void SaveMglIonsToDetailList(const Ions& ions, DetailList& details);
/// The 25 entered ions' ".orig" value and ".unit" text.
AQUAPROJECT_EXPORT void SaveOrigIonsToDetailList(const Ions& ions, DetailList& details);
/// SaveLiquidToDetailList into the project's liquid; a missing liquid throws
/// std::out_of_range("invalid map<K, T> key") and nothing is written.
AQUAPROJECT_EXPORT void SaveLiquid(Project& project, const Liquid& liquid, int liquidId);

/// The feed-calculation input of one liquid: its water, ion units,
/// calculation switches, whether its flow still needs initialising, and its
/// water type ("liquid/water.type", empty when the liquid has none). A
/// missing liquid throws std::out_of_range("invalid map<K, T> key").
AQUAPROJECT_EXPORT PerLiquidInput GetLiquidInput(const Project& project, int liquid);
/// The feed configuration: "arrangement/feed.count" feeds (liquids 1..n),
/// the blend input (liquid 0; for a single feed a copy of it, and then the
/// blend is always calculated), "arrangement/calculate.blend", and the
/// module's settings "flow.rate.init", "tol.balance" (percent, given as a
/// fraction), "kh.gsc.limit" and "a2.a1a2.limit". A missing liquid throws
/// std::out_of_range, a missing setting DetailTypeError ("Detail ? is not
/// from type double").
AQUAPROJECT_EXPORT FeedConfig LoadFeedConfig(const Project& project);
/// The blend into liquid 0: its water, its meq/l values as entered values
/// when the blend was to be calculated, its water type (when liquid 0 has
/// that detail) and the first flow fraction. A missing liquid 0 throws
/// std::out_of_range before anything is written.
AQUAPROJECT_EXPORT void SaveBlend(Project& project, const FeedResult& result);
/// SaveBlend, then each feed i (as far as both the fractions after the
/// blend's and the feeds reach) with its flow fraction, then
/// "arrangement/calculate.blend" false and the balanced blend into the
/// project-level details. The liquids are checked before anything is
/// written: a missing one throws std::out_of_range.
AQUAPROJECT_EXPORT void SaveFeed(Project& project, const FeedResult& result);

} // namespace DetailUtility
