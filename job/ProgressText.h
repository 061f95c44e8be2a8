#pragma once
// The words of the build's progress, the same in the window and on the
// terminal: how many of the pictures to make are done.

#include <string>

namespace pf::job {

// "12 von 48 Bildern", "0 von 1 Bild"; with nothing to make (every picture
// was kept from the earlier build) "Alle Bilder sind unverändert".
std::string picturesProgressText(int done, int total);

} // namespace pf::job
