// On Windows SDL writes nothing to standard output while it starts: nothing to move.
#include "platform/CStdoutToStderr.h"

CStdoutToStderr::CStdoutToStderr() = default;

CStdoutToStderr::~CStdoutToStderr() = default;
