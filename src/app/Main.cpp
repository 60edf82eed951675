// Program entry: DPI awareness, the command line, the application object and the message loop.
#include "app/AppWindow.h"
#include "app/CommandLine.h"
#include "app/MessageLoop.h"
#include "base/StartupTrace.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ztr::StartupMark("entry");
    // Fails harmlessly when the manifest already made the process aware.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

    ztr::StartupFiles files = ztr::StartupFilesFromCommandLine(GetCommandLineW());
    int exitCode = -1;
    {
        ztr::AppWindow app;
        if (files.compareWith) app.CompareAtStartup(std::move(*files.compareWith));
        if (app.Initialize(instance, std::move(files.open))) exitCode = ztr::RunMessageLoop(app);
    }
    return exitCode;
}
