// Child processes: fork/exec with pipes, polling waits and a clean stop.
#include "CProcess.h"

#include "SessionFiles.h"

#include <csignal>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Runs in the child between fork and exec. The descriptor dup2 makes has no close-on-exec flag, so
// target survives the exec while the O_CLOEXEC pipe end behind it closes.
void Redirect(CProcess::Stream stream, int target, int pipeWrite, const std::string& logPath)
{
    switch (stream) {
    case CProcess::Stream::Inherit:
        break;
    case CProcess::Stream::Capture:
        dup2(pipeWrite, target);
        break;
    case CProcess::Stream::Null: {
        const int fd = open("/dev/null", O_WRONLY);
        dup2(fd, target);
        close(fd);
        break;
    }
    case CProcess::Stream::File: {
        // With O_APPEND each write goes to the current end, so stdout and stderr, which open the
        // same log separately, do not overwrite each other.
        const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, target);
            close(fd);
        }
        break;
    }
    }
}

// Keeps an exit code as it is and maps death by a signal to 128 plus its number, as shells do:
// SIGKILL (9) becomes 137, the value Kill looks for.
int DecodeStatus(int raw)
{
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    return 128 + WTERMSIG(raw);
}

} // namespace

CProcess::~CProcess()
{
    // Has to come before the descriptors are closed, since Stop still collects output through
    // them.
    if (pid > 0 && !status) {
        Stop();
    }
    if (outFd >= 0) {
        close(outFd);
    }
    if (errFd >= 0) {
        close(errFd);
    }
}

bool CProcess::Start(const std::vector<std::string>& argv, const Options& options)
{
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (options.out == Stream::Capture && pipe2(outPipe, O_CLOEXEC) != 0) {
        return false;
    }
    if (options.err == Stream::Capture && pipe2(errPipe, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        setpgid(0, 0);
        // Never outlive the runner or test that started us, even if it is killed outright.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127);
        }
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        Redirect(options.out, STDOUT_FILENO, outPipe[1], options.logPath);
        Redirect(options.err, STDERR_FILENO, errPipe[1], options.logPath);
        if (options.passFd >= 0) {
            fcntl(options.passFd, F_SETFD, 0);
        }
        for (const auto& name : CallersSessionVariables()) {
            unsetenv(name.c_str());
        }
        for (const auto& [name, value] : options.env) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const auto& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (outPipe[1] >= 0) {
        close(outPipe[1]);
        outFd = outPipe[0];
    }
    if (errPipe[1] >= 0) {
        close(errPipe[1]);
        errFd = errPipe[0];
    }
    return true;
}

void CProcess::Drain(bool block)
{
    for (;;) {
        pollfd fds[2];
        nfds_t n = 0;
        if (outFd >= 0) {
            fds[n++] = {outFd, POLLIN, 0};
        }
        if (errFd >= 0) {
            fds[n++] = {errFd, POLLIN, 0};
        }
        if (n == 0 || poll(fds, n, block ? 1000 : 0) <= 0) {
            return;
        }
        for (nfds_t i = 0; i < n; ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                ReadSome(fds[i].fd == outFd ? outFd : errFd,
                         fds[i].fd == outFd ? outText : errText);
            }
        }
    }
}

void CProcess::ReadSome(int& fd, std::string& text)
{
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    } else {
        close(fd);
        fd = -1;
    }
}

// Also does the upkeep: it empties the pipes, reaps the child and records status. It must be
// called regularly while output is captured, because a child blocks when its pipe is full; Wait
// and WaitUntil do so by polling it.
bool CProcess::Running()
{
    if (pid <= 0 || status) {
        return false;
    }
    Drain(false);
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
        status = DecodeStatus(raw);
        // Output written just before the exit may still be in the pipes. A descendant can hold
        // them open, so Drain's one-second limit ends the wait once it is silent.
        Drain(true);
        return false;
    }
    return true;
}

std::optional<int> CProcess::Wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The child is checked before the clock, so a zero timeout still notices one that has ended. A
    // child never started gives nothing at once.
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

// Sends nothing if the child has already ended and returns the stored status; -1 means it was
// never started or could not be reaped.
int CProcess::Stop(int sig)
{
    // The whole process group: a child that runs others (dbus-run-session with its bus and a
    // compositor, a compositor with Xwayland) takes them along.
    if (Running()) {
        kill(-pid, sig);
        if (!Wait(std::chrono::seconds(5))) {
            kill(-pid, SIGKILL);
            Wait(std::chrono::seconds(5));
        }
        // The child itself is usually reaped by now, but members of its group may have outlived
        // sig; the group id stays valid while one of them exists.
        kill(-pid, SIGKILL);
    }
    return status.value_or(-1);
}

