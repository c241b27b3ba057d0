// A private X display for running the program for real: the X server an entry names, with its
// window manager (or none), and this process as an Xlib client of it, finding the program's
// window, reading its pixels back from the screen, sending it input and closing it the way a user
// does.
#pragma once

#include "CXClient.h"
#include "CXClientSession.h"
#include "CXServer.h"
#include "WindowManager.h"

#include <string>
#include <utility>
#include <vector>

class CXSession : public CXClientSession {
public:
    CXSession() = default;
    ~CXSession() override;

    // Starts Xvfb and the window manager (an X11 entry of the table: "none", "openbox", "mutter"
    // ...) and connects to the display.
    bool Start(const WindowManager& windowManager, std::string& error) override;
    // The window manager's close request, or where the entry says so, its close shortcut pressed
    // with the pointer over the window.
    void RequestClose() override;
    // Ends the window manager and Xvfb and removes the session's temporary files.
    void Stop() override;

    [[nodiscard]] const WindowManager& Manager() const { return *manager; }
    // ":N", the value for DISPLAY.
    [[nodiscard]] const std::string& DisplayName() const { return server.DisplayName(); }
    // The private authority file holding the cookie, the value for XAUTHORITY.
    [[nodiscard]] const std::string& AuthorityFile() const { return server.AuthorityFile(); }
    // The window manager of next (an X11 entry on the same X server) in place of the one that
    // runs: after it has been killed (killFirst), or taking over from it (CXServer); the close
    // and the windows managed are next's from then on.
    bool ChangeWindowManager(const WindowManager& next, bool killFirst, std::string& error);
    // Starts the compositing manager xcompmgr, or stops it again.
    bool StartCompositor(std::string& error);
    void StopCompositor() { server.StopCompositingManager(); }

    // The server and its clients, for a nested compositor.
    CXServer& Server() { return server; }
    // This process's client of the display.
    CXClient& Client() { return x; }

    // DISPLAY and XAUTHORITY, and the window manager's session bus where it has one.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>>
    ClientEnvironment() const override
    {
        return server.ClientEnvironment();
    }
    // What the screen shows where the window is (under a compositing manager, the composited
    // picture, not the window's own buffer); false unless it is wholly on screen.
    bool ReadPixels(CImage& image) override;
    // The whole screen, as it shows.
    bool ReadScreen(CImage& image) override;
    // Xvfb killed, this process's own connection closed first (Xlib would end the process).
    bool KillServer() override;
    std::string Logs() override;

private:
    CXServer server;
    const WindowManager* manager = nullptr;
};
