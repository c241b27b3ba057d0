// Headless runner: runs the real mandelbrot program on a private X display with a window manager,
// shows its progress, saves the finished picture as a PNG and closes the window as a user would.
// This file reads the command line; CHeadlessRun has the steps.
#include "CHeadlessRun.h"
#include "WindowManager.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

// Turns the command line into options, refuses what cannot work before a display is started, and
// then runs the steps in order. ParseArguments either fills the options or returns an exit status:
// 0 for help and package lists, 2 for bad arguments, 1 for an output path that cannot be written.
// The signal handlers leave a number in this variable, which the run holds by reference and polls,
// so an interrupted run ends through its normal path and its destructors still run.
std::atomic<int> stopSignal{0};

// Does no more than store the number, since little else is permitted inside a signal handler; the
// waiting loops act on it.
void OnSignal(int sig)
{
    stopSignal = sig;
}

void InstallSignalHandlers()
{
    // No flags are set, so system calls are not asked to restart after one of these signals.
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(sig, &action, nullptr);
    }
}

// The names --window-manager takes: the table's X11 window managers.
std::string X11WindowManagers()
{
    std::string names;
    for (const auto& entry : WindowManagers()) {
        if (entry.display == &kX11Display && !entry.command.empty()) {
            names += (names.empty() ? "" : ", ") + std::string(entry.name);
        }
    }
    return names;
}

void Usage(FILE* out)
{
    std::fprintf(out,
                 "usage: mandelbrot-headless [--output PATH] [--program PATH] [--input-burst N]\n"
                 "                           [--check-repaint] [--window-manager NAME]\n"
                 "                           [--preload LIBRARY] [--rows N]\n"
                 "       mandelbrot-headless --packages all|WINDOW-MANAGER\n"
                 "Draws the Mandelbrot picture on a private X display and saves it as a PNG\n"
                 "(default mandelbrot.png in the current folder), as the screen shows it once the\n"
                 "window has the whole picture. --window-manager, openbox by default, is one of\n"
                 "%s. Used by the tests:\n"
                 "--rows saves the picture's first N rows once they are drawn, and closes the\n"
                 "window then, in the middle of the pass;\n"
                 "--preload loads LIBRARY into the program (LD_PRELOAD; a list, LIBRARY:LIBRARY,\n"
                 "as LD_PRELOAD takes it), as the full-pass test does with one that changes the\n"
                 "floating-point environment;\n"
                 "--input-burst sends N pointer and key events into the window just before\n"
                 "closing it, as a busy user would (the close must not wait behind them);\n"
                 "--check-repaint then minimizes and restores the window, covers and uncovers\n"
                 "it, switches desktops, drags it off screen and back, and (unless the window\n"
                 "manager composites itself) minimizes it under a compositing manager: after\n"
                 "each, the window must show the saved picture again.\n"
                 "--packages prints the Debian packages a window manager (or all of them) needs.\n",
                 X11WindowManagers().c_str());
}

// Returns the status so that callers can report and leave in one statement; 2 tells a wrong
// command line from a failed run, which gives 1.
int BadArguments(const std::string& why)
{
    std::fprintf(stderr, "mandelbrot-headless: %s\n", why.c_str());
    Usage(stderr);
    return 2;
}

