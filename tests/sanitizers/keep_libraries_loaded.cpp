// Sanitizer builds only: keeps every shared library loaded until the process exits.
//
// SDL loads Mesa's software OpenGL (and with it LLVM), D-Bus and others at run time and unloads
// them again on SDL_Quit. LeakSanitizer reports at exit, when such a library is gone, so an
// allocation it never freed shows up from an "<unknown module>" that no suppression can name.
// Defined in the executable, this dlclose takes precedence over the C library's (and the
// sanitizer runtime's) for every library in the process: nothing is unloaded, and each leak
// report names the library it came from, which lsan.supp matches by name.
extern "C" int dlclose(void* /*handle*/)
{
    return 0;
}
