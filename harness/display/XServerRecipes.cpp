// The X servers' recipes, and their list.
#include "XServerRecipe.h"

const XServerRecipe kXvfb = {"Xvfb",
                             {"Xvfb", "-displayfd", "{displayfd}", "-auth", "{auth}", "-screen",
                              "0", "{width}x{height}x24", "-nolisten", "tcp", "-noreset"},
                             {"xvfb"}};
// Its screen a window of the host's screen size; its depth the host's.
const XServerRecipe kXephyr = {"Xephyr in Xvfb",
                               {"Xephyr", "-displayfd", "{displayfd}", "-auth", "{auth}", "-screen",
                                "{width}x{height}", "-nolisten", "tcp", "-noreset"},
                               {"xserver-xephyr"},
                               "none"};
// Its screen one window of the compositor's output size, as Xwayland 22 (Debian 12) makes it: it
// has no -geometry yet.
const XServerRecipe kRootfulXwayland = {
    "rootful Xwayland on sway",
    {"Xwayland", "-displayfd", "{displayfd}", "-auth", "{auth}", "-nolisten", "tcp", "-noreset"},
    {"xwayland"},
    "sway"};

const std::vector<const XServerRecipe*>& XServerRecipes()
{
    static const std::vector<const XServerRecipe*> kRecipes = {&kXvfb, &kXephyr, &kRootfulXwayland};
    return kRecipes;
}