// Whether the picture can be saved at path: its folder exists and a file can be created there.
bool CanWrite(const std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    // A bare name such as "picture.png" has no parent path, so the current folder is tested
    // instead.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code code;
    // The overloads with an error code report a failed lookup as false instead of throwing.
    if (!fs::is_directory(folder, code)) {
        error = "cannot write " + path + ": no folder " + folder.string();
        return false;
    }
    if (fs::is_directory(target, code)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    // Creates a file of a new name instead of opening the target, so an existing picture is left
    // as it is. mkstemp writes the name it chose over the X's in this string, which is then used
    // to remove the file.
    std::string probe = (folder / ".mandelbrot-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    fs::remove(probe, code);
    return true;
}

// Prints the Debian packages the named window manager of the table needs ("all": every one),
// one a line, each once, for the scripts that install them.
int PrintPackages(const std::string& name)
{
    // Any name in the table is accepted here, not just the X11 ones that --window-manager takes.
    if (name != "all" && FindWindowManager(name) == nullptr) {
        return BadArguments("--packages takes all or the name of a window manager");
    }
    std::set<std::string> printed;
    for (const auto& entry : WindowManagers()) {
        if (name != "all" && name != entry.name) {
            continue;
        }
        for (const auto& package : Packages(entry)) {
            // insert tells whether the package is new to the set, so one needed by several window
            // managers is printed at its first appearance.
            if (printed.insert(package).second) {
                std::printf("%s\n", package.c_str());
            }
        }
    }
    return 0;
}

// A count from least to most, written in decimal; false for anything else.
bool ParseCount(const std::string& text, int least, int most, int& count)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < least || value > most) {
        return false;
    }
    count = static_cast<int>(value);
    return true;
}

// An option's value taken into options; the exit status where it ends the runner (a mistake, or
// --packages done).
std::optional<int> TakeValue(const std::string& arg, const std::string& value,
                             CHeadlessRun::Options& options)
{
    if (arg == "--packages") {
        return PrintPackages(value);
    }
    if (arg == "--program") {
        options.program = value;
    } else if (arg == "--preload") {
        // A list as LD_PRELOAD takes it, LIBRARY:LIBRARY..., each a file.
        std::istringstream libraries(value);
        for (std::string library; std::getline(libraries, library, ':');) {
            if (!std::filesystem::is_regular_file(library)) {
                return BadArguments("--preload needs a library file, not '" + library + "'");
            }
        }
        options.preload = value;
    } else if (arg == "--window-manager") {
        const WindowManager* entry = FindWindowManager(value);
        if (entry == nullptr || entry->display != &kX11Display || entry->command.empty()) {
            return BadArguments("--window-manager is one of " + X11WindowManagers());
        }
        options.windowManager = value;
    } else if (arg == "--input-burst" || arg == "--rows") {
        const bool burst = arg == "--input-burst";
        const int least = burst ? 0 : 1;
        const int most = burst ? 1000000 : options.rows;
        if (!ParseCount(value, least, most, burst ? options.inputBurst : options.rows)) {
            return BadArguments(arg + " needs a count from " + std::to_string(least) + " to " +
                                std::to_string(most));
        }
    } else {
        options.output = value;
    }
    return std::nullopt;
}

// The options from the command line, or the exit status when there is nothing to run.
std::optional<int> ParseArguments(int argc, char* argv[], CHeadlessRun::Options& options)
{
    options.program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mandelbrot").string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--output" || arg == "-o" || arg == "--program" ||
                                arg == "--input-burst" || arg == "--window-manager" ||
                                arg == "--preload" || arg == "--packages" || arg == "--rows";
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--check-repaint") {
            options.checkRepaint = true;
            continue;
        }
        if (!takesValue) {
            return BadArguments("unknown argument '" + arg + "'");
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            return BadArguments(arg + " needs a value");
        }
        if (const auto status = TakeValue(arg, argv[++i], options)) {
            return status;
        }
    }
    std::string error;
    if (!CanWrite(options.output, error)) {
        std::fprintf(stderr, "mandelbrot-headless: %s\n", error.c_str());
        return 1;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    CHeadlessRun::Options options;
    // Tests whether there is a status, not its value: the 0 from --help also ends the program
    // here.
    if (const auto status = ParseArguments(argc, argv, options)) {
        return *status;
    }
    InstallSignalHandlers();
    // Declared after the options, and so destroyed before them, as it refers to them.
    CHeadlessRun run(options, stopSignal);
    // Each step that fails ends the run; its status says how.
    static_cast<void>(run.StartDisplay() && run.StartProgram() && run.AwaitWindow() &&
                      run.AwaitWholePicture() && run.SavePicture() && run.CheckRepaint() &&
                      run.SendInputBurst() && run.Close());
    return run.Status();
}
