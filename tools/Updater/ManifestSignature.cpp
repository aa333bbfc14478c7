/*
 * Checks a manifest against a raw Ed25519 signature using OpenSSL and a PEM public key, which may
 * be the key built into the Updater. readPublicKey parses the PEM and accepts only Ed25519 keys.
 * Each OpenSSL object is held in a unique_ptr whose deleter frees it on every return path.
 */
#include "tools/Updater/ManifestSignature.h"

#include "tools/Updater/UpdatePublicKey.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace lumivane {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::unique_ptr<EVP_PKEY, KeyFree> readPublicKey(const std::string& pem)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio)
        return nullptr;
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Any other key type yields nullptr, so verification fails instead of using it.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

} // namespace

const std::string& builtInUpdatePublicKey()
{
    static const std::string key = updatePublicKeyPem;
    return key;
}

bool verifyManifestSignature(
    const std::string& message, const std::string& signature, const std::string& publicKeyPem)
{
    constexpr std::size_t ed25519SignatureSize = 64;
    // Any length other than 64 bytes fails before OpenSSL is called.
    if (signature.size() != ed25519SignatureSize)
        return false;
    const auto key = readPublicKey(publicKeyPem);
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    // Ed25519 verifies in one shot, so no digest type is given to init.
    if (!key || !context
        || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a valid signature; 0 and negative error codes both give false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
               signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
               message.size())
        == 1;
}

} // namespace lumivane
