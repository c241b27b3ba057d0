// While SDL starts its video, what it writes to standard output goes to standard error.
#pragma once

// While it lives, whatever is written to standard output goes to standard error instead. Standard
// output holds the program's own line and nothing else; SDL 2.0.14's KMS/DRM video driver, probed
// at the start of video when no display answers, prints "The path /dev/dri/ cannot be opened or
// is not available" there (twice) on a machine without a graphics device. Its words still reach
// the user, where diagnostics go. (On Windows, where SDL prints nothing there, it does nothing.)
class CStdoutToStderr {
public:
    CStdoutToStderr();
    ~CStdoutToStderr();
    CStdoutToStderr(const CStdoutToStderr&) = delete;
    CStdoutToStderr& operator=(const CStdoutToStderr&) = delete;

private:
    int saved = -1; // a copy of the standard output found, where there is one
};
