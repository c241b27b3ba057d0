// While SDL itself waits for the display, SIGINT and SIGTERM end the process at once.
#pragma once

#include <memory>

// While it lives, SIGINT and SIGTERM end the process at once, as they end any program that does
// not handle them. SDL's own handlers only queue a quit event for the next poll; while SDL itself
// waits for the display (starting video, showing the window, setting up the renderer), a display
// that never answers would keep the program deaf to both for ever. The handlers found are put
// back at the end. (Windows has no such signals from a close: there it does nothing.)
class CSignalsEndProcess {
public:
    CSignalsEndProcess();
    ~CSignalsEndProcess();
    CSignalsEndProcess(const CSignalsEndProcess&) = delete;
    CSignalsEndProcess& operator=(const CSignalsEndProcess&) = delete;

private:
    struct Saved; // the handlers found, where the system has them
    std::unique_ptr<Saved> saved;
};