bool CProcess::Kill()
{
    // A child that exits by itself just before the signal arrives has another status, so the
    // result is false.
    return Running() && Stop(SIGKILL) == 128 + SIGKILL;
}

namespace {

// The bytes waiting in each socket and pipe of process pid, one line for every socket and for
// every pipe that has any: those sent to it and not read yet, and for a socket, what it sent that
// the other end has not taken (the kernel's count, which includes its own bookkeeping). (A client
// that waits for its server's answer while the answer sits unread in another of its connections
// shows here.) Read through a copy of each descriptor (pidfd_getfd), which needs the right to trace
// the process; empty where that is refused.
std::string BytesWaiting(pid_t pid)
{
    std::string text;
#if defined(__NR_pidfd_open) && defined(__NR_pidfd_getfd)
    const int process = static_cast<int>(syscall(__NR_pidfd_open, pid, 0));
    if (process < 0) {
        return text;
    }
    namespace fs = std::filesystem;
    std::error_code failed;
    for (const auto& entry :
         fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", failed)) {
        const std::string target = fs::read_symlink(entry.path(), failed).string();
        const bool socket = target.rfind("socket:", 0) == 0;
        if (failed || (!socket && target.rfind("pipe:", 0) != 0)) {
            continue;
        }
        const int number = std::atoi(entry.path().filename().c_str());
        const int copy = static_cast<int>(syscall(__NR_pidfd_getfd, process, number, 0));
        if (copy < 0) {
            continue;
        }
        int unread = 0;
        int unsent = 0;
        const bool read = ioctl(copy, FIONREAD, &unread) == 0;
        const bool sent = socket && ioctl(copy, SIOCOUTQ, &unsent) == 0;
        close(copy);
        if (socket || (read && unread > 0)) {
            text += "fd " + std::to_string(number) + " " + target + ": " +
                    (read ? std::to_string(unread) : std::string("?")) + " bytes unread";
            if (socket) {
                text += ", " + (sent ? std::to_string(unsent) : std::string("?")) +
                        " queued to the other end (the kernel's count)";
            }
            text += "\n";
        }
    }
    close(process);
#else
    (void)pid;
#endif
    return text;
}

} // namespace

std::string CProcess::Activity() const
{
    if (pid <= 0 || status.has_value()) {
        return "not running";
    }
    namespace fs = std::filesystem;
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    const auto firstLine = [](const fs::path& path) {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        return line;
    };
    // stat: "ID (NAME) STATE PARENT ..."; the name may hold blanks, the state follows its ")".
    struct Stat {
        std::string idAndName;
        char state = '?';
        pid_t parent = 0;
    };
    const auto statOf = [&](const fs::path& task) {
        Stat stat;
        const std::string line = firstLine(task / "stat");
        const std::size_t end = line.rfind(')');
        if (end != std::string::npos) {
            stat.idAndName = line.substr(0, end + 1);
            std::istringstream(line.substr(end + 1)) >> stat.state >> stat.parent;
        }
        return stat;
    };
    const auto described = [&](const fs::path& task, const Stat& stat) {
        return stat.idAndName + " state " + stat.state + " in " + firstLine(task / "wchan") + "\n";
    };
    std::string text;
    std::error_code failed;
    for (const auto& task : fs::directory_iterator(proc / "task", failed)) {
        text += "thread " + described(task.path(), statOf(task.path()));
    }
    // The processes it started (a helper it waits for, or one that has ended, a zombie).
    for (const auto& entry : fs::directory_iterator("/proc", failed)) {
        const Stat stat = statOf(entry.path());
        if (stat.parent == pid) {
            text += "child " + described(entry.path(), stat);
        }
    }
    text += BytesWaiting(pid);
    std::ifstream maps(proc / "maps");
    std::vector<std::string> libraries;
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
            const std::string name = line.substr(slash + 1);
            if (std::find(libraries.begin(), libraries.end(), name) == libraries.end()) {
                libraries.push_back(name);
            }
        }
    }
    text += "libraries:";
    for (const auto& name : libraries) {
        text += " " + name;
    }
    return text + "\n";
}

