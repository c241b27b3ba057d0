// The real mandelbrot executable as a user meets it: its failure lines, a close during the pass,
// also behind a burst of input, its display lost during the wait.
#include "CProcess.h"
#include "CXSession.h"
#include "ExpectedPicture.h"
#include "RowProgress.h"
#include "SessionFiles.h"
#include "StartDisplaySession.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>

namespace {

const std::string kProgram = MANDELBROT_EXE;

struct FailureCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> env;
    const char* label;
    const char* text; // expected at the start of SDL's error text; "" for any
};

// Starts the program on x, with extra in its environment, and waits until its window appears.
void StartWithWindow(CXSession& x, CProcess& program,
                     const std::vector<std::pair<std::string, std::string>>& extra = {})
{
    CProcess::Options options;
    options.env = x.ClientEnvironment();
    options.env.insert(options.env.end(), extra.begin(), extra.end());
    options.out = CProcess::Stream::Capture;
    options.err = CProcess::Stream::Capture;
    ASSERT_TRUE(program.Start({kProgram}, options));
    ASSERT_TRUE(x.WaitForWindow("Mandelbrot", kWindowAppearsWithin, &program))
        << "no window titled \"Mandelbrot\"; output: " << program.Output()
        << "\nstandard error: " << program.Errors() << "\n"
        << program.Activity() << x.Logs();
}

// Starts the program on x and waits until its window shows the first `rows` rows complete.
void StartAndDrawRows(CXSession& x, CProcess& program, int rows)
{
    StartWithWindow(x, program);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!RowComplete(x, rows - 1)) {
        ASSERT_TRUE(program.Running()) << "the program ended early";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the pass does not progress";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A Wayland display that takes connections and never answers, as a hung compositor does: a
// listening socket that nothing reads.
class CSilentDisplay {
public:
    CSilentDisplay(const CSilentDisplay&) = delete;
    CSilentDisplay& operator=(const CSilentDisplay&) = delete;
    explicit CSilentDisplay(const std::string& folder) : path(folder + "/wayland-silent")
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        listening = fd >= 0 &&
                    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                    listen(fd, 4) == 0;
    }
    ~CSilentDisplay()
    {
        if (client >= 0) {
            close(client);
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    [[nodiscard]] bool Listening() const { return listening; }
    // Whether a client has connected by now (it is taken, and left unanswered).
    bool Connected()
    {
        if (client < 0) {
            client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        }
        return client >= 0;
    }

private:
    std::string path;
    int fd = -1;
    int client = -1;
    bool listening = false;
};

} // namespace

// SDL turns SIGINT and SIGTERM into a quit event, taken at the next poll. While SDL itself waits
// for a display that never answers there is no next poll: the signal ends the program there.
TEST(Program, SignalEndsTheProgramWhileSdlWaitsForTheDisplay)
{
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        std::string folder;
        std::string error;
        ASSERT_TRUE(MakePrivateFolder("silent", folder, error)) << error;
        {
            CSilentDisplay display(folder);
            ASSERT_TRUE(display.Listening());
            CProcess program;
            CProcess::Options options;
            options.env = {{"XDG_RUNTIME_DIR", folder},
                           {"WAYLAND_DISPLAY", "wayland-silent"},
                           {"SDL_VIDEODRIVER", "wayland"}};
            options.out = CProcess::Stream::Capture;
            options.err = CProcess::Stream::Capture;
            ASSERT_TRUE(program.Start({kProgram}, options));
            ASSERT_TRUE(WaitUntil([&] { return display.Connected(); }, std::chrono::seconds(60),
                                  &program, std::chrono::milliseconds(10)))
                << "the program never connected to the display; output: " << program.Output();
            // Time for SDL to send its first request and wait for the answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ASSERT_TRUE(program.Running()) << "output: " << program.Output();
            kill(program.Pid(), sig);
            const auto status = program.Wait(std::chrono::seconds(20));
            ASSERT_TRUE(status.has_value()) << "the program did not end on the signal";
            EXPECT_EQ(*status, 128 + sig) << "output: " << program.Output();
        }
        RemovePrivateFolder(folder);
    }
}

