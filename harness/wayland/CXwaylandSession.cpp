// A desktop's Wayland compositor, headless, with Xwayland.
#include "CXwaylandSession.h"

#include "CWlrootsSession.h"
#include "SessionFiles.h"

#include <filesystem>

CXwaylandSession::~CXwaylandSession()
{
    // Start undoes nothing when it fails, so a folder or compositor left from a half-finished
    // start is released here.
    Stop();
}

bool CXwaylandSession::Start(const WindowManager& entry, std::string& error)
{
    if (!MakePrivateFolder("desktop", runtimeDir, error)) {
        return false;
    }
    framesXWindows = entry.framesXWindows;
    closeFromTaskBar = entry.close == CloseBy::TaskBar;
    // The compositor runs its session program with the session's environment (DISPLAY for its
    // Xwayland among it); the program writes it down and stays, since KWin ends with it.
    const std::string session = runtimeDir + "/session";
    const std::string environmentFile = session + ".env";
    if (!WriteSessionProgram(session, error)) {
        return false;
    }
    std::vector<std::string> argv;
    if (!CommandLine(entry, {{"socket", kWaylandSocket}, {"session", session}}, runtimeDir, argv,
                     error)) {
        return false;
    }
    argv.insert(argv.begin(), {"dbus-run-session", "--"});
    const std::string name = entry.name;
    const CProcess::Options options = PartOptions(runtimeDir, name, Environment(entry));
    const std::string& log = options.logPath;
    // Ready once its session program has written the session's environment down.
    if (!StartUntilReady(
            compositor, name, argv, options,
            [&] { return std::filesystem::exists(environmentFile); }, std::chrono::seconds(60),
            std::chrono::milliseconds(50), error)) {
        return false;
    }
    if (!ReadSessionEnvironment(environmentFile, error)) {
        error += "\n" + TailOfFile(log);
        return false;
    }
    // Xwayland may start only when its first client connects; give it the time a start takes.
    std::string attachError;
    if (!WaitUntil([&] { return x.Connect(xDisplay, xAuthority, attachError); },
                   std::chrono::seconds(60), &compositor, std::chrono::milliseconds(200))) {
        error = attachError + "\n" + TailOfFile(log);
        return false;
    }
    return true;
}

bool CXwaylandSession::ReadSessionEnvironment(const std::string& path, std::string& error)
{
    for (const auto& [key, value] : ReadEnvironmentFile(path)) {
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
    // A missing XAUTHORITY or bus address is accepted, but both displays are required: a file with
    // WAYLAND_DISPLAY alone fails here.
    if (xDisplay.empty() || waylandDisplay.empty()) {
        error = "the compositor's session has no DISPLAY or no WAYLAND_DISPLAY (no Xwayland?)";
        return false;
    }
    return true;
}

void CXwaylandSession::Stop()
{
    // The X connection first: Xwayland ends with the compositor.
    x.Disconnect();
    // Stopped before its folder goes, since its log and runtime files are in there.
    compositor.Stop();
    RemovePrivateFolder(runtimeDir);
}

bool CXwaylandSession::KillServer()
{
    x.Disconnect();
    return compositor.Kill();
}

bool CXwaylandSession::ReadPixels(CImage& image)
{
    return x.screen.ReadWindow(x.windows.Current(), image);
}

std::vector<std::pair<std::string, std::string>> CXwaylandSession::ClientEnvironment() const
{
    std::vector<std::pair<std::string, std::string>> env = HomeEnvironment(runtimeDir);
    env.insert(env.end(), {{"XDG_RUNTIME_DIR", runtimeDir},
                           {"WAYLAND_DISPLAY", waylandDisplay},
                           {"DISPLAY", xDisplay},
                           {"DBUS_SESSION_BUS_ADDRESS", sessionBus}});
    if (!xAuthority.empty()) {
        env.emplace_back("XAUTHORITY", xAuthority);
    }
    return env;
}

void CXwaylandSession::RequestClose()
{
    if (closeFromTaskBar) {
        CloseFromTaskBar(ClientEnvironment(), x.windows.Title());
    } else {
        CXClientSession::RequestClose();
    }
}
