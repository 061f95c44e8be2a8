/*
 * Formats the count of done pictures out of total, singular only for one; a total of zero or less
 * says all pictures are unchanged.
 */
#include "job/ProgressText.h"

namespace pf::job {

std::string picturesProgressText(int done, int total)
{
    if (total <= 0)
        return "Alle Bilder sind unverändert";
    return std::to_string(done) + " von " + std::to_string(total) +
           (total == 1 ? " Bild" : " Bildern");
}

} // namespace pf::job
