#include "gallery/TurnPictureFile.h"

#include "files/AtomicFile.h"

#include <filesystem>
#include <vector>

namespace pf::gallery {

Result<TurnedFile> turnPictureFile(const std::string& path, int angleDegrees)
{
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error)
        target = path; // the read below reports why
    Result<std::vector<std::uint8_t>> bytes = files::readWholeFile(target.string());
    if (!bytes)
        return Error{bytes.error()};
    Result<imaging::TurnedPicture> turned = imaging::turnEncodedPicture(*bytes, angleDegrees);
    if (!turned)
        return Error{turned.error()};
    if (Status written = files::writeFileAtomically(target.string(), turned->bytes); !written)
        return Error{written.error()};
    return TurnedFile{turned->format, turned->lossless};
}

} // namespace pf::gallery
