/*
 * Serves a gallery job from the terminal. Questions are answered from TerminalAnswers or from a
 * typed line, messages and progress go to standard error, and SIGINT sets a flag that the job
 * polls through cancelRequested. Progress is drawn on one line that stays open after a carriage
 * return; every method that prints a whole line calls endProgressLine first, so its text starts on
 * a fresh line. lockForm and restoreForm bracket a job by installing and removing the interrupt
 * handler. askTrust and askSendUnencrypted refuse and store a hint, which hideUploadControls
 * prints once.
 */
#include "cli/TerminalJobHost.h"

#include "common/DesktopOpener.h"
#include "common/TextEncoding.h"
#include "job/ProgressText.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace pf::cli {

namespace {

// Set by the signal handler and read by cancelRequested. It is atomic so that the handler's store
// is seen by the polling thread.
std::atomic<bool> g_interrupted{false};

// Declared with C linkage to match the handler type that std::signal takes. It only sets the flag,
// so Ctrl+C during a job stops the job at its next cancelRequested check instead of ending the
// process.
extern "C" void onInterrupt(int)
{
    g_interrupted.store(true);
}

} // namespace

std::string terminalText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // A CR LF pair and a lone CR each become one line break: "a\r\nb\rc" becomes "a\nb\nc". A lone
    // LF passes unchanged.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

TerminalJobHost::TerminalJobHost(TerminalAnswers answers)
    : m_answers(std::move(answers)), m_interactive(::isatty(STDERR_FILENO) != 0)
{
}

TerminalJobHost::~TerminalJobHost()
{
    // Closes an open progress line, so whatever the shell prints next does not land on the end of
    // the bar.
    endProgressLine();
}

gallery::Answer TerminalJobHost::askYesNo(gallery::Question question, std::string_view title,
                                          std::string_view text)
{
    endProgressLine();
    // Prints the text up to its last CR, leaving out the question itself. With no CR, rfind
    // returns npos and substr keeps the whole text.
    if (question == gallery::Question::OpenGallery) {
        // What the job did is told (the positions removed among it); the
        // question itself (the last line) is answered by the options.
        const std::string_view done = text.substr(0, text.rfind('\r'));
        std::cerr << terminalText(done) << "\n";
        return m_answers.openGallery ? gallery::Answer::Yes : gallery::Answer::No;
    }
    // Any question other than OpenGallery is answered from replaceOutput when it is set, and
    // nothing is printed.
    if (m_answers.replaceOutput)
        return *m_answers.replaceOutput ? gallery::Answer::Yes : gallery::Answer::No;
    std::cerr << title << "\n" << terminalText(text) << "\n";
    // With no terminal to read an answer from, the answer is no.
    if (!::isatty(STDIN_FILENO)) {
        std::cerr << "(no answer on a non-interactive terminal: no; --replace answers yes)\n";
        return gallery::Answer::No;
    }
    std::cerr << "[j/n] " << std::flush;
    std::string line;
    std::getline(std::cin, line);
    // Only the first character counts: "ja", "Yes" and "y" answer yes. An empty line, or end of
    // input, answers no.
    const bool yes =
        !line.empty() && (line[0] == 'j' || line[0] == 'J' || line[0] == 'y' || line[0] == 'Y');
    return yes ? gallery::Answer::Yes : gallery::Answer::No;
}

void TerminalJobHost::showMessage(gallery::Notice, std::string_view title, std::string_view text)
{
    showMessage(title, text);
}

void TerminalJobHost::showMessage(std::string_view caption, std::string_view text)
{
    endProgressLine();
    std::cerr << caption << " " << terminalText(text) << "\n";
}

void TerminalJobHost::lockForm()
{
    // Clears the flag, so a Ctrl+C pressed during an earlier job does not cancel this one.
    g_interrupted.store(false);
    std::signal(SIGINT, onInterrupt);
}

void TerminalJobHost::restoreForm()
{
    // With the default action restored, Ctrl+C outside a job ends the program again.
    std::signal(SIGINT, SIG_DFL);
    endProgressLine();
}

void TerminalJobHost::beginPictures(int pictureCount)
{
    m_pictureCount = pictureCount;
    m_picturesDone = 0;
    // With no pictures, the division in drawProgress would draw a full bar. Instead, the zero
    // count is stated once, on its own line, and only when standard error is a terminal.
    if (pictureCount == 0) {
        // Nothing to make is no full bar: say so once, on its own line.
        endProgressLine();
        if (m_interactive)
            std::cerr << job::picturesProgressText(0, 0) << "\n";
        return;
    }
    // Starts the bar at 0 of pictureCount; the empty label selects the worded picture count.
    drawProgress({}, 0, pictureCount);
}

void TerminalJobHost::pictureDone(int)
{
    // The picture index is ignored; the bar counts calls. Five calls out of 20 pictures show 5 of
    // 20.
    ++m_picturesDone;
    drawProgress({}, m_picturesDone, m_pictureCount);
}

