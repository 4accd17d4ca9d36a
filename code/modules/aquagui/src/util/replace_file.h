#pragma once
// Writing files a user keeps without ever leaving them half written.
#include <cstddef>

#include <wx/string.h>

namespace aquagui::files {

/// Writes `size` bytes to `path` through a new, uniquely named temporary file
/// in the same folder (created exclusively), flushed to disk and then
/// renamed over the target: afterwards the target holds either its old
/// content or the new one, never a part. An existing target's permissions
/// are kept. False when anything failed (the temporary file is then removed
/// and the target untouched): a missing folder, a folder as the path, a full
/// disk.
bool ReplaceFileContent(const wxString& path, const void* data, std::size_t size);

} // namespace aquagui::files
