#include "host_gui.h"

#include "demo_panel.h"
#include "host_databases.h"
#include "host_frame.h"
#include "panel_registry.h"
#include "project_log.h"
#include "sample_data.h"

#include <aquaproject/unit_system_manager.h>

#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace aquahost {

namespace {

std::atomic<int> assertions{0};

// A toolkit assertion is reported and makes the run fail instead of opening
// a dialog that waits for a user (a screenshot run has none). It may come
// from any thread: only the standard error stream is used.
void ReportAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                     const wxString& message) {
    ++assertions;
    std::fprintf(stderr, "aquahost: toolkit assertion at %s:%d in %s: \"%s\" %s\n", file.utf8_string().c_str(), line,
                 function.utf8_string().c_str(), condition.utf8_string().c_str(), message.utf8_string().c_str());
}

// The project the panel shows: the one its entry makes, or the sample
// project of its module type from the module factory.
ProjectHandle OpenProject(const PanelEntry& entry, const LoggerRef& logger) {
    if (entry.makeProject) return entry.makeProject(logger);
    InitializeModuleFactory();
    return OpenSampleProject(entry.moduleType, logger);
}

// Runs the toolkit's loop until the frame is closed; with a screenshot file,
// saves the frame once it is on the screen and has been painted, then closes
// it. False when the screenshot could not be written.
bool RunWindow(HostFrame* frame, const std::filesystem::path& screenshot) {
    bool written = true;
    wxTimer timer;
    bool shown = false;
    if (!screenshot.empty()) {
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // One tick after it is on the screen: the toolkit paints the menu
            // and status bars after the window appears.
            if (!shown) {
                shown = frame->IsShownOnScreen();
                return;
            }
            timer.Stop();
            written = demo::SaveScreenshot(frame, screenshot);
            if (written)
                std::printf("aquahost: screenshot %s\n", screenshot.c_str());
            else
                std::fprintf(stderr, "aquahost: the screenshot could not be written\n");
            frame->Close(true);
        });
        timer.Start(300);
    }
    wxTheApp->OnRun();
    return written;
}

} // namespace

int RunGui(char* program, const GuiOptions& options) {
    const PanelEntry* entry = FindPanel(options.panel);
    if (entry == nullptr) throw std::logic_error("RunGui: no panel " + options.panel);
    wxApp::SetInstance(new wxApp());
    // The toolkit takes only the program name; the host read its options.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {program, nullptr};
    if (!wxEntryStart(toolkitArgc, toolkitArgv)) {
        std::fprintf(stderr, "aquahost: no display for --gui\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler(ReportAssertion);
    // The host's messages go to the console it was started from, the
    // toolkit's errors too: no message box waits for a user.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // What panels load: "#zip:" paths into the image archive, and images.
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();

    int rc = 0;
    PrintingLogger logger;
    try {
        const auto master = options.workdir / "catalogue.db";
        const auto projects = options.workdir / "projects.db";
        BuildSampleDatabases(master, projects);
        OpenDatabases(master, projects);
        // The host's start-up order: databases, then the unit systems.
        UnitSystemManager::Init();
        ProjectHandle project = OpenProject(*entry, LoggerRef(logger));
        project->ChangeUnitSystemDisplay(wxString::FromUTF8(options.units));
        auto* frame = new HostFrame("aquahost - " + wxString::FromUTF8(entry->title), entry->frameSize);
        try {
            frame->SetPanel(entry->build(frame->GetPanelParent(), *project), project.get());
        } catch (...) {
            // Never shown, and the project goes with the exception: the
            // frame and what the panel left in it go first, at once.
            delete frame;
            throw;
        }
        frame->Show();
        std::printf("aquahost: panel %s shown in %s units\n", entry->name.c_str(), options.units.c_str());
        if (!RunWindow(frame, options.screenshot)) rc = 1;
        // The frame is gone when the loop ends; the panel's project goes now,
        // before the databases close.
        project.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "aquahost: %s\n", e.what());
        rc = 1;
    }
    UnitSystemManager::Reset();
    CloseDatabases();
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (assertions > 0) {
        std::fprintf(stderr, "aquahost: %d toolkit assertion(s)\n", assertions.load());
        rc = 1;
    }
    return rc;
}

} // namespace aquahost
