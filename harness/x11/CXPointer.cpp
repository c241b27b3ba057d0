// A pointer of its own into an X display, moved through XTest.
#include "CXPointer.h"

std::unique_ptr<CXPointer> CXPointer::Open(const std::string& display, const std::string& authority,
                                           const CArea& window)
{
    auto pointer = std::make_unique<CXPointer>();
    std::string error;
    if (!pointer->connection.Open(display, authority, error)) {
        return nullptr;
    }
    pointer->window = window;
    return pointer;
}

bool CXPointer::MoveTo(int x, int y)
{
    input.MovePointer(window.left + x, window.top + y);
    return true;
}
