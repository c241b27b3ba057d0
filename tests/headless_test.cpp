// The headless runner end to end: one full pass of the real program, and a failing run.
#include "CImage.h"
#include "CProcess.h"
#include "ExpectedPicture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

const std::string kRunner = HEADLESS_EXE;

// Processes of the display stack (and the runner's temporary folders) that exist right now.
std::set<std::string> DisplayLeftovers()
{
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) &&
            (name == "Xvfb" || name == "openbox" || name == "mandelbrot")) {
            found.insert(name + " " + pid);
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
        if (entry.path().filename().string().rfind("mandelbrot-x-", 0) == 0) {
            found.insert(entry.path().string());
        }
    }
    return found;
}

std::filesystem::path TempFolder()
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("headless-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(Headless, FailingProgramEndsTheRunWithItsLineAndLeavesNothingBehind)
{
    const auto before = DisplayLeftovers();
    const auto dir = TempFolder();
    CProcess runner;
    CProcess::Options options;
    options.env = {{"SDL_VIDEODRIVER", "dummy"}};
    options.out = CProcess::Stream::Capture;
    options.err = CProcess::Stream::Capture;
    ASSERT_TRUE(runner.Start({kRunner, "--output", (dir / "never.png").string()}, options));
    const auto status = runner.Wait(std::chrono::minutes(2));
    ASSERT_TRUE(status.has_value()) << "the runner did not end";
    EXPECT_NE(*status, 0);
    EXPECT_NE(runner.Output().find("Error in CSDL::CreateRenderer : "), std::string::npos)
        << "stdout: " << runner.Output() << "\nstderr: " << runner.Errors();
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png.partial"));

    std::set<std::string> left;
    for (const auto& item : DisplayLeftovers()) {
        if (before.count(item) == 0) {
            left.insert(item);
        }
    }
    EXPECT_TRUE(left.empty()) << "left behind: " << *left.begin();
    std::filesystem::remove_all(dir);
}

// The one full pass of the suite (several minutes): the saved picture is exact and the program,
// closed through the window manager once the picture is complete, ends with status 0.
TEST(Headless, FullPassSavesTheExactPicture)
{
    const auto dir = TempFolder();
    const auto png = dir / "picture.png";
    CProcess runner;
    CProcess::Options options;
    options.out = CProcess::Stream::Capture;
    options.err = CProcess::Stream::Capture;
    ASSERT_TRUE(runner.Start({kRunner, "--output", png.string()}, options));
    const auto status = runner.Wait(std::chrono::minutes(45));
    ASSERT_TRUE(status.has_value()) << "the runner did not end";
    EXPECT_EQ(*status, 0) << "stdout: " << runner.Output() << "\nstderr: " << runner.Errors();
    EXPECT_NE(runner.Output().find("mandelbrot exited with status 0"), std::string::npos)
        << runner.Output();
    EXPECT_NE(runner.Output().find("rows 480/480"), std::string::npos) << runner.Output();

    CImage picture;
    std::string error;
    ASSERT_TRUE(ReadPng(png.string(), picture, error)) << error;
    EXPECT_EQ(Differences(picture, ExpectedPicture()), "");
    std::filesystem::remove_all(dir);
}
