// Measures the real mandelbrot program from outside against the bare loop of the same SDL calls,
// both started at the same moment, each on a display of its own, so that a machine whose speed
// changes from minute to minute gives both the same share: pixels shown per second, the time from
// the start to the window shown and to the first pixel on screen, peak memory and the time a close
// takes. Beside them, for the start-up only, two bare loops that make their window for OpenGL: one
// after the check the program once made that the video driver can load OpenGL, one without it.
// The displays each executable gets change from round to round. Builds against other SDLs, in
// other systems' root folders (chroots that see this system's /tmp), are measured the same way.
// With --hand, the program and the bare loop only, each under the same user's hand at the same
// moment (CHand: sweeping over the window and its title bar, resting on the title bar or on the
// edge, or none), on the displays where a pointer can be moved: this system's, or with
// --generation those of a generation's system, where pass_bench then runs.
#include "CHand.h"
#include "CProcess.h"
#include "RowProgress.h"
#include "StartDisplaySession.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kFromRow = 2;
constexpr int kToRow = 30;
// Under a hand the rate is taken over fewer rows: four gestures a round.
constexpr int kHandToRow = 12;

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

// CPU time the process's main thread has used so far, in seconds (nanosecond resolution).
double CpuSeconds(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    schedstat >> ns;
    return ns / 1e9;
}

// CPU time the whole process (every thread, those ended too) has used so far, in seconds, at the
// kernel's clock tick.
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's name (which may hold spaces): state, then 10 more, then
    // utime and stime.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string skipped;
    for (int field = 0; field < 11; ++field) {
        fields >> skipped;
    }
    double user = 0;
    double system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What is started in a round: the program, the bare loop, and the bare loop's two OpenGL windows.
enum Candidate { kProgram, kBare, kBareProbe, kBareOpenGL, kCandidates };
const char* const kCandidateFlag[kCandidates] = {nullptr, nullptr, "--opengl-probe",
                                                 "--opengl-window"};

// What one run of one executable measured; < 0 where it did not get there.
struct Sample {
    double windowS = -1;
    double firstPixelS = -1;
    double pixelsPerSecond = -1;
    double peakKiB = 0;
    double closeMs = -1;
    int windowsOpened = -1;    // as the window manager took them on; -1 where it cannot tell
    double movesPerSecond = 0; // the hand's, over the pass measured
    double cpuPerPixelUs = -1; // the process's CPU a pixel, over the pass measured
};

