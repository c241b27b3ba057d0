// Headless wlroots compositors (sway, labwc) driven through swaymsg or wlrctl, read with grim.
#include "CWlrootsSession.h"
#include "CVirtualPointer.h"
#include "SessionFiles.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Quotes text for a sway criteria regular expression: ^text$ with metacharacters escaped.
std::string ExactTitle(const std::string& title)
{
    std::string pattern = "^";
    for (const char c : title) {
        if (std::string("\\.^$|?*+()[]{}\"").find(c) != std::string::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "$";
}

// Writes each file (a path within folder, and its contents), its folders made first.
bool WriteFiles(const std::string& folder,
                const std::vector<std::pair<std::string, std::string>>& files, std::string& error)
{
    for (const auto& [name, contents] : files) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::ofstream out(path);
        out << contents;
        if (!out) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

// Gives the folder and all it holds to the user and group.
bool HandOver(const std::string& folder, uid_t user, gid_t group, std::string& error)
{
    std::error_code failed;
    bool handed = chown(folder.c_str(), user, group) == 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, failed)) {
        handed = handed && chown(entry.path().c_str(), user, group) == 0;
    }
    if (!handed || failed) {
        error = "cannot hand " + folder + " to the user it runs as";
        return false;
    }
    return true;
}

} // namespace

CWlrootsSession::~CWlrootsSession()
{
    Stop();
}

bool CWlrootsSession::Start(const WindowManager& windowManager, std::string& error)
{
    if (!MakePrivateFolder("wl", runtimeDir, error)) {
        return false;
    }
    // sway refuses to run as root: as root, it runs as nobody, who then owns the folder.
    const bool asRoot = geteuid() == 0;
    const passwd* nobody = asRoot ? getpwnam("nobody") : nullptr;
    if (asRoot && nobody == nullptr) {
        error = "no user nobody to run the compositor as";
        return false;
    }
    scale = windowManager.outputScale;
    findBy = windowManager.findBy;
    reloadsOnHangup = windowManager.reloadsOnHangup;
    close = windowManager.close;
    const std::string config = runtimeDir + "/config";
    std::vector<std::pair<std::string, std::string>> files = windowManager.files;
    if (AsksSway()) {
        std::ostringstream sway;
        sway << "xwayland disable\n"
             << "output * resolution " << kScreenWidth * scale << "x" << kScreenHeight * scale
             << " scale " << scale << " position 0 0 background #000000 solid_color\n"
             << "default_border none\n"
                "default_floating_border none\n"
                "for_window [title=\".*\"] floating enable, move position 0 0\n";
        files.emplace_back("config", sway.str());
    }
    if (!WriteFiles(runtimeDir, files, error) ||
        (asRoot && !HandOver(runtimeDir, nobody->pw_uid, nobody->pw_gid, error))) {
        return false;
    }

    const CProcess::Options options =
        PartOptions(runtimeDir, "compositor", Environment(windowManager));
    std::vector<std::string> argv;
    if (!CommandLine(windowManager, {{"config", config}}, runtimeDir, argv, error)) {
        return false;
    }
    if (asRoot) {
        argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                   "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
    }
    // Ready once its Wayland socket exists, and then sway's IPC socket, or elsewhere the output
    // showing its background (see ShowsBackground; a kiosk's is black), which is kept then, before
    // any client has a window.
    const auto ready = [this] {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(runtimeDir, ignored)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_socket(ignored)) {
                continue;
            }
            if (name.rfind("wayland-", 0) == 0) {
                waylandDisplay = name;
            } else if (name.rfind("sway-ipc.", 0) == 0) {
                ipcSocket = entry.path().string();
            }
        }
        if (waylandDisplay.empty()) {
            return false;
        }
        if (AsksSway()) {
            return !ipcSocket.empty();
        }
        return output.KeepEmpty() &&
               (findBy == FindBy::KioskCorner || ShowsBackground(output.Empty()));
    };
    return StartUntilReady(compositor, windowManager.name, argv, options, ready,
                           std::chrono::seconds(30), std::chrono::milliseconds(20), error);
}

