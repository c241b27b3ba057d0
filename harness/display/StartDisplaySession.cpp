// A window manager of the table to the session its kind of display starts.
#include "StartDisplaySession.h"

#include "WindowManager.h"

#include <algorithm>

std::unique_ptr<CDisplaySession> StartDisplaySession(const std::string& windowManager,
                                                     std::string& error)
{
    const WindowManager* entry = FindWindowManager(windowManager);
    if (entry == nullptr) {
        error = "no window manager named " + windowManager;
        return nullptr;
    }
    const auto& kinds = DisplayKinds();
    if (std::find(kinds.begin(), kinds.end(), entry->display) == kinds.end()) {
        error = std::string(entry->name) + ": its kind of display is not in the list of kinds";
        return nullptr;
    }
    if (!entry->display->Closes(entry->close)) {
        error = std::string(entry->name) + ": its display cannot close a window that way";
        return nullptr;
    }
    return entry->display->start(*entry, error);
}
