// An executable's file capabilities against this process's bounding set, and the copy without
// them.
#include "ExecutableCopy.h"

#include <endian.h>
#include <sys/prctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The capabilities a file's security.capability attribute (vfs_cap_data, little-endian) gives
// exec to permit; 0 if it has none.
std::uint64_t FilePermittedCapabilities(const std::filesystem::path& file)
{
    std::array<std::uint32_t, 5> data{}; // magic and revision, then permitted and inheritable
    const ssize_t size = getxattr(file.c_str(), "security.capability", data.data(),
                                  data.size() * sizeof(std::uint32_t));
    if (size < 12) {
        return 0;
    }
    std::uint64_t permitted = le32toh(data[1]);
    if (size >= 20) {
        permitted |= static_cast<std::uint64_t>(le32toh(data[3])) << 32;
    }
    return permitted;
}

// This process's capability bounding set.
std::uint64_t BoundingCapabilities()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapBnd:", 0) == 0) {
            return std::stoull(line.substr(7), nullptr, 16);
        }
    }
    return ~std::uint64_t{0};
}

} // namespace

bool CopyExecutableIfRefused(std::string& program, const std::string& folder, std::string& error)
{
    const char* path = std::getenv("PATH");
    std::stringstream directories(path != nullptr ? path : "/usr/bin");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        const std::filesystem::path found = std::filesystem::path(directory) / program;
        std::error_code failed;
        if (!std::filesystem::is_regular_file(found, failed)) {
            continue;
        }
        // The kernel refuses to exec a file whose capabilities it could not all grant.
        if ((FilePermittedCapabilities(found) & ~BoundingCapabilities()) == 0) {
            return true;
        }
        const std::string copy = (std::filesystem::path(folder) / program).string();
        std::filesystem::copy_file(found, copy, failed);
        if (failed) {
            break;
        }
        program = copy;
        return true;
    }
    error = "cannot copy " + program + " (is it installed?)";
    return false;
}
