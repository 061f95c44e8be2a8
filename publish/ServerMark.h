#pragma once
// ServerMark: how an upload knows that the server still holds what its
// record says. Before an upload changes anything on the server it puts a new
// random mark there, in a small file beside the gallery's pages, and writes
// the same mark into its record (UploadRecord.h). A later upload reads the
// file first: only when it shows the record's mark, and the gallery's folders
// were there already, does the record tell the truth about the server.
// Otherwise something else changed the folders since (another gallery
// published to the same place, from another save folder or a copy of this
// one, a publish that broke off, or someone emptied the folder), and the
// record counts for nothing: everything is sent, nothing deleted.
//
// A file changed or deleted on the server by hand, with the mark left in
// place, is not seen: that is what a full upload is for.

#include <string>
#include <string_view>

namespace pf::publish {

// The mark's file, relative to the upload's base folder. It lies in the
// pages' folder so that it goes with the gallery when its folders go.
inline constexpr std::string_view kServerMarkName = "html/.pictureforge-upload";

// A new mark: 32 lower-case hex digits from the system's random source, so
// that no two publishes put the same mark.
std::string newServerMark();

// Whether text has the shape of a mark.
bool isServerMark(std::string_view text);

// The content of the mark's file for mark.
std::string serverMarkText(std::string_view mark);

} // namespace pf::publish
