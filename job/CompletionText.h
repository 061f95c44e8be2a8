#pragma once
// completionText: what the closing question of a finished gallery says, so
// the user learns what the job did before deciding to look at it:
//
//   Erstellung abgeschlossen!
//   3 Bilder neu erstellt, 45 unverändert übernommen.
//   1 Bild ausgelassen, es konnte nicht gelesen werden: kaputt.jpg
//   Hochgeladen: 5 Dateien gesendet, 40 unverändert auf dem Server.
//   Adresse: file:///home/anna/Galerie/html/vorsch0.html
//   Möchten Sie sich die Galerie ansehen?
//
// Lines are separated by CR. The question is always the last line, so a host
// that answers it from its options (the command line) shows the rest.

#include "gallery/BuildReport.h"
#include "publish/GalleryUpload.h"

#include <optional>
#include <string>
#include <string_view>

namespace pf::job {

// upload: what the publish reported, when the gallery was published.
std::string completionText(const gallery::BuildReport& report,
                           const std::optional<publish::UploadReport>& upload,
                           std::string_view address);

} // namespace pf::job
