// The life of a private X server: Xvfb on a free display that admits only the holders of its
// random cookie, and the clients that live as long as it does (a window manager, a compositing
// manager, a nested compositor), in a D-Bus session of their own where their desktop has one.
#pragma once

#include "CProcess.h"
#include "WindowManager.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CXServer {
public:
    CXServer() = default;
    CXServer(const CXServer&) = delete;
    CXServer& operator=(const CXServer&) = delete;
    ~CXServer();

    // Starts Xvfb (1024 x 768, 24 bits) on a free display, with a private folder for its
    // authority file, the logs and the home of the display's clients.
    bool Start(std::string& error);
    // Ends the clients and Xvfb and removes the folder.
    void Stop();

    // Starts the window manager of this entry and waits (up to a minute) until ready() says it
    // has taken the display on.
    bool StartWindowManager(const WindowManager& windowManager, const std::function<bool()>& ready,
                            std::string& error);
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
    const std::string& DisplayName() const { return displayName; }
    // The private authority file holding the cookie, the value for XAUTHORITY.
    const std::string& AuthorityFile() const { return authorityFile; }
    // The session's private folder.
    const std::string& Folder() const { return folder; }
    // The end of each log in the folder (Xvfb's, the window manager's ...), for an error message.
    std::string Logs() const;
    // Whether Xvfb and the window manager still run (or how they ended), for an error message.
    std::string ClientsState();
    // Ends Xvfb at once, as a crash does; its clients lose their connection.
    bool Kill() { return server.Kill(); }
    // Xvfb's process id.
    pid_t ServerPid() const { return server.Pid(); }
    // The environment of a client: the session's home and runtime folder, DISPLAY, XAUTHORITY and
    // the session bus, where there is one.
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;

private:
    // DISPLAY, XAUTHORITY and the session bus, where there is one.
    std::vector<std::pair<std::string, std::string>> DisplayEnvironment() const;
    bool WriteAuthority(std::string& error);

    CProcess server;
    CProcess windowManager;
    CProcess compositingManager;
    std::string displayName;
    std::string folder;
    std::string authorityFile;
    std::string sessionBus;
};
