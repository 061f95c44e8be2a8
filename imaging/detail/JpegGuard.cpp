#include "imaging/detail/JpegGuard.h"

#include <cstring>

namespace pf::imaging::detail {

namespace {

[[noreturn]] void leave(j_common_ptr common)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(common->err);
    (*common->err->format_message)(common, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (corrupt data, premature end) and trace messages are not shown:
// the decode goes on and the caller gets the picture.
void stayQuiet(j_common_ptr common, int level)
{
    if (level < 0)
        ++common->err->num_warnings;
}

void printNothing(j_common_ptr) {}

} // namespace

jpeg_error_mgr* jpegQuietErrors(JpegErrorManager& errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = leave;
    manager->emit_message = stayQuiet;
    manager->output_message = printNothing;
    manager->trace_level = 0;
    return manager;
}

void jpegAbandon(JpegErrorManager& errors, const char* message)
{
    std::strncpy(errors.message, message, sizeof errors.message - 1);
    std::longjmp(errors.jump, 1);
}

} // namespace pf::imaging::detail
