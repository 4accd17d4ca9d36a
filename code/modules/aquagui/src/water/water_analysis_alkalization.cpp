// Where the water-analysis panel reaches the alkalization dialog of a "CP"
// project: dosing the stored alkalizing agent into the liquid at every
// normalisation (the dialog built, calculated and saved without being
// shown), and the dialog shown from the "Alkalize" button.
//
// This library has no alkalization dialog so far: the silent run doses
// nothing (the liquid keeps the pH, H+ and OH- it has) and the button
// applies nothing. The dialog belongs here, in these two functions; the
// panel around them (alk.type switched to "ph" and back, H+ and OH-
// normalised afterwards, the commit after an applied dialog) is in place.
#include <aquagui/water/water_analysis_panel.h>

void WaterAnalysisPanel::AlkalizeSilently() {}

bool WaterAnalysisPanel::AlkalizeInteractively() { return false; }
