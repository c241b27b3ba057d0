// Measures the real mandelbrot program from outside, on a private Xvfb display with openbox,
// against the bare loop of the same SDL calls: pixels shown per second, peak memory, CPU use while
// the finished picture is shown, and the time a close from the window manager takes; and for the
// program, the time from its start to its window shown and to its first pixel on screen.
#include "CProcess.h"
#include "CXSession.h"
#include "RowProgress.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kFromRow = 2;
constexpr int kToRow = 40;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// Peak resident memory (VmHWM) in KiB.
double PeakRssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

// CPU time the process has used so far, in seconds (nanosecond resolution).
double CpuSeconds(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    schedstat >> ns;
    return ns / 1e9;
}

// A run of one executable on its own display, up to the moment its window is up.
struct Run {
    CXSession x;
    CProcess process;
    double started = 0;
    double windowShown = 0; // seconds from the start to the window found on the display

    bool Start(const std::string& exe)
    {
        std::string error;
        if (!x.Start("openbox", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        CProcess::Options options;
        options.env = x.ClientEnvironment();
        options.out = CProcess::Stream::Null;
        started = Now();
        if (!process.Start({exe}, options)) {
            return false;
        }
        if (!x.WaitForWindow("Mandelbrot", kWindowAppearsWithin, &process)) {
            return false;
        }
        windowShown = Now() - started;
        return true;
    }

    // Seconds from the start to the first pixel on screen (the top left one is never black; polled
    // every millisecond); < 0 on failure.
    double FirstPixel()
    {
        const double giveUp = Now() + 60;
        std::uint32_t rgb = 0;
        while (Now() < giveUp && process.Running()) {
            if (x.ReadPixel(0, 0, rgb) && rgb != 0) {
                return Now() - started;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }

    // The moment the last pixel of row is first seen drawn (polled every 5 ms); < 0 on failure.
    double WhenRowDone(int row, std::chrono::minutes timeout)
    {
        const double giveUp = Now() + static_cast<double>(timeout.count()) * 60;
        while (Now() < giveUp && process.Running()) {
            if (RowComplete(x, row)) {
                return Now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    // Milliseconds from the window manager's close request to the end of the process.
    double CloseMs()
    {
        const double start = Now();
        x.RequestClose();
        if (!process.Wait(std::chrono::seconds(30))) {
            return -1;
        }
        return (Now() - start) * 1000;
    }
};

struct PassSample {
    double windowS = -1;
    double firstPixelS = -1;
    double pixelsPerSecond = -1;
    double peakKiB = 0;
    double closeMs = -1;
};

PassSample MeasurePass(const std::string& exe)
{
    PassSample sample;
    Run run;
    if (!run.Start(exe)) {
        return sample;
    }
    sample.windowS = run.windowShown;
    sample.firstPixelS = run.FirstPixel();
    const double from = run.WhenRowDone(kFromRow, std::chrono::minutes(5));
    const double to = run.WhenRowDone(kToRow, std::chrono::minutes(10));
    if (from < 0 || to < 0) {
        return sample;
    }
    sample.pixelsPerSecond = (kToRow - kFromRow) * 640 / (to - from);
    sample.peakKiB = PeakRssKiB(run.process.Pid());
    sample.closeMs = run.CloseMs();
    return sample;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: pass_bench PROGRAM BARE_LOOP [RUNS] [--no-full-pass]\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string bare = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const bool fullPass = !(argc > 4 && std::string(argv[4]) == "--no-full-pass");

    std::vector<double> programRate, bareRate, ratio, programPeak, barePeak, closePass, window,
        firstPixel;
    for (int i = 0; i < runs; ++i) {
        // Alternate which one goes first, so that a drift of the machine favours neither.
        PassSample b;
        PassSample p;
        if (i % 2 == 0) {
            b = MeasurePass(bare);
            p = MeasurePass(program);
        } else {
            p = MeasurePass(program);
            b = MeasurePass(bare);
        }
        std::fprintf(stderr,
                     "run %d/%d (rows %d to %d): mandelbrot %.1f, bare loop %.1f pixels/s\n", i + 1,
                     runs, kFromRow, kToRow, p.pixelsPerSecond, b.pixelsPerSecond);
        if (b.pixelsPerSecond <= 0 || p.pixelsPerSecond <= 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        bareRate.push_back(b.pixelsPerSecond);
        programRate.push_back(p.pixelsPerSecond);
        ratio.push_back(p.pixelsPerSecond / b.pixelsPerSecond);
        barePeak.push_back(b.peakKiB);
        programPeak.push_back(p.peakKiB);
        closePass.push_back(p.closeMs);
        window.push_back(p.windowS * 1000);
        firstPixel.push_back(p.firstPixelS * 1000);
    }

    std::printf("| measure (median of %d runs side by side) | mandelbrot | bare loop | ratio |\n",
                runs);
    std::printf("|---|---|---|---|\n");
    std::printf("| pixels shown per second | %.1f | %.1f | %.4f |\n", Median(programRate),
                Median(bareRate), Median(ratio));
    std::printf("| peak resident memory (MiB) | %.1f | %.1f | %.3f |\n", Median(programPeak) / 1024,
                Median(barePeak) / 1024, Median(programPeak) / Median(barePeak));
    std::printf("| close request to exit, during the pass (ms) | %.1f | | |\n", Median(closePass));
    std::printf("| start to window shown (ms) | %.1f | | |\n", Median(window));
    std::printf("| start to first pixel on screen (ms) | %.1f | | |\n", Median(firstPixel));

    if (fullPass) {
        std::fprintf(stderr, "one full pass of mandelbrot, then the wait (several minutes)\n");
        Run run;
        const double start = Now();
        if (!run.Start(program) || run.WhenRowDone(479, std::chrono::minutes(40)) < 0) {
            std::fprintf(stderr, "the full pass failed\n");
            return 1;
        }
        const double passSeconds = Now() - start;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double cpu0 = CpuSeconds(run.process.Pid());
        const double t0 = Now();
        std::this_thread::sleep_for(std::chrono::seconds(20));
        const double cpu = (CpuSeconds(run.process.Pid()) - cpu0) / (Now() - t0);
        const double closeMs = run.CloseMs();
        std::printf("| whole pass, window shown to last pixel (s) | %.1f | | |\n", passSeconds);
        std::printf("| CPU while the finished picture is shown (%% of a core) | %.3f | | |\n",
                    cpu * 100);
        std::printf("| close request to exit, during the wait (ms) | %.1f | | |\n", closeMs);
    }
    return 0;
}
