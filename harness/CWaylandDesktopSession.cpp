// GNOME's and KDE's Wayland compositors, headless, with Xwayland.
#include "CWaylandDesktopSession.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Both compositors get this name. Wayland resolves it against XDG_RUNTIME_DIR, which Start sets to
// runtimeDir, so the socket lies in the session's own folder.
constexpr const char* kSocket = "mandelbrot-wayland";

} // namespace

CWaylandDesktopSession::~CWaylandDesktopSession()
{
    // Also cleans up after a Start that returned false halfway, since Start leaves what it has
    // already created in place.
    Stop();
}

bool CWaylandDesktopSession::Start(Compositor which, std::string& error)
{
    if (!MakePrivateFolder("desktop", runtimeDir, error)) {
        return false;
    }
    // The compositor runs its session program with the session's environment (DISPLAY for its
    // Xwayland among it); the program writes it down and stays, since KWin ends with it.
    const std::string environmentFile = runtimeDir + "/session.env";
    // The script writes to a ".part" name and renames it, so once session.env exists it is
    // complete; the wait below tests only for its existence. The second "sh" fills $0, which makes
    // environmentFile $1.
    const std::vector<std::string> session = {
        "sh", "-c", "env > \"$1.part\" && mv \"$1.part\" \"$1\" && exec sleep infinity", "sh",
        environmentFile};
    // dbus-run-session starts a fresh bus around the compositor. Its address reaches the session
    // program's environment, and from there ClientEnvironment.
    std::vector<std::string> argv = {"dbus-run-session", "--"};
    std::string name;
    if (which == Compositor::Mutter) {
        name = "mutter";
        argv.insert(argv.end(), {"mutter", "--headless", "--wayland", "--virtual-monitor",
                                 "1024x768", "--wayland-display", kSocket, "--"});
        argv.insert(argv.end(), session.begin(), session.end());
    } else {
        // Debian's kwin_wayland carries the file capability cap_sys_resource, which exec refuses
        // in a container that may not grant it ("Operation not permitted"). A copy has none; it
        // keeps the name, which KWin reads.
        name = "kwin_wayland";
        const std::string copy = runtimeDir + "/kwin_wayland";
        std::error_code failed;
        std::filesystem::copy_file("/usr/bin/kwin_wayland", copy, failed);
        if (failed) {
            error = "cannot copy /usr/bin/kwin_wayland (is kwin-wayland installed?)";
            return false;
        }
        // KWin takes the session program as one command string, so the words are joined as 'sh'
        // '-c' 'env > ...'. A single quote inside a word would end its quoting early, which is why
        // the script uses only double quotes.
        std::string command;
        for (const auto& word : session) {
            command += (command.empty() ? "'" : " '") + word + "'";
        }
        argv.insert(argv.end(), {copy, "--virtual", "--xwayland", "--width", "1024", "--height",
                                 "768", "--socket", kSocket, "--exit-with-session", command});
    }
    const std::string log = runtimeDir + "/" + name + ".log";
    CProcess::Options options;
    options.env = {{"XDG_RUNTIME_DIR", runtimeDir}, {"HOME", runtimeDir}};
    // Keeps the caller's own display out of the compositor's environment, so that the values read
    // back from session.env are the ones this session set.
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SDL_VIDEODRIVER"};
    options.out = CProcess::Stream::File;
    options.err = CProcess::Stream::File;
    options.logPath = log;
    if (!compositor.Start(argv, options)) {
        error = "cannot start " + name;
        return false;
    }
    // One deadline covers both waits: if session.env takes 50 seconds to appear, about 10 remain
    // for Xwayland. Attach is still tried at least once, as the time is checked only after a
    // failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(environmentFile)) {
        if (!compositor.Running() || std::chrono::steady_clock::now() >= deadline) {
            error = name + " did not start its session\n" + TailOfFile(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ReadSessionEnvironment(environmentFile, error)) {
        error += "\n" + TailOfFile(log);
        return false;
    }
    // Xwayland may start only when its first client connects; give it the time a start takes.
    std::string attachError;
    while (!x.Attach(xDisplay, xAuthority, attachError)) {
        if (!compositor.Running() || std::chrono::steady_clock::now() >= deadline) {
            error = attachError + "\n" + TailOfFile(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

bool CWaylandDesktopSession::ReadSessionEnvironment(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=' only, so "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/bus" keeps
        // "unix:path=/tmp/bus" as its value. A line without '=' becomes a key with an empty value.
        const auto split = line.find('=');
        const std::string key = line.substr(0, split);
        const std::string value = split == std::string::npos ? "" : line.substr(split + 1);
        if (key == "DISPLAY") {
            xDisplay = value;
        } else if (key == "XAUTHORITY") {
            xAuthority = value;
        } else if (key == "WAYLAND_DISPLAY") {
            waylandDisplay = value;
        } else if (key == "DBUS_SESSION_BUS_ADDRESS") {
            sessionBus = value;
        }
    }
    // Only the two displays are required; xAuthority and sessionBus may stay empty.
    if (xDisplay.empty() || waylandDisplay.empty()) {
        error = "the compositor's session has no DISPLAY or no WAYLAND_DISPLAY (no Xwayland?)";
        return false;
    }
    return true;
}

void CWaylandDesktopSession::Stop()
{
    // The X connection first: Xwayland ends with the compositor.
    x.Stop();
    compositor.Stop();
    // Last, because the compositor's log, session.env and KWin's copied executable are in this
    // folder while the compositor runs.
    RemovePrivateFolder(runtimeDir);
}

std::vector<std::pair<std::string, std::string>> CWaylandDesktopSession::ClientEnvironment() const
{
    std::vector<std::pair<std::string, std::string>> env = {
        {"XDG_RUNTIME_DIR", runtimeDir},
        {"WAYLAND_DISPLAY", waylandDisplay},
        {"DISPLAY", xDisplay},
        {"DBUS_SESSION_BUS_ADDRESS", sessionBus}};
    // Left out rather than set to an empty string, which Xlib would take as the authority file's
    // name.
    if (!xAuthority.empty()) {
        env.emplace_back("XAUTHORITY", xAuthority);
    }
    return env;
}

// Call this before the window operations below: x follows the window found here, and they act on
// it.
bool CWaylandDesktopSession::WaitForWindow(const std::string& title,
                                           std::chrono::milliseconds timeout, CProcess* owner)
{
    return x.WaitForWindow(title, timeout, owner);
}

bool CWaylandDesktopSession::WindowSize(int& width, int& height)
{
    return x.WindowSize(width, height);
}

bool CWaylandDesktopSession::ReadPixels(CImage& image)
{
    return x.ReadPixels(image);
}

bool CWaylandDesktopSession::ReadPixel(int px, int py, std::uint32_t& rgb)
{
    return x.ReadPixel(px, py, rgb);
}

// Only sends the request; a caller that needs the program gone waits for its process afterwards.
void CWaylandDesktopSession::RequestClose()
{
    x.RequestClose();
}

bool CWaylandDesktopSession::WindowClass(std::string& name)
{
    return x.WindowClass(name);
}

int CWaylandDesktopSession::WindowsManaged()
{
    return x.WindowsManaged();
}
