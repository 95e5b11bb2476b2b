/*
 * Probes with a limited wait twice: one device blocks past its 50 ms limit, the other answers at
 * once, well within 10 s.
 */
#include "playback/PortProbe.h"

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

TEST(PortProbe, ADeviceThatDoesNotAnswerIsReportedSoInsteadOfHoldingUpTheList)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The probe keeps its own copy of the shared future, so it can go on waiting after this call
    // has returned.
    const PortReport silent = ProbeWithPatience("LPT2", "/dev/parport1", [released] {
        released.wait();
        return PortReport{"LPT2", "/dev/parport1", true, ""};
    }, 50ms);
    EXPECT_EQ(silent.port, "LPT2");
    EXPECT_EQ(silent.device, "/dev/parport1");
    EXPECT_FALSE(silent.usable);
    EXPECT_NE(silent.reason.find("did not answer"), std::string::npos) << silent.reason;
    release.set_value();  // the probe left behind finishes on its own

    const PortReport prompt = ProbeWithPatience("LPT1", "/dev/parport0", [] { return PortReport{"LPT1", "/dev/parport0", true, ""}; }, 10s);
    EXPECT_TRUE(prompt.usable) << "a device that answers is reported as it answered";
}
