// Asks a running KWin where a window is, as its own scripting sees it: a script, loaded and run
// over D-Bus with dbus-send, prints every window's title, class and place, which KWin writes to
// its log. For a nested KWin, whose output alone cannot show where a window is.
#pragma once

#include "CImage.h"

#include <string>
#include <utility>
#include <vector>

class CKWinScript {
public:
    struct Window {
        std::string windowClass; // the app_id on Wayland
        CArea area;              // the window's buffer on the output
    };

    // env: the session bus of the KWin to ask (DBUS_SESSION_BUS_ADDRESS); log: where KWin writes;
    // folder: where the scripts go.
    CKWinScript(std::vector<std::pair<std::string, std::string>> env, std::string log,
                std::string folder);

    // The window with this title; false if KWin has none (or did not answer within 5 s).
    bool Find(const std::string& title, Window& window);

private:
    // Reads the lines of query tag from KWin's log: the window with the title, where it is listed
    // (found then set); whether the query's end line is there.
    bool ReadAnswer(const std::string& tag, const std::string& title, Window& window,
                    bool& found) const;
    // Runs dbus-send with these arguments on the session bus; its output, or false.
    bool Send(const std::vector<std::string>& arguments, std::string& output);

    std::vector<std::pair<std::string, std::string>> env;
    std::string log;
    std::string folder;
    int queries = 0;
};
