// SIGINT and SIGTERM ending the process while SDL waits, on POSIX systems.
#include "platform/CSignalsEndProcess.h"

#include <array>
#include <csignal>
#include <cstddef>

namespace {

// The constructor installs End for both signals and keeps each previous action under the same
// index, from which the destructor puts it back.
constexpr std::array<int, 2> kSignals{SIGINT, SIGTERM};

void End(int signal)
{
    // The raised signal stays blocked until End returns; the default action then ends the process,
    // so its parent sees a death by signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

struct CSignalsEndProcess::Saved {
    std::array<struct sigaction, kSignals.size()> actions{};
};

CSignalsEndProcess::CSignalsEndProcess() : saved(std::make_unique<Saved>())
{
    struct sigaction action = {};
    action.sa_handler = &End;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &saved->actions[i]);
    }
}

CSignalsEndProcess::~CSignalsEndProcess()
{
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &saved->actions[i], nullptr);
    }
}
