// A pointer device of its own on a wlroots compositor (sway, labwc), made through the virtual
// pointer protocol that input tools use (zwlr_virtual_pointer_manager_v1): on the compositor's
// seat for as long as it lives, as a mouse plugged in, and moved to absolute points of the output.
#pragma once

#include "CDisplaySession.h"
#include "CImage.h"

#include <memory>
#include <string>

struct wl_display;
struct wl_proxy;

class CVirtualPointer : public CPointer {
public:
    // Connects to the compositor's socket (its whole path) and makes the device there; nullptr
    // where it cannot, or the compositor offers no virtual pointers. window: the followed window's
    // client area on the output, of width x height logical pixels.
    static std::unique_ptr<CVirtualPointer> Open(const std::string& socket, const CArea& window,
                                                 int width, int height);
    CVirtualPointer() = default;
    ~CVirtualPointer() override;
    bool MoveTo(int x, int y) override;

private:
    wl_display* display = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* pointer = nullptr;
    CArea window;
    int width = 0;
    int height = 0;
};