void CWlrootsSession::Stop()
{
    compositor.Stop();
    RemovePrivateFolder(runtimeDir);
    waylandDisplay.clear();
    ipcSocket.clear();
}

void CloseFromTaskBar(const std::vector<std::pair<std::string, std::string>>& env,
                      const std::string& title)
{
    CProcess taskBar;
    CProcess::Options options;
    options.env = env;
    options.out = CProcess::Stream::Null;
    options.err = CProcess::Stream::Null;
    if (taskBar.Start({"wlrctl", "toplevel", "close", "title:" + title}, options)) {
        taskBar.Wait(std::chrono::seconds(10));
    }
}

std::unique_ptr<CPointer> CWlrootsSession::NewPointer()
{
    if (scale != 1 || !Relocate()) {
        return nullptr;
    }
    // sway's output is the session's size; labwc's, wlroots' own, as the empty output read.
    const CImage& empty = output.Empty();
    return CVirtualPointer::Open(runtimeDir + "/" + waylandDisplay, output.Followed(),
                                 AsksSway() ? kScreenWidth : empty.width,
                                 AsksSway() ? kScreenHeight : empty.height);
}

bool CWlrootsSession::Tool(const std::vector<std::string>& argv, std::string& printed)
{
    CProcess tool;
    CProcess::Options options;
    options.env = ClientEnvironment();
    options.env.emplace_back("SWAYSOCK", ipcSocket);
    options.out = CProcess::Stream::Capture;
    options.err = CProcess::Stream::Null;
    if (!tool.Start(argv, options)) {
        return false;
    }
    const auto status = tool.Wait(std::chrono::seconds(10));
    printed = tool.Output();
    return status.has_value() && *status == 0;
}

bool CWlrootsSession::AskTree(const std::string& select, const std::string& field,
                              std::string& answer)
{
    // jq reads the title as an argument ($t), so that no title can change the query.
    return Tool({"sh", "-c",
                 "swaymsg -r -t get_tree | jq -r --arg t \"$1\" '[.. | objects | select(.name? == "
                 "$t and .pid? != null" +
                     select + ") | " + field + "] | first // empty'",
                 "ask-tree", followedTitle},
                answer) &&
           !answer.empty();
}

bool CWlrootsSession::Locate()
{
    if (findBy == FindBy::KioskCorner) {
        return output.FindDrawnCorner();
    }
    if (!AsksSway()) {
        return output.FindNewWindow();
    }
    // The visible window with the title: its container's place plus the client area within it.
    std::string tree;
    if (!AskTree(" and .visible == true",
                 "[.rect.x + .window_rect.x, .rect.y + .window_rect.y, .window_rect.width, "
                 ".window_rect.height] | @tsv",
                 tree)) {
        return false;
    }
    std::istringstream in(tree);
    CArea area;
    if (!(in >> area.left >> area.top >> area.width >> area.height) || area.width <= 0 ||
        area.height <= 0) {
        return false;
    }
    output.Follow(area);
    return true;
}

bool CWlrootsSession::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                                    CProcess* owner)
{
    followedTitle = title;
    followedPid = owner != nullptr ? owner->Pid() : 0;
    output.Forget();
    return WaitUntil([this] { return Locate(); }, timeout, owner, std::chrono::milliseconds(20));
}

bool CWlrootsSession::Grab(const CArea* area, CImage& image)
{
    // grim writes a binary PPM: "P6\n<width> <height>\n255\n" and then RGB bytes, of the
    // device pixels (scale x scale for each logical one).
    std::vector<std::string> grim = {"grim", "-t", "ppm", "-s", std::to_string(scale)};
    if (area != nullptr) {
        grim.insert(grim.end(),
                    {"-g", std::to_string(area->left) + "," + std::to_string(area->top) + " " +
                               std::to_string(area->width) + "x" + std::to_string(area->height)});
    }
    grim.emplace_back("-");
    std::string ppm;
    if (!Tool(grim, ppm)) {
        return false;
    }
    CImage device;
    if (!ParsePpm(ppm, device) || device.width % scale != 0 || device.height % scale != 0 ||
        (area != nullptr &&
         (device.width != area->width * scale || device.height != area->height * scale))) {
        return false;
    }
    // One pixel a logical one: its block's colour where the whole block shows it.
    image.width = device.width / scale;
    image.height = device.height / scale;
    image.rgb.clear();
    image.rgb.reserve(device.rgb.size() / static_cast<std::size_t>(scale * scale));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t first = device.At(x * scale, y * scale);
            std::uint32_t rgb = first;
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    if (device.At(x * scale + dx, y * scale + dy) != first) {
                        rgb = kMixedBlock;
                    }
                }
            }
            image.rgb.push_back(rgb);
        }
    }
    return true;
}

