// Headless runner: runs the real mandelbrot program on a private X display with a window manager,
// shows its progress, saves the finished picture as a PNG and closes the window as a user would.
#include "CImage.h"
#include "CProcess.h"
#include "CXSession.h"
#include "RowProgress.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Takes one display and one program through a fixed sequence in main: check arguments and output
// path, start the session, start the program in the session's environment, wait for its window,
// follow the rows, compare window and screen, write the file, run the optional trials, ask for the
// close and return the program's status. Signals are just recorded in an atomic that the two
// waiting loops poll, so an interrupt leaves through main's normal return and the local objects
// are destroyed. Failures also return from main, with a message that CProgress first moves off the
// bar line.
constexpr int kRows = 480;
constexpr const char* kTitle = "Mandelbrot";

// Zero means no signal yet; otherwise the number of the latest one, from which the exit status is
// made.
std::atomic<int> stopSignal{0};

void OnSignal(int sig)
{
    // A handler may interrupt code anywhere, so it stores the number and nothing more; printing or
    // cleaning up here would not be async-signal-safe.
    stopSignal = sig;
}

void InstallSignalHandlers()
{
    // The empty braces zero the structure, so sa_flags lacks SA_RESTART and no stray option is
    // set.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(sig, &action, nullptr);
    }
}

