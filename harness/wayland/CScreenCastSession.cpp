// Headless mutter read through its ScreenCast interface, keys through its RemoteDesktop interface.
#include "CScreenCastSession.h"
#include "SessionFiles.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The X keysyms of keys named as X names them, in hexadecimal, as the helper takes them.
std::string Keysyms(const std::vector<std::string>& keys)
{
    std::ostringstream out;
    for (const std::string& key : keys) {
        out << (out.tellp() > 0 ? " " : "") << std::hex << XStringToKeysym(key.c_str());
    }
    return out.str();
}

bool IsSocket(const std::string& path)
{
    // With an error code, a path that is not there yet gives false instead of an exception, so
    // this can be polled.
    std::error_code ignored;
    return std::filesystem::is_socket(path, ignored);
}

} // namespace

CScreenCastSession::~CScreenCastSession()
{
    Stop();
}

bool CScreenCastSession::StartPart(const std::string& name, const std::vector<std::string>& argv,
                                   const std::vector<std::pair<std::string, std::string>>& extra,
                                   CProcess& part, const std::function<bool()>& ready,
                                   std::string& error)
{
    std::vector<std::pair<std::string, std::string>> env = {
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtimeDir + "/bus"}};
    env.insert(env.end(), extra.begin(), extra.end());
    const CProcess::Options options = PartOptions(runtimeDir, name, env);
    return StartUntilReady(part, name, argv, options, ready, std::chrono::seconds(60),
                           std::chrono::milliseconds(50), error);
}

bool CScreenCastSession::Start(const WindowManager& windowManager, std::string& error)
{
    waylandDisplay = kWaylandSocket;
    if (!MakePrivateFolder("screencast", runtimeDir, error)) {
        return false;
    }
    closeKeysyms = Keysyms(windowManager.closeKeys);
    requests = runtimeDir + "/requests";
    if (mkfifo(requests.c_str(), 0600) != 0) {
        error = "cannot make " + requests;
        return false;
    }
    // mutter runs a session program with the session's environment: DISPLAY for its Xwayland.
    const std::string session = runtimeDir + "/session";
    std::vector<std::string> argv;
    if (!WriteSessionProgram(session, error) ||
        !CommandLine(windowManager, {{"socket", kWaylandSocket}, {"session", session}}, runtimeDir,
                     argv, error)) {
        return false;
    }
    const auto always = [] { return true; };
    const auto socket = [this](const std::string& name) {
        return [this, name] { return IsSocket(runtimeDir + "/" + name); };
    };
    // Each part is up once its socket is there; the compositor once its session program has told
    // its environment too; the helper once it has a whole frame to give that shows mutter's
    // background.
    if (!StartPart(
            "dbus-daemon",
            {"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + runtimeDir + "/bus"},
            {}, bus, socket("bus"), error) ||
        !StartPart("pipewire", {"pipewire"}, {}, pipewire, socket("pipewire-0"), error) ||
        !StartPart("wireplumber", {"wireplumber"}, {}, sessionManager, always, error) ||
        !StartPart(
            windowManager.name, argv, Environment(windowManager), compositor,
            [&] { return socket(kWaylandSocket)() && std::filesystem::exists(session + ".env"); },
            error) ||
        !StartPart(
            "screencast", {"python3", SCREENCAST_HELPER, requests}, {}, helper,
            [this] { return output.KeepEmpty() && ShowsBackground(output.Empty()); }, error)) {
        return false;
    }
    for (const auto& [key, value] : ReadEnvironmentFile(session + ".env")) {
        if (key == "DISPLAY" || key == "XAUTHORITY") {
            xEnvironment.emplace_back(key, value);
        }
    }
    return true;
}

void CScreenCastSession::Stop()
{
    // The reverse of the starting order, so that no part loses one it depends on while it still
    // runs. The folder goes last, since it holds their sockets, logs and FIFO.
    helper.Stop();
    compositor.Stop();
    sessionManager.Stop();
    pipewire.Stop();
    bus.Stop();
    RemovePrivateFolder(runtimeDir);
}

std::vector<std::pair<std::string, std::string>> CScreenCastSession::MoreEnvironment() const
{
    std::vector<std::pair<std::string, std::string>> env = {
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtimeDir + "/bus"}};
    env.insert(env.end(), xEnvironment.begin(), xEnvironment.end());
    return env;
}

namespace {

// A request line written whole to the helper's FIFO, open for writing only while the helper reads
// it. A line shorter than PIPE_BUF is never mixed with another thread's.
bool SendLine(const std::string& fifoPath, const std::string& request)
{
    const int fifo = open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo < 0) {
        return false;
    }
    const std::string line = request + "\n";
    const bool sent = write(fifo, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fifo);
    return sent;
}

// The helper's pointer: where it is known, moved by the difference.
class CRemotePointer : public CPointer {
public:
    CRemotePointer(std::string fifoPath, const CArea& area)
        : fifo(std::move(fifoPath)), window(area)
    {
        // Into the top left corner first: mutter keeps the pointer on the screen.
        SendLine(fifo, "pointer -10000 -10000");
    }
    bool MoveTo(int x, int y) override
    {
        const int left = window.left + x;
        const int top = window.top + y;
        const bool sent = SendLine(fifo, "pointer " + std::to_string(left - atLeft) + " " +
                                             std::to_string(top - atTop));
        atLeft = left;
        atTop = top;
        return sent;
    }

private:
    std::string fifo;
    CArea window;
    int atLeft = 0;
    int atTop = 0;
};

} // namespace

std::unique_ptr<CPointer> CScreenCastSession::NewPointer()
{
    return std::make_unique<CRemotePointer>(requests, output.Followed());
}

bool CScreenCastSession::Ask(const std::string& request, const std::string& answer)
{
    return SendLine(requests, request) &&
           WaitUntil([&] { return std::filesystem::exists(answer); }, std::chrono::seconds(5),
                     &helper, std::chrono::milliseconds(5));
}

bool CScreenCastSession::Grab(const CArea* part, CImage& image)
{
    const CArea area = part != nullptr ? *part : CArea{0, 0, kScreenWidth, kScreenHeight};
    const std::string answer = runtimeDir + "/answer-" + std::to_string(++asked) + ".ppm";
    std::ostringstream request;
    request << "grab " << answer << " " << area.left << " " << area.top << " " << area.width << " "
            << area.height;
    if (!Ask(request.str(), answer)) {
        return false;
    }
    std::ostringstream ppm;
    ppm << std::ifstream(answer, std::ios::binary).rdbuf();
    std::filesystem::remove(answer);
    return ParsePpm(ppm.str(), image) && image.width == area.width && image.height == area.height;
}

bool CScreenCastSession::WaitForWindow(const std::string& /*title*/,
                                       std::chrono::milliseconds timeout, CProcess* owner)
{
    // Otherwise, after a timeout, the size and pixels would still come from the previous window's
    // place.
    output.Forget();
    return WaitUntil([this] { return output.FindNewWindow(); }, timeout, owner,
                     std::chrono::milliseconds(50));
}

void CScreenCastSession::RequestClose()
{
    const std::string answer = runtimeDir + "/answer-" + std::to_string(++asked);
    Ask("keys " + answer + " " + closeKeysyms, answer);
}
