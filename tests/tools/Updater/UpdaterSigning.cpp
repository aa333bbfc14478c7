/*
 * Signing and hashing helpers for the updater tests, built on OpenSSL and the sample key pair in
 * the source tree. Paths resolve against LUMIVANE_SOURCE_DIR, or against the working directory
 * when it is unset. signWithSampleKey reads the private key file anew on each call. sha256Hex
 * writes digests as the lower-case hex that manifests carry.
 */
#include "tests/tools/Updater/UpdaterSigning.h"

#include "tests/support/TempDir.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace lumivane::test {

namespace {

std::string sourcePath(const std::string& relative)
{
    // When the variable is unset the result is relative to "." and so depends on the working
    // directory.
    const char* root = std::getenv("LUMIVANE_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

} // namespace

std::string sampleKeyPath()
{
    return sourcePath("tools/Updater/sample-keys/update-signing-sample.pem");
}

std::string samplePublicKeyPath()
{
    return sourcePath("tools/Updater/sample-keys/update-signing-sample.pub.pem");
}

std::string signWithSampleKey(const std::string& message)
{
    const auto pem = readFile(sampleKeyPath());
    // Each OpenSSL object is freed by its unique_ptr on every path, including the throw. The BIO
    // reads straight from pem's buffer, and pem outlives it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
        EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // length goes in as the buffer size and comes back as the bytes written. The returned string
    // holds raw signature bytes, not hex.
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    // A null digest in EVP_DigestSignInit with a one-shot EVP_DigestSign is the form Ed25519 keys
    // use. A key that cannot be read, or any failed call, ends in the exception.
    if (!key || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()),
               &length, reinterpret_cast<const unsigned char*>(message.data()), message.size())
            != 1)
        throw std::runtime_error("cannot sign with the sample key");
    return signature;
}

std::string sha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    // Each byte becomes two digits, high nibble first, so 0xAF gives "af", and a 32-byte SHA-256
    // digest gives 64 characters.
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0f];
    }
    return hex;
}

} // namespace lumivane::test
