// On Windows a close reaches the program as a window message, not a signal: nothing to guard.
#include "platform/CSignalsEndProcess.h"

struct CSignalsEndProcess::Saved {};

CSignalsEndProcess::CSignalsEndProcess() = default;

CSignalsEndProcess::~CSignalsEndProcess() = default;
