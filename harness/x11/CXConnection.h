// A client's connection to an X display, opened as a client whose XAUTHORITY names a given file
// does. The client's parts (CXInput, CXWindowTracker, CXScreenReader, CXWindowManager) each work
// on it; Xlib itself stays out of the headers.
#pragma once

#include "CImage.h"

#include <string>
#include <utility>
#include <vector>

using XWindowId = unsigned long;
struct _XDisplay; // NOLINT(bugprone-reserved-identifier): Xlib's own name for its Display

class CXConnection {
public:
    CXConnection() = default;
    CXConnection(const CXConnection&) = delete;
    CXConnection& operator=(const CXConnection&) = delete;
    ~CXConnection();

    // Connects as a client whose XAUTHORITY is authority ("" for none) does. From then on the
    // root window's children are watched (see CXWindowManager::WindowsManaged), and an error
    // about a window that has gone meanwhile is ignored: that is normal here.
    bool Open(const std::string& name, const std::string& authority, std::string& error);
    void Close();
    // Whether a client whose XAUTHORITY is authorityFile may connect to the display.
    static bool CanConnect(const std::string& name, const std::string& authorityFile);

    [[nodiscard]] _XDisplay* Get() const { return display; }
    [[nodiscard]] XWindowId Root() const;
    // The whole screen, from (0, 0).
    [[nodiscard]] CArea Screen() const;
    // Whether the area lies wholly on the screen.
    [[nodiscard]] bool OnScreen(const CArea& area) const;
    // DISPLAY and XAUTHORITY as given to Open.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;
    [[nodiscard]] const std::string& DisplayName() const { return displayName; }
    [[nodiscard]] const std::string& AuthorityFile() const { return authorityFile; }

private:
    _XDisplay* display = nullptr;
    std::string displayName;
    std::string authorityFile;
};
