// A window manager of the table to the session its kind of display starts.
#include "StartDisplaySession.h"

#include "WindowManager.h"

std::unique_ptr<CDisplaySession> StartDisplaySession(const std::string& windowManager,
                                                     std::string& error)
{
    const WindowManager* entry = FindWindowManager(windowManager);
    if (entry == nullptr) {
        error = "no window manager named " + windowManager;
        return nullptr;
    }
    if (!entry->display->Closes(entry->close)) {
        error = std::string(entry->name) + ": its display cannot close a window that way";
        return nullptr;
    }
    return entry->display->start(*entry, error);
}
