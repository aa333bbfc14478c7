/*
 * Decrypts a container either into a private scratch file or into the temporary of a replacing
 * file. The result is copied to standard output, or the replacement is committed, only when
 * decryption succeeded or --force is given.
 */
#include "brand/ContainerFiles.h"
#include "platform/PrivateFile.h"
#include "platform/ReplacingFile.h"
#include "tools/lumivane-brand/Subcommands.h"
#include "tools/lumivane-brand/ToolFiles.h"

#include <iostream>
#include <optional>

namespace lumivane::brandtool {

namespace {

const char* const help
    = "Usage: lumivane-brand decrypt [--force] DAT OUT\n"
      "\n"
      "Decrypts the container DAT with the built-in password into the plaintext OUT\n"
      "(\"-\" writes to standard output). When the password check or the authentication\n"
      "check fails, the tool says so and exits with 1, and OUT is written only with\n"
      "--force (with what was decrypted: nothing after a failed password check).\n"
      "\n"
      "  --force   write OUT even when a check fails\n"
      "  --help    show this help\n";

int runDecrypt(const Arguments& arguments)
{
    const std::string& dat = arguments.operands[0];
    const std::string& out = arguments.operands[1];
    std::optional<PrivateFile> scratch;
    std::optional<ReplacingFile> replacement;
    // decryptFile writes to a path, so "-" needs a scratch file. Exactly one of the two optionals
    // is engaged, which the choice of `plain` relies on.
    if (out == "-")
        scratch.emplace("lumivane-brand");
    else
        replacement.emplace(out, ReplaceRules {0666, Durability::file, {}});
    const std::string plain = scratch ? scratch->path() : replacement->temporaryName();
    const DecryptResult result = decryptFile(dat, plain);
    const bool passed = result == DecryptResult::Success;
    if (!passed) {
        std::cerr << "lumivane-brand decrypt: " << dat << ": " << describeDecryptResult(result)
                  << (arguments.has("--force") ? "" : "; nothing written (see --force)") << "\n";
    }
    if (passed || arguments.has("--force")) {
        if (scratch) {
            copyFileTo(plain, std::cout);
        } else {
            replacement->commit();
        }
    }
    // A forced write still exits with failure when a check failed.
    return passed ? exitSuccess : exitFailure;
}

} // namespace

Subcommand decryptSubcommand()
{
    // runDecrypt reads operands[0] and operands[1] without checking how many there are.
    return {"decrypt", "decrypt a dbsettings.dat into its plaintext", help,
        Grammar {{"--force"}, 2, 2}, runDecrypt};
}

} // namespace lumivane::brandtool
