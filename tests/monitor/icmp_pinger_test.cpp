#include "platform/icmp_pinger.h"

#include <gtest/gtest.h>

using namespace relquill;

TEST(IcmpPinger, LoopbackAnswersEveryCheck) {
    IcmpPinger pinger;
    if (!IcmpPinger::isAvailable()) {
        // Such a machine fails every check the ordinary way, so the monitor simply retries.
        const PingResult result = pinger.ping(QStringLiteral("127.0.0.1"), 1000);
        EXPECT_EQ(result.failure, PingResult::Failure::NoReply);
        GTEST_SKIP() << "this machine permits neither an ICMP ping socket nor a raw socket";
    }
    for (int i = 0; i < 3; ++i) { // each reply is matched to its own request
        const PingResult result = pinger.ping(QStringLiteral("127.0.0.1"), 1000);
        EXPECT_TRUE(result.answered()) << "check " << i;
        EXPECT_EQ(result.address, "127.0.0.1");
    }
}

TEST(IcmpPinger, AHostWithoutAnAddressFailsTheLookup) {
    IcmpPinger pinger;
    for (const char* host : {"", "   "}) {
        const PingResult result = pinger.ping(QString::fromLatin1(host), 1000);
        EXPECT_FALSE(result.answered());
        EXPECT_EQ(result.failure, PingResult::Failure::LookupFailed) << "[" << host << "]";
        EXPECT_TRUE(result.address.isEmpty());
    }
}
