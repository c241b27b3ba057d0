// A Wayland compositor nested in Xvfb, driven through the X display it draws into.
#include "CNestedWaylandSession.h"

#include "CXPointer.h"
#include "SessionFiles.h"

#include <filesystem>
#include <thread>

CNestedWaylandSession::~CNestedWaylandSession()
{
    Stop();
}

bool CNestedWaylandSession::Start(const WindowManager& entry, std::string& error)
{
    // The compositor's own X display: a bare one, the table's entry without a window manager.
    if (!x.Start(*FindWindowManager("none"), error) ||
        !MakePrivateFolder("nested", runtimeDir, error)) {
        return false;
    }
    close = entry.close;
    closeKeys = entry.closeKeys;
    waylandDisplay = entry.socketName != nullptr ? entry.socketName : kWaylandSocket;
    std::vector<std::pair<std::string, std::string>> env = HomeEnvironment(runtimeDir);
    env.emplace_back("XDG_RUNTIME_DIR", runtimeDir);
    const auto own = Environment(entry);
    env.insert(env.end(), own.begin(), own.end());
    // Ready once its socket exists and, where the window is found by its colour, its output
    // shows on the X display; the output is read then, before any client has a window.
    const std::string socket = runtimeDir + "/" + waylandDisplay;
    const auto ready = [&] {
        return std::filesystem::exists(socket) &&
               (entry.findBy != FindBy::NewBlackArea ||
                (output.KeepEmpty() && output.Empty().At(0, kScreenHeight / 2) != 0));
    };
    std::vector<std::string> argv;
    if (!CommandLine(entry, {{"socket", waylandDisplay}, {"display", x.DisplayName()}}, runtimeDir,
                     argv, error) ||
        !x.Server().StartClient(entry.name, argv, entry.sessionBus, env, compositor, ready,
                                std::chrono::seconds(60), error)) {
        return false;
    }
    if (entry.findBy == FindBy::KWinScript) {
        kwin = std::make_unique<CKWinScript>(
            x.ClientEnvironment(), x.Server().Folder() + "/" + entry.name + ".log", runtimeDir);
        return true;
    }
    // The pointer in the output's bottom right corner, away from any window: a compositor that
    // draws its own cursor (weston) draws it there. Its background is drawn in one go, but give it
    // a moment to settle before it is kept.
    x.Client().input.MovePointer(kScreenWidth - 1, kScreenHeight - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return output.KeepEmpty();
}

bool CNestedWaylandSession::Grab(const CArea* area, CImage& image)
{
    return x.Client().screen.ReadScreen(
        area != nullptr ? *area : CArea{0, 0, kScreenWidth, kScreenHeight}, image);
}

void CNestedWaylandSession::Stop()
{
    kwin.reset();
    compositor.Stop();
    x.Stop();
    RemovePrivateFolder(runtimeDir);
}

bool CNestedWaylandSession::Locate(const std::string& title)
{
    if (kwin == nullptr) {
        // mutter does not redraw its background the same to the last bit; it is nowhere black.
        return output.FindNewWindow();
    }
    CKWinScript::Window window;
    if (!kwin->Find(title, window) || window.area.width <= 0) {
        return false;
    }
    output.Follow(window.area);
    windowClass = window.windowClass;
    return true;
}

bool CNestedWaylandSession::WaitForWindow(const std::string& title,
                                          std::chrono::milliseconds timeout, CProcess* owner)
{
    followedTitle = title;
    output.Forget();
    return WaitUntil([&] { return Locate(title); }, timeout, owner, std::chrono::milliseconds(50));
}

void CNestedWaylandSession::RequestClose()
{
    const CArea& window = output.Followed();
    if (close == CloseBy::Shortcut) {
        x.Client().input.PressShortcut(window.left + window.width / 2,
                                       window.top + window.height / 2, closeKeys);
        return;
    }
    if (close == CloseBy::Interrupt) {
        return; // nothing on the desktop closes the window
    }
    // The title bar's close button is a dark glyph on a light bar, at the right end of the bar
    // right above the window: clicked in the middle of the glyph. Nothing is clicked where no such
    // glyph shows.
    constexpr int kCorner = 32; // within the bar, clear of the desktop around it
    CImage corner;
    const CArea bar{window.left + window.width - kCorner, window.top - kCorner, kCorner, kCorner};
    if (!Grab(&bar, corner)) {
        return;
    }
    long sumX = 0;
    long sumY = 0;
    long dark = 0;
    for (int row = 0; row < kCorner; ++row) {
        for (int col = 0; col < kCorner; ++col) {
            const std::uint32_t rgb =
                corner.rgb[static_cast<std::size_t>(row) * kCorner + static_cast<std::size_t>(col)];
            if (((rgb >> 16) & 0xFF) < 0x40 && ((rgb >> 8) & 0xFF) < 0x40 && (rgb & 0xFF) < 0x40) {
                sumX += col;
                sumY += row;
                ++dark;
            }
        }
    }
    if (dark > 0) {
        x.Client().input.Click(bar.left + static_cast<int>(sumX / dark),
                               bar.top + static_cast<int>(sumY / dark));
    }
}

bool CNestedWaylandSession::WindowClass(std::string& name)
{
    if (kwin == nullptr || !Locate(followedTitle)) {
        return false;
    }
    name = windowClass;
    return true;
}

std::unique_ptr<CPointer> CNestedWaylandSession::NewPointer()
{
    return CXPointer::Open(x.Client().connection, output.Followed());
}