bool TerminalJobHost::cancelRequested()
{
    return g_interrupted.load();
}

job::UploadLogin TerminalJobHost::uploadLogin()
{
    return m_answers.login;
}

void TerminalJobHost::setStatusText(std::string_view text)
{
    // The status text becomes the bar's label and is kept for later setProgress calls. Each new
    // text restarts the bar at 0 of 100.
    m_uploadFile = std::string(text);
    drawProgress(m_uploadFile, 0, 100);
}

void TerminalJobHost::setProgress(int percent)
{
    // Percent is drawn as done out of a total of 100 under the last status text.
    drawProgress(m_uploadFile, percent, 100);
}

void TerminalJobHost::hideUploadControls()
{
    endProgressLine();
    // The hint is printed once, after the upload's own failure message, and then cleared so it
    // cannot appear again.
    if (!m_hint.empty()) {
        std::cerr << m_hint << "\n";
        m_hint.clear();
    }
}

bool TerminalJobHost::askTrust(const publish::TrustQuestion& question)
{
    // SFTP servers are checked by an SSH key, the other kinds by a certificate. A non-empty known
    // fingerprint means a fingerprint different from the stored one, so the hint starts with a
    // warning. The hint ends with the --ftp-trust option that would accept this fingerprint.
    const bool certificate = question.kind != publish::ConnectionKind::Sftp;
    m_hint = std::string(question.knownFingerprint.empty() ? "" : "Achtung! ") +
             "Vergleichen Sie den Fingerabdruck mit dem, den Ihr Anbieter für " +
             (certificate ? "das Zertifikat" : "den SSH-Schlüssel") + " von " + question.server +
             " nennt. Nur wenn er stimmt: --ftp-trust " + question.fingerprint;
    // Always refuses; the upload then fails with its own message, and the hint follows it.
    return false;
}

bool TerminalJobHost::askSendUnencrypted(std::string_view server)
{
    m_hint = "Der Server " + std::string(server) +
             " bietet keine Verschlüsselung an. Unverschlüsselt (Kennwort und Dateien für jeden "
             "auf dem Weg lesbar) nur mit --ftp-protocol ftp.";
    return false;
}

std::optional<std::string> askPasswordWithoutEcho(std::string_view prompt)
{
    // Without a terminal there is nothing to switch echo off on, so the caller gets nullopt
    // instead of reading a password from a script or pipe.
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    termios original{};
    if (::tcgetattr(STDIN_FILENO, &original) != 0)
        return std::nullopt;
    termios silent = original;
    // Echo is turned off, but ECHONL still echoes the newline, so later output starts on a new
    // line. TCSAFLUSH also drops input typed before the prompt.
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    silent.c_lflag |= ECHONL;
    std::cerr << prompt << std::flush;
    (void)::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    (void)::tcsetattr(STDIN_FILENO, TCSAFLUSH, &original);
    if (!read)
        return std::nullopt;
    return line;
}

void TerminalJobHost::openGallery(const std::string& address)
{
    // A failure to start the opener is only reported; it does not make the job fail.
    if (Status started = startDesktopOpener(address); !started)
        std::cerr << "Die Galerie kann nicht geöffnet werden: " << started.error() << "\n";
}

void TerminalJobHost::drawProgress(std::string_view label, int done, int total)
{
    // Without a terminal on standard error, no bar is drawn, so logs and pipes get no control
    // sequences.
    if (!m_interactive)
        return;
    constexpr int kWidth = 30;
    // Example: 7 of 20 gives 7*30/20 = 10 '#', padded with 20 spaces. Integer division rounds
    // down, so the bar is full only when done equals total. A total of 0 draws a full bar.
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, ' ');
    // Past the escaping standard error stream, for the line's own control
    // sequence; the label is escaped here instead.
    // An upload's bar is labelled with its file and counts percent; the
    // pictures' bar counts pictures in words.
    const std::string shown = text::terminalSafe(label);
    const std::string count = label.empty() ? job::picturesProgressText(done, total)
                                            : std::to_string(done) + "/" + std::to_string(total);
    // "\r" returns to the first column and "ESC[K" clears the rest of the line, so a shorter new
    // line leaves nothing of the longer old one behind.
    std::fprintf(stderr, "\r\033[K%s%s[%s] %s", shown.c_str(), shown.empty() ? "" : " ",
                 bar.c_str(), count.c_str());
    std::fflush(stderr);
    // Records that the cursor sits at the end of a bar, so the next full line starts with a
    // newline.
    m_progressLineOpen = true;
}

void TerminalJobHost::endProgressLine()
{
    // Writes at most one newline per open bar; further calls do nothing until another bar is
    // drawn.
    if (m_progressLineOpen) {
        std::fputc('\n', stderr);
        m_progressLineOpen = false;
    }
}

} // namespace pf::cli
