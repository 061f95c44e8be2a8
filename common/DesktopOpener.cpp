/*
 * Starts xdg-open for an address without waiting for it, and keeps the child processes' ids in a
 * list guarded by a mutex. reapDesktopOpeners collects finished children without blocking.
 * startDesktopOpener reaps before each start, so the list holds only openers still running at the
 * last check, plus the new one.
 */
#include "common/DesktopOpener.h"

#include "common/Reasons.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace pf {

namespace {

// Function-local statics are created on first use, so the mutex and the list exist before any
// caller touches them.
std::mutex& openersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<pid_t>& runningOpeners()
{
    static std::vector<pid_t> pids;
    return pids;
}

} // namespace

Status checkOpenerAddress(std::string_view address)
{
    if (address.empty())
        return fail(Reason::NoAddressToOpen);
    if (address.find('\0') != std::string_view::npos)
        return fail(Reason::AddressHasNulByte);
    if (address.front() == '-')
        return fail(Reason::AddressBeginsWithDash);
    return {};
}

Status startDesktopOpener(std::string_view address)
{
    if (Status checked = checkOpenerAddress(address); !checked)
        return checked;
    reapDesktopOpeners();

    std::string program = "xdg-open";
    std::string argument(address);
    // posix_spawnp takes non-const char pointers, so local copies of the strings supply them. The
    // address is passed as one argument; no shell splits or interprets it.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno. systemErrorText turns that
    // number into German words for the message.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0)
        return fail(Reason::CannotStartOpener, systemErrorText(error));
    std::lock_guard lock(openersMutex());
    runningOpeners().push_back(pid);
    return {};
}

void reapDesktopOpeners()
{
    std::lock_guard lock(openersMutex());
    auto& pids = runningOpeners();
    // With WNOHANG, waitpid returns 0 for a child still running, and that child stays in the list.
    // A returned pid means the child has ended and is now collected; an error such as ECHILD means
    // it can no longer be waited for. Either way, its id is removed.
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        const pid_t result = waitpid(pid, &status, WNOHANG);
        return result == pid || result < 0;
    });
}

} // namespace pf
