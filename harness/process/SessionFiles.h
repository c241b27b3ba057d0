// The files a session keeps in its private folder: the folder itself, which is also the home of
// everything the session runs, its children's logs, and the program a compositor runs as its
// session, with the environment it writes.
#pragma once

#include "CProcess.h"

#include <string>
#include <utility>
#include <vector>

// The last 2,000 characters of a file (a child's log), for an error message.
std::string TailOfFile(const std::string& path);

// A new folder /tmp/mandelbrot-NAME-PID-XXXXXX that only this user may enter, named after the
// process that makes it too (so that what one run leaves behind can be told from another's);
// false (with error set) if it cannot be made.
bool MakePrivateFolder(const std::string& name, std::string& folder, std::string& error);
// Removes such a folder with all it holds, if there is one, and clears its name. Whatever the
// session started and left running is ended first: a process whose home is the folder, wherever
// it has moved (a daemon that left the session's process group, as Enlightenment's efreetd does,
// would write its caches into the folder again once it is gone).
// Then removes what servers that have ended left in /tmp (RemoveFilesOfEndedServers).
void RemovePrivateFolder(std::string& folder);
// Removes the files in /tmp of this user's servers (as root, any user's: a root session runs sway
// and its Xwayland as nobody) that have ended without removing them, as a display killed mid-pass
// ends (a server killed cannot, and Xvfb's socket outlives it): an X server's lock /tmp/.XN-lock of
// a process that is gone, and its socket /tmp/.X11-unix/XN where no server answers on it; a session
// bus's socket /tmp/dbus-* where no bus answers. A server of another run that still answers is left
// alone.
void RemoveFilesOfEndedServers();
// HOME, the XDG base folders (config, cache, data, state) and TMPDIR in a session's private folder:
// nothing of the caller's settings reaches what the session runs, and nothing it writes is left in
// the caller's home or in /tmp (the files and folders a desktop's parts and the program's toolkit
// make there, such as Enlightenment's efreetd logs and glycin's images, go with the folder).
std::vector<std::pair<std::string, std::string>> HomeEnvironment(const std::string& folder);
// env without the variables HomeEnvironment sets.
std::vector<std::pair<std::string, std::string>>
WithoutHome(std::vector<std::pair<std::string, std::string>> env);
// What a part of a session (a server, a window manager, a compositor, a helper) starts with: the
// session's home and runtime folder (XDG_RUNTIME_DIR, for its sockets), both folder, gvfs without
// its FUSE mount there, then env; its output and errors in folder/NAME.log.
CProcess::Options PartOptions(const std::string& folder, const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& env = {});
// Writes a session program at path, for a compositor to run as its session: it writes the
// environment it was given (DISPLAY for the compositor's Xwayland among it) to path + ".env",
// complete once that file exists, and then stays, since some compositors end with their session.
bool WriteSessionProgram(const std::string& path, std::string& error);
// The variables of such an environment file, in its order.
std::vector<std::pair<std::string, std::string>> ReadEnvironmentFile(const std::string& path);
