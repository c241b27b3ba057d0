// The Windows build of the program (MinGW-w64, SDL2's Windows entry) run for real under Wine, on
// a private X display with a window manager: its failure line, its first rows read back from the
// screen, and a close through the window manager. The .exe and the Wine prefix come from the
// environment (MANDELBROT_WINDOWS_EXE, WINEPREFIX), which scripts/test sets; without them the
// tests are skipped.
#include "CProcess.h"
#include "CXSession.h"
#include "ExpectedPicture.h"
#include "RowProgress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::string FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class WindowsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        exe = FromEnvironment("MANDELBROT_WINDOWS_EXE");
        if (exe.empty()) {
            GTEST_SKIP() << "MANDELBROT_WINDOWS_EXE is not set (scripts/test windows sets it)";
        }
        std::string error;
        ASSERT_TRUE(x.Start(true, error)) << error;
    }

    void TearDown() override
    {
        if (!exe.empty()) {
            // Wine keeps a server per prefix for a while after its last program; end it now.
            CProcess server;
            CProcess::Options options;
            options.out = CProcess::Stream::Null;
            options.err = CProcess::Stream::Null;
            if (server.Start({"wineserver", "-k"}, options)) {
                server.Wait(std::chrono::seconds(30));
            }
        }
    }

    CProcess::Options WineOptions() const
    {
        CProcess::Options options;
        options.env = x.ClientEnvironment();
        // No debug output, and no offer to install Mono or Gecko into a new prefix.
        options.env.emplace_back("WINEDEBUG", "-all");
        options.env.emplace_back("WINEDLLOVERRIDES", "mscoree,mshtml=");
        options.unset = {"SDL_VIDEODRIVER"};
        options.out = CProcess::Stream::Capture;
        options.err = CProcess::Stream::Capture;
        return options;
    }

    std::string exe;
    CXSession x;
};

} // namespace

TEST_F(WindowsProgram, FailedInitPrintsItsLineOnStdoutAndExitsWithOne)
{
    CProcess program;
    CProcess::Options options = WineOptions();
    options.env.emplace_back("SDL_VIDEODRIVER", "bogus");
    ASSERT_TRUE(program.Start({"wine", exe}, options));
    const auto status = program.Wait(std::chrono::minutes(3));
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 1) << program.Errors();
    // Standard output is in text mode on Windows: the C library writes the newline as CR LF.
    EXPECT_EQ(program.Output(), "Error in CSDL::Init : bogus not available\r\n")
        << "stderr: " << program.Errors();
}

// The window appears with the picture's beginning, exact, and a close through the window manager
// ends the program with status 0. A whole pass takes about 20 minutes here, so two rows suffice.
TEST_F(WindowsProgram, DrawsTheFirstRowsAndEndsOnAClose)
{
    CProcess program;
    ASSERT_TRUE(program.Start({"wine", exe}, WineOptions()));
    ASSERT_TRUE(x.WaitForWindow("Mandelbrot", std::chrono::minutes(3), &program))
        << "no window titled \"Mandelbrot\"; stdout: " << program.Output()
        << "\nstderr: " << program.Errors();
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x.WindowSize(width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    constexpr int kRows = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!RowComplete(x, kRows - 1)) {
        ASSERT_TRUE(program.Running()) << "the program ended early: " << program.Output();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the pass does not progress";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    CImage shot;
    ASSERT_TRUE(x.ReadPixels(shot));

    x.RequestClose();
    const auto status = program.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.Output(), "");

    // One presented frame: the pixels up to the last one drawn match the picture, the rest black.
    const DrawnPart part = CompareDrawnPart(shot, ExpectedPicture());
    EXPECT_GE(part.drawn, static_cast<std::size_t>(kRows) * 640);
    EXPECT_EQ(part.wrong, 0u) << "of the first " << part.drawn << " pixels";
    std::printf("read back %zu pixels (%zu full rows) from the Windows program's window, %zu of "
                "them different from the expected picture\n",
                part.drawn, part.drawn / 640, part.wrong);
}
