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
                               &kXvfb};

const std::vector<const XServerRecipe*>& XServerRecipes()
{
    static const std::vector<const XServerRecipe*> kRecipes = {&kXvfb, &kXephyr};
    return kRecipes;
}
