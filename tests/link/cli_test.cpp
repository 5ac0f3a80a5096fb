// srsdiag-cli's identity read and its exit codes, as a user runs it.
#include <gtest/gtest.h>

#include "support/sim_process.h"

namespace srs::test {
namespace {

TEST(CliId, PrintsTheIdentity) {
    SimProcess sim({"--id", "OPEL-SRS 1.0"});
    const auto r = test::Run({SimProcess::CliBinary(), "--device", sim.link(), "id"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "OPEL-SRS 1.0\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliId, TraceShowsEveryFrameWithItsStatus) {
    SimProcess sim({"--id", "A"});
    const auto r =
        test::Run({SimProcess::CliBinary(), "--trace", "id"}, {"SRSDIAG_COM1=" + sim.link()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("> 2F 5A 47 D1 E4 7E 10 AA 0A 10 C7\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("< 2F 5A 47 D1 E4 7E 00 06 09 12  [status 0]\n"), std::string::npos)
        << r.err;
}

TEST(CliId, FailuresAndUsage) {
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string err;
    };
    const Case cases[] = {
        {{"--device", "/nonexistent/tty", "id"}, 1, "Can`t open COM1 port !\n"},
        {{"bogus"}, 2, "unknown command"},
        {{}, 2, "no command"},
        {{"id", "extra"}, 2, "id takes no arguments"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{SimProcess::CliBinary()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = test::Run(argv);
        EXPECT_EQ(r.exitCode, c.exit);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliId, SilentCableMessageOnStderr) {
    SimProcess sim({"-e", "inject reply 2 silent"});
    const auto r = test::Run({SimProcess::CliBinary(), "--device", sim.link(), "id"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "No communication. Turn power OFF/ON !\n");
}

} // namespace
} // namespace srs::test
