#pragma once
// Fingerprints of what a server shows to prove who it is: its TLS
// certificate (ftps) or its SSH host key (sftp). Both are written the way
// OpenSSH prints a host key (ssh-keygen -l -E sha256):
//
//   SHA256:<the SHA-256 digest in base64, without the "=" padding>
//
// so the user compares one form everywhere and passes it to --ftp-trust. A
// certificate's fingerprint is the digest of its DER encoding, the same
// digest `openssl x509 -noout -fingerprint -sha256` prints in hexadecimal
// (fingerprintAsHex gives that form too).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pf::publish {

// "SHA256:" and the base64 digest of bytes.
std::string sha256Fingerprint(std::span<const std::uint8_t> bytes);

// The fingerprint in the form above for a text the user gave: "SHA256:" and
// 43 base64 digits (a trailing "=" allowed), or 64 hexadecimal digits with or
// without colons between the pairs. Empty for anything else.
std::optional<std::string> parseFingerprint(std::string_view text);

// "AB:CD:..." for a fingerprint in the form above; empty when it is none.
std::string fingerprintAsHex(std::string_view fingerprint);

// What a certificate is known by: its fingerprint, and the pin of its public
// key in libcurl's form ("sha256//" and the base64 digest of the DER
// SubjectPublicKeyInfo), which lets a connection insist on that key before
// anything is sent.
struct CertificateIdentity {
    std::string fingerprint;
    std::string publicKeyPin;
};

// The identity of the first certificate in a PEM text; empty when the text
// holds none that can be read.
std::optional<CertificateIdentity> identifyCertificate(std::string_view pem);

// Whether the first certificate in a PEM text is issued for host (a name,
// or an IPv4 or IPv6 address), by its subject alternative names or, lacking
// those, its common name.
bool certificateNamesHost(std::string_view pem, const std::string& host);

// The fingerprint of an SSH public key blob given in base64 (as a
// known_hosts line holds it); empty when the text is not base64.
std::optional<std::string> sshKeyFingerprintOfBase64(std::string_view base64);

} // namespace pf::publish
