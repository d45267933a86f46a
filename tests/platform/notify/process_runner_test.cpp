/*
 * Checks that SpawnProcessRunner hands arguments over without a shell and tells how the program
 * ended, with small standard programs as children. Its result keeps apart a program that never
 * started, one that ended with a code, one killed for running too long and one whose status was
 * lost. FindExecutable supplies the absolute paths the runner asks for.
 */
#include "platform/notify/process_runner.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "tests/support/platform_test_support.h"

namespace Kestrel::Platform {
namespace {

TEST(SpawnProcessRunner, HandsEveryArgumentOverAsItIs) {
    platform_test::TempFolder folder;
    std::string trap = folder / "touched";
    // The first three would create the trap file if a shell read them, and the star would turn
    // into file names.
    std::vector<std::string> args = {"$(touch " + trap + ")", "`touch " + trap + "`", "a; touch " + trap, "*", "two words",
                                     "-n", "'single'", "\"double\"", "back\\slash", "caf\xc3\xa9 \xed\x94\x8c\xeb\x9f\xbc"};
    // printf uses its format again for each argument, so every one comes back on a line of its
    // own.
    std::vector<std::string> argv = {FindExecutable("printf"), "%s\\n"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_FALSE(argv[0].empty());

    ProcessResult r = SpawnProcessRunner().Run(argv);

    ASSERT_TRUE(r.ok()) << r.failure << r.errors;
    EXPECT_EQ(platform_test::Lines(r.output), args);
    EXPECT_FALSE(std::filesystem::exists(trap));
}

TEST(SpawnProcessRunner, ReportsHowTheProgramEnded) {
    struct Case {
        std::vector<std::string> argv;
        bool started;
        int exitCode;
    };
    const Case cases[] = {
        {{FindExecutable("true")}, true, 0},
        {{FindExecutable("false")}, true, 1},
        {{"/nonexistent/program"}, false, -1},
        {{"true"}, false, -1},  // not an absolute path: never looked up by the runner
        {{}, false, -1},
    };
    for (const Case& c : cases) {
        ProcessResult r = SpawnProcessRunner().Run(c.argv);
        SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv[0]);
        EXPECT_EQ(r.started, c.started);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.ok(), c.started && c.exitCode == 0);
        if (!c.started) {
            EXPECT_FALSE(r.failure.empty());
        }
    }
}

TEST(SpawnProcessRunner, KillsAProgramThatRunsPastTheTimeOut) {
    ProcessResult r = SpawnProcessRunner(0.2).Run({FindExecutable("sleep"), "30"});
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    // 137, the shell's way of writing death by signal 9, SIGKILL.
    EXPECT_EQ(r.exitCode, 128 + 9);
    EXPECT_FALSE(r.ok());
}

TEST(SpawnProcessRunner, AnExitStatusTakenElsewhereIsNotASuccess) {
    // With SIGCHLD ignored the kernel reaps children itself, as a handler of the game's might.
    struct sigaction ignore{}, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &previous);
    // No status is left to collect, so even a program that ends with 0 must not count as a
    // success.
    ProcessResult r = SpawnProcessRunner(5).Run({FindExecutable("true")});
    ::sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failure, "the program's exit status was taken by someone else");
}

TEST(SpawnProcessRunner, KeepsOutputUpToItsCap) {
    // Of 100 characters the first 16 are kept. The rest is dropped without making the run a
    // failure.
    ProcessResult r = SpawnProcessRunner(10, 16).Run({FindExecutable("printf"), std::string(100, 'x')});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.output, std::string(16, 'x'));
}

TEST(FindExecutable, LooksOnlyForAbsoluteExecutables) {
    std::string sh = FindExecutable("sh");
    ASSERT_FALSE(sh.empty());
    EXPECT_EQ(sh.front(), '/');
    // An absolute path to an executable comes back unchanged; a relative one is refused below.
    EXPECT_EQ(FindExecutable(sh), sh);
    EXPECT_EQ(FindExecutable("no-such-program-here"), "");
    EXPECT_EQ(FindExecutable("./sh"), "");
    EXPECT_EQ(FindExecutable(""), "");
    EXPECT_EQ(FindExecutable("/etc/passwd"), "");  // there, but not executable
}

}  // namespace
}  // namespace Kestrel::Platform
