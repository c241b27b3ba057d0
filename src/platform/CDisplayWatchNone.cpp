// Where SDL has no Wayland driver, a lost display never looks like a close: nothing to watch.
#include "platform/CDisplayWatch.h"

void CDisplayWatch::Watch(SDL_Window* /*window*/, void (* /*onLost*/)())
{
}

bool CDisplayWatch::Lost()
{
    return false;
}

bool CDisplayWatch::Closed()
{
    return false;
}
