/*
 * Removes a picture's position by handing a copy of the file to its format's removeLocation, then
 * has findLocation judge whatever would leave. Only a file in which that check finds nothing is
 * returned, changed or not. A format without a row, or without a remover, is not cleaned but is
 * still checked, so such a file with no position passes unchanged.
 */
#include "imaging/LocationRemoval.h"

#include "imaging/FormatTable.h"
#include "imaging/LocationScan.h"

#include <string>

namespace pf::imaging {

Result<std::optional<std::vector<std::uint8_t>>> withoutLocation(std::span<const std::uint8_t> file)
{
    using Cleaned = std::optional<std::vector<std::uint8_t>>;
    const Result<const FormatRow*> row = formatRowOf(file);
    // formatRowOf may fail for a format it does not know; that only makes the file unremovable,
    // not an error, since the file may hold nothing.
    const bool removable = row && (*row)->removeLocation;
    std::vector<std::uint8_t> cleaned;
    bool changed = false;
    if (removable) {
        cleaned.assign(file.begin(), file.end());
        const Result<bool> removed = (*row)->removeLocation(cleaned);
        if (!removed)
            return fail("Die Ortsangaben konnten nicht entfernt werden: " + removed.error());
        changed = *removed;
    }
    // Judged again as it leaves, with every reader of positions.
    const Result<std::optional<std::string>> left =
        findLocation(changed ? std::span<const std::uint8_t>(cleaned) : file);
    if (!left)
        return fail("Die Ortsangaben konnten nicht entfernt werden (" + left.error() + ")");
    if (*left) {
        if (!removable)
            return fail((row ? "Aus " + std::string((*row)->name) + "-Dateien"
                             : std::string("Aus Dateien dieses Formats")) +
                        " kann die Ortsangabe nicht entfernt werden; mit „Ortsangaben behalten“ "
                        "wird die Datei mit ihr kopiert");
        return fail("Die Ortsangaben konnten nicht vollständig entfernt werden (" + **left + ")");
    }
    if (!changed)
        return Cleaned();
    return Cleaned(std::move(cleaned));
}

} // namespace pf::imaging
