/*
 * Hashes a file with OpenSSL's SHA-256 in 64 KiB blocks and returns the digest as lower-case hex.
 * A file that cannot be opened, or any failed OpenSSL or read step, gives an empty string.
 */
#include "online/FileDigest.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

namespace lumivane {

namespace {

// Deleter that lets unique_ptr free the digest context on every return.
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string toHex(const unsigned char* bytes, unsigned length)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0x0f];
    }
    return hex;
}

} // namespace

std::string sha256OfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!in || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    std::array<char, 65536> buffer;
    // The final read is short and fails, but gcount still holds its bytes, so they are hashed
    // before the loop ends.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()))
            != 1)
            return {};
    }
    // bad marks a read error; eof with fail is the normal end of the file.
    if (in.bad())
        return {};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1)
        return {};
    return toHex(digest.data(), length);
}

} // namespace lumivane
