/*
 * Checks the angle, finds the format table row for the bytes and calls that row's turn function; a
 * row without one fails with its own reason and the format's name.
 */
#include "imaging/TurnedPicture.h"

#include "common/Reasons.h"
#include "imaging/FormatTable.h"
#include "imaging/Orientation.h"

namespace pf::imaging {

Result<TurnedPicture> turnEncodedPicture(std::span<const std::uint8_t> bytes, int angleDegrees)
{
    const int angle = normaliseAngle(angleDegrees);
    if (angle % 90 != 0)
        return fail(Reason::TurnNotMultipleOf90);
    const Result<const FormatRow*> row = formatRowOf(bytes);
    // Empty input keeps the lookup's own reason instead of the general not-turnable one.
    if (bytes.empty())
        return fail(row.error());
    if (!row)
        return fail(Reason::NotTurnableFormat);
    if (!(*row)->turn)
        return fail((*row)->cannotTurn, (*row)->name);
    return (*row)->turn(bytes, angle);
}

} // namespace pf::imaging
