#pragma once
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/messages/message_manager.h>

#include <memory>
#include <string>

namespace messages {

/// A new manager for the module type `moduleType` ("VE", "VEC", "MB", "CP", "SD", "ROCC", "UF",
/// "FOODC", "BD" or "CA"), built from a copy of that module's entry table and its display order,
/// every message off; owned by the caller. The code must match exactly, letter case included:
/// any other text (a lower-case code, a code with further characters, "") gives nullptr.
AQUACOMMON_EXPORT std::unique_ptr<IMessageManager> CreateMessageManager(const std::string& moduleType);

} // namespace messages