void CWlrootsSession::RequestClose()
{
    std::string ignored;
    if (close == CloseBy::ServiceStop) {
        if (followedPid > 0) {
            kill(followedPid, SIGTERM);
        }
    } else if (close == CloseBy::TaskBar) {
        CloseFromTaskBar(ClientEnvironment(), followedTitle);
    } else {
        Tool({"swaymsg", "[title=\"" + ExactTitle(followedTitle) + "\"] kill"}, ignored);
    }
}

bool CWlrootsSession::WindowClass(std::string& name)
{
    std::string id;
    if (!AsksSway() || !AskTree("", ".app_id", id)) {
        return false;
    }
    name = id.substr(0, id.find('\n'));
    return true;
}

std::string CWlrootsSession::Logs()
{
    return "--- compositor.log:\n" + TailOfFile(runtimeDir + "/compositor.log") + "\n";
}

bool CWlrootsSession::ReloadConfiguration(std::string& error)
{
    if (reloadsOnHangup) {
        if (kill(compositor.Pid(), SIGHUP) != 0) {
            error = std::string("cannot signal the compositor: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    std::string printed;
    if (!AsksSway() || !Tool({"swaymsg", "reload"}, printed)) {
        error = AsksSway() ? "swaymsg reload failed: " + printed
                           : "this compositor is not asked to reload here";
        return false;
    }
    return true;
}

bool CWlrootsSession::ChangeOutputs(std::string& error, FirstOutput first)
{
    if (!AsksSway() || scale != 1) {
        error = "only sway at output scale 1 changes its outputs here";
        return false;
    }
    if (outputs == nullptr) {
        outputs = COutputGlobals::Open(runtimeDir + "/" + waylandDisplay);
    }
    if (outputs == nullptr) {
        error = "cannot watch sway's outputs";
        return false;
    }
    // The headless backend names its outputs HEADLESS-1, HEADLESS-2 ... in the order they come;
    // the second is put to the right of the first. Where a step moves the window, it must be
    // there after it: its client area starts on that output.
    const std::string window = "[title=\"" + ExactTitle(followedTitle) + "\"] ";
    const bool switched = first == FirstOutput::SwitchedOffAndOn;
    const struct {
        std::string command;
        int onOutput;  // 1 or 2 where the window must be on that output, else 0
        bool switches; // a step of the first output's switching off and on
    } steps[] = {
        {"output HEADLESS-1 scale 2", 0, false},
        {"output HEADLESS-1 scale 1", 0, false},
        {"create_output", 0, false},
        {"output HEADLESS-2 position " + std::to_string(kScreenWidth) + " 0", 0, false},
        {window + "move to output HEADLESS-2", 2, false},
        {"output HEADLESS-1 disable", 0, true},
        {"output HEADLESS-1 enable", 0, true},
        {window + "move to output HEADLESS-1, move position 0 0", 1, false},
    };
    for (const auto& step : steps) {
        if (step.switches && !switched) {
            continue;
        }
        std::string answer;
        if (!Tool({"swaymsg", step.command}, answer)) {
            error = "sway did not do \"" + step.command + "\": " + answer;
            return false;
        }
        // A moment for the program to see each change while it draws.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (step.onOutput != 0 &&
            (!Locate() || (output.Followed().left >= kScreenWidth) != (step.onOutput == 2))) {
            error = "after \"" + step.command + "\" the window is not on HEADLESS-" +
                    std::to_string(step.onOutput);
            return false;
        }
    }
    return true;
}
