// An executable that exec would refuse here, replaced by a copy that it runs.
#pragma once

#include <string>

// Where exec would refuse program (a name found in PATH) here, because it carries file
// capabilities that this process's bounding set does not hold (a container may not grant them),
// replaces it by a copy in folder, under the same name, which carries none; elsewhere leaves it as
// it is. False, with the reason in error, if it is not installed or cannot be copied.
bool CopyExecutableIfRefused(std::string& program, const std::string& folder, std::string& error);
