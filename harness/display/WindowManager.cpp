// The table of window managers and compositors, its families joined, and what is made of an entry:
// its packages, command line and environment.
#include "WindowManager.h"
#include "WindowManagerEntry.h"

#include "ExecutableCopy.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

// Every entry, the families joined in this order. (A function's static, so that other static
// tables may use it.)
const std::vector<WindowManager>& WindowManagers()
{
    static const std::vector<WindowManager> kWindowManagers = [] {
        std::vector<WindowManager> all = X11Desktops();
        const std::vector<WindowManager> wayland = WaylandCompositors();
        all.insert(all.end(), wayland.begin(), wayland.end());
        return all;
    }();
    return kWindowManagers;
}

const WindowManager* FindWindowManager(const std::string& name)
{
    for (const auto& entry : WindowManagers()) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

std::vector<std::string> Packages(const WindowManager& windowManager)
{
    std::vector<std::string> packages = windowManager.packages;
    const XServerRecipe* server = windowManager.server;
    if (server != nullptr && server != &kXvfb) {
        packages.insert(packages.end(), server->packages.begin(), server->packages.end());
    }
    if (windowManager.sessionBus) {
        packages.emplace_back("dbus-daemon");
    }
    const WindowManager* host =
        server != nullptr && server->host != nullptr ? FindWindowManager(server->host) : nullptr;
    if (host != nullptr) {
        for (const std::string& package : Packages(*host)) {
            if (std::find(packages.begin(), packages.end(), package) == packages.end()) {
                packages.push_back(package);
            }
        }
    }
    return packages;
}

namespace {

// The words with their placeholders ({name}) replaced by the values given and the screen's size.
std::vector<std::string> Filled(std::vector<std::string> words,
                                std::vector<std::pair<std::string, std::string>> values)
{
    const std::string width = std::to_string(kScreenWidth);
    const std::string height = std::to_string(kScreenHeight);
    values.insert(values.end(),
                  {{"width", width}, {"height", height}, {"size", width + "x" + height}});
    for (auto& word : words) {
        for (const auto& [key, value] : values) {
            const std::string placeholder = "{" + key + "}";
            for (auto at = word.find(placeholder); at != std::string::npos;
                 at = word.find(placeholder, at + value.size())) {
                word.replace(at, placeholder.size(), value);
            }
        }
    }
    return words;
}

// The script that makes a /run of the command's own, in its mount namespace (see CommandLine):
// its arguments are the files, "--", and the command.
constexpr const char* kRunOfItsOwn =
    "mount --make-rprivate \"$(findmnt -n -o TARGET -T /run)\" && "
    "mount -t tmpfs -o mode=755 run /run || exit 125; "
    "while [ \"$1\" != -- ]; do : >\"/run/$1\" || exit 125; shift; done; shift; exec \"$@\"";

// The words before a command that runs it with a /run of its own holding these files.
std::vector<std::string> InARunOfItsOwn(const std::vector<std::string>& files)
{
    std::vector<std::string> words = {"unshare"};
    if (geteuid() != 0) {
        words.insert(words.end(), {"--user", "--map-root-user"});
    }
    words.insert(words.end(), {"--mount", "--propagation", "unchanged", "--", "sh", "-c",
                               kRunOfItsOwn, "run-files"});
    words.insert(words.end(), files.begin(), files.end());
    words.emplace_back("--");
    return words;
}

} // namespace

bool CommandLine(const WindowManager& windowManager,
                 const std::vector<std::pair<std::string, std::string>>& values,
                 const std::string& folder, std::vector<std::string>& argv, std::string& error)
{
    argv = Filled(windowManager.command, values);
    if (windowManager.copyExecutable && !CopyExecutableIfRefused(argv.at(0), folder, error)) {
        return false;
    }
    if (windowManager.runFiles.empty()) {
        return true;
    }
    const std::vector<std::string> wrapped = InARunOfItsOwn(windowManager.runFiles);
    argv.insert(argv.begin(), wrapped.begin(), wrapped.end());
    return true;
}

std::vector<std::string> CommandLine(const XServerRecipe& server,
                                     const std::vector<std::pair<std::string, std::string>>& values)
{
    return Filled(server.command, values);
}

std::vector<std::pair<std::string, std::string>> Environment(const WindowManager& windowManager)
{
    std::vector<std::pair<std::string, std::string>> env = windowManager.env;
    for (auto& [name, value] : env) {
        value = Filled({value}, {}).front();
    }
    return env;
}
