#pragma once
// WindowJobHost: a gallery job's host on the main window. Questions and
// messages, the build's and the upload's alike, are the window's message
// boxes; the form is locked while the job works and restored afterwards;
// kBuildProgress follows the pictures and says how many of how many are
// made ("12 von 48 Bildern"); the upload shows its file in
// kUploadStatus and its progress in kUploadProgress.
//
// The upload's questions are the window's too: a server not trusted yet or
// changed (Ja stores its fingerprint), a server without TLS (Ja sends
// unencrypted, this time), and the password when the panel holds none
// (asked masked, kept in kPassword for the rest of the run, never saved
// unless "Kennwort speichern" and "Speichern" say so).
//
// The build runs its pictures on worker threads and calls keepAlive and
// cancelRequested on this thread while it waits; the upload calls keepAlive
// and transferCancelled while it waits for the server. They take every
// pending window event, which keeps the window painted; a click on
// "Abbrechen" (kCancel, enabled from lockForm to restoreForm, so through the
// upload too) is remembered as the cancel, and every other event, a close
// request included, is dropped. A cancel stops the build before its next
// picture, or the upload at once; one that comes after the last picture has
// started stops the upload before it sends anything.

#include "job/JobHost.h"
#include "ui/Window.h"

namespace pf::app {

// kBuildProgress, made afresh by each build.
inline constexpr std::string_view kPasswordQuestionTitle = "Kennwort";
inline constexpr ui::Rect kBuildProgressBounds{120, 540, 220, 20};

class WindowJobHost final : public job::JobHost {
public:
    explicit WindowJobHost(ui::Window& window) : m_window(window) {}
    // connection: what the panel holds (publishing panel), the key file and
    // active mode with it; trustFile and knownHostsFile: the list of trusted
    // servers and OpenSSH's known_hosts.
    WindowJobHost(ui::Window& window, publish::ConnectionSettings connection, std::string trustFile,
                  std::string knownHostsFile)
        : m_window(window), m_connection(std::move(connection)), m_trustFile(std::move(trustFile)),
          m_knownHostsFile(std::move(knownHostsFile))
    {
    }

    gallery::Answer askYesNo(gallery::Question question, std::string_view title,
                             std::string_view text) override;
    void showMessage(gallery::Notice notice, std::string_view title,
                     std::string_view text) override;
    void lockForm() override;
    void restoreForm() override;
    void beginPictures(int pictureCount) override;
    void pictureDone(int picture) override;
    bool cancelRequested() override;
    void keepAlive() override;
    bool transferCancelled() override;
    void showMessage(std::string_view caption, std::string_view text) override;
    void showUploadProgress() override;
    void setStatusText(std::string_view text) override;
    void setProgress(int percent) override;
    void hideUploadControls() override;
    job::UploadLogin uploadLogin() override;
    void openGallery(const std::string& address) override;
    bool askTrust(const publish::TrustQuestion& question) override;
    bool askSendUnencrypted(std::string_view server) override;

    bool cancelled() const { return m_cancelled; }

private:
    // Takes every pending event; remembers a click on "Abbrechen".
    void takePendingEvents();

    ui::Window& m_window;
    publish::ConnectionSettings m_connection;
    std::string m_trustFile;
    std::string m_knownHostsFile;
    bool m_cancelled = false;
    int m_pictureCount = 0;
    int m_picturesDone = 0;
};

} // namespace pf::app
