#include "imaging/jpeg/JpegGuard.h"

#include "common/Reasons.h"

#include <cstring>
#include <string>

#include <jerror.h> // libjpeg's message codes

namespace pf::imaging::detail {

namespace {

// libjpeg's own texts are English; the few errors a user meets get our
// reasons, the rest a damaged-data reason with libjpeg's message number.
void describe(const jpeg_error_mgr& error, char (&message)[256])
{
    std::string text;
    switch (error.msg_code) {
    case JERR_OUT_OF_MEMORY:
        text = reasonText(Reason::NoMemoryForJpeg);
        break;
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
        text = reasonText(Reason::JpegDataTruncated);
        break;
    case JERR_NO_IMAGE:
        text = reasonText(Reason::JpegWithoutFrameHeader);
        break;
    case JERR_EMPTY_IMAGE:
        text = reasonText(Reason::PictureHasNoPixels, {"JPEG"});
        break;
    case JERR_BAD_PRECISION:
        text = reasonText(Reason::JpegPrecisionUnsupported, {error.msg_parm.i[0]});
        break;
    default:
        text = reasonText(Reason::JpegDataDamaged, {error.msg_code});
        break;
    }
    std::snprintf(message, sizeof message, "%s", text.c_str());
}

[[noreturn]] void leave(j_common_ptr common)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(common->err);
    describe(*common->err, errors->message); // no string outlives this line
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

namespace {

void describe(Reason reason, char (&message)[256])
{
    std::snprintf(message, sizeof message, "%s", reasonText(reason).c_str());
}

} // namespace

void jpegAbandon(JpegErrorManager& errors, Reason reason)
{
    describe(reason, errors.message); // no string outlives this line
    std::longjmp(errors.jump, 1);
}

} // namespace pf::imaging::detail
