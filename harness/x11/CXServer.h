// The life of a private X server, as its recipe starts it (Xvfb, or one shown in a display of its
// own, an X server's or a compositor's, started as its entry starts it): on a free display that
// admits only the holders of its random cookie, with the clients that live as long as it does (a
// window manager, a compositing manager, a nested compositor), in a D-Bus session of their own
// where their desktop has one.
#pragma once

#include "CDisplaySession.h"
#include "CProcess.h"
#include "WindowManager.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CXServer {
public:
    CXServer() = default;
    CXServer(const CXServer&) = delete;
    CXServer& operator=(const CXServer&) = delete;
    ~CXServer();

    // Starts the recipe's server (1024 x 768, 24 bits), and the display it is shown in first
    // where it has one, on a free display, with a private folder for its authority file, the logs
    // and the home of the display's clients.
    bool Start(const XServerRecipe& recipe, std::string& error);
    // Ends the clients, the server and the display it is shown in, and removes the folder.
    void Stop();

    // Starts the window manager of this entry and waits (up to a minute) until ready() says it
    // has taken the display on.
    bool StartWindowManager(const WindowManager& entry, const std::function<bool()>& ready,
                            std::string& error);
    // Starts the window manager of next in place of the one that runs: after that one has been
    // killed, as a crash ends it (killFirst), or beside it, next taking the display over (as
    // --replace does: the one before then ends by itself). Waits (up to a minute) until ready()
    // says next has taken the display on and the one before has ended.
    bool ChangeWindowManager(const WindowManager& next, bool killFirst,
                             const std::function<bool()>& ready, std::string& error);
    // Starts the compositing manager xcompmgr, and waits until ready() says it runs; or stops it.
    bool StartCompositingManager(const std::function<bool()>& ready, std::string& error);
    void StopCompositingManager();
    // Starts argv as a client of the display that logs to name.log in the folder, with env
    // besides the display's own, in a session bus of its own if sessionBus (whose address the
    // later clients get too), and waits until ready() holds; fails if it exits first or timeout
    // passes.
    bool StartClient(const std::string& name, std::vector<std::string> argv, bool sessionBus,
                     const std::vector<std::pair<std::string, std::string>>& env, CProcess& process,
                     const std::function<bool()>& ready, std::chrono::seconds timeout,
                     std::string& error);

    // ":N", the value for DISPLAY.
    [[nodiscard]] const std::string& DisplayName() const { return displayName; }
    // The private authority file holding the cookie, the value for XAUTHORITY.
    [[nodiscard]] const std::string& AuthorityFile() const { return authorityFile; }
    // The session's private folder.
    [[nodiscard]] const std::string& Folder() const { return folder; }
    // The end of each log in the folder (the server's, the window manager's ...) and the
    // display's it is shown in, for an error message.
    [[nodiscard]] std::string Logs() const;
    // Whether the server and the window manager still run (or how they ended), for an error
    // message.
    std::string ClientsState();
    // Ends the server at once, as a crash does; its clients lose their connection.
    bool Kill() { return server.Kill(); }
    // The server's process id.
    [[nodiscard]] pid_t ServerPid() const { return server.Pid(); }
    // The environment of a client: the session's home and runtime folder, DISPLAY, XAUTHORITY and
    // the session bus, where there is one.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;
    // DISPLAY, XAUTHORITY and the session bus, where there is one.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> DisplayEnvironment() const;

private:
    bool WriteAuthority(std::string& error);
    // The file an entry's window manager makes once it has started whole ({ready}).
    [[nodiscard]] std::string ReadyFile(const WindowManager& entry) const
    {
        return folder + "/" + entry.name + ".ready";
    }

    const XServerRecipe* recipe = nullptr;
    std::unique_ptr<CDisplaySession> host; // the display the server is shown in
    CProcess server;
    std::unique_ptr<CProcess> windowManager = std::make_unique<CProcess>();
    int windowManagersStarted = 0; // each logs to a file of its own
    CProcess compositingManager;
    std::string displayName;
    std::string folder;
    std::string authorityFile;
    std::string sessionBus;
};
