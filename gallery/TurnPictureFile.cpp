#include "gallery/TurnPictureFile.h"

#include "files/AtomicFile.h"
#include "files/FileOperations.h"
#include "files/InputFile.h"

#include <filesystem>
#include <vector>

namespace pf::gallery {

Result<TurnedFile> turnPictureFile(const std::string& path, int angleDegrees)
{
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error)
        target = path; // the read below reports why
    // A picture its user may not write is refused before it is read and
    // turned; what is no regular file at all the read names.
    if (Status writable = files::checkRewritable(target.string());
        !writable && files::isRegularFile(target.string()))
        return Error{writable.error()};
    Result<std::vector<std::uint8_t>> bytes = files::readWholeFile(target.string());
    if (!bytes)
        return Error{bytes.error()};
    Result<imaging::TurnedPicture> turned = imaging::turnEncodedPicture(*bytes, angleDegrees);
    if (!turned)
        return Error{turned.error()};
    if (Status written = files::rewriteFileAtomically(target.string(), turned->bytes); !written)
        return Error{written.error()};
    return TurnedFile{turned->format, turned->lossless};
}

} // namespace pf::gallery