TEST(Program, FailedSdlCallPrintsOneLineOnStdoutAndExitsWithOne)
{
    const FailureCase cases[] = {
        {"a video driver that does not exist",
         {{"SDL_VIDEODRIVER", "no-such-video-driver"}},
         "CSDL::Init",
         ""},
        {"the dummy driver asked for: no accelerated renderer there",
         {{"SDL_VIDEODRIVER", "dummy"}},
         "CSDL::CreateRenderer",
         ""},
        {"no display at all: SDL would fall back to an invisible driver",
         {},
         "CSDL::Init",
         "No display found"},
        {"a display that does not answer",
         {{"DISPLAY", ":9999"}},
         "CSDL::Init",
         "No display found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CProcess program;
        CProcess::Options options;
        options.env = c.env;
        options.out = CProcess::Stream::Capture;
        options.err = CProcess::Stream::Capture;
        ASSERT_TRUE(program.Start({kProgram, "--ignored", "arguments"}, options));
        const auto status = program.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_EQ(*status, 1);
        // Exactly one line: "Error in <label> : <SDL's error text>\n".
        const std::string& out = program.Output();
        const std::string prefix = std::string("Error in ") + c.label + " : " + c.text;
        EXPECT_EQ(out.rfind(prefix, 0), 0U) << "stdout: " << out;
        EXPECT_GT(out.size(), prefix.size() + 1) << "SDL's error text is missing: " << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "stdout: " << out;
        EXPECT_EQ(program.Errors().find("Error in"), std::string::npos)
            << "the line belongs on stdout, stderr was: " << program.Errors();
    }
}

// A close from the window manager while the picture is being drawn ends the program at once with
// status 0; what it had drawn until then is a correct beginning of the picture, the rest black.
TEST(Program, CloseDuringThePassEndsAtOnce)
{
    std::string error;
    const auto session = StartDisplaySessionAs<CXSession>("openbox", error);
    ASSERT_NE(session, nullptr) << error;
    CXSession& x = *session;

    CProcess program;
    constexpr int kRowsFirst = 3;
    StartAndDrawRows(x, program, kRowsFirst);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x.WindowSize(width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    CImage shot;
    ASSERT_TRUE(x.ReadPixels(shot));

    x.RequestClose();
    const auto status = program.Wait(std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.Output(), "");

    // The snapshot is one presented frame: pixels in reading order up to the last one drawn match
    // the picture, everything after it is still black.
    const DrawnPart part = CompareDrawnPart(shot, ExpectedPicture());
    EXPECT_GE(part.drawn, static_cast<std::size_t>(kRowsFirst) * 640);
    EXPECT_LT(part.drawn, shot.rgb.size() / 2) << "the pass was still near its beginning";
    EXPECT_EQ(part.wrong, 0U) << "of the first " << part.drawn << " pixels";
}

// Input queued ahead of the close must not hold it up: the close is taken with the events before
// it, before the pass finishes the row after the one it is drawing. Taken one per pixel, as the
// program once did, the events of this burst (about 2,000 once SDL has them) kept it drawing three
// more rows first. Judged by how far the pass gets, not by the clock: SDL itself may take seconds
// to digest the burst (SDL 2.0.20 scans its whole X event queue for a key repeat at every key
// release, 1.3 s here), longer on a busy machine.
TEST(Program, CloseBehindABurstOfInputEndsAtOnce)
{
    std::string error;
    const auto session = StartDisplaySessionAs<CXSession>("openbox", error);
    ASSERT_NE(session, nullptr) << error;
    CXSession& x = *session;
    CProcess program;
    StartAndDrawRows(x, program, 1);

    CArea window;
    ASSERT_TRUE(x.Client().windows.Placement(window));
    x.Client().input.SendInput(window, 10000);
    x.RequestClose();
    int rows = 1;
    while (RowComplete(x, rows)) {
        ++rows;
    }
    // The first row not complete when the close was asked for, and the row after it.
    const int behindTheInput = rows + 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (program.Running() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_FALSE(RowComplete(x, behindTheInput))
            << "the close waited behind the input: row " << behindTheInput << " drawn";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto status = program.Wait(std::chrono::seconds(1));
    ASSERT_TRUE(status.has_value()) << "the program did not end within a minute of the close";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.Output(), "");
}

// The X server going away while the program waits with the finished picture is a failure, as it
// is mid-pass: the program's own line and status 1, not Xlib's. The pass is shown a row at a time
// (a preloaded library lets only each row's last present through), so that the wait comes within
// seconds.
TEST(Program, LostXDisplayDuringTheWaitEndsWithItsLine)
{
    std::string error;
    const auto session = StartDisplaySessionAs<CXSession>("openbox", error);
    ASSERT_NE(session, nullptr) << error;
    CXSession& x = *session;
    CProcess program;
    ASSERT_NO_FATAL_FAILURE(StartWithWindow(x, program, {{"LD_PRELOAD", PRESENT_PER_ROW_PRELOAD}}));
    // The last pixel shows its colour once the whole picture is presented.
    const CImage picture = ExpectedPicture();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    std::uint32_t rgb = 0;
    while (!x.ReadPixel(639, 479, rgb) || rgb != picture.At(639, 479)) {
        ASSERT_TRUE(program.Running()) << "the program ended early: " << program.Output();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the pass did not end in 3 minutes";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Well into the wait: a few of its turns.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(program.Running()) << "the program ended after the pass: " << program.Output();
    ASSERT_TRUE(x.KillServer());
    const auto status = program.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program did not end when its display went away";
    EXPECT_EQ(*status, 1) << "stderr: " << program.Errors();
    const std::string start =
        "Error in CSDL::PollEvent : The connection to the X display was lost (";
    const std::string& line = program.Output();
    EXPECT_TRUE(line.rfind(start, 0) == 0 && line.size() > start.size() + 2 &&
                line.compare(line.size() - 2, 2, ")\n") == 0 && line.find('\n') == line.size() - 1)
        << "stdout: " << line << "\nstderr: " << program.Errors();
}
