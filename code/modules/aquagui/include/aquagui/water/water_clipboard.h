#pragma once
// One water analysis held for the whole process, so that the engineer can
// copy a water and paste it into another liquid of the same project or of
// another project open beside it. The analysis is kept in the neutral form
// of the base module's "liquid" group: only keys of that group travel, and a
// paste changes only the keys the receiving liquid holds, so a water copied
// in one module's project fits another's.
//
// The held analysis lives until the process ends and is never saved. The
// first use may come from any thread; after that, GUI thread only.
#include <aquagui/aquagui_export.h>

class LiquidData;

class AQUAGUI_EXPORT WaterClipboard {
public:
    WaterClipboard() = delete;

    /// Keeps the values of `liquid`'s keys of the "liquid" group and marks
    /// the clipboard full; null empties it. The first put reads the group
    /// from the master catalogue: its exceptions pass, the clipboard stays as
    /// it was.
    static void PutLiquid(const LiquidData* liquid);
    /// When full, the held values go into `liquid`'s keys that the clipboard
    /// holds; its other keys stay. False (nothing copied) when empty or when
    /// `liquid` is null.
    static bool GetLiquid(LiquidData* liquid);
    static bool LiquidAvailable();
    static void RemoveLiquid();
};
