// The virtual pointer protocol's two interfaces, declared as wayland-scanner would from the
// protocol's description (wlr-virtual-pointer-unstable-v1.xml, version 1), and a client of them.
#include "CVirtualPointer.h"

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

extern const wl_interface kVirtualPointerInterface;

// A message table's count, as libwayland takes it.
template <typename Table> constexpr int Count(const Table& table)
{
    return static_cast<int>(std::size(table));
}

// (libwayland takes the types' lists as not const.)
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualPointerInterface};
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};

// zwlr_virtual_pointer_v1's requests, in the protocol's order (their opcodes).
enum VirtualPointerRequest : std::uint32_t { kMotionAbsolute = 1, kFrame = 4, kDestroy = 8 };
const wl_message kVirtualPointerRequests[] = {
    {"motion", "uff", kNoTypes},            // 0
    {"motion_absolute", "uuuuu", kNoTypes}, // 1
    {"button", "uuu", kNoTypes},            // 2
    {"axis", "uuf", kNoTypes},              // 3
    {"frame", "", kNoTypes},                // 4
    {"axis_source", "u", kNoTypes},         // 5
    {"axis_stop", "uu", kNoTypes},          // 6
    {"axis_discrete", "uufi", kNoTypes},    // 7
    {"destroy", "", kNoTypes},              // 8
};
const wl_interface kVirtualPointerInterface = {
    "zwlr_virtual_pointer_v1", 1, Count(kVirtualPointerRequests),
    kVirtualPointerRequests,   0, nullptr};

// zwlr_virtual_pointer_manager_v1's requests (version 1).
enum ManagerRequest : std::uint32_t { kCreateVirtualPointer = 0, kManagerDestroy = 1 };
const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kManagerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, Count(kManagerRequests), kManagerRequests, 0, nullptr};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t /*version*/)
{
    if (std::strcmp(interface, kManagerInterface.name) == 0) {
        *static_cast<wl_proxy**>(data) =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
    }
}
void GlobalRemoved(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/)
{
}
const wl_registry_listener kRegistryListener = {Global, GlobalRemoved};

} // namespace

std::unique_ptr<CVirtualPointer> CVirtualPointer::Open(const std::string& socket,
                                                       const CArea& window, int width, int height)
{
    auto device = std::make_unique<CVirtualPointer>();
    device->window = window;
    device->width = width;
    device->height = height;
    device->display = wl_display_connect(socket.c_str());
    if (device->display == nullptr) {
        return nullptr;
    }
    wl_registry* registry = wl_display_get_registry(device->display);
    wl_registry_add_listener(registry, &kRegistryListener, &device->manager);
    const bool listed = wl_display_roundtrip(device->display) >= 0;
    wl_registry_destroy(registry);
    if (!listed || device->manager == nullptr) {
        return nullptr;
    }
    // No seat named: the compositor's own.
    device->pointer = wl_proxy_marshal_constructor(device->manager, kCreateVirtualPointer,
                                                   &kVirtualPointerInterface, nullptr, nullptr);
    if (device->pointer == nullptr || wl_display_roundtrip(device->display) < 0) {
        return nullptr;
    }
    return device;
}

CVirtualPointer::~CVirtualPointer()
{
    if (pointer != nullptr) {
        wl_proxy_marshal(pointer, kDestroy);
        wl_proxy_destroy(pointer);
    }
    if (manager != nullptr) {
        wl_proxy_marshal(manager, kManagerDestroy);
        wl_proxy_destroy(manager);
    }
    if (display != nullptr) {
        wl_display_roundtrip(display);
        wl_display_disconnect(display);
    }
}

bool CVirtualPointer::MoveTo(int x, int y)
{
    // The output's points run from 0 to its extent; a point past its edge is on the edge.
    const auto at = [](int point, int extent) {
        return static_cast<std::uint32_t>(std::clamp(point, 0, extent - 1));
    };
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    wl_proxy_marshal(pointer, kMotionAbsolute, static_cast<std::uint32_t>(ms.count()),
                     at(window.left + x, width), at(window.top + y, height),
                     static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    wl_proxy_marshal(pointer, kFrame);
    return wl_display_flush(display) >= 0 && wl_display_get_error(display) == 0;
}
