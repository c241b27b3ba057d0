// An X server, its cookie, and the clients that live as long as it does.
#include "CXServer.h"
#include "SessionFiles.h"
#include "StartDisplaySession.h"

#include <X11/Xauth.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Runs Xvfb on a display of its own and starts clients on it. Start writes the cookie file before
// it launches Xvfb, which is given that file, and then learns the display number through a pipe;
// later clients get both through ClientEnvironment. Window and compositing managers share
// StartClient, and a client with its own session bus leaves the bus address for those started
// after it. Stop ends the clients before the server and then clears what described the session.
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";

} // namespace

CXServer::~CXServer()
{
    Stop();
}

bool CXServer::Start(const XServerRecipe& serverRecipe, std::string& error)
{
    recipe = &serverRecipe;
    std::vector<std::pair<std::string, std::string>> hostEnvironment;
    if (recipe->host != nullptr) {
        host = StartDisplaySession(recipe->host, error);
        if (host == nullptr) {
            error = std::string(recipe->name) + ": " + error;
            return false;
        }
        // What reaches the display, not the home of the host's own clients.
        hostEnvironment = WithoutHome(host->ClientEnvironment());
    }
    if (!MakePrivateFolder("x", folder, error) || !WriteAuthority(error)) {
        return false;
    }
    // The server picks a free display number and writes it to this pipe once it accepts
    // connections.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "cannot create a pipe";
        return false;
    }
    std::string logName = recipe->command.front();
    std::transform(logName.begin(), logName.end(), logName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    CProcess::Options options = PartOptions(folder, logName, hostEnvironment);
    options.passFd = ready[1];
    std::string number;
    const auto announced = [&] {
        char buffer[32];
        for (ssize_t got = 0; (got = read(ready[0], buffer, sizeof buffer)) > 0;) {
            number.append(buffer, static_cast<std::size_t>(got));
        }
        return number.find('\n') != std::string::npos;
    };
    const bool started = StartUntilReady(
        server, recipe->name,
        CommandLine(*recipe, {{"displayfd", std::to_string(ready[1])}, {"auth", authorityFile}}),
        options, announced, std::chrono::seconds(30), std::chrono::milliseconds(5), error);
    close(ready[0]);
    close(ready[1]);
    if (!started) {
        return false;
    }
    displayName = ":" + number.substr(0, number.find('\n'));
    return true;
}

void CXServer::Stop()
{
    compositingManager.Stop();
    windowManager->Stop();
    server.Stop();
    host.reset();
    RemovePrivateFolder(folder);
    displayName.clear();
    authorityFile.clear();
    sessionBus.clear();
}

bool CXServer::StartWindowManager(const WindowManager& entry, const std::function<bool()>& ready,
                                  std::string& error)
{
    if (entry.command.empty()) {
        return true; // a bare X server
    }
    std::vector<std::string> argv;
    const std::string readyFile = ReadyFile(entry);
    const bool tellsReady =
        std::any_of(entry.command.begin(), entry.command.end(), [](const std::string& word) {
            return word.find("{ready}") != std::string::npos;
        });
    const auto started = [&] {
        return ready() && (!tellsReady || std::filesystem::exists(readyFile));
    };
    const std::string log =
        ++windowManagersStarted == 1
            ? std::string(entry.name)
            : entry.name + std::string("-") + std::to_string(windowManagersStarted);
    if (!CommandLine(entry, {{"display", displayName}, {"ready", readyFile}}, folder, argv,
                     error)) {
        return false;
    }
    if (!StartClient(log, argv, entry.sessionBus, Environment(entry), *windowManager, started,
                     std::chrono::seconds(60), error)) {
        // What it got to: whether it finished its start where it tells that, and where it still
        // runs, what it and the processes it started wait in.
        if (tellsReady) {
            error += std::string("\n") + entry.name +
                     (std::filesystem::exists(readyFile) ? " made its ready file"
                                                         : " did not make its ready file");
        }
        if (windowManager->Running()) {
            error += std::string("\n") + entry.name + " still runs:\n" + windowManager->Activity();
        }
        return false;
    }
    return true;
}

bool CXServer::ChangeWindowManager(const WindowManager& next, bool killFirst,
                                   const std::function<bool()>& ready, std::string& error)
{
    std::unique_ptr<CProcess> before = std::move(windowManager);
    windowManager = std::make_unique<CProcess>();
    if (killFirst) {
        before->Kill();
    }
    std::filesystem::remove(ReadyFile(next));
    const auto taken = [&] { return ready() && !before->Running(); };
    if (!StartWindowManager(next, taken, error)) {
        error += "; the window manager before it " +
                 std::string(before->Running() ? "still runs" : "has ended");
        return false;
    }
    return true;
}

