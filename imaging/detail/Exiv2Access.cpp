#include "imaging/detail/Exiv2Access.h"

#include <exiv2/exiv2.hpp>

namespace pf::imaging::detail {

std::unique_lock<std::mutex> lockExiv2()
{
    static std::mutex mutex;
    std::unique_lock<std::mutex> lock(mutex);
    static const bool ready = [] {
        // A damaged file is an answer ("no title"), not a message on stderr.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
        return true;
    }();
    (void)ready;
    return lock;
}

} // namespace pf::imaging::detail
