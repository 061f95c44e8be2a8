#pragma once
// libjpeg reports errors by calling error_exit, which must not return. Ours
// longjmps back to the innermost jpegGuarded() call, which turns the jump
// into a false result at once. Everything with a destructor lives outside the
// guarded body, so the jump skips no destructor: the body may hold only
// trivially destructible locals.

#include "common/Reasons.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

namespace pf::imaging::detail {

struct JpegErrorManager {
    jpeg_error_mgr manager{}; // first member: libjpeg sees only this part
    std::jmp_buf jump{};
    char message[256] = {}; // the German reason
};

// Installs the silent error handlers (no printing, no exit) and returns the
// pointer to store in the codec's err field.
jpeg_error_mgr* jpegQuietErrors(JpegErrorManager& errors);

// Jumps back to the active guard with the text of our own reason.
[[noreturn]] void jpegAbandon(JpegErrorManager& errors, Reason reason);

// Runs body; false when libjpeg raised an error (errors.message says which).
template <typename Body> bool jpegGuarded(JpegErrorManager& errors, Body&& body)
{
    if (setjmp(errors.jump) != 0)
        return false;
    body();
    return true;
}

} // namespace pf::imaging::detail
