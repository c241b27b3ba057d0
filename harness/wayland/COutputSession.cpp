// The environment of a compositor's clients, the same for every session read from its output.
#include "COutputSession.h"

#include "SessionFiles.h"

std::vector<std::pair<std::string, std::string>> COutputSession::ClientEnvironment() const
{
    std::vector<std::pair<std::string, std::string>> env = HomeEnvironment(runtimeDir);
    env.insert(env.end(), {{"WAYLAND_DISPLAY", waylandDisplay}, {"XDG_RUNTIME_DIR", runtimeDir}});
    const auto more = MoreEnvironment();
    env.insert(env.end(), more.begin(), more.end());
    return env;
}
