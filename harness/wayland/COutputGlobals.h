// A Wayland display's outputs as a client sees them come and go (its wl_output globals): how many
// the compositor has removed since the watch began. A client's toolkit lets go of a display for
// each (SDL's Wayland driver deletes its video display).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

struct wl_display;
struct wl_registry;

class COutputGlobals {
public:
    COutputGlobals() = default;
    COutputGlobals(const COutputGlobals&) = delete;
    COutputGlobals& operator=(const COutputGlobals&) = delete;
    ~COutputGlobals();

    // Connects to the compositor's socket (its whole path) and lists its outputs; nullptr if it
    // cannot.
    static std::unique_ptr<COutputGlobals> Open(const std::string& socket);
    // The outputs removed since Open, once the compositor's events so far are read; -1 if the
    // connection is lost.
    int Removed();

private:
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemoved(void* data, wl_registry* registry, std::uint32_t name);

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    std::set<std::uint32_t> outputs; // the names of the wl_output globals listed
    int removed = 0;
};
