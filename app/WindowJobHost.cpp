#include "app/WindowJobHost.h"

#include "app/ControlIds.h"
#include "job/ProgressText.h"

namespace pf::app {

using namespace controls;

namespace {

// What the form locks while a build works, in two rounds (the second covers
// the table-layout and quality controls, the raw-data option and the
// choices of design, order and positions), and what
// it gives back afterwards. "Galerie erstellen" itself is locked too, and
// "Abbrechen" is the one control that comes alive.
constexpr ui::ControlId kLockedFirst[] = {kRuleAsImage,
                                          kBorderLabel,
                                          kPublish,
                                          kStyleSheetLabel,
                                          kStyleSheetPath,
                                          kChooseStyleSheet,
                                          kColumns,
                                          kRows,
                                          kQuality,
                                          kViewSize,
                                          kThumbSize,
                                          kPictureList,
                                          kOpenFolder,
                                          kChooseOutputFolder,
                                          kBackgroundColourButton,
                                          kKeepSmallPictures,
                                          kRuleBelow,
                                          kRuleAbove,
                                          kBorderWidth,
                                          kBack,
                                          kAbout,
                                          kDescriptionSizeLabel,
                                          kDescriptionSize};
constexpr ui::ControlId kLockedSecond[] = {
    kTableLayoutLabel, kColumnsLabel,   kRowsLabel,  kQuality,      kQualityLabel, kQualityLow,
    kQualityHigh,      kIncludeRawData, kPageDesign, kPictureOrder, kKeepLocation};
constexpr ui::ControlId kRestored[] = {kBorderLabel,
                                       kBuild,
                                       kViewSize,
                                       kThumbSize,
                                       kPictureList,
                                       kOpenFolder,
                                       kChooseOutputFolder,
                                       kBackgroundColourButton,
                                       kBorderWidth,
                                       kPublish,
                                       kStyleSheetLabel,
                                       kStyleSheetPath,
                                       kChooseStyleSheet,
                                       kColumns,
                                       kRows,
                                       kQuality,
                                       kBack,
                                       kKeepSmallPictures,
                                       kRuleBelow,
                                       kRuleAbove,
                                       kDescriptionSizeLabel,
                                       kDescriptionSize,
                                       kTableLayoutLabel,
                                       kColumnsLabel,
                                       kRowsLabel,
                                       kQualityLabel,
                                       kQualityLow,
                                       kQualityHigh,
                                       kRuleAsImage,
                                       kAbout,
                                       kIncludeRawData,
                                       kPageDesign,
                                       kPictureOrder,
                                       kKeepLocation};

} // namespace

gallery::Answer WindowJobHost::askYesNo(gallery::Question, std::string_view title,
                                        std::string_view text)
{
    return m_window.askYesNo(title, text) ? gallery::Answer::Yes : gallery::Answer::No;
}

void WindowJobHost::showMessage(gallery::Notice, std::string_view title, std::string_view text)
{
    m_window.showMessage(title, text);
}

void WindowJobHost::lockForm()
{
    for (const ui::ControlId id : kLockedFirst)
        m_window.setEnabled(id, false);
    m_window.setEnabled(kCancel, true);
    for (const ui::ControlId id : kLockedSecond)
        m_window.setEnabled(id, false);
    m_window.setEnabled(kBuild, false);
}

void WindowJobHost::restoreForm()
{
    m_window.setEnabled(kCancel, false);
    m_window.setVisible(kBuildProgress, false);
    for (const ui::ControlId id : kRestored)
        m_window.setEnabled(id, true);
}

void WindowJobHost::beginPictures(int pictureCount)
{
    m_pictureCount = pictureCount;
    m_picturesDone = 0;
    ui::ControlSpec bar;
    bar.kind = ui::ControlKind::ProgressBar;
    bar.bounds = kBuildProgressBounds;
    bar.minimum = 0;
    bar.maximum = pictureCount;
    (void)m_window.createControl(kBuildProgress, bar);
    m_window.setText(kBuildProgress, job::picturesProgressText(0, pictureCount));
}

void WindowJobHost::pictureDone(int)
{
    ++m_picturesDone;
    m_window.setValue(kBuildProgress, m_picturesDone);
    m_window.setText(kBuildProgress, job::picturesProgressText(m_picturesDone, m_pictureCount));
}

bool WindowJobHost::cancelRequested()
{
    takePendingEvents();
    return m_cancelled;
}

void WindowJobHost::keepAlive()
{
    takePendingEvents();
}

bool WindowJobHost::transferCancelled()
{
    takePendingEvents();
    return m_cancelled;
}

void WindowJobHost::takePendingEvents()
{
    while (const auto event = m_window.pollEvent())
        if (event->isControl(kCancel))
            m_cancelled = true;
}

void WindowJobHost::showMessage(std::string_view caption, std::string_view text)
{
    m_window.showMessage(caption, text);
}

job::UploadLogin WindowJobHost::uploadLogin()
{
    job::UploadLogin login;
    login.host = m_window.text(kHost);
    login.user = m_window.text(kUser);
    login.password = m_window.text(kPassword);
    login.kind = m_connection.kind;
    login.remoteFolder = m_connection.remoteFolder;
    login.activeMode = m_connection.activeMode;
    login.keyFile = m_connection.kind == publish::ConnectionKind::Sftp ? m_connection.keyFile : "";
    login.trustFile = m_trustFile;
    login.knownHostsFile = m_knownHostsFile;
    // No password in the panel ("Kennwort speichern" was off, or it was
    // emptied): asked now. A key file may have no passphrase: not asked.
    if (login.password.empty() && login.keyFile.empty()) {
        const std::optional<std::string> typed = m_window.askSecret(
            kPasswordQuestionTitle, "Kennwort für „" + login.user + "“ auf " + login.host + ":");
        if (!typed) {
            login.declined = true;
            return login;
        }
        login.password = *typed;
        m_window.setText(kPassword, *typed); // for the rest of the run
    }
    return login;
}

// Each question's "Ja" gives up a protection, so Enter, Escape and the close
// box answer "Nein". Trusting a server that shows another key than the one
// trusted before also takes the first characters of the new fingerprint
// typed: an attacker in between must never be one hasty Enter away from the
// password.
bool WindowJobHost::askTrust(const publish::TrustQuestion& question)
{
    const bool changed = !question.knownFingerprint.empty();
    if (!m_window.askYesNo(changed ? publish::kChangedTrustTitle : publish::kTrustTitle,
                           publish::trustQuestionText(question),
                           ui::MessageButtons::YesNoDefaultNo))
        return false;
    if (!changed)
        return true;
    const std::optional<std::string> typed =
        m_window.askText(publish::kConfirmChangeTitle, publish::confirmChangeText(question));
    if (!typed)
        return false;
    if (publish::confirmsFingerprint(*typed, question.fingerprint))
        return true;
    m_window.showMessage(publish::kChangedTrustTitle, publish::kConfirmationMismatchText);
    return false;
}

bool WindowJobHost::askSendUnencrypted(std::string_view server)
{
    return m_window.askYesNo(publish::kUnencryptedTitle, publish::unencryptedQuestionText(server),
                             ui::MessageButtons::YesNoDefaultNo);
}

void WindowJobHost::showUploadProgress()
{
    m_window.setValue(kUploadProgress, 0);
    m_window.setVisible(kUploadProgress, true);
}

// The status line is shown with each file too: an earlier upload hid it, and
// the user should see which file is on its way.
void WindowJobHost::setStatusText(std::string_view text)
{
    m_window.setText(kUploadStatus, text);
    m_window.setVisible(kUploadStatus, true);
}

void WindowJobHost::setProgress(int percent)
{
    m_window.setVisible(kUploadProgress, true);
    m_window.setValue(kUploadProgress, percent);
}

void WindowJobHost::hideUploadControls()
{
    m_window.setVisible(kUploadProgress, false);
    m_window.setVisible(kUploadStatus, false);
}

void WindowJobHost::openGallery(const std::string& address)
{
    // The gallery is written whether or not a browser comes up; a missing
    // opener is the desktop's matter, not the build's.
    (void)m_window.openAddress(address);
}

} // namespace pf::app
