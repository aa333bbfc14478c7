/*
 * Checks ReplacingFile, which writes to a temporary file beside the target and renames it over the
 * target on commit. The tests cover unique temporary names per writer, the last commit winning,
 * the requested mode, and a caller-built message on failure. No temporary file may remain after a
 * failed or abandoned write, and creation in a missing folder must fail with its own message. A
 * last test checks that writeAll resumes a write interrupted by a signal.
 */
#include "platform/ReplacingFile.h"

#include "platform/Error.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivane {
namespace {

using test::readFile;
using test::TempDir;

// Sorted, so the comparisons do not depend on directory order.
std::vector<std::string> namesIn(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplacingFile, TwoWritersOfOneTargetNeverShareATemporaryFile)
{
    TempDir dir;
    const std::string target = dir.file("out.dat");
    ReplacingFile first(target);
    ReplacingFile second(target);
    // Two writers of one target get distinct temporary names, so neither overwrites the other's
    // data.
    EXPECT_NE(first.temporaryName(), second.temporaryName());
    first.write("first", 5);
    second.write("second", 6);
    first.commit();
    EXPECT_EQ(readFile(target), "first");
    second.commit();
    EXPECT_EQ(readFile(target), "second");
    // Both commits renamed their temporary files away, leaving only the target.
    EXPECT_EQ(namesIn(dir), std::vector<std::string> {"out.dat"});
}

TEST(ReplacingFile, StreamAndWritesLandInOrderWithTheModeAsked)
{
    TempDir dir;
    const std::string target = dir.file("journal");
    ReplacingFile file(target, {0600, Durability::fileAndFolder, {}});
    std::fputs("streamed ", file.stream());
    file.commit();
    EXPECT_EQ(readFile(target), "streamed ");
    struct stat info { };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Mode 0600 was asked for and must appear on the target, masked to the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ReplacingFile, AFailureRaisesTheCallersMessageAndLeavesNoTemporaryFile)
{
    TempDir dir;
    // A folder of the target's name cannot be renamed over.
    std::filesystem::create_directories(dir.path() / "busy" / "inside");
    const std::string target = dir.file("busy");
    {
        ReplacingFile file(target,
            {0666, Durability::file,
                [](int error) { return std::string("Could not write: ") + std::strerror(error); }});
        file.write("x", 1);
        try {
            file.commit();
            ADD_FAILURE() << "renamed over a folder";
        } catch (const Error& error) {
            // rfind at 0 returning 0 means the message starts with the caller's prefix.
            EXPECT_EQ(std::string(error.what()).rfind("Could not write: ", 0), 0u) << error.what();
        }
    }
    {
        // Destroyed without a commit, so its temporary file must be removed.
        ReplacingFile abandoned(dir.file("never"));
        abandoned.write("y", 1);
    }
    // Neither the failed commit nor the abandoned writer left a temporary file.
    EXPECT_EQ(namesIn(dir), std::vector<std::string> {"busy"});
    try {
        ReplacingFile file(dir.file("missing/out"));
        ADD_FAILURE() << "made in a missing folder";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
            "Cannot create file \"" + dir.file("missing/out") + "\". No such file or directory");
    }
}

// Set by the signal handler; atomic so that the reader thread sees it.
std::atomic<bool> interrupted {false};

void noteInterruption(int)
{
    interrupted = true;
}

// A write blocked on a full pipe is interrupted by a signal without SA_RESTART; writeAll goes
// on once the pipe is drained.
TEST(ReplacingFile, WriteAllRetriesAnInterruptedWrite)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Writing twice the pipe's capacity blocks the writer until the reader drains it.
    const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    // sa_flags stays zero, so without SA_RESTART the blocked write returns EINTR instead of
    // resuming.
    struct sigaction action { };
    action.sa_handler = noteInterruption;
    struct sigaction previous { };
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    interrupted = false;
    const std::string bytes(static_cast<std::size_t>(capacity) * 2, 'z');
    // The test thread does the writing, so the reader signals it by this id.
    const pthread_t writer = ::pthread_self();
    std::string received;
    std::thread reader([&] {
        // Once the pipe is full the writer waits in write(): signal it there, then drain.
        for (int queued = 0; queued < capacity;)
            ::ioctl(ends[0], FIONREAD, &queued);
        // Signals again until the handler has run.
        while (!interrupted)
            ::pthread_kill(writer, SIGUSR1);
        char chunk[65536];
        while (received.size() < bytes.size()) {
            const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
            // Stops on end of file or error so the thread cannot hang.
            if (got <= 0)
                break;
            received.append(chunk, static_cast<std::size_t>(got));
        }
    });
    // Must deliver every byte despite the interruption.
    const bool written = writeAll(ends[1], bytes.data(), bytes.size());
    reader.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_TRUE(written) << std::strerror(errno);
    EXPECT_EQ(received, bytes);
}

} // namespace
} // namespace lumivane
