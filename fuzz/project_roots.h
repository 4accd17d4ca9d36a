#pragma once
// What the targets that read a project share: each kind of project root,
// made quiet, and the bytes of a saved memory form to compare two saves.
#include <aquaproject/iex_project_data.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data.h>
#include <aquaproject/ro_project_data.h>
#include <aquaproject/user_profile.h>

#include <wx/mstream.h>

#include <memory>
#include <string>

namespace fuzzsupport {

class QuietLogger : public ILogger {
public:
    void Log(const std::string&, const LogLocation&) override {}
};

inline QuietLogger quietLogger;
inline const UserProfile fuzzProfile(wxS("Ann"), wxS("Water Works"), wxS("ann@example.org"));

template <class Root>
std::unique_ptr<ProjectData> NewRoot() {
    return std::make_unique<Root>(fuzzProfile, LoggerRef(quietLogger));
}

using Maker = std::unique_ptr<ProjectData> (*)();
inline constexpr Maker kRoots[] = {NewRoot<ProjectData>, NewRoot<IEXProjectData>, NewRoot<ROProjectData>};

inline std::string Bytes(const wxMemoryOutputStream& stream) {
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace fuzzsupport