// One executable on a display of its own.
class CRun {
public:
    bool Open(const std::string& windowManager)
    {
        std::string error;
        display = StartDisplaySession(windowManager, error);
        if (display == nullptr) {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
        return display != nullptr;
    }

    // Starts argv once go is ready, then measures up to the first pixel and, unless startOnly, the
    // pass from row kFromRow to toRow, under a hand where one is given.
    void Measure(const std::vector<std::string>& argv, const std::shared_future<void>& go,
                 bool startOnly, const CHand::Gesture* gesture = nullptr, int toRow = kToRow)
    {
        CProcess::Options options;
        options.env = display->ClientEnvironment();
        options.out = CProcess::Stream::Null;
        go.wait();
        const double started = Now();
        if (!process.Start(argv, options) ||
            !display->WaitForWindow("Mandelbrot", kWindowAppearsWithin, &process)) {
            return Failed(argv, "no window");
        }
        sample.windowS = Now() - started;
        std::uint32_t rgb = 0;
        if (!Poll([&] { return display->ReadPixel(0, 0, rgb) && rgb != 0; }, 1, 60)) {
            return Failed(argv, "no first pixel");
        }
        sample.firstPixelS = Now() - started;
        sample.windowsOpened = display->WindowsManaged(process.Pid());
        if (startOnly) {
            sample.closeMs = Close();
            return;
        }
        CHand hand;
        if (gesture != nullptr && !hand.Start(*display, *gesture)) {
            return Failed(argv, "no pointer on this display");
        }
        const auto complete = gesture != nullptr ? RowCompleteUnderACursor : RowComplete;
        if (!Poll([&] { return complete(*display, kFromRow); }, 5, 300)) {
            return Failed(argv, "row " + std::to_string(kFromRow) + " not drawn");
        }
        const double from = Now();
        const double cpuFrom = ProcessCpuSeconds(process.Pid());
        if (!Poll([&] { return complete(*display, toRow); }, 5, 600)) {
            return Failed(argv, "row " + std::to_string(toRow) + " not drawn");
        }
        const double seconds = Now() - from;
        const double pixels = (toRow - kFromRow) * 640;
        sample.pixelsPerSecond = pixels / seconds;
        sample.cpuPerPixelUs = (ProcessCpuSeconds(process.Pid()) - cpuFrom) / pixels * 1e6;
        // Moves counted from the hand's start, a little before row kFromRow: a rate near enough.
        sample.movesPerSecond = static_cast<double>(hand.Stop()) / seconds;
        sample.peakKiB = PeakRssKiB(process.Pid());
    }

    // Milliseconds from the close request to the end of the process.
    double Close()
    {
        const double start = Now();
        display->RequestClose();
        return process.Wait(std::chrono::seconds(30)) ? (Now() - start) * 1000 : -1;
    }

    std::unique_ptr<CDisplaySession> display;
    CProcess process;
    Sample sample;

private:
    // Says what did not happen, with the display's logs.
    void Failed(const std::vector<std::string>& argv, const std::string& what)
    {
        std::string command;
        for (const std::string& word : argv) {
            command += (command.empty() ? "" : " ") + word;
        }
        std::fprintf(stderr, "%s: %s (%s)\n%s\n", command.c_str(), what.c_str(),
                     process.Running() ? "running" : "ended", display->Logs().c_str());
    }

    // Asks done() every `everyMs` until it holds, for up to `seconds`.
    bool Poll(const std::function<bool()>& done, int everyMs, int seconds)
    {
        return WaitUntil(done, std::chrono::seconds(seconds), &process,
                         std::chrono::milliseconds(everyMs));
    }
};

// One SDL's build: its name, the root folder it runs in, the program and its bare loop.
struct Setup {
    std::string name;
    std::string root;
    std::string program;
    std::string bare;

