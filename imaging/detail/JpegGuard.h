#pragma once
// libjpeg reports errors by calling error_exit, which must not return. Ours
// longjmps back to the innermost jpegGuarded() call, which turns the jump
// into a false result at once. Everything with a destructor lives outside the
// guarded body, so the jump skips no destructor: the body may hold only
// trivially destructible locals.

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

namespace pf::imaging::detail {

struct JpegErrorManager {
    jpeg_error_mgr manager{}; // first member: libjpeg sees only this part
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

// Installs the silent error handlers (no printing, no exit) and returns the
// pointer to store in the codec's err field.
jpeg_error_mgr* jpegQuietErrors(JpegErrorManager& errors);

// Jumps back to the active guard with our own message.
[[noreturn]] void jpegAbandon(JpegErrorManager& errors, const char* message);

// Runs body; false when libjpeg raised an error (errors.message says which).
template <typename Body> bool jpegGuarded(JpegErrorManager& errors, Body&& body)
{
    if (setjmp(errors.jump) != 0)
        return false;
    body();
    return true;
}

} // namespace pf::imaging::detail
