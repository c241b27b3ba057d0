// The runner's progress line.
#include "CProgress.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

std::string Clock(double seconds)
{
    const long total = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

} // namespace

CProgress::CProgress() : terminal(isatty(STDOUT_FILENO) != 0), start(Now())
{
}

void CProgress::Show(int rows)
{
    const double now = Now();
    const double interval = terminal ? 0.25 : 5.0;
    // An unchanged count prints nothing, and a change waits for the interval, except that the full
    // count is shown at once.
    if (rows == shownRows || (now - lastShown < interval && rows < kRows)) {
        return;
    }
    shownRows = rows;
    lastShown = now;
    const double elapsed = now - start;
    // Assumes the remaining rows take as long as the finished ones: 120 of 480 rows after 30 s
    // leaves 30 * 360 / 120 = 90 s. With no rows there is no rate to go by, hence "?".
    const std::string left = rows > 0 ? Clock(elapsed * (kRows - rows) / rows) : std::string("?");
    if (terminal) {
        constexpr int kBar = 40;
        const int filled = rows * kBar / kRows;
        std::printf("\r[%s%s] %3d/%d rows  %s elapsed  ~%s left ",
                    std::string(static_cast<std::size_t>(filled), '#').c_str(),
                    std::string(static_cast<std::size_t>(kBar - filled), '-').c_str(), rows, kRows,
                    Clock(elapsed).c_str(), left.c_str());
    } else {
        std::printf("rows %d/%d, %s elapsed, about %s left\n", rows, kRows, Clock(elapsed).c_str(),
                    left.c_str());
    }
    std::fflush(stdout);
}

void CProgress::Finish()
{
    if (terminal && shownRows >= 0) {
        std::printf("\n");
        std::fflush(stdout);
        // Makes a second call do nothing until Show has drawn again.
        shownRows = -1;
    }
}

double CProgress::Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
