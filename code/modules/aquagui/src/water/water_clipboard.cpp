#include <aquagui/water/water_clipboard.h>

#include <aquagui/water/empty_logger.h>
#include <aquaproject/project_data_group.h>

namespace {

struct ClipboardRecord {
    explicit ClipboardRecord(ILogger& logger) : liquid(LoggerRef(logger)) {}
    bool available = false;
    LiquidData liquid;
};

ClipboardRecord& Record() {
    // The logger first, so that it outlives the liquid that logs to it.
    static EmptyLogger logger;
    static ClipboardRecord record(logger);
    return record;
}

} // namespace

void WaterClipboard::PutLiquid(const LiquidData* liquid) {
    ClipboardRecord& record = Record();
    DetailList& stored = *record.liquid.GetDetails();
    if (liquid == nullptr) {
        stored.ClearValues();
        record.available = false;
        return;
    }
    // Fills the list only on the first put; a catalogue failure leaves the flag as it was.
    stored.LoadGroup("BASE", "liquid");
    stored.CopyValues(*liquid->GetDetails());
    record.available = true;
}

bool WaterClipboard::GetLiquid(LiquidData* liquid) {
    ClipboardRecord& record = Record();
    if (liquid == nullptr || !record.available) return false;
    liquid->GetDetails()->CopyValues(*record.liquid.GetDetails());
    return true;
}

bool WaterClipboard::LiquidAvailable() { return Record().available; }

void WaterClipboard::RemoveLiquid() { PutLiquid(nullptr); }
