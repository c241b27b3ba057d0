// A failed check's view of the display, told and saved.
#include "SeenOnScreen.h"

#include "ExpectedPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The running test's full name as a file name: Suite.Name/Row as Suite.Name-Row.
std::string TestFileName()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        test == nullptr ? "seen" : std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
        if (c == '/') {
            c = '-';
        }
    }
    return name;
}

// Saves the image as the running test's PNG; the line that says where, or why it is not saved.
std::string Saved(const CImage& image, const char* what)
{
    const char* folder = std::getenv("MANDELBROT_SEEN_DIR");
    const std::filesystem::path path =
        std::filesystem::absolute(folder != nullptr && *folder != '\0' ? folder : ".") /
        (TestFileName() + ".png");
    std::string error;
    if (WritePng(path.string(), image, error)) {
        return std::string(what) + ": " + path.string() + "\n";
    }
    return "no picture of the display saved: " + error + "\n";
}

} // namespace

std::string WhatWasSeen(CDisplaySession& session, const CImage& shot, const CImage& expected,
                        std::uint32_t black)
{
    std::string text = DrawnPartDifferences(shot, expected, black);
    const std::string above = session.WindowsAbove();
    text += above.empty() ? "\nwhich windows lie above the program's, this display does not tell\n"
                          : "\nwindows above the program's, topmost first:\n" + above;
    CImage screen;
    const bool whole = session.ReadScreen(screen);
    return text +
           Saved(whole ? screen : shot, whole ? "the display as it showed" : "the window as read");
}

std::string WhatTheDisplayShowed(CDisplaySession& session)
{
    CImage screen;
    if (!session.ReadScreen(screen)) {
        return "no picture of the display saved: it cannot be read whole\n";
    }
    return Saved(screen, "the display as it showed");
}
