// The window manager table's entries under construction, and the families they are kept in, each
// a file of its own: the X11 desktops (X11Desktops.cpp) and the Wayland compositors
// (WaylandCompositors.cpp); the X servers' recipes are in XServerRecipes.cpp. WindowManagers()
// joins the families into one table.
#pragma once

#include "WindowManager.h"

#include <string>
#include <utility>
#include <vector>

// An entry under construction: its name, command line and packages, then only what differs from
// the defaults most desktops share, each said by name.
struct Entry : WindowManager {
    Entry(const char* name_, std::vector<std::string> command_, std::vector<std::string> packages_)
    {
        name = name_;
        command = std::move(command_);
        packages = std::move(packages_);
    }
    Entry& RunsAs(const DisplayKind& kind)
    {
        display = &kind;
        return *this;
    }
    Entry& NoSessionBus()
    {
        sessionBus = false;
        return *this;
    }
    Entry& DoesNotComposite()
    {
        composites = false;
        return *this;
    }
    Entry& DoesNotAnnounceItself()
    {
        announcesItself = false;
        return *this;
    }
    Entry& FramesXWindowsItself()
    {
        framesXWindows = false;
        return *this;
    }
    Entry& ClosedBy(CloseBy way)
    {
        close = way;
        return *this;
    }
    // Closed by its own shortcut, these keys pressed together, not Alt+F4.
    Entry& ClosedByShortcut(std::vector<std::string> keys)
    {
        close = CloseBy::Shortcut;
        closeKeys = std::move(keys);
        return *this;
    }
    Entry& Environment(std::vector<std::pair<std::string, std::string>> values)
    {
        env = std::move(values);
        return *this;
    }
    Entry& FindsInRun(std::string file)
    {
        runFiles.push_back(std::move(file));
        return *this;
    }
    Entry& RunFromACopy()
    {
        copyExecutable = true;
        return *this;
    }
    Entry& FoundBy(FindBy way)
    {
        findBy = way;
        return *this;
    }
    Entry& Writes(std::string path, std::string contents)
    {
        files.emplace_back(std::move(path), std::move(contents));
        return *this;
    }
    Entry& ScaledBy(int scale)
    {
        outputScale = scale;
        return *this;
    }
    Entry& GivesTheWindow(int width, int height)
    {
        windowWidth = width;
        windowHeight = height;
        return *this;
    }
    Entry& ChangesOutputs()
    {
        changesOutputs = true;
        return *this;
    }
    Entry& ReloadsOnHangup()
    {
        reloadsOnHangup = true;
        return *this;
    }
    Entry& ShowsPointer()
    {
        showsPointer = true;
        return *this;
    }
    Entry& ListensOn(const char* socket)
    {
        socketName = socket;
        return *this;
    }
    Entry& OnServer(const XServerRecipe& recipe)
    {
        server = &recipe;
        return *this;
    }
};

// The X11 desktops' entries (X11Desktops.cpp), and the Wayland compositors'
// (WaylandCompositors.cpp), each in the order of the table.
std::vector<WindowManager> X11Desktops();
std::vector<WindowManager> WaylandCompositors();
