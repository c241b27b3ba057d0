// One run of the headless runner, as the steps a user would take: start a display with a window
// manager, start the program, wait for its window and for the whole picture, save what the screen
// shows, put the window through what happens to windows on a desktop, and close it. Each step
// returns false once the run is over; Status() then says how it ended.
#pragma once

#include "CImage.h"
#include "CProcess.h"
#include "CProgress.h"
#include "CRepaintTrials.h"
#include "CXSession.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

class CHeadlessRun {
public:
    struct Options {
        std::string output = "mandelbrot.png";
        std::string program; // the mandelbrot executable
        std::string preload; // a library for the program's LD_PRELOAD, or ""
        std::string windowManager = "openbox";
        int inputBurst = 0;
        int rows = 480; // the rows to wait for and save: all of them, or the first ones only
        bool checkRepaint = false;
    };

    // stop holds the number of a signal that asks the run to end, or 0.
    CHeadlessRun(const Options& options, const std::atomic<int>& stop);

    bool StartDisplay();
    bool StartProgram();
    bool AwaitWindow();
    bool AwaitWholePicture();
    bool SavePicture();
    bool CheckRepaint();
    bool SendInputBurst();
    // Closes the window through the window manager and waits for the program to end.
    bool Close();
    // The runner's exit status: the program's own once it ended on the close, 1 (or the
    // program's failing status, or 128 + the signal) for a run that failed.
    [[nodiscard]] int Status() const { return status; }

private:
    bool Fail(const std::string& message);
    // The program ended before it should have: its own status, but never success.
    bool Ended(const char* when);
    bool Interrupted();
    // What the run waits for, and what the display and the program are doing meanwhile.
    void SayWhatIsAwaited(const char* what, std::chrono::steady_clock::duration waited);
    // Whether the window shows the saved picture again within 5 s; the number of pixels that
    // differ in the last read (or -1 if the window could not be read).
    long PictureBack();

    const Options& options;
    const std::atomic<int>& stop;
    CProgress progress;
    std::unique_ptr<CXSession> session;
    std::unique_ptr<CRepaintTrials> trials;
    CProcess program;
    CImage picture;
    int status = 1;
};