bool CXServer::StartCompositingManager(const std::function<bool()>& ready, std::string& error)
{
    // A compositing manager takes its selection at once; 10 s leaves room for a loaded machine.
    return StartClient("xcompmgr", {"xcompmgr"}, false, {}, compositingManager, ready,
                       std::chrono::seconds(10), error);
}

void CXServer::StopCompositingManager()
{
    compositingManager.Stop();
}

bool CXServer::StartClient(const std::string& name, std::vector<std::string> argv,
                           bool ownSessionBus,
                           const std::vector<std::pair<std::string, std::string>>& env,
                           CProcess& process, const std::function<bool()>& ready,
                           std::chrono::seconds timeout, std::string& error)
{
    // A private session bus, whose address the desktop's programs get too, as a desktop session
    // gives it to them.
    const std::string busFile = folder + "/session-bus";
    if (ownSessionBus) {
        argv.insert(argv.begin(),
                    {"dbus-run-session", "--", "sh", "-c",
                     R"(printf %s "$DBUS_SESSION_BUS_ADDRESS" > "$0" && exec "$@")", busFile});
    }
    std::vector<std::pair<std::string, std::string>> clientEnv = DisplayEnvironment();
    clientEnv.insert(clientEnv.end(), env.begin(), env.end());
    const CProcess::Options options = PartOptions(folder, name, clientEnv);
    if (!StartUntilReady(process, name, argv, options, ready, timeout, std::chrono::milliseconds(5),
                         error)) {
        return false;
    }
    if (ownSessionBus) {
        std::ifstream bus(busFile);
        std::getline(bus, sessionBus);
    }
    return true;
}

std::string CXServer::Logs() const
{
    std::string text = host != nullptr ? host->Logs() : "";
    std::error_code failed;
    for (const auto& file : std::filesystem::directory_iterator(folder, failed)) {
        if (file.path().extension() == ".log") {
            text +=
                "--- " + file.path().filename().string() + ":\n" + TailOfFile(file.path()) + "\n";
        }
    }
    return text;
}

std::string CXServer::ClientsState()
{
    const auto state = [](CProcess& process) {
        if (process.Pid() <= 0) {
            return std::string("not started");
        }
        if (process.Running()) {
            return std::string("running");
        }
        return "ended with status " + std::to_string(process.Status().value_or(-1));
    };
    return std::string(recipe != nullptr ? recipe->name : "the X server") + ": " + state(server) +
           "; window manager: " + state(*windowManager) + "\n";
}

std::vector<std::pair<std::string, std::string>> CXServer::DisplayEnvironment() const
{
    std::vector<std::pair<std::string, std::string>> env = {{"DISPLAY", displayName},
                                                            {"XAUTHORITY", authorityFile}};
    if (!sessionBus.empty()) {
        env.emplace_back("DBUS_SESSION_BUS_ADDRESS", sessionBus);
    }
    return env;
}

std::vector<std::pair<std::string, std::string>> CXServer::ClientEnvironment() const
{
    std::vector<std::pair<std::string, std::string>> env = PartOptions(folder, "").env;
    const auto display = DisplayEnvironment();
    env.insert(env.end(), display.begin(), display.end());
    return env;
}

bool CXServer::WriteAuthority(std::string& error)
{
    // 16 random bytes, the cookie of MIT-MAGIC-COOKIE-1. One wildcard entry serves every client:
    // it matches any host and display number, and Xvfb accepts the cookies of all entries.
    std::string cookie(16, '\0');
    if (getrandom(cookie.data(), cookie.size(), 0) != static_cast<ssize_t>(cookie.size())) {
        error = "cannot get random bytes for the display's cookie";
        return false;
    }
    authorityFile = folder + "/Xauthority";
    // O_EXCL refuses a file that already exists, and mode 0600 keeps other users out from the
    // moment of creation.
    const int fd = open(authorityFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        // fdopen takes over the descriptor only when it succeeds, so after a failure it is closed
        // here.
        if (fd >= 0) {
            close(fd);
        }
        error = "cannot create " + authorityFile;
        return false;
    }
    char empty[] = "";
    // Zeroed, so the lengths of address and number are 0, which fits the empty strings set below.
    Xauth entry{};
    entry.family = FamilyWild;
    entry.address = empty;
    entry.number = empty;
    entry.name = const_cast<char*>(kCookieName);
    // The length leaves out the terminating zero: 18 characters, not 19.
    entry.name_length = static_cast<unsigned short>(sizeof kCookieName - 1);
    entry.data = cookie.data();
    entry.data_length = static_cast<unsigned short>(cookie.size());
    const bool written = XauWriteAuth(file, &entry) != 0;
    // fclose stands first so that the file is closed even after a failed write. It also flushes
    // buffered bytes, so its own failure means the cookie may not have reached the file.
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write " + authorityFile;
        return false;
    }
    return true;
}
