// The headless runner's steps.
#include "CHeadlessRun.h"

#include "RowProgress.h"
#include "StartDisplaySession.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// Takes one run of the program from an empty display to a closed window, in steps that must be
// called in the order main chains them, because each uses what the one before set up in the shared
// session, program and picture members. A step that goes wrong passes through Fail, which prints
// the reason and sets a failing status, and returns false so that the chain stops. The waiting
// steps poll, looking between polls at the stop signal and at whether the program still runs.
// SavePicture fills the picture that CheckRepaint later compares the screen with. Status 0 can
// come from Close alone.
constexpr const char* kTitle = "Mandelbrot";

} // namespace

// Keeps references, not copies: the options and the signal number must outlive the run, and a
// signal stored later is seen by the waiting loops.
CHeadlessRun::CHeadlessRun(const Options& runOptions, const std::atomic<int>& stopSignal)
    : options(runOptions), stop(stopSignal)
{
}

// Returns false so that callers can write "attempt || Fail(reason)" and hand the result straight
// on. Callers that want a status other than 1 set it after this call, since it overwrites the
// status.
bool CHeadlessRun::Fail(const std::string& message)
{
    // Ends an open progress bar first, or the message would land on the bar's own line.
    progress.Finish();
    std::fprintf(stderr, "mandelbrot-headless: %s\n", message.c_str());
    status = 1;
    return false;
}

bool CHeadlessRun::Ended(const char* when)
{
    // An exit with 0 at this point still counts as a failed run: 0 becomes 1, while 3 stays 3. If
    // no status is to be had, 1 stands in for it.
    const int ended = program.Status().value_or(1);
    Fail("mandelbrot exited with status " + std::to_string(ended) + " " + when);
    status = ended == 0 ? 1 : ended;
    return false;
}

bool CHeadlessRun::Interrupted()
{
    Fail("interrupted; display and program stopped");
    // The shell's convention for a process ended by a signal: SIGINT, number 2, gives 130.
    status = 128 + stop;
    return false;
}

bool CHeadlessRun::StartDisplay()
{
    std::string error;
    session = StartDisplaySessionAs<CXSession>(options.windowManager, error);
    if (session == nullptr) {
        return Fail(error);
    }
    trials = std::make_unique<CRepaintTrials>(session->Client());
    return true;
}

bool CHeadlessRun::StartProgram()
{
    CProcess::Options processOptions;
    processOptions.env = session->ClientEnvironment();
    if (!options.preload.empty()) {
        processOptions.env.emplace_back("LD_PRELOAD", options.preload);
    }
    return program.Start({options.program}, processOptions) ||
           Fail("cannot start " + options.program);
}

void CHeadlessRun::SayWhatIsAwaited(const char* what, std::chrono::steady_clock::duration waited)
{
    const std::string programState =
        program.Running() ? "running (pid " + std::to_string(program.Pid()) + ")"
                          : "ended with status " + std::to_string(program.Status().value_or(-1));
    progress.Finish();
    std::printf(
        "waiting %lld s for %s on the private display %s (%s); mandelbrot: %s\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(waited).count()),
        what, session->DisplayName().c_str(), session->Manager().name, programState.c_str());
    std::fflush(stdout);
}

bool CHeadlessRun::AwaitWindow()
{
    // The window appears within a second on a quiet machine: a longer wait says what it waits for,
    // every 10 s from 5 s on.
    const auto started = std::chrono::steady_clock::now();
    const auto giveUp = started + kWindowAppearsWithin;
    auto nextWord = started + std::chrono::seconds(5);
    while (!session->WaitForWindow(kTitle, std::chrono::milliseconds(200), &program)) {
        if (stop != 0) {
            return Interrupted();
        }
        if (!program.Running()) {
            return Ended("before its window appeared");
        }
        const auto now = std::chrono::steady_clock::now();
        if (now > giveUp) {
            return Fail("no window titled \"Mandelbrot\" appeared within " +
                        std::to_string(kWindowAppearsWithin.count()) + " s on " +
                        session->DisplayName() + "\n" + session->Logs());
        }
        if (now >= nextWord) {
            SayWhatIsAwaited("a window titled \"Mandelbrot\"", now - started);
            nextWord += std::chrono::seconds(10);
        }
    }
    return true;
}

