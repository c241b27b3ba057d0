// Measures the real mandelbrot program from outside, on a private Xvfb display with openbox,
// against the bare loop of the same SDL calls: pixels shown per second, peak memory, CPU use while
// the finished picture is shown, the time a close from the window manager takes, and the time from
// the start to the window shown and to the first pixel on screen. Builds against other SDLs, in
// other systems' root folders (chroots that see this system's /tmp), are measured in the same
// runs, turn about.
#include "CProcess.h"
#include "CXSession.h"
#include "RowProgress.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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

// CPU time all threads of the process have used so far, in seconds (clock tick resolution).
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which is in parentheses: state is the 3rd field, utime
    // and stime the 14th and 15th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) {
            ticks += std::atof(field.c_str());
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU time the process's main thread has used so far, in seconds (nanosecond resolution).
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

    // exe is run in the root folder root ("/" for this system's own).
    bool Start(const std::string& root, const std::string& exe)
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
        const std::vector<std::string> argv = root == "/"
                                                  ? std::vector<std::string>{exe}
                                                  : std::vector<std::string>{"chroot", root, exe};
        if (!process.Start(argv, options)) {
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

    // CPU time the program and the X server have used so far, in seconds.
    double DrawingCpuSeconds()
    {
        return ProcessCpuSeconds(process.Pid()) + ProcessCpuSeconds(x.Server().ServerPid());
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
    double cpuPerPixelUs = -1; // the program's and the X server's together
    double peakKiB = 0;
    double closeMs = -1;
};

PassSample MeasurePass(const std::string& root, const std::string& exe)
{
    PassSample sample;
    Run run;
    if (!run.Start(root, exe)) {
        return sample;
    }
    sample.windowS = run.windowShown;
    sample.firstPixelS = run.FirstPixel();
    const double from = run.WhenRowDone(kFromRow, std::chrono::minutes(5));
    const double cpuFrom = run.DrawingCpuSeconds();
    const double to = run.WhenRowDone(kToRow, std::chrono::minutes(10));
    const double cpuTo = run.DrawingCpuSeconds();
    if (from < 0 || to < 0) {
        return sample;
    }
    constexpr double kPixels = (kToRow - kFromRow) * 640;
    sample.pixelsPerSecond = kPixels / (to - from);
    sample.cpuPerPixelUs = (cpuTo - cpuFrom) / kPixels * 1e6;
    sample.peakKiB = PeakRssKiB(run.process.Pid());
    sample.closeMs = run.CloseMs();
    return sample;
}

// What the runs of one build measured, a value per run.
struct Samples {
    std::vector<double> programRate, bareRate, ratio, programCpu, bareCpu, cpuRatio, programPeak,
        barePeak, closePass, window, bareWindow, windowRatio, firstPixel, bareFirstPixel,
        firstPixelRatio;
};

// One SDL's build: its name, the root folder it runs in, the program and its bare loop.
struct Setup {
    std::string name;
    std::string root;
    std::string program;
    std::string bare;
    Samples m;
};

// The lowest and the highest of values, as "LOW to HIGH".
std::string Range(const std::vector<double>& values)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f to %.3f",
                  *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

void PrintTable(const std::vector<Setup>& setups, int runs)
{
    std::printf("| SDL (median of %d runs side by side) | pixels/s, mandelbrot / bare loop | ratio "
                "| single-run ratios | CPU per pixel with the X server (µs), mandelbrot / bare "
                "loop | ratio, bare loop / mandelbrot | single-run ratios | peak memory, "
                "mandelbrot / bare loop (MiB) | close during the pass (ms) | start to window "
                "shown, mandelbrot / bare loop (ms) | ratio | start to first pixel on screen, "
                "mandelbrot / bare loop (ms) | ratio |\n",
                runs);
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Setup& s : setups) {
        const Samples& m = s.m;
        std::printf("| %s | %.1f / %.1f | %.4f | %s | %.1f / %.1f | %.4f | %s | %.1f / %.1f | "
                    "%.1f | %.1f / %.1f | %.3f | %.1f / %.1f | %.3f |\n",
                    s.name.c_str(), Median(m.programRate), Median(m.bareRate), Median(m.ratio),
                    Range(m.ratio).c_str(), Median(m.programCpu), Median(m.bareCpu),
                    Median(m.cpuRatio), Range(m.cpuRatio).c_str(), Median(m.programPeak) / 1024,
                    Median(m.barePeak) / 1024, Median(m.closePass), Median(m.window),
                    Median(m.bareWindow), Median(m.windowRatio), Median(m.firstPixel),
                    Median(m.bareFirstPixel), Median(m.firstPixelRatio));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<Setup> setups;
    int runs = 3;
    bool fullPass = true;
    bool usage = args.size() < 2;
    if (!usage) {
        setups.push_back({"this system", "/", args[0], args[1], {}});
    }
    for (std::size_t i = 2; !usage && i < args.size(); ++i) {
        if (args[i] == "--no-full-pass") {
            fullPass = false;
        } else if (args[i] == "--name" && i + 1 < args.size()) {
            setups[0].name = args[++i];
        } else if (args[i] == "--also" && i + 4 < args.size()) {
            setups.push_back({args[i + 1], args[i + 2], args[i + 3], args[i + 4], {}});
            i += 4;
        } else if (i == 2 && std::atoi(args[i].c_str()) > 0) {
            runs = std::atoi(args[i].c_str());
        } else {
            usage = true;
        }
    }
    if (usage) {
        std::fprintf(stderr, "usage: pass_bench PROGRAM BARE_LOOP [RUNS] [--no-full-pass] "
                             "[--name NAME] [--also NAME ROOT PROGRAM BARE_LOOP]...\n");
        return 2;
    }

    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < setups.size(); ++k) {
            // Each run starts with another build and alternates which of program and bare loop
            // goes first, so that a drift of the machine favours none.
            Setup& s = setups[(k + static_cast<std::size_t>(i)) % setups.size()];
            PassSample b;
            PassSample p;
            if (i % 2 == 0) {
                b = MeasurePass(s.root, s.bare);
                p = MeasurePass(s.root, s.program);
            } else {
                p = MeasurePass(s.root, s.program);
                b = MeasurePass(s.root, s.bare);
            }
            std::fprintf(
                stderr, "run %d/%d, %s (rows %d to %d): mandelbrot %.1f, bare loop %.1f pixels/s\n",
                i + 1, runs, s.name.c_str(), kFromRow, kToRow, p.pixelsPerSecond,
                b.pixelsPerSecond);
            if (b.pixelsPerSecond <= 0 || p.pixelsPerSecond <= 0) {
                std::fprintf(stderr, "a run failed\n");
                return 1;
            }
            s.m.bareRate.push_back(b.pixelsPerSecond);
            s.m.programRate.push_back(p.pixelsPerSecond);
            s.m.ratio.push_back(p.pixelsPerSecond / b.pixelsPerSecond);
            s.m.programCpu.push_back(p.cpuPerPixelUs);
            s.m.bareCpu.push_back(b.cpuPerPixelUs);
            s.m.cpuRatio.push_back(b.cpuPerPixelUs / p.cpuPerPixelUs);
            s.m.barePeak.push_back(b.peakKiB);
            s.m.programPeak.push_back(p.peakKiB);
            s.m.closePass.push_back(p.closeMs);
            s.m.window.push_back(p.windowS * 1000);
            s.m.bareWindow.push_back(b.windowS * 1000);
            s.m.windowRatio.push_back(p.windowS / b.windowS);
            s.m.firstPixel.push_back(p.firstPixelS * 1000);
            s.m.bareFirstPixel.push_back(b.firstPixelS * 1000);
            s.m.firstPixelRatio.push_back(p.firstPixelS / b.firstPixelS);
        }
    }
    PrintTable(setups, runs);

    if (fullPass) {
        std::fprintf(stderr, "one full pass of mandelbrot, then the wait (several minutes)\n");
        Run run;
        const double start = Now();
        if (!run.Start("/", setups[0].program) ||
            run.WhenRowDone(479, std::chrono::minutes(40)) < 0) {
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
        std::printf("\n| the full pass of %s | mandelbrot |\n|---|---|\n", setups[0].name.c_str());
        std::printf("| whole pass, window shown to last pixel (s) | %.1f |\n", passSeconds);
        std::printf("| CPU while the finished picture is shown (%% of a core) | %.3f |\n",
                    cpu * 100);
        std::printf("| close request to exit, during the wait (ms) | %.1f |\n", closeMs);
    }
    return 0;
}
