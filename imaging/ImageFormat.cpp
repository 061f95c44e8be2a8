/*
 * Answers format questions from the format table: the first row whose signature matches gives the
 * format, and a scan of the rows gives its name.
 */
#include "imaging/ImageFormat.h"

#include "imaging/FormatTable.h"

namespace pf::imaging {

Result<ImageFormat> sniffImageFormat(std::span<const std::uint8_t> bytes)
{
    const Result<const FormatRow*> row = formatRowOf(bytes);
    if (!row)
        return fail(row.error());
    return (*row)->format;
}

const char* formatName(ImageFormat format)
{
    for (const FormatRow& row : formatRows())
        if (row.format == format)
            return row.name;
    return "";
}

} // namespace pf::imaging