std::string Clock(double seconds)
{
    // Adding 0.5 before the cast rounds to the nearest second: 59.6 becomes 60 and prints as
    // "1:00". Minutes do not roll over into hours, so 3725 s prints as "62:05".
    const auto total = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

// Rows completed out of 480 with elapsed time and an estimate of the time left: a redrawn bar on
// a terminal, a plain line every few seconds otherwise.
class CProgress {
public:
    CProgress() : terminal(isatty(STDOUT_FILENO) != 0), start(Now()) {}

    // Called on each turn of the row loop, far more often than it prints: an unchanged count is
    // dropped, and so is a change that comes too soon after the last one shown. The full count
    // skips the interval, so the last state is shown however quickly it follows.
    void Show(int rows)
    {
        const double now = Now();
        const double interval = terminal ? 0.25 : 5.0;
        if (rows == shownRows || (now - lastShown < interval && rows < kRows)) {
            return;
        }
        shownRows = rows;
        lastShown = now;
        const double elapsed = now - start;
        // Assumes the remaining rows take as long on average as those done: 120 rows in 30 s leave
        // 30 * 360 / 120 = 90 s, shown as "1:30". With no row done there is no rate, and the test
        // also avoids dividing by zero.
        const std::string left =
            rows > 0 ? Clock(elapsed * (kRows - rows) / rows) : std::string("?");
        if (terminal) {
            constexpr int kBar = 40;
            // Multiplies before the integer division, which would otherwise give 0 until the end:
            // 120 rows fill 120 * 40 / 480 = 10 of the 40 cells.
            const int filled = rows * kBar / kRows;
            // The carriage return puts each bar over the previous one, and no newline follows;
            // Finish supplies it.
            std::printf("\r[%s%s] %3d/%d rows  %s elapsed  ~%s left ",
                        std::string(static_cast<std::size_t>(filled), '#').c_str(),
                        std::string(static_cast<std::size_t>(kBar - filled), '-').c_str(), rows,
                        kRows, Clock(elapsed).c_str(), left.c_str());
        } else {
            std::printf("rows %d/%d, %s elapsed, about %s left\n", rows, kRows,
                        Clock(elapsed).c_str(), left.c_str());
        }
        // Without a newline a terminal's buffered output could stay unseen, and a pipe's would be
        // held until the buffer fills.
        std::fflush(stdout);
    }

    // Ends a bar line so that what follows starts on a line of its own.
    void Finish()
    {
        if (terminal && shownRows >= 0) {
            std::printf("\n");
            std::fflush(stdout);
            // Marks the line as ended, so a later call, such as the one in Fail after main's own,
            // adds no empty line.
            shownRows = -1;
        }
    }

private:
    static double Now()
    {
        // The steady clock does not jump when the system time is set, so neither the elapsed time
        // nor the print interval can.
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    bool terminal;
    double start;
    double lastShown = 0;
    // -1 differs from every row count, so the first Show(0) is not taken for a repeat; it also
    // tells Finish that there is no bar to end.
    int shownRows = -1;
};

// Returns the status it was given, so that main can report and leave in one return statement.
int Fail(CProgress& progress, const std::string& message, int status = 1)
{
    progress.Finish();
    std::fprintf(stderr, "mandelbrot-headless: %s\n", message.c_str());
    return status;
}

// The exit of a program that ended before it should have: its own status, but never success.
int Ended(CProgress& progress, CProcess& program, const char* when)
{
    // Where no status is available, 1 stands in for it.
    const int status = program.Status().value_or(1);
    Fail(progress, "mandelbrot exited with status " + std::to_string(status) + " " + when);
    return status == 0 ? 1 : status;
}

int Interrupted(CProgress& progress)
{
    Fail(progress, "interrupted; display and program stopped");
    // The shell's convention for a process ended by a signal: SIGINT, 2, gives 130 and SIGTERM,
    // 15, gives 143.
    return 128 + stopSignal;
}

// The caller picks the stream: help that was asked for goes to stdout, the reminder after a bad
// argument to stderr.
void Usage(FILE* out)
{
    std::fprintf(out,
                 "usage: mandelbrot-headless [--output PATH] [--program PATH] [--input-burst N]\n"
                 "                           [--check-repaint] [--window-manager NAME]\n"
                 "                           [--preload LIBRARY]\n"
                 "Draws the Mandelbrot picture on a private X display and saves it as a PNG\n"
                 "(default mandelbrot.png in the current folder), as the screen shows it once the\n"
                 "window has the whole picture. --window-manager: openbox (the default), mutter\n"
                 "(GNOME's) or kwin_x11 (KDE's). Used by the tests:\n"
                 "--preload loads LIBRARY into the program (LD_PRELOAD), as the full-pass test\n"
                 "does with one that changes the floating-point environment;\n"
                 "--input-burst sends N pointer and key events into the window just before\n"
                 "closing it, as a busy user would (the close must not wait behind them);\n"
                 "--check-repaint then minimizes and restores the window, covers and uncovers\n"
                 "it, switches desktops, drags it off screen and back, and (unless the window\n"
                 "manager composites itself) minimizes it under a compositing manager: after\n"
                 "each, the window must show the saved picture again.\n");
}

// Whether the window shows `picture` again within the bound; the number of pixels that differ
// in the last read (or -1 if the window could not be read).
long WaitForPicture(CXSession& session, const CImage& picture)
{
    // The program repaints within one 50 ms turn of its wait; 5 s leaves room for a loaded
    // machine, and a window that was not repainted never recovers at all.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Stays -1 until a read succeeds with the picture's size, which lets the caller tell an
    // unreadable window from a wrong one.
    long wrong = -1;
    for (;;) {
        CImage shot;
        // The sizes must agree before pixels are compared by index, or the loop could run past the
        // end of the saved picture.
        if (session.ReadPixels(shot) && shot.width == picture.width &&
            shot.height == picture.height) {
            wrong = 0;
            for (std::size_t i = 0; i < shot.rgb.size(); ++i) {
                wrong += shot.rgb[i] != picture.rgb[i] ? 1 : 0;
            }
            if (wrong == 0) {
                return 0;
            }
        }
        // Tested after the read, so the window is looked at at least once, and one last time after
        // the final sleep.
        if (std::chrono::steady_clock::now() >= deadline) {
            return wrong;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Does to the finished picture's window what happens to windows on a desktop; after each, the
// whole picture must be back on screen. Prints one line per trial; false if any failed, with
// the failed ones in error.
bool CheckRepaint(CXSession& session, WindowManager windowManager, const CImage& picture,
                  std::string& error)
{
    std::vector<std::string> failed;
    // One trial: performs the action, then waits for the picture. A null action means that the
    // change was already made outside, as when a compositing manager starts or stops, and just the
    // picture is checked. A failed trial is noted and the next still runs, so one run reports them
    // all.
    const auto check = [&](const std::string& what, bool (CXSession::*act)()) {
        std::string outcome = "picture back";
        if (act != nullptr && !(session.*act)()) {
            outcome = "the window manager did not do it";
        } else if (const long wrong = WaitForPicture(session, picture); wrong < 0) {
            outcome = "cannot read the window";
        } else if (wrong > 0) {
            outcome = std::to_string(wrong) + " of " + std::to_string(picture.rgb.size()) +
                      " pixels still wrong after 5 s";
        }
        std::printf("repaint check: window %s: %s\n", what.c_str(), outcome.c_str());
        // The outcome text doubles as the result: any wording other than the initial one counts as
        // a failure.
        if (outcome != "picture back") {
            failed.push_back(what);
        }
    };
    check("minimized and restored", &CXSession::MinimizeAndRestore);
    check("covered by a popup that then moved away", &CXSession::CoverAndUncover);
    check("on a desktop switched away and back", &CXSession::SwitchDesktopAwayAndBack);
    check("dragged three quarters off screen and back", &CXSession::DragOffScreenAndBack);
    // GNOME's and KDE's window managers are compositing managers themselves: every trial above
    // ran under one, and another cannot start beside it.
    std::string compositorError;
    if (windowManager == WindowManager::Mutter || windowManager == WindowManager::KWin) {
        std::printf("repaint check: %s composites the screen itself\n",
                    WindowManagerName(windowManager));
    } else if (session.StartCompositor(compositorError)) {
        check("under a compositing manager just started", nullptr);
        check("minimized and restored under a compositing manager", &CXSession::MinimizeAndRestore);
        session.StopCompositor();
        check("after the compositing manager stopped", nullptr);
    } else {
        // A compositing manager that does not start fails the whole check, since its three trials
        // could not be made.
        failed.push_back(compositorError);
    }
    for (const auto& what : failed) {
        // Joins the failures with "; " between them and none before the first.
        error += (error.empty() ? "" : "; ") + what;
    }
    return failed.empty();
}

int BadArguments(const std::string& why)
{
    std::fprintf(stderr, "mandelbrot-headless: %s\n", why.c_str());
    Usage(stderr);
    // Status 2 sets wrong usage apart from the 1 that Fail returns by default.
    return 2;
}

// Whether the picture can be saved at path: its folder exists and a file can be created there.
bool CanWrite(const std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    // A bare file name such as "mandelbrot.png" has no parent path, so the current folder is
    // tested instead of an empty one.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code code;
    // The overloads taking an error code report trouble as false instead of throwing, so an
    // unreadable path ends in a message.
    if (!fs::is_directory(folder, code)) {
        error = "cannot write " + path + ": no folder " + folder.string();
        return false;
    }
    if (fs::is_directory(target, code)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    // Creating a real file asks the system itself, which also covers read-only file systems.
    // mkstemp replaces the six X's in place with a unique ending, so no existing file is touched
    // and probe then holds the name to remove.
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

} // namespace

int main(int argc, char* argv[])
{
    std::string output = "mandelbrot.png";
    std::string preload;
    // Looks beside the runner's own executable, through Linux's link to it, so the default does
    // not depend on the current folder.
    std::string programPath =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mandelbrot").string();
    int inputBurst = 0;
    bool checkRepaint = false;
    WindowManager windowManager = WindowManager::Openbox;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--output" || arg == "-o" || arg == "--program" ||
                                arg == "--input-burst" || arg == "--window-manager" ||
                                arg == "--preload";
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--check-repaint") {
            checkRepaint = true;
            continue;
        }
        if (!takesValue) {
            return BadArguments("unknown argument '" + arg + "'");
        }
        // The bound is tested first, so argv[i + 1] is read just when it exists. An empty value is
        // refused too, which the number parsing below relies on.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            return BadArguments(arg + " needs a value");
        }
        const std::string value = argv[++i];
        if (arg == "--program") {
            programPath = value;
        } else if (arg == "--preload") {
            if (!std::filesystem::is_regular_file(value)) {
                return BadArguments("--preload needs a library file, not '" + value + "'");
            }
            preload = value;
        } else if (arg == "--window-manager") {
            if (!WindowManagerFromName(value, windowManager) ||
                windowManager == WindowManager::Bare) {
                return BadArguments("--window-manager is openbox, mutter or kwin_x11");
            }
        } else if (arg == "--input-burst") {
            char* end = nullptr;
            const long count = std::strtol(value.c_str(), &end, 10);
            // A leftover character, as in "10x", means the text was not wholly a number. Overflow
            // makes strtol return its largest or smallest long, which the range test refuses, and
            // the range also makes the cast to int lossless.
            if (*end != '\0' || count < 0 || count > 1000000) {
                return BadArguments("--input-burst needs a count from 0 to 1000000");
            }
            inputBurst = static_cast<int>(count);
        } else {
            output = value;
        }
    }
    std::string error;
    // Tested before anything is started, so a bad path fails at once and not after the whole
    // picture has been drawn.
    if (!CanWrite(output, error)) {
        std::fprintf(stderr, "mandelbrot-headless: %s\n", error.c_str());
        return 1;
    }

    // Installed before the display starts, so a signal during startup is kept and acted on in the
    // window loop.
    InstallSignalHandlers();
    CProgress progress;

    CXSession session;
    if (!session.Start(windowManager, error)) {
        return Fail(progress, error);
    }

    // Declared after the session, so on every return it is destroyed first, while the display
    // object still exists.
    CProcess program;
    CProcess::Options options;
    options.env = session.ClientEnvironment();
    if (!preload.empty()) {
        // Added to the program's own options, so the library is not loaded into the runner.
        options.env.emplace_back("LD_PRELOAD", preload);
    }
    if (!program.Start({programPath}, options)) {
        return Fail(progress, "cannot start " + programPath);
    }

    const auto giveUp = std::chrono::steady_clock::now() + kWindowAppearsWithin;
    // Short waits of 200 ms make up the long one, so that a signal or the program's end is noticed
    // between them; giveUp bounds the total.
    while (!session.WaitForWindow(kTitle, std::chrono::milliseconds(200), &program)) {
        // Tested before the program's state: if the same Ctrl+C has ended the program as well, the
        // run is still reported as interrupted.
        if (stopSignal != 0) {
            return Interrupted(progress);
        }
        if (!program.Running()) {
            return Ended(progress, program, "before its window appeared");
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            return Fail(progress, "no window titled \"Mandelbrot\" appeared within " +
                                      std::to_string(kWindowAppearsWithin.count()) + " s");
        }
    }

    int rows = 0;
    progress.Show(0);
    while (rows < kRows) {
        if (stopSignal != 0) {
            return Interrupted(progress);
        }
        if (!program.Running()) {
            return Ended(progress, program, "before the picture was complete");
        }
        // Counts complete rows from the top and stops at the first that is not: with rows 0 to 9
        // done and row 10 still black at its end, rows is 10. A pixel that cannot be read also
        // stops the count, and the row is tried again on the next turn.
        while (rows < kRows && RowComplete(session, rows)) {
            ++rows;
        }
        progress.Show(rows);
        if (rows < kRows) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    progress.Finish();

    // The window has the whole picture now; a compositing window manager shows it at its next
    // repaints (within 5 s, however loaded the machine). What the screen shows is saved.
    CImage contents;
    CImage picture;
    if (!session.ReadWindowContents(contents)) {
        return Fail(progress, "cannot read the window's pixels");
    }
    const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each turn reads the screen afresh into picture before comparing; a failed read, a match or
    // the deadline ends the loop.
    while (session.ReadPixels(picture) && picture.rgb != contents.rgb &&
           std::chrono::steady_clock::now() < shown) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (picture.rgb.empty()) {
        return Fail(progress, "cannot read the window's pixels");
    }
    // A lasting difference is reported but is no failure: the file gets what the screen shows.
    if (picture.rgb != contents.rgb) {
        std::size_t differ = 0;
        // Bounded by both sizes, as the two images may differ in length.
        for (std::size_t i = 0; i < picture.rgb.size() && i < contents.rgb.size(); ++i) {
            if (picture.rgb[i] != contents.rgb[i]) {
                ++differ;
            }
        }
        std::printf("the screen still shows %zu pixels other than the window's own after 5 s\n",
                    differ);
    }
    // Written beside the target and renamed, so that a PNG at the output path is always whole.
    const std::string partial = output + ".partial";
    std::error_code ignored;
    if (!WritePng(partial, picture, error)) {
        std::filesystem::remove(partial, ignored);
        return Fail(progress, "cannot write " + output + ": " + error);
    }
    std::error_code renameError;
    // Both names are in one folder, hence normally on one file system, where a rename replaces an
    // older picture in a single step.
    std::filesystem::rename(partial, output, renameError);
    if (renameError) {
        std::filesystem::remove(partial, ignored);
        return Fail(progress, "cannot write " + output + ": " + renameError.message());
    }

    // Runs after the file is in place, so a failed check still leaves the picture behind.
    if (checkRepaint && !CheckRepaint(session, windowManager, picture, error)) {
        return Fail(progress, "repaint check failed: " + error);
    }
    if (inputBurst > 0) {
        session.SendInput(inputBurst);
    }
    // Taken before the request, so the time printed includes sending it.
    const auto closed = std::chrono::steady_clock::now();
    session.RequestClose();
    const auto status = program.Wait(std::chrono::seconds(10));
    if (!status) {
        return Fail(progress, "mandelbrot did not end within 10 s of the close request");
    }
    const double after =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
    std::printf("Picture saved to %s\n", output.c_str());
    std::printf("mandelbrot exited with status %d, %.2f s after the close request\n", *status,
                after);
    // The program's own status becomes the runner's, so a bad exit fails the run even though the
    // picture was saved.
    return *status;
}
