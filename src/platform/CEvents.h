// The program's input: takes SDL's pending events and remembers whether a quit event was seen.
#pragma once

#include <cstdint>

class CEvents {
public:
    // Takes every pending event; a quit event among them sets the quit flag for good.
    void Poll();
    [[nodiscard]] bool IsQuit() const;
    void Delay(std::uint32_t ms);

private:
    bool quit = false;
};

extern CEvents events;
