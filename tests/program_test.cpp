// The real mandelbrot executable as a user meets it: its failure lines, and a close during the
// pass.
#include "CProcess.h"
#include "CXSession.h"
#include "ExpectedPicture.h"
#include "RowProgress.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

const std::string kProgram = MANDELBROT_EXE;

struct FailureCase {
    const char* driver;
    const char* label;
};

} // namespace

TEST(Program, FailedSdlCallPrintsOneLineOnStdoutAndExitsWithOne)
{
    const FailureCase cases[] = {
        {"no-such-video-driver", "CSDL::Init"}, // SDL cannot start at all
        {"dummy", "CSDL::CreateRenderer"},      // no accelerated renderer there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        CProcess program;
        CProcess::Options options;
        options.env = {{"SDL_VIDEODRIVER", c.driver}};
        options.out = CProcess::Stream::Capture;
        options.err = CProcess::Stream::Capture;
        ASSERT_TRUE(program.Start({kProgram, "--ignored", "arguments"}, options));
        const auto status = program.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_EQ(*status, 1);
        // Exactly one line: "Error in <label> : <SDL's error text>\n".
        const std::string& out = program.Output();
        const std::string prefix = std::string("Error in ") + c.label + " : ";
        EXPECT_EQ(out.rfind(prefix, 0), 0u) << "stdout: " << out;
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
    CXSession x;
    std::string error;
    ASSERT_TRUE(x.Start(true, error)) << error;

    CProcess program;
    CProcess::Options options;
    options.env = {{"DISPLAY", x.DisplayName()}};
    options.out = CProcess::Stream::Capture;
    ASSERT_TRUE(program.Start({kProgram}, options));

    ASSERT_TRUE(x.WaitForWindow("Mandelbrot", std::chrono::seconds(60), &program))
        << "no window titled \"Mandelbrot\"; output: " << program.Output();
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x.WindowSize(width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // Wait until the first three rows are complete.
    constexpr int kRowsFirst = 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!RowComplete(x, kRowsFirst - 1)) {
        ASSERT_TRUE(program.Running()) << "the program ended early";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the pass does not progress";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    CImage shot;
    ASSERT_TRUE(x.ReadPixels(shot));

    x.RequestClose();
    const auto status = program.Wait(std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.Output(), "");

    // The snapshot is one presented frame: pixels in reading order up to the last one drawn match
    // the picture, everything after it is still black.
    const CImage expected = ExpectedPicture();
    std::size_t drawn = shot.rgb.size();
    while (drawn > 0 && shot.rgb[drawn - 1] == 0) {
        --drawn;
    }
    EXPECT_GE(drawn, static_cast<std::size_t>(kRowsFirst) * 640);
    EXPECT_LT(drawn, shot.rgb.size() / 2) << "the pass was still near its beginning";
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < drawn; ++i) {
        if (shot.rgb[i] != expected.rgb[i]) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0u) << "of the first " << drawn << " pixels";
}
