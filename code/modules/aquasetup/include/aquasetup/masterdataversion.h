#pragma once
// The installer's question: which master-data version a catalogue file holds.
#include <aquasetup/aquasetup_export.h>

#include <string>

extern "C" {

/// Opens the catalogue at `path` (narrow text, not null), deciphers it with
/// the master key setting and returns its master-data version; -1 when it
/// cannot be read (missing file, wrong key, no catalogue, no version row).
/// A missing file is never created. The connection stays open until the
/// next call replaces it. Not thread-safe.
AQUASETUP_EXPORT int CheckMasterDataVersion(const char* path);

/// Overrides the master key used by CheckMasterDataVersion; null or an empty
/// text restores the built-in default. The key is never logged or shown.
AQUASETUP_EXPORT void SetMasterDataKey(const char* key);

} // extern "C"

namespace aquasetup {

/// The master key setting: the built-in default unless overridden.
AQUASETUP_EXPORT std::string MasterDataKey();

} // namespace aquasetup
