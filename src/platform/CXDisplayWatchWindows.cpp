// Windows has no X display to lose: nothing to watch.
#include "platform/CXDisplayWatch.h"

void CXDisplayWatch::Watch(SDL_Window* /*window*/, void (* /*onLost*/)())
{
}
