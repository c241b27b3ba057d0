// The program's input: takes SDL events one at a time and remembers whether a quit event was seen.
#pragma once

#include <cstdint>

class CEvents {
public:
    // Takes at most one pending event; a quit event sets the quit flag for good.
    void Poll();
    [[nodiscard]] bool IsQuit() const;
    void Delay(std::uint32_t ms);

private:
    bool quit = false;
};

extern CEvents events;
