// A pointer of its own into an X display, moved through XTest.
#include "CXPointer.h"

#include <string>

std::unique_ptr<CXPointer> CXPointer::Open(const CXConnection& like, const CArea& window)
{
    auto pointer = std::make_unique<CXPointer>();
    std::string error;
    if (!pointer->connection.Open(like.DisplayName(), like.AuthorityFile(), error)) {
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
