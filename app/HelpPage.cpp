/*
 * Builds the places where the help page may lie and returns the file address of the first one that
 * exists.
 */
#include "app/HelpPage.h"

#include "common/TextEncoding.h"

#include <filesystem>

namespace pf::app {

std::vector<std::string> helpPageCandidates()
{
    std::vector<std::string> candidates;
    std::error_code error;
    // For a program at /usr/bin/pictureforge, this candidate normalizes to
    // /usr/share/doc/pictureforge/hilfe/index.html. When the link cannot be read, only the
    // installed path is tried.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        candidates.push_back((program.parent_path() / kHelpPageBesideProgram).lexically_normal());
    candidates.push_back(PF_INSTALLED_HELP_PAGE);
    return candidates;
}

std::string findHelpPage(const std::vector<std::string>& candidates)
{
    for (const std::string& candidate : candidates) {
        std::error_code error;
        // Empty or relative candidates are skipped.
        if (!candidate.empty() && candidate.front() == '/' &&
            std::filesystem::is_regular_file(candidate, error))
            return text::fileAddress(candidate);
    }
    return {};
}

} // namespace pf::app
