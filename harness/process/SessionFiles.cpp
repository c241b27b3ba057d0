// A session's private folder, its logs, and its session program.
#include "SessionFiles.h"

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

std::string TailOfFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    constexpr std::size_t kMax = 2000;
    return all.size() > kMax ? all.substr(all.size() - kMax) : all;
}

std::vector<std::pair<std::string, std::string>> HomeEnvironment(const std::string& folder)
{
    return {{"HOME", folder},
            {"XDG_CONFIG_HOME", folder + "/.config"},
            {"XDG_CACHE_HOME", folder + "/.cache"},
            {"XDG_DATA_HOME", folder + "/.local/share"},
            {"XDG_STATE_HOME", folder + "/.local/state"},
            {"TMPDIR", folder}};
}

std::vector<std::pair<std::string, std::string>>
WithoutHome(std::vector<std::pair<std::string, std::string>> env)
{
    const auto home = HomeEnvironment("");
    env.erase(std::remove_if(env.begin(), env.end(),
                             [&](const auto& variable) {
                                 return std::any_of(home.begin(), home.end(), [&](const auto& set) {
                                     return set.first == variable.first;
                                 });
                             }),
              env.end());
    return env;
}

CProcess::Options PartOptions(const std::string& folder, const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& env)
{
    CProcess::Options options;
    options.env = HomeEnvironment(folder);
    options.env.emplace_back("XDG_RUNTIME_DIR", folder);
    // The desktops' file system daemon (gvfs, which Budgie's and UKUI's packages bring) would
    // mount a FUSE file system in the runtime folder, which then could not be removed.
    options.env.emplace_back("GVFS_DISABLE_FUSE", "1");
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.out = CProcess::Stream::File;
    options.err = CProcess::Stream::File;
    options.logPath = folder + "/" + name + ".log";
    return options;
}

bool WriteSessionProgram(const std::string& path, std::string& error)
{
    {
        std::ofstream out(path);
        out << "#!/bin/sh\nenv > \"$0.env.part\" && mv \"$0.env.part\" \"$0.env\" && "
               "exec sleep infinity\n";
        if (!out) {
            error = "cannot write " + path;
            return false;
        }
    }
    std::error_code failed;
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, failed);
    if (failed) {
        error = "cannot make " + path + " executable";
        return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> ReadEnvironmentFile(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> variables;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto split = line.find('=');
        if (split != std::string::npos) {
            variables.emplace_back(line.substr(0, split), line.substr(split + 1));
        }
    }
    return variables;
}

bool MakePrivateFolder(const std::string& name, std::string& folder, std::string& error)
{
    std::string pattern = "/tmp/mandelbrot-" + name + "-" + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot create a temporary folder";
        return false;
    }
    folder = pattern;
    return true;
}

namespace {

// Whether the process has ended: gone, or a zombie that only its parent has still to reap.
bool Ended(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    const auto close = line.rfind(')');
    return close == std::string::npos || line.compare(close, 4, ") Z ") == 0;
}

// Kills each process whose environment has this home, and waits (2 s at most) until they end.
void EndProcessesAtHome(const std::string& folder)
{
    const std::string home = "HOME=" + folder;
    std::vector<std::string> killed;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream environ(entry.path() / "environ");
        for (std::string variable; std::getline(environ, variable, '\0');) {
            if (variable == home) {
                kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
                killed.push_back(pid);
                break;
            }
        }
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!std::all_of(killed.begin(), killed.end(), Ended) &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

void RemovePrivateFolder(std::string& folder)
{
    if (!folder.empty()) {
        EndProcessesAtHome(folder);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        folder.clear();
        RemoveFilesOfEndedServers();
    }
}

namespace {

// Whether a server accepts connections on the socket at this path.
bool Accepts(const std::string& name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path) {
        return false;
    }
    name.copy(address.sun_path, name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 ||
                          (errno != ECONNREFUSED && errno != ENOENT);
    close(fd);
    return accepted;
}

// Whether the process has ended: there is none, or it waits to be reaped.
bool Ended(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
        return true;
    }
    char state = '?';
    std::istringstream(line.substr(line.rfind(')') + 1)) >> state;
    return state == 'Z';
}

// Whether this user may clean up after the owner of a file: its own, or, as root, any user's (the
// parts a root session runs as nobody, such as sway and its Xwayland).
bool MayRemove(uid_t owner)
{
    return owner == getuid() || getuid() == 0;
}

} // namespace

void RemoveFilesOfEndedServers()
{
    namespace fs = std::filesystem;
    std::error_code failed;
    // A session bus's socket, /tmp/dbus-XXXXXXXXXX, where its session.conf listens in /tmp (D-Bus
    // 1.16): the bus of a display killed mid-pass ends without removing it.
    for (const auto& entry : fs::directory_iterator("/tmp", failed)) {
        struct stat info = {};
        const std::string path = entry.path().string();
        if (entry.path().filename().string().rfind("dbus-", 0) == 0 &&
            lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && MayRemove(info.st_uid) &&
            !Accepts(path)) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
    // The X display numbers with a socket or a lock of this user's.
    std::set<std::string> numbers;
    for (const char* folder : {"/tmp", "/tmp/.X11-unix"}) {
        for (const auto& entry : fs::directory_iterator(folder, failed)) {
            const std::string name = entry.path().filename().string();
            struct stat info = {};
            if (name.rfind(".X", 0) == 0 && name.size() > 7 &&
                name.compare(name.size() - 5, 5, "-lock") == 0) {
                numbers.insert(name.substr(2, name.size() - 7));
            } else if (std::string(folder) != "/tmp" && name.rfind('X', 0) == 0 &&
                       lstat(entry.path().c_str(), &info) == 0 && MayRemove(info.st_uid)) {
                numbers.insert(name.substr(1));
            }
        }
    }
    for (const std::string& number : numbers) {
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string lock = "/tmp/.X" + number + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + number;
        long pid = 0;
        std::ifstream(lock) >> pid;
        struct stat info = {};
        const bool ours = lstat(lock.c_str(), &info) != 0 || MayRemove(info.st_uid);
        // Ended: its lock's process gone (or no lock), and no server answering on its socket. (Not
        // its abstract twin, which a server of the same number in another chroot may hold: the
        // network's namespace, where abstract sockets live, is the machine's.)
        if (ours && (pid <= 0 || Ended(pid)) && !Accepts(socket)) {
            std::error_code ignored;
            fs::remove(socket, ignored);
            fs::remove(lock, ignored);
        }
    }
}