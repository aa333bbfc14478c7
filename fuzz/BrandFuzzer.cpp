// The brand container and the profile text. A container decrypts to what was encrypted, and
// no changed, shortened or lengthened container ever decrypts as a success; any text reads
// into a profile record that keeps its own rules.
#include "brand/AesLib.h"
#include "brand/BrandProfile.h"
#include "brand/ContainerFiles.h"
#include "brand/ProfileLint.h"
#include "brand/ProfileText.h"
#include "brand/ProgramVersion.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

namespace lumivane::fuzz {
namespace {

// A small buffer, so short inputs already cross chunk boundaries.
constexpr std::int32_t bufferSize = 64;

std::string encrypt(const std::string& plain)
{
    // Counted bytes instead of the system's, so a failing input fails again.
    TEncryption cipher(
        builtInPassword, bufferSize, [next = 0](unsigned char* buffer, std::size_t n) mutable {
            // The counter lives in the mutable lambda and keeps counting across calls within one
            // encryption. The cast wraps it every 256 bytes, so the 257th byte is 0 again.
            for (std::size_t i = 0; i < n; ++i)
                buffer[i] = static_cast<unsigned char>(next++);
            return n;
        });
    std::istringstream source(plain);
    std::ostringstream container;
    require(cipher.EncryptStream(source, container), "encrypting into memory succeeds");
    return container.str();
}

// Uses a fresh cipher for every decryption and passes the container size explicitly. Whatever the
// cipher wrote is copied to plain even when the result is a failure, which checkArbitraryContainer
// relies on.
DecryptResult decrypt(const std::string& container, std::int64_t size, std::string& plain)
{
    TCrypt cipher(builtInPassword, bufferSize);
    std::istringstream source(container);
    std::ostringstream destination;
    const DecryptResult result = cipher.DecryptStream(source, destination, size);
    plain = destination.str();
    return result;
}

void flip(char& byte, char mask)
{
    byte = static_cast<char>(byte ^ mask);
}

void checkContainer(const std::string& plain)
{
    const std::string container = encrypt(plain);
    // The 20 bytes split as 10 before the ciphertext and 10 after it. For a 5-byte plaintext the
    // container is 25 bytes, with ciphertext at 10 to 14 and the code at 15 to 24.
    require(container.size() == plain.size() + 20, "a container adds salt, check and code");
    std::string decrypted;
    require(decrypt(container, static_cast<std::int64_t>(container.size()), decrypted)
            == DecryptResult::Success,
        "a container decrypts as a success");
    require(decrypted == plain, "a container decrypts to what was encrypted");

    // Every key derivation is slow, so each input tries one kind of damage.
    const std::size_t seed = std::hash<std::string>()(plain);
    // seed / 4 % 255 lies in 0 to 254, so the mask lies in 1 to 255 and is never 0. A flip
    // therefore always changes the byte; with seed / 4 % 255 = 254 the mask is 255 and every bit
    // flips.
    const auto mask = static_cast<char>(1 + seed / 4 % 255);
    std::string damaged = container;
    switch (seed % 4) {
    case 0: // salt or password check value
        // seed / 1024 % 10 picks one of the first 10 bytes, ahead of the ciphertext.
        flip(damaged[seed / 1024 % 10], mask);
        break;
    case 1: // ciphertext or authentication code
        // The index lies in 10 to plain.size() + 19, so it covers the ciphertext and the trailing
        // 10 bytes. For a 5-byte plaintext it lies in 10 to 24.
        flip(damaged[10 + seed / 1024 % (plain.size() + 10)], mask);
        break;
    case 2:
        // A container is at least 20 bytes, so there is always a byte to drop, even for empty
        // input.
        damaged.pop_back();
        break;
    default:
        damaged.push_back(mask);
    }
    require(decrypt(damaged, static_cast<std::int64_t>(damaged.size()), decrypted)
            != DecryptResult::Success,
        "a changed, shortened or lengthened container never decrypts as a success");
}

// First checks that splitting, joining and splitting again reproduce the same lines. Only the
// joined text is then read, so the record is built from text that already survived the round trip.
void checkProfile(const std::string& text)
{
    const std::vector<std::string> lines = splitProfileLines(text);
    const std::string joined = joinProfileLines(lines);
    require(splitProfileLines(joined) == lines, "joined profile lines split into the same lines");

    const BrandProfile profile = readBrandProfileText(joined);
    require(
        profile.Welcome.size() <= 16 && profile.Banner.size() <= 16 && profile.Link.size() <= 16,
        "a numbered list holds at most 16 entries");
    for (const auto* list : {&profile.Welcome, &profile.Banner, &profile.Link})
        for (const std::string& entry : *list)
            require(!entry.empty(), "a numbered list stops at the first empty entry");
    require(profile.windowCaption == profile.ApplicationName + " v" + programVersion,
        "the caption is the name and the program version");
    require(profile.makeMoneyCaption
            == (profile.MakeMoneyButton.empty() ? "Make Money" : profile.MakeMoneyButton),
        "the button caption falls back to \"Make Money\"");
    require(profile.newsButtonVisible == isNewsButtonVisible(profile),
        "the News button follows the tier rule");
    // Only run, so any text goes through the linter; nothing is required of its outcome beyond
    // returning.
    lintBrandProfile(joined);
}

// Treats the raw input itself as a container. Only the two password-stage failures must write
// nothing. Every other result, success included, must write exactly the input length minus 20
// bytes; a 30-byte input that passes the check yields 10.
void checkArbitraryContainer(const std::string& bytes)
{
    std::string plain;
    const DecryptResult result = decrypt(bytes, static_cast<std::int64_t>(bytes.size()), plain);
    if (result == DecryptResult::TooShort || result == DecryptResult::WrongPassword)
        require(plain.empty(), "a container failing the password check yields nothing");
    else
        require(plain.size() + 20 == bytes.size(), "a checked container yields every byte");
}

} // namespace
} // namespace lumivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The string is built from the length, not from a terminator, so NUL bytes in the input stay
    // in it.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The checks run in this order on the same bytes, and the first broken property aborts before
    // the later ones.
    lumivane::fuzz::checkContainer(bytes);
    lumivane::fuzz::checkProfile(bytes);
    lumivane::fuzz::checkArbitraryContainer(bytes);
    return 0;
}
