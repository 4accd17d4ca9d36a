#pragma once
// What the benchmarks of windows on the screen share: the toolkit started as
// a GUI application (needs a display), and a wait until a window is shown.
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstdio>

namespace bench {

/// Runs the event loop until the window is on the screen (or 3 s passed).
inline bool ShowAndWait(wxWindow* window) {
    window->Show();
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxTimer timer;
    wxStopWatch watch;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (window->IsShownOnScreen() || watch.Time() > 3000) loop.Exit();
    });
    timer.Start(1);
    loop.Run();
    window->Update();
    return window->IsShownOnScreen();
}

/// Starts the toolkit on the display (images and archive paths included, as
/// the host has them), runs the benchmarks the arguments select and shuts
/// the toolkit down; 2 without a display, 1 for an unknown argument.
inline int RunOnDisplay(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "%s: no display (run it under xvfb-run)\n", argc > 0 ? argv[0] : "benchmark");
        return 2;
    }
    wxTheApp->CallOnInit();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

} // namespace bench
