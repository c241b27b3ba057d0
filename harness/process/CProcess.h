// A child process for the runner and the tests: started with extra environment, output captured or
// not.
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
        std::vector<std::string> unset;                       // removed in the child only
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
    pid_t Pid() const { return pid; }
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
    std::optional<int> Status() const { return status; }
    const std::string& Output() const { return outText; }
    const std::string& Errors() const { return errText; }
    // What a running child is doing, for the message of a test that waited for it in vain: each
    // thread's state and the kernel function it waits in, and the shared libraries it has loaded.
    std::string Activity() const;

private:
    void Drain(bool block);

    pid_t pid = -1;
    std::optional<int> status;
    int outFd = -1;
    int errFd = -1;
    std::string outText;
    std::string errText;
};

// The last 2,000 characters of a file (a child's log), for an error message.
std::string TailOfFile(const std::string& path);

// A new folder /tmp/mandelbrot-NAME-PID-XXXXXX that only this user may enter, named after the
// process that makes it too (so that what one run leaves behind can be told from another's);
// false (with error set) if it cannot be made.
bool MakePrivateFolder(const std::string& name, std::string& folder, std::string& error);
// Removes such a folder with all it holds, if there is one, and clears its name.
void RemovePrivateFolder(std::string& folder);
// Asks ready() every `every` until it holds (true), or until the timeout has passed or process,
// if one is given, has exited (false).
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout,
               CProcess* process, std::chrono::milliseconds every);

// Writes a session program at path, for a compositor to run as its session: it writes the
// environment it was given (DISPLAY for the compositor's Xwayland among it) to path + ".env",
// complete once that file exists, and then stays, since some compositors end with their session.
bool WriteSessionProgram(const std::string& path, std::string& error);
// The variables of such an environment file, in its order.
std::vector<std::pair<std::string, std::string>> ReadEnvironmentFile(const std::string& path);

// Where exec would refuse program (a name found in PATH) here, because it carries file
// capabilities that this process's bounding set does not hold (a container may not grant them),
// replaces it by a copy in folder, under the same name, which carries none; elsewhere leaves it as
// it is. False, with the reason in error, if it is not installed or cannot be copied.
bool CopyExecutableIfRefused(std::string& program, const std::string& folder, std::string& error);
