#pragma once
// TerminalJobHost: a gallery job's host on the terminal. Questions are
// answered from the command line's options (or asked on the terminal when
// standard input is one and no option answers them), messages and progress
// go to standard error, and Ctrl+C cancels before the next picture.

#include "job/JobHost.h"

#include <optional>
#include <string>

namespace pf::cli {

struct TerminalAnswers {
    std::optional<bool> replaceOutput; // unset: ask when interactive, else No
    bool openGallery = false;
    job::UploadLogin login;
};

class TerminalJobHost final : public job::JobHost {
public:
    explicit TerminalJobHost(TerminalAnswers answers);
    ~TerminalJobHost() override;

    gallery::Answer askYesNo(gallery::Question question, std::string_view title,
                             std::string_view text) override;
    void showMessage(gallery::Notice notice, std::string_view title,
                     std::string_view text) override;
    void lockForm() override;
    void restoreForm() override;
    void beginPictures(int pictureCount) override;
    void pictureDone(int picture) override;
    bool cancelRequested() override;
    void showMessage(std::string_view caption, std::string_view text) override;
    void showUploadProgress() override {}
    void setStatusText(std::string_view text) override;
    void setProgress(int percent) override;
    void hideUploadControls() override;
    job::UploadLogin uploadLogin() override;
    void openGallery(const std::string& address) override;
    // The command line does not ask: it refuses, and names the option that
    // would have said yes (after the upload's own message).
    bool askTrust(const publish::TrustQuestion& question) override;
    bool askSendUnencrypted(std::string_view server) override;

private:
    void drawProgress(std::string_view label, int done, int total);
    void endProgressLine();

    TerminalAnswers m_answers;
    bool m_interactive; // standard error is a terminal: draw progress bars
    bool m_progressLineOpen = false;
    int m_pictureCount = 0;
    int m_picturesDone = 0;
    std::string m_uploadFile;
    std::string m_hint; // shown once the upload's failure has been
};

// Asks for a password on the terminal, its typing not shown. Empty when
// standard input is not a terminal (a script, a pipe) or it ended.
std::optional<std::string> askPasswordWithoutEcho(std::string_view prompt);

// Message text as the terminal shows it: CR and CR LF become line breaks.
std::string terminalText(std::string_view text);

} // namespace pf::cli
