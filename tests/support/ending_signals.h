// The signals whose default action ends a program on Linux (signal(7):
// the ones marked Term or Core), less those kurvo treats otherwise (PIPE and
// XFSZ are ignored, so that they are errors where they strike) and KILL,
// which no program can catch: the signals a run must clean up after. The
// real-time signals from SIGRTMIN to SIGRTMAX end a program too.
#pragma once

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace support {

inline std::vector<int> ending_signals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}

// The name of a signal for a test's name or trace: its abbreviation, or
// RTMIN+n for a real-time signal.
inline std::string signal_name(int s) {
    if (s >= SIGRTMIN && s <= SIGRTMAX) return "RTMIN" + std::to_string(s - SIGRTMIN);
    const char* name = sigabbrev_np(s);
    return name != nullptr ? name : std::to_string(s);
}

}  // namespace support
