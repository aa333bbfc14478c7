/*
 * File helpers for the brand tool: byte-for-byte copies between a file and a stream, and reading a
 * profile operand either as plaintext or as a container decrypted to a temporary file.
 */
#include "tools/lumivane-brand/ToolFiles.h"

#include "platform/Error.h"
#include "platform/PrivateFile.h"

#include <fstream>

namespace lumivane::brandtool {

namespace {

// Reads 64 KiB chunks until the stream fails. The last, short read still writes its gcount bytes:
// a 70000-byte input writes 65536 bytes, then 4464. Only bad() counts as a read error, because end
// of file also sets failbit.
void copyStream(std::istream& in, std::ostream& out, const std::string& name)
{
    char chunk[65536];
    while (in) {
        in.read(chunk, sizeof chunk);
        if (!out.write(chunk, in.gcount())) {
            throw Error("Cannot write the output of " + name);
        }
    }
    if (in.bad()) {
        throw Error("Cannot read " + name);
    }
    // Flushing before the final check catches write errors that were held back in the buffer.
    out.flush();
    if (!out) {
        throw Error("Cannot write the output of " + name);
    }
}

} // namespace

void copyFileTo(const std::string& path, std::ostream& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Error("Cannot open file \"" + path + "\"");
    }
    copyStream(in, out, "\"" + path + "\"");
}

void copyToFile(std::istream& in, const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw Error("Cannot create file \"" + path + "\"");
    }
    copyStream(in, out, "standard input");
}

ProfileLines readProfileOperand(const std::string& file, bool plain)
{
    if (plain) {
        return {loadPlaintextLines(file), DecryptResult::Success};
    }
    // The PrivateFile object lasts until this function returns, which is after readProfileLines
    // has used its path.
    const PrivateFile plaintext("lumivane-brand");
    return readProfileLines(file, plaintext.path());
}

} // namespace lumivane::brandtool
