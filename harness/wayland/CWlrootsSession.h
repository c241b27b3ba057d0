// A private Wayland display for running the program for real: a wlroots compositor on its headless
// backend with the pixman renderer, its pixels read back from the screen with grim. sway is asked
// through its IPC (swaymsg) where the program's window is, and closes it; labwc tells no one where
// its windows are, so there the window is where the output turned black (FindBy::NewBlackArea), and
// it is closed as a task bar does, through wlroots' foreign toplevel protocol (wlrctl). The kiosk
// cage puts the window at the output's top left (FindBy::KioskCorner), and its program is stopped
// as its service is (CloseBy::ServiceStop). Run as
// root, the compositor runs as the unprivileged user nobody (sway refuses root); its runtime
// folder, which holds its sockets, is private to that user.
#pragma once

#include "COutputGlobals.h"
#include "COutputSession.h"
#include "WindowManager.h"

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// A task bar's close of the window with this title, through wlroots' foreign toplevel protocol
// (wlrctl), by a client with this environment (the compositor's runtime folder and display).
void CloseFromTaskBar(const std::vector<std::pair<std::string, std::string>>& env,
                      const std::string& title);

class CWlrootsSession : public COutputSession {
public:
    ~CWlrootsSession() override;

    // Starts the compositor. sway gets a configuration of the session's own: one output of
    // 1024 x 768 logical pixels (scaled as the entry says), no borders, the program's window
    // floating at the top left (a tiling layout would stretch it). Files of the entry are written
    // into the compositor's home folder first.
    bool Start(const WindowManager& windowManager, std::string& error) override;
    void Stop() override;

    bool WaitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                       CProcess* owner) override;
    // On a scaled output, a pixel whose block of device pixels is not of one colour reads as
    // kMixedBlock, which is no colour: it never matches the picture.
    static constexpr std::uint32_t kMixedBlock = 0x1000000;
    // Asks the compositor to close the window: sway's `kill`, as its close binding does; or the
    // close a task bar asks for, or the kiosk's stop, where the entry is closed so.
    void RequestClose() override;
    // The app_id, as sway tells it; false where the compositor cannot be asked.
    bool WindowClass(std::string& name) override;
    // The end of the compositor's log.
    std::string Logs() override;
    // Through sway's IPC, on an output at scale 1.
    bool ChangeOutputs(std::string& error, FirstOutput first) override;
    // Through sway's IPC, or with the SIGHUP that labwc's --reconfigure sends.
    bool ReloadConfiguration(std::string& error) override;
    // The wl_output globals sway removed during the changes, as a client of its own sees them.
    int OutputsRemoved() override { return outputs != nullptr ? outputs->Removed() : -1; }
    // A virtual pointer device of the compositor's seat, over the window, on an output at scale 1.
    std::unique_ptr<CPointer> NewPointer() override;

private:
    // Asks sway's tree for `field` (a jq expression) of the first window with the followed title
    // that also meets `select` (a jq condition joined with "and", or ""); false if there is none.
    bool AskTree(const std::string& select, const std::string& field, std::string& answer);
    // Finds the followed window's client area on the output, from sway's tree, or where the
    // output turned black; false if not shown.
    bool Locate();
    // sway is asked again.
    bool Relocate() override { return !AsksSway() || Locate(); }
    // Where the window is, through sway's IPC.
    [[nodiscard]] bool AsksSway() const { return findBy == FindBy::Title; }
    // Runs a tool against the session, with its environment; its standard output, or false.
    bool Tool(const std::vector<std::string>& argv, std::string& printed);
    // The pixels of an area of the output (the whole output for nullptr), through grim, one a
    // logical pixel: on a scaled output, the colour of its block of device pixels, or kMixedBlock.
    bool Grab(const CArea* area, CImage& image) override;
    std::unique_ptr<COutputGlobals> outputs; // watched from the first change of outputs on
    std::string ipcSocket;
    std::string followedTitle;
    int scale = 1;
    bool reloadsOnHangup = false;  // the entry's
    FindBy findBy = FindBy::Title; // through sway's IPC, or by the output's pixels
    CloseBy close = CloseBy::Request;
    pid_t followedPid = 0; // the program whose window is followed, where WaitForWindow is told
};
