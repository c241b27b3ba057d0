// A child process for the runner and the tests: started with extra environment, output captured or
// not, and never with the caller's display or desktop session (CallersSessionVariables).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CProcess {
public:
    enum class Stream { Inherit, Capture, Null, File };

    struct Options {
        std::vector<std::pair<std::string, std::string>> env; // set in the child only
        Stream out = Stream::Inherit;
        Stream err = Stream::Inherit;
        std::string logPath; // where Stream::File writes (stdout and stderr alike)
        int passFd = -1;     // a descriptor the child keeps open across exec
    };

    CProcess() = default;
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;
    // Stops the child if it still runs.
    ~CProcess();

    // Starts argv[0] (searched in PATH) in a process group of its own; false if it could not be
    // started.
    bool Start(const std::vector<std::string>& argv, const Options& options);
    [[nodiscard]] pid_t Pid() const { return pid; }
    // True while the child has not exited; reaps it once it has.
    bool Running();
    // Waits up to timeout for the exit; the exit status, or 128 + signal number, or nothing on
    // timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // Sends sig to the child's process group, waits a little, then kills what is left of the
    // group; returns the status the child ended with.
    int Stop(int sig = 15);
    // Kills the child's process group at once, as a crash would; whether it was running and
    // died of it.
    bool Kill();
    // The status once the child has ended.
    [[nodiscard]] std::optional<int> Status() const { return status; }
    [[nodiscard]] const std::string& Output() const { return outText; }
    [[nodiscard]] const std::string& Errors() const { return errText; }
    // What a running child is doing, for the message of a test that waited for it in vain: each
    // thread's state and the kernel function it waits in, those of the processes it started, the
    // bytes waiting in its sockets and pipes (sent to it and not read, or queued to the other end),
    // and the shared libraries it has loaded.
    [[nodiscard]] std::string Activity() const;

private:
    void Drain(bool block);
    // Appends what the pipe fd has to text; closes it (fd -1) at its end.
    static void ReadSome(int& fd, std::string& text);

    pid_t pid = -1;
    std::optional<int> status;
    int outFd = -1;
    int errFd = -1;
    std::string outText;
    std::string errText;
};

// The variables that point a client at a display, a desktop session or a session bus: every child
// starts without the values the caller has (from its own desktop, say), and gets such a variable
// only through Options::env, from the private display it runs on.
const std::vector<std::string>& CallersSessionVariables();

// For a failure message: the user-space stack of each thread of process pid, as gdb in batch mode
// prints it, or why there is none (no gdb, or it could not attach).
std::string Stacks(pid_t pid);
// For a failure message: the stacks of every process this one started and those they started (the
// program and its helpers, a display's server, its compositor and theirs), each named with its id.
std::string StacksOfDescendants();

// Asks ready() every `every` until it holds (true), or until the timeout has passed or process,
// if one is given, has exited (false).
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout,
               CProcess* process, std::chrono::milliseconds every);
// Starts a part of a display (a server, a window manager, a compositor, a helper) as process, its
// output in the log that options name, then waits as WaitUntil does until ready() holds. False,
// with error naming it and giving the end of its log, if it did not start, ended first, or was not
// ready within the timeout.
bool StartUntilReady(CProcess& process, const std::string& name,
                     const std::vector<std::string>& argv, const CProcess::Options& options,
                     const std::function<bool()>& ready, std::chrono::milliseconds timeout,
                     std::chrono::milliseconds every, std::string& error);
