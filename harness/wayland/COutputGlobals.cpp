// A Wayland display's wl_output globals, followed through its registry.
#include "COutputGlobals.h"

#include <wayland-client.h>

#include <cstring>

void COutputGlobals::Global(void* data, wl_registry* /*registry*/, std::uint32_t name,
                            const char* interface, std::uint32_t /*version*/)
{
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        static_cast<COutputGlobals*>(data)->outputs.insert(name);
    }
}

void COutputGlobals::GlobalRemoved(void* data, wl_registry* /*registry*/, std::uint32_t name)
{
    auto* self = static_cast<COutputGlobals*>(data);
    if (self->outputs.erase(name) > 0) {
        ++self->removed;
    }
}

std::unique_ptr<COutputGlobals> COutputGlobals::Open(const std::string& socket)
{
    static const wl_registry_listener listener = {Global, GlobalRemoved};
    auto watch = std::make_unique<COutputGlobals>();
    watch->display = wl_display_connect(socket.c_str());
    if (watch->display == nullptr) {
        return nullptr;
    }
    watch->registry = wl_display_get_registry(watch->display);
    wl_registry_add_listener(watch->registry, &listener, watch.get());
    if (wl_display_roundtrip(watch->display) < 0) {
        return nullptr;
    }
    return watch;
}

int COutputGlobals::Removed()
{
    return wl_display_roundtrip(display) < 0 ? -1 : removed;
}

COutputGlobals::~COutputGlobals()
{
    if (registry != nullptr) {
        wl_registry_destroy(registry);
    }
    if (display != nullptr) {
        wl_display_disconnect(display);
    }
}