    [[nodiscard]] std::vector<std::string> Argv(Candidate c) const
    {
        std::vector<std::string> argv;
        if (root != "/") {
            argv = {"chroot", root};
        }
        argv.push_back(c == kProgram ? program : bare);
        if (kCandidateFlag[c] != nullptr) {
            argv.emplace_back(kCandidateFlag[c]);
        }
        return argv;
    }
};

// A kind of display the builds are measured on, by the window manager that runs it, and the
// generation (scripts/lib/generations.sh) whose system has it, where this one has not.
struct Display {
    const char* name;
    const char* windowManager;
    const char* generation = "";
};
const Display kDisplays[] = {{"Xvfb, openbox", "openbox"}, {"sway, headless", "sway"}};
// Where a hand moves a pointer: X11 under a window manager that does not composite and one that
// does; sway, whose seat gets the hand as a pointer device plugged in; Wayland compositors nested
// in Xvfb that draw no title bars, so that SDL draws one through libdecor where its plugin is
// there; and, measured in their generation's system, labwc asking for client decorations (Debian
// 13) and GNOME 49's Wayland-only compositor (testing).
const Display kHandDisplays[] = {{"Xvfb, openbox", "openbox"},
                                 {"Xvfb, mutter", "mutter"},
                                 {"sway, headless", "sway"},
                                 {"mutter nested, Wayland", "mutter-nested"},
                                 {"weston nested, Wayland", "weston10-nested"},
                                 {"labwc, client decorations", "labwc-client", "debian13"},
                                 {"GNOME 49, headless", "mutter-headless", "testing"}};
// The hands of a round; none first, for the same display without one.
const char* const kHandNames[] = {"none", "sweeping", "resting on the title bar",
                                  "resting on the edge"};
const CHand::Gesture kHandGestures[] = {CHand::Gesture::Sweep, CHand::Gesture::RestOnTitleBar,
                                        CHand::Gesture::RestOnEdge};
constexpr int kHands = 4;

// One hand round of setup on display: the program and the bare loop started at the same moment,
// each on a display of its own (swapped from round to round), each under the same hand (hand 0:
// none; else kHandGestures[hand - 1]).
bool MeasureHandRound(const Setup& setup, const Display& display, int hand, int round,
                      Sample (&out)[2])
{
    CRun runs[2];
    for (CRun& run : runs) {
        if (!run.Open(display.windowManager)) {
            return false;
        }
    }
    std::promise<void> start;
    const std::shared_future<void> go = start.get_future().share();
    const CHand::Gesture* gesture = hand == 0 ? nullptr : &kHandGestures[hand - 1];
    std::vector<std::thread> threads;
    for (int c : {kProgram, kBare}) {
        CRun& run = runs[(c + round) % 2];
        threads.emplace_back([&run, &setup, go, c, gesture] {
            run.Measure(setup.Argv(static_cast<Candidate>(c)), go, false, gesture, kHandToRow);
        });
    }
    start.set_value();
    for (std::thread& thread : threads) {
        thread.join();
    }
    bool measured = true;
    for (int c : {kProgram, kBare}) {
        CRun& run = runs[(c + round) % 2];
        run.sample.closeMs = run.Close();
        out[c] = run.sample;
        measured = measured && out[c].pixelsPerSecond > 0;
    }
    return measured;
}

// Round `round` of setup on display: every candidate started at the same moment, candidate c on
// display (c + round) of the round's; the OpenGL windows closed after their first pixel, the
// program and the bare loop after the pass.
bool MeasureRound(const Setup& setup, const Display& display, int round, Sample (&out)[kCandidates])
{
    CRun runs[kCandidates];
    for (CRun& run : runs) {
        if (!run.Open(display.windowManager)) {
            return false;
        }
    }
    std::promise<void> start;
    const std::shared_future<void> go = start.get_future().share();
    std::vector<std::thread> threads;
    for (int c = 0; c < kCandidates; ++c) {
        CRun& run = runs[(c + round) % kCandidates];
        threads.emplace_back([&run, &setup, go, c] {
            run.Measure(setup.Argv(static_cast<Candidate>(c)), go, c != kProgram && c != kBare);
        });
    }
    start.set_value();
    for (std::thread& thread : threads) {
        thread.join();
    }
    bool measured = true;
    for (int c = 0; c < kCandidates; ++c) {
        CRun& run = runs[(c + round) % kCandidates];
        if (run.sample.closeMs < 0) {
            run.sample.closeMs = run.Close();
        }
        out[c] = run.sample;
        measured = measured && out[c].firstPixelS > 0 && out[c].closeMs >= 0 &&
                   (out[c].pixelsPerSecond > 0 || (c != kProgram && c != kBare));
    }
    return measured;
}

// The rounds of one setup on one display: a value per round.
struct Rounds {
    std::vector<double> rate[2], ratio, window[kCandidates], firstPixel[kCandidates], windowRatio,
        firstPixelRatio, peak[2], close;
    int windowsOpened[kCandidates] = {-1, -1, -1, -1};
};

std::string Fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "MEDIAN (LOW to HIGH)" of values.
std::string Spread(const std::vector<double>& values, int decimals)
{
    return Fixed(Median(values), decimals) + " (" +
           Fixed(*std::min_element(values.begin(), values.end()), decimals) + " to " +
           Fixed(*std::max_element(values.begin(), values.end()), decimals) + ")";
}

// "A / B / C / D" of the candidates' medians.
std::string EachMedian(const std::vector<double> (&values)[kCandidates])
{
    std::string text;
    for (int c = 0; c < kCandidates; ++c) {
        text += (c > 0 ? " / " : "") + Fixed(Median(values[c]), 0);
    }
    return text;
}

void PrintTable(const std::vector<Setup>& setups, const std::vector<Rounds>& results, int rounds)
{
    std::printf(
        "| SDL, display (%d rounds) | pixels/s, mandelbrot / bare loop | ratio per round, median "
        "(low to high) | start to window, mandelbrot / bare / bare with the OpenGL check / bare "
        "with an OpenGL window (ms) | ratio, mandelbrot / bare | start to first pixel, same four "
        "(ms) | ratio, mandelbrot / bare | windows opened, same four | peak memory, mandelbrot / "
        "bare (MiB) | close during the pass (ms) |\n|---|---|---|---|---|---|---|---|---|---|\n",
        rounds);
    std::size_t i = 0;
    for (const Setup& setup : setups) {
        for (const Display& display : kDisplays) {
            const Rounds& r = results[i++];
            std::string opened;
            for (int c = 0; c < kCandidates; ++c) {
                opened += (c > 0 ? " / " : "") + (r.windowsOpened[c] < 0
                                                      ? std::string("-")
                                                      : std::to_string(r.windowsOpened[c]));
            }
            std::printf("| %s, %s | %.1f / %.1f | %s | %s | %s | %s | %s | %s | %.1f / %.1f | "
                        "%.1f |\n",
                        setup.name.c_str(), display.name, Median(r.rate[kProgram]),
                        Median(r.rate[kBare]), Spread(r.ratio, 3).c_str(),
                        EachMedian(r.window).c_str(), Spread(r.windowRatio, 2).c_str(),
                        EachMedian(r.firstPixel).c_str(), Spread(r.firstPixelRatio, 2).c_str(),
                        opened.c_str(), Median(r.peak[kProgram]) / 1024,
                        Median(r.peak[kBare]) / 1024, Median(r.close));
        }
    }
}

// One full pass of the program on Xvfb with openbox, then the picture kept: the pass's time, the
// CPU the finished picture costs, and a close then.
bool MeasureFullPass(const Setup& setup)
{
    std::fprintf(stderr, "one full pass of mandelbrot, then the wait (several minutes)\n");
    CRun run;
    if (!run.Open("openbox")) {
        return false;
    }
    CProcess::Options options;
    options.env = run.display->ClientEnvironment();
    options.out = CProcess::Stream::Null;
    const double start = Now();
    if (!run.process.Start(setup.Argv(kProgram), options) ||
        !run.display->WaitForWindow("Mandelbrot", kWindowAppearsWithin, &run.process) ||
        !WaitUntil([&] { return RowComplete(*run.display, 479); }, std::chrono::minutes(40),
                   &run.process, std::chrono::milliseconds(5))) {
        std::fprintf(stderr, "the full pass failed\n");
        return false;
    }
    const double passSeconds = Now() - start;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpu0 = CpuSeconds(run.process.Pid());
    const double t0 = Now();
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const double cpu = (CpuSeconds(run.process.Pid()) - cpu0) / (Now() - t0);
    const double closeMs = run.Close();
    std::printf("\n| the full pass of %s | mandelbrot |\n|---|---|\n", setup.name.c_str());
    std::printf("| whole pass, start to last pixel (s) | %.1f |\n", passSeconds);
    std::printf("| CPU while the finished picture is shown (%% of a core) | %.3f |\n", cpu * 100);
    std::printf("| close request to exit, during the wait (ms) | %.1f |\n", closeMs);
    return true;
}

// Whether the hand display is measured: one of the generation's (this system's for ""), and in
// `on`, where given.
bool Measured(const Display& display, const std::string& generation,
              const std::vector<std::string>& on)
{
    return display.generation == generation &&
           (on.empty() || std::find(on.begin(), on.end(), display.windowManager) != on.end());
}

// The hand rounds of every setup on every hand display measured, and their table (none if no
// display is): each hand's rates, the ratio per round, and the hand's moves a second.
bool MeasureHands(const std::vector<Setup>& setups, const std::string& generation,
                  const std::vector<std::string>& on, int rounds)
{
    std::string table = "| SDL, display | hand | pixels/s, mandelbrot / bare loop (" +
                        std::to_string(rounds) +
                        " rounds) | ratio per round, median (low to high) | CPU a pixel, "
                        "mandelbrot / bare (µs) | CPU ratio, median (low to high) | the hand's "
                        "moves/s, mandelbrot / bare |\n|---|---|---|---|---|---|---|\n";
    bool any = false;
    for (const Setup& setup : setups) {
        for (const Display& display : kHandDisplays) {
            if (!Measured(display, generation, on)) {
                continue;
            }
            any = true;
            for (int hand = 0; hand < kHands; ++hand) {
                std::vector<double> rate[2];
                std::vector<double> ratio;
                std::vector<double> moves[2];
                std::vector<double> cpu[2];
                std::vector<double> cpuRatio;
                for (int round = 0; round < rounds; ++round) {
                    Sample s[2];
                    const bool measured = MeasureHandRound(setup, display, hand, round, s);
                    std::fprintf(stderr,
                                 "%s, %s, hand %s, round %d/%d (rows %d to %d): mandelbrot %.1f, "
                                 "bare loop %.1f pixels/s\n",
                                 setup.name.c_str(), display.name, kHandNames[hand], round + 1,
                                 rounds, kFromRow, kHandToRow, s[kProgram].pixelsPerSecond,
                                 s[kBare].pixelsPerSecond);
                    if (!measured) {
                        std::fprintf(stderr, "a run failed\n");
                        return false;
                    }
                    for (int c : {kProgram, kBare}) {
                        rate[c].push_back(s[c].pixelsPerSecond);
                        moves[c].push_back(s[c].movesPerSecond);
                        cpu[c].push_back(s[c].cpuPerPixelUs);
                    }
                    ratio.push_back(s[kProgram].pixelsPerSecond / s[kBare].pixelsPerSecond);
                    // As the rate's: the bare loop's CPU a pixel over the program's.
                    cpuRatio.push_back(s[kBare].cpuPerPixelUs / s[kProgram].cpuPerPixelUs);
                }
                table += "| " + setup.name + ", " + display.name + " | " + kHandNames[hand] +
                         " | " + Fixed(Median(rate[kProgram]), 1) + " / " +
                         Fixed(Median(rate[kBare]), 1) + " | " + Spread(ratio, 3) + " | " +
                         Fixed(Median(cpu[kProgram]), 0) + " / " + Fixed(Median(cpu[kBare]), 0) +
                         " | " + Spread(cpuRatio, 3) + " | " + Fixed(Median(moves[kProgram]), 0) +
                         " / " + Fixed(Median(moves[kBare]), 0) + " |\n";
            }
        }
    }
    if (any) {
        std::printf("%s", table.c_str());
    }
    return true;
}

// Prints the window managers the bench's displays run (those of a generation's hand displays, or
// this system's), one a line, for the scripts that install them.
int PrintWindowManagers(const std::string& generation)
{
    if (generation.empty()) {
        for (const Display& display : kDisplays) {
            std::printf("%s\n", display.windowManager);
        }
    }
    for (const Display& display : kHandDisplays) {
        if (display.generation == generation) {
            std::printf("%s\n", display.windowManager);
        }
    }
    return 0;
}

// What the command line asks for.
struct BenchOptions {
    std::vector<Setup> setups;
    int rounds = 4;
    bool fullPass = true;
    bool hand = false;
    std::vector<std::string> on; // the hand displays measured, by window manager; all if none
    std::string generation;      // whose hand displays: this system's for ""
};

// The options from the command line (without the program's name); false where it is not one.
bool ParseOptions(const std::vector<std::string>& args, BenchOptions& options)
{
    if (args.size() < 2) {
        return false;
    }
    options.setups.push_back({"this system", "/", args[0], args[1]});
    for (std::size_t i = 2; i < args.size(); ++i) {
        const bool valued = i + 1 < args.size();
        if (args[i] == "--no-full-pass") {
            options.fullPass = false;
        } else if (args[i] == "--hand") {
            options.hand = true;
        } else if (args[i] == "--on" && valued) {
            options.on.push_back(args[++i]);
        } else if (args[i] == "--generation" && valued) {
            options.generation = args[++i];
        } else if (args[i] == "--name" && valued) {
            options.setups[0].name = args[++i];
        } else if (args[i] == "--also" && i + 4 < args.size()) {
            options.setups.push_back({args[i + 1], args[i + 2], args[i + 3], args[i + 4]});
            i += 4;
        } else if (i == 2 && std::atoi(args[i].c_str()) > 0) {
            options.rounds = std::atoi(args[i].c_str());
        } else {
            return false;
        }
    }
    return true;
}

// The rounds of one setup on one display: each round's rates, times and ratios; false if a run
// failed.
bool MeasureRounds(const Setup& setup, const Display& display, int rounds, Rounds& r)
{
    for (int round = 0; round < rounds; ++round) {
        Sample s[kCandidates];
        const bool measured = MeasureRound(setup, display, round, s);
        std::fprintf(stderr,
                     "%s, %s, round %d/%d (rows %d to %d): mandelbrot %.1f, bare loop "
                     "%.1f pixels/s\n",
                     setup.name.c_str(), display.name, round + 1, rounds, kFromRow, kToRow,
                     s[kProgram].pixelsPerSecond, s[kBare].pixelsPerSecond);
        if (!measured) {
            std::fprintf(stderr, "a run failed\n");
            return false;
        }
        for (int c = 0; c < kCandidates; ++c) {
            r.window[c].push_back(s[c].windowS * 1000);
            r.firstPixel[c].push_back(s[c].firstPixelS * 1000);
            r.windowsOpened[c] = std::max(r.windowsOpened[c], s[c].windowsOpened);
        }
        for (int c : {kProgram, kBare}) {
            r.rate[c].push_back(s[c].pixelsPerSecond);
            r.peak[c].push_back(s[c].peakKiB);
        }
        r.ratio.push_back(s[kProgram].pixelsPerSecond / s[kBare].pixelsPerSecond);
        r.windowRatio.push_back(s[kProgram].windowS / s[kBare].windowS);
        r.firstPixelRatio.push_back(s[kProgram].firstPixelS / s[kBare].firstPixelS);
        r.close.push_back(s[kProgram].closeMs);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.size() <= 2 && args[0] == "--window-managers") {
        return PrintWindowManagers(args.size() == 2 ? args[1] : "");
    }
    BenchOptions options;
    if (!ParseOptions(args, options)) {
        std::fprintf(stderr, "usage: pass_bench PROGRAM BARE_LOOP [ROUNDS] [--no-full-pass] "
                             "[--hand [--on WINDOW_MANAGER]... [--generation GENERATION]] "
                             "[--name NAME] [--also NAME ROOT PROGRAM BARE_LOOP]...\n"
                             "       pass_bench --window-managers [GENERATION]\n");
        return 2;
    }
    if (options.hand) {
        return MeasureHands(options.setups, options.generation, options.on, options.rounds) ? 0 : 1;
    }
    std::vector<Rounds> results;
    for (const Setup& setup : options.setups) {
        for (const Display& display : kDisplays) {
            Rounds r;
            if (!MeasureRounds(setup, display, options.rounds, r)) {
                return 1;
            }
            results.push_back(r);
        }
    }
    PrintTable(options.setups, results, options.rounds);
    return options.fullPass && !MeasureFullPass(options.setups[0]) ? 1 : 0;
}
