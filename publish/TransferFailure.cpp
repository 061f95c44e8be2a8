/*
 * Turns a TransferFailure into the words the user reads. failureText chooses one Reason for each
 * cause and passes it fields of the failure as arguments. For NoAnswer, stepText supplies the
 * words for what got no answer. For HostKeyKindUnsupported, offersOnlyRsaWithSha2 decides whether
 * a hint about RSA is added.
 */
#include "publish/TransferFailure.h"

#include "common/Reasons.h"

namespace pf::publish {

namespace {

// The words for what got no answer ("beim Umbenennen von „x“ an seinen
// Platz"); empty for an unknown step.
std::string stepText(const TransferFailure& failure)
{
    // For a Handshake, the step names SSH for sftp and TLS for every other kind. The steps that
    // act on a file or folder pass failure.name.
    switch (failure.step) {
    case ServerStep::Unknown:
        return {};
    case ServerStep::Connecting:
        return reasonText(Reason::StepConnecting);
    case ServerStep::Handshake:
        return reasonText(Reason::StepHandshake,
                          {failure.kind == ConnectionKind::Sftp ? "SSH" : "TLS"});
    case ServerStep::Login:
        return reasonText(Reason::StepLogin);
    case ServerStep::EnterFolder:
        return reasonText(Reason::StepEnterFolder, {failure.name});
    case ServerStep::MakeFolder:
        return reasonText(Reason::StepMakeFolder, {failure.name});
    case ServerStep::DeleteFile:
        return reasonText(Reason::StepDeleteFile, {failure.name});
    case ServerStep::DataConnection:
        return reasonText(Reason::StepDataConnection);
    case ServerStep::Sending:
        return reasonText(Reason::StepSending, {failure.name});
    case ServerStep::Reading:
        return reasonText(Reason::StepReading, {failure.name});
    case ServerStep::CheckingSize:
        return reasonText(Reason::StepCheckingSize, {failure.name});
    case ServerStep::Renaming:
        return reasonText(Reason::StepRenaming, {failure.name});
    }
    // Reached only for a value outside the enum. Its empty result makes failureText fall back to
    // ServerNotAnswering.
    return {};
}

// Whether every host key kind offered is RSA signed with SHA-2, which
// libssh2 before 1.11 cannot check.
bool offersOnlyRsaWithSha2(std::string_view offered)
{
    // any stays false for "" or ", ", so an empty list never counts as "only RSA with SHA-2". With
    // "rsa-sha2-512, rsa-sha2-256" the result is true; with "rsa-sha2-512,ssh-ed25519" it returns
    // false at the second kind.
    bool any = false;
    while (!offered.empty()) {
        const std::size_t comma = offered.find(',');
        std::string_view kind = offered.substr(0, comma);
        // Only leading spaces are dropped. This is enough for the starts_with test below.
        while (kind.starts_with(' '))
            kind.remove_prefix(1);
        if (!kind.empty()) {
            if (!kind.starts_with("rsa-sha2-"))
                return false;
            any = true;
        }
        // Without a further comma the view is emptied, which ends the loop; otherwise the scan
        // moves past the comma.
        offered = comma == std::string_view::npos ? std::string_view() : offered.substr(comma + 1);
    }
    return any;
}

} // namespace

std::string failureText(const TransferFailure& failure)
{
    // server is "host:port" when the port is known, for example "ftp.example.org:21", and the host
    // alone otherwise. NoSuchHost and ConnectionRefused use host and port directly instead.
    const std::string server =
        failure.port > 0 ? failure.host + ":" + std::to_string(failure.port) : failure.host;
    switch (failure.cause) {
    case FailureCause::None:
        return {};
    case FailureCause::NoSuchHost:
        return reasonText(Reason::ServerNotFound, {failure.host});
    case FailureCause::ConnectionRefused:
        return reasonText(Reason::ServerRefusesConnection, {failure.host, failure.port});
    case FailureCause::NoAnswer:
        // With a known step the message names the server, the step's words and the seconds waited.
        // An Unknown step gives empty words and leads to the shorter ServerNotAnswering.
        if (const std::string step = stepText(failure); !step.empty())
            return reasonText(Reason::ServerStoppedAnswering,
                              {server, step, failure.secondsWaited});
        return reasonText(Reason::ServerNotAnswering, {server});
    case FailureCause::NotAServer:
        return reasonText(failure.kind == ConnectionKind::Sftp ? Reason::NotAnSshServer
                                                               : Reason::NotAnFtpServer,
                          {server});
    case FailureCause::TlsRequired:
        return reasonText(Reason::ServerRequiresTls);
    case FailureCause::NoTls:
        return reasonText(Reason::ServerOffersNoTls);
    case FailureCause::TlsFailed:
        return reasonText(Reason::TlsHandshakeFailed);
    case FailureCause::CertificateUnknown:
        // When no reason for the failed verification was given, the CertificateUnverifiable words
        // stand in its place.
        return reasonText(Reason::CertificateUnknown,
                          {failure.certificateProblem.empty()
                               ? reasonText(Reason::CertificateUnverifiable)
                               : failure.certificateProblem,
                           failure.fingerprint});
    case FailureCause::CertificateChanged:
        return reasonText(Reason::CertificateChanged,
                          {failure.knownFingerprint, failure.fingerprint});
    case FailureCause::HostKeyUnknown:
        return reasonText(Reason::HostKeyUnknown, {failure.fingerprint});
    case FailureCause::HostKeyChanged:
        return reasonText(Reason::HostKeyChanged, {failure.knownFingerprint, failure.fingerprint});
    case FailureCause::LoginRefused:
        // An empty name means a password login was refused; a name means the key file of that name
        // was refused.
        return failure.name.empty() ? reasonText(Reason::LoginRefused)
                                    : reasonText(Reason::KeyLoginRefused, {failure.name});
    case FailureCause::KeyFileUnusable:
        return reasonText(Reason::KeyFileUnusable, {failure.name});
    case FailureCause::FolderRefused:
        return reasonText(Reason::RemoteFolderRefused, {failure.name});
    case FailureCause::PassiveRefused:
        return reasonText(Reason::PassiveModeRefused);
    case FailureCause::ActiveFailed:
        return reasonText(Reason::ActiveModeFailed);
    case FailureCause::ActiveTlsUnavailable:
        return reasonText(Reason::ActiveModeWithTlsUnavailable);
    case FailureCause::DiskFull:
        // The FTP reply number is shown when one was given, such as 552 or 452; otherwise the word
        // "SFTP" takes its place.
        return reasonText(Reason::ServerDiskFull, {failure.reply > 0 ? std::to_string(failure.reply)
                                                                     : std::string("SFTP")});
    case FailureCause::FileRefused:
        return reasonText(Reason::ServerRefusedFile, {failure.name});
    case FailureCause::SizeMismatch:
        return reasonText(Reason::UploadArrivedIncomplete,
                          {failure.name, failure.bytesArrived, failure.bytesSent});
    case FailureCause::RenameRefused:
        return reasonText(Reason::RenameIntoPlaceRefused, {failure.name});
    case FailureCause::ConnectionLost:
        return reasonText(Reason::ConnectionToServerLost);
    case FailureCause::EncryptionDisappeared:
        return reasonText(Reason::EncryptionDisappeared, {server});
    case FailureCause::Cancelled:
        return reasonText(Reason::UploadCancelled);
    case FailureCause::HostKeyKindUnsupported: {
        // The text is built as the base message, then ": " and the RSA hint when only RSA with
        // SHA-2 was offered, then ". " and the request for a key that can be checked.
        std::string text =
            reasonText(Reason::HostKeyKindUnsupported, {server, failure.offeredHostKeys});
        if (offersOnlyRsaWithSha2(failure.offeredHostKeys))
            text += ": " + reasonText(Reason::HostKeyRsaNeedsSha1);
        return text + ". " + reasonText(Reason::AskForCheckableHostKey);
    }
    case FailureCause::SshHandshakeFailed:
        return reasonText(Reason::SshHandshakeFailed);
    }
    // Reached only for a cause outside the enum; it gives no words.
    return {};
}

} // namespace pf::publish