std::string Stacks(pid_t pid)
{
    // gdb stops the process while it reads the stacks, and lets it go on when it detaches.
    CProcess gdb;
    CProcess::Options options;
    options.out = CProcess::Stream::Capture;
    options.err = CProcess::Stream::Capture;
    options.env = {{"DEBUGINFOD_URLS", ""}};
    if (!gdb.Start(
            {"gdb", "-nx", "-batch", "-p", std::to_string(pid), "-ex", "thread apply all bt"},
            options)) {
        return "(no stacks: gdb cannot be started)\n";
    }
    if (!gdb.Wait(std::chrono::seconds(60))) {
        gdb.Stop();
        return "(no stacks: gdb did not end within 60 s)\n" + gdb.Errors();
    }
    // Only the stacks: gdb's lines on the libraries it loads and the threads it finds are noise.
    std::istringstream lines(gdb.Output());
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Thread ", 0) == 0 || line.rfind('#', 0) == 0) {
            text += "  " + line + "\n";
        }
    }
    return text.empty() ? "(no stacks: " + gdb.Errors().substr(0, 500) + ")\n" : text;
}

std::string StacksOfDescendants()
{
    namespace fs = std::filesystem;
    // Each process with its parent, from /proc/ID/stat: "ID (NAME) STATE PARENT ...".
    std::vector<std::pair<pid_t, pid_t>> parents;
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator("/proc", failed)) {
        std::ifstream in(entry.path() / "stat");
        std::string line;
        std::getline(in, line);
        const std::size_t open = line.find('(');
        const std::size_t end = line.rfind(')');
        if (open == std::string::npos || end == std::string::npos || end < open) {
            continue;
        }
        char state = '?';
        pid_t parent = 0;
        std::istringstream(line.substr(end + 1)) >> state >> parent;
        if (state != 'Z') {
            parents.emplace_back(static_cast<pid_t>(std::stol(line)), parent);
            names.push_back(line.substr(open + 1, end - open - 1));
        }
    }
    std::vector<pid_t> ours = {getpid()};
    std::string text;
    for (std::size_t done = 0; done < ours.size(); ++done) {
        for (std::size_t i = 0; i < parents.size(); ++i) {
            if (parents[i].second == ours[done]) {
                ours.push_back(parents[i].first);
                text += std::to_string(parents[i].first) + " (" + names[i] + "):\n" +
                        Stacks(parents[i].first);
            }
        }
    }
    return text;
}

const std::vector<std::string>& CallersSessionVariables()
{
    static const std::vector<std::string> kVariables = {
        // the displays: X11's and its cookie, Wayland's by name or as an open socket
        "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
        // the video driver asked for, by SDL 2's name and by SDL 3's (sdl2-compat reads both)
        "SDL_VIDEODRIVER", "SDL_VIDEO_DRIVER",
        // the login session, its desktop and its folder of sockets (a Wayland display, a bus)
        "XDG_SESSION_TYPE", "XDG_SESSION_DESKTOP", "XDG_CURRENT_DESKTOP", "XDG_SESSION_ID",
        "XDG_SESSION_CLASS", "XDG_SEAT", "XDG_VTNR", "DESKTOP_SESSION", "XDG_RUNTIME_DIR",
        "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
        // toolkits told which window system to use
        "GDK_BACKEND", "QT_QPA_PLATFORM", "CLUTTER_BACKEND",
        // the IPC of the desktop's own compositor or window manager
        "SWAYSOCK", "I3SOCK", "HYPRLAND_INSTANCE_SIGNATURE", "NIRI_SOCKET", "WAYFIRE_SOCKET",
        "LABWC_PID", "GNOME_SETUP_DISPLAY", "KDE_FULL_SESSION", "KDE_SESSION_VERSION"};
    return kVariables;
}

bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout,
               CProcess* process, std::chrono::milliseconds every)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // ready() is asked first, so a condition that already holds wins over an exited process or a
    // zero timeout. Running also keeps the process's captured output flowing during the wait.
    while (!ready()) {
        if ((process != nullptr && !process->Running()) ||
            std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(every);
    }
    return true;
}

bool StartUntilReady(CProcess& process, const std::string& name,
                     const std::vector<std::string>& argv, const CProcess::Options& options,
                     const std::function<bool()>& ready, std::chrono::milliseconds timeout,
                     std::chrono::milliseconds every, std::string& error)
{
    if (!process.Start(argv, options)) {
        error = "cannot start " + name + " (is it installed?)";
        return false;
    }
    if (!WaitUntil(ready, timeout, &process, every)) {
        error = name + (process.Running() ? " was not ready within " : " ended within ") +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
                " s (is it installed?)\n" + TailOfFile(options.logPath);
        return false;
    }
    return true;
}