bool CHeadlessRun::AwaitWholePicture()
{
    int rows = 0;
    progress.Show(0);
    while (rows < options.rows) {
        if (stop != 0) {
            return Interrupted();
        }
        if (!program.Running()) {
            return Ended("before the picture was complete");
        }
        while (rows < options.rows && RowComplete(*session, rows)) {
            ++rows;
        }
        progress.Show(rows);
        if (rows < options.rows) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    progress.Finish();
    return true;
}

bool CHeadlessRun::SavePicture()
{
    // The window has the whole picture now; a compositing window manager shows it at its next
    // repaints (within 5 s, however loaded the machine). What the screen shows is saved.
    // Where only the first rows are saved, the pass goes on below them meanwhile: those rows alone
    // are read and compared.
    CImage contents;
    CXClient& x = session->Client();
    if (!x.screen.ReadWindow(x.windows.Current(), contents)) {
        return Fail("cannot read the window's pixels");
    }
    KeepFirstRows(contents, options.rows);
    const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (session->ReadPixels(picture) && KeepFirstRows(picture, options.rows) &&
           picture.rgb != contents.rgb && std::chrono::steady_clock::now() < shown) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (picture.rgb.empty()) {
        return Fail("cannot read the window's pixels");
    }
    if (picture.rgb != contents.rgb) {
        std::printf("the screen still shows %zu pixels other than the window's own after 5 s\n",
                    CountDifferent(picture, contents));
    }
    // Written beside the target and renamed, so that a PNG at the output path is always whole.
    const std::string partial = options.output + ".partial";
    std::error_code ignored;
    std::string error;
    if (!WritePng(partial, picture, error)) {
        std::filesystem::remove(partial, ignored);
        return Fail("cannot write " + options.output + ": " + error);
    }
    std::error_code renameError;
    std::filesystem::rename(partial, options.output, renameError);
    if (renameError) {
        std::filesystem::remove(partial, ignored);
        return Fail("cannot write " + options.output + ": " + renameError.message());
    }
    return true;
}

long CHeadlessRun::PictureBack()
{
    // The program repaints within one 50 ms turn of its wait; 5 s leaves room for a loaded
    // machine, and a window that was not repainted never recovers at all.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    long wrong = -1;
    for (;;) {
        CImage shot;
        if (session->ReadPixels(shot) && shot.width == picture.width &&
            shot.height == picture.height) {
            wrong = static_cast<long>(CountDifferent(shot, picture));
            if (wrong == 0) {
                return 0;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return wrong;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool CHeadlessRun::CheckRepaint()
{
    // Does to the finished picture's window what happens to windows on a desktop; after each,
    // the whole picture must be back on screen. One line per trial.
    if (!options.checkRepaint) {
        return true;
    }
    std::vector<std::string> failed;
    const auto check = [&](const std::string& what, bool (CRepaintTrials::*act)()) {
        std::string outcome = "picture back";
        if (act != nullptr && !((*trials).*act)()) {
            outcome = "the window manager did not do it";
        } else if (const long wrong = PictureBack(); wrong < 0) {
            outcome = "cannot read the window";
        } else if (wrong > 0) {
            outcome = std::to_string(wrong) + " of " + std::to_string(picture.rgb.size()) +
                      " pixels still wrong after 5 s";
        }
        std::printf("repaint check: window %s: %s\n", what.c_str(), outcome.c_str());
        if (outcome != "picture back") {
            failed.push_back(what);
        }
    };
    check("minimized and restored", &CRepaintTrials::MinimizeAndRestore);
    check("covered by a popup that then moved away", &CRepaintTrials::CoverAndUncover);
    check("on a desktop switched away and back", &CRepaintTrials::SwitchDesktopAwayAndBack);
    check("dragged three quarters off screen and back", &CRepaintTrials::DragOffScreenAndBack);
    // A window manager that composites the screen itself ran every trial above under its own
    // compositing, and another compositing manager cannot start beside it.
    std::string compositorError;
    if (session->Manager().composites) {
        std::printf("repaint check: %s composites the screen itself\n", session->Manager().name);
    } else if (session->StartCompositor(compositorError)) {
        check("under a compositing manager just started", nullptr);
        check("minimized and restored under a compositing manager",
              &CRepaintTrials::MinimizeAndRestore);
        session->StopCompositor();
        check("after the compositing manager stopped", nullptr);
    } else {
        failed.push_back(compositorError);
    }
    std::string error;
    for (const auto& what : failed) {
        error += (error.empty() ? "" : "; ") + what;
    }
    return failed.empty() || Fail("repaint check failed: " + error);
}

bool CHeadlessRun::SendInputBurst()
{
    CArea area;
    if (options.inputBurst > 0 && session->Client().windows.Placement(area)) {
        session->Client().input.SendInput(area, options.inputBurst);
    }
    return true;
}

bool CHeadlessRun::Close()
{
    const auto closed = std::chrono::steady_clock::now();
    session->RequestClose();
    const auto ended = program.Wait(std::chrono::seconds(10));
    if (!ended) {
        return Fail("mandelbrot did not end within 10 s of the close request");
    }
    const double after =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
    std::printf("Picture saved to %s\n", options.output.c_str());
    std::printf("mandelbrot exited with status %d, %.2f s after the close request\n", *ended,
                after);
    status = *ended;
    return true;
}
