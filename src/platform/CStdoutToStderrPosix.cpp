// Standard output moved to standard error while SDL starts, on POSIX systems.
#include "platform/CStdoutToStderr.h"

#include <unistd.h>

#include <cstdio>

CStdoutToStderr::CStdoutToStderr()
{
    std::fflush(stdout);
    saved = dup(STDOUT_FILENO);
    if (saved >= 0 && dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(saved);
        saved = -1;
    }
}

CStdoutToStderr::~CStdoutToStderr()
{
    if (saved >= 0) {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
}
