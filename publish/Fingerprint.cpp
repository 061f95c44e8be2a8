/*
 * Computes and parses SHA-256 fingerprints in the form "SHA256:" plus unpadded base64, using
 * OpenSSL for hashing, base64 and certificates. parseFingerprint accepts that form or 32 hex
 * bytes, with or without colons, and turns both into that form; fingerprintAsHex turns it back
 * into uppercase colon hex. The certificate helpers read the first PEM certificate into an owning
 * pointer, then fingerprint its DER encoding, pin its public key or check that it names a host.
 */
#include "publish/Fingerprint.h"

#include "common/TextEncoding.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <vector>

namespace pf::publish {

namespace {

constexpr std::string_view kPrefix = "SHA256:";
constexpr std::size_t kDigestBytes = 32;
constexpr std::size_t kBase64DigestLength = 43; // 32 bytes without the padding

// Empty when hashing fails, which sha256Fingerprint turns into the bare prefix.
std::vector<std::uint8_t> sha256(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        return {};
    digest.resize(length);
    return digest;
}

std::string base64(std::span<const std::uint8_t> bytes)
{
    // Four characters for each started group of three bytes, plus room for the NUL that
    // EVP_EncodeBlock writes; e.g. 32 bytes need 44 plus one.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text)
{
    std::string padded(text);
    // Restores the multiple-of-four length that EVP_DecodeBlock needs; e.g. 43 characters get one
    // '='.
    while (padded.size() % 4 != 0)
        padded += '=';
    if (padded.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
        std::string::npos)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(padded.size() / 4 * 3);
    const int length =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(padded.data()),
                        static_cast<int>(padded.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the bytes the padding stands for as zeros.
    std::size_t padding = 0;
    for (auto at = padded.rbegin(); at != padded.rend() && *at == '='; ++at)
        ++padding;
    // At most two '=' are subtracted; e.g. 44 characters with one '=' decode to 33 bytes and keep
    // 32.
    bytes.resize(static_cast<std::size_t>(length) - std::min<std::size_t>(padding, 2));
    return bytes;
}

std::string withoutPadding(std::string text)
{
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

using Certificate = std::unique_ptr<X509, X509Deleter>;

// The first certificate of pem; empty when there is none.
Certificate readCertificate(std::string_view pem)
{
    // The deleter frees the BIO on every return, while ownership of the certificate passes to the
    // caller.
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio)
        return nullptr;
    return Certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

} // namespace

std::string sha256Fingerprint(std::span<const std::uint8_t> bytes)
{
    return std::string(kPrefix) + withoutPadding(base64(sha256(bytes)));
}

std::optional<std::string> parseFingerprint(std::string_view text)
{
    // Only an upper-case or all-lowercase prefix counts, and the size check rejects a bare prefix.
    if (text.size() > kPrefix.size() &&
        (text.starts_with("SHA256:") || text.starts_with("sha256:"))) {
        std::string digits(text.substr(kPrefix.size()));
        digits = withoutPadding(digits);
        const auto bytes = fromBase64(digits);
        // Exactly 43 unpadded characters that decode to 32 bytes; e.g. 43 characters pad to 44 and
        // decode to 32.
        if (digits.size() != kBase64DigestLength || !bytes || bytes->size() != kDigestBytes)
            return std::nullopt;
        // The digits as given, with the prefix in upper case and the padding dropped.
        return std::string(kPrefix) + digits;
    }
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    // Reads two hex digits at a time and skips at most one colon after each pair; a lone final
    // digit fails.
    while (at < text.size()) {
        if (at + 1 >= text.size())
            return std::nullopt;
        const int high = text::hexDigitValue(text[at]);
        const int low = text::hexDigitValue(text[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        at += 2;
        if (at < text.size() && text[at] == ':')
            ++at;
    }
    // An empty text fails on the size check before text.back() is reached; "AB:" with 32 bytes
    // fails on its trailing colon.
    if (bytes.size() != kDigestBytes || text.back() == ':')
        return std::nullopt;
    return std::string(kPrefix) + withoutPadding(base64(bytes));
}

std::string fingerprintAsHex(std::string_view fingerprint)
{
    // Only the upper-case prefix is accepted; fromBase64 pads the 43 digits back itself.
    if (!fingerprint.starts_with(kPrefix))
        return {};
    const auto bytes = fromBase64(fingerprint.substr(kPrefix.size()));
    if (!bytes || bytes->size() != kDigestBytes)
        return {};
    // Each byte becomes two uppercase digits separated by colons; e.g. 0x0F gives "0F".
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t byte : *bytes) {
        if (!hex.empty())
            hex += ':';
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

std::optional<CertificateIdentity> identifyCertificate(std::string_view pem)
{
    const Certificate certificate = readCertificate(pem);
    if (!certificate)
        return std::nullopt;

    // Calls the i2d encoder twice: first with null to learn the length, then to write into the
    // sized buffer; a failure or a length mismatch gives empty.
    const auto derOf = [](auto encode, auto* object) -> std::vector<std::uint8_t> {
        const int length = encode(object, nullptr);
        if (length <= 0)
            return {};
        std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
        unsigned char* out = der.data();
        if (encode(object, &out) != length)
            return {};
        return der;
    };
    const std::vector<std::uint8_t> certificateDer = derOf(i2d_X509, certificate.get());
    const std::vector<std::uint8_t> keyDer =
        derOf(i2d_X509_PUBKEY, X509_get_X509_PUBKEY(certificate.get()));
    if (certificateDer.empty() || keyDer.empty())
        return std::nullopt;
    CertificateIdentity identity;
    identity.fingerprint = sha256Fingerprint(certificateDer);
    // Unlike the fingerprint, the pin keeps its base64 padding and uses the "sha256//" prefix.
    identity.publicKeyPin = "sha256//" + base64(sha256(keyDer));
    return identity;
}

bool certificateNamesHost(std::string_view pem, const std::string& host)
{
    const Certificate certificate = readCertificate(pem);
    if (!certificate)
        return false;
    // A host given as an IP address is checked against the certificate's IP entries first, and any
    // other host against its DNS names.
    if (X509_check_ip_asc(certificate.get(), host.c_str(), 0) == 1)
        return true;
    return X509_check_host(certificate.get(), host.c_str(), host.size(), 0, nullptr) == 1;
}

std::optional<std::string> sshKeyFingerprintOfBase64(std::string_view text)
{
    // The decoded key bytes are hashed as they are; an empty or undecodable text gives nothing.
    const auto bytes = fromBase64(text);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return sha256Fingerprint(*bytes);
}

} // namespace pf::publish
