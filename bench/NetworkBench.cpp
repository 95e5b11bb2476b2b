// A network output at 1 ms a step, through the real output thread, to a receiver on the
// loopback address in this process, for E1.31 and for Art-Net: whether every frame sent
// arrives in order, how long a frame takes from the write to the receiver's hands, how
// many frames a second go out against the output's rate cap, and what the process takes
// of a CPU while playing against a bare timer loop run just before.

#include "bench/Bench.h"
#include "bench/PlayingWindow.h"
#include "bench/TimerLoop.h"
#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/E131Packet.h"
#include "playback/NetworkWriter.h"
#include "playback/OutputThread.h"
#include "playback/linux/TimerFdStepTimer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kBareLength = 3000ms;
constexpr auto kPlayLength = 3000ms;
constexpr auto kInterval = 1ms;
// What a user gets who does not change it.
// The default cap a user gets, and the largest, where every 1 ms step is a frame.
constexpr int kRates[] = {NetworkAddress::kDefaultRate, 1000};
constexpr std::size_t kMostFrames = 4096;
constexpr double kLatencyTargetUs = 200;
constexpr double kRateTolerance = 0.02;
constexpr double kCpuAllowancePoints = 2.0;

// The writer, noting when each frame it sent was handed to it.
class StampingPort final : public PortWriter {
public:
    explicit StampingPort(std::shared_ptr<PortWriter> device)
        : device_(std::move(device))
    {
        written_.reserve(kMostFrames);
    }
    PortReady Open(const std::function<bool()>& stopping) override { return device_->Open(stopping); }
    void Close() override { device_->Close(); }
    PortState Write(std::uint8_t value) override
    {
        const auto before = Clock::now();
        const PortState state = device_->Write(value);
        if (state == PortState::Written) {
            const std::lock_guard lock(mutex_);
            if (written_.size() < written_.capacity())
                written_.push_back(before);
        }
        return state;
    }

    std::vector<Clock::time_point> Written() const
    {
        const std::lock_guard lock(mutex_);
        return written_;
    }

private:
    const std::shared_ptr<PortWriter> device_;
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> written_;
};

struct Arrival {
    Clock::time_point at;
    std::uint8_t sequence = 0;
};

// The controller's side: a plain blocking socket on 127.0.0.1, so the latency seen is
// the system's own wake-up of a waiting reader, not a poll loop's.
class Receiver {
public:
    explicit Receiver(NetworkProtocol protocol)
        : protocol_(protocol)
        , socket_(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        arrivals_.reserve(kMostFrames);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // Wakes now and then with nothing, so the thread sees when to end.
        const timeval wake{0, 50'000};
        ok_ = socket_ >= 0 && ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake) == 0 &&
              ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
              ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        port_ = ntohs(address.sin_port);
        if (ok_)
            thread_ = std::thread([this] { Receive(); });
    }
    ~Receiver()
    {
        Stop();
        if (socket_ >= 0)
            ::close(socket_);
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    bool IsReady() const { return ok_; }
    std::uint16_t Port() const { return port_; }
    // The live frames that came, in the order they came; read after Stop.
    const std::vector<Arrival>& Arrivals() const { return arrivals_; }
    void Stop()
    {
        receiving_.store(false);
        if (thread_.joinable())
            thread_.join();
    }

private:
    void Receive()
    {
        std::array<std::uint8_t, 1024> datagram{};
        while (receiving_.load()) {
            const ssize_t size = ::recv(socket_, datagram.data(), datagram.size(), 0);
            const auto now = Clock::now();
            if (size <= 0)
                continue;
            const auto length = static_cast<std::size_t>(size);
            std::optional<std::uint8_t> sequence;
            if (protocol_ == NetworkProtocol::E131) {
                // The end-of-stream packets are not frames of the show.
                if (length > 112 && (datagram[112] & 0x40) == 0)
                    sequence = datagram[111];
            } else if (length > 12) {
                sequence = datagram[12];
            }
            if (sequence && arrivals_.size() < arrivals_.capacity())
                arrivals_.push_back({now, *sequence});
        }
    }

    const NetworkProtocol protocol_;
    const int socket_;
    bool ok_ = false;
    std::uint16_t port_ = 0;
    std::atomic<bool> receiving_{true};
    std::vector<Arrival> arrivals_;  // the receiving thread's until joined
    std::thread thread_;
};

// The sequence number the sender gives its n-th frame (from 0): E1.31 counts from 0 and
// wraps at 255; Art-Net counts from 1 and wraps to 1, 0 meaning "not used".
std::uint8_t SequenceOf(NetworkProtocol protocol, std::size_t n)
{
    if (protocol == NetworkProtocol::E131)
        return static_cast<std::uint8_t>(n % 256);
    return static_cast<std::uint8_t>(1 + n % 255);
}

struct NetworkRun {
    std::size_t sent = 0;
    std::size_t inOrder = 0;
    std::vector<double> latencyUs;
    double framesPerSecond = 0;
    std::size_t lateFrames = 0;  // a step later than one frame period after the frame before
    double medianGapMs = 0;
    double stepsPerSecond = 0;  // what the output thread played, to tell its pace from the writer's
    double cpuPercent = 0;
    bool receiverReady = false;
};

NetworkRun Play(NetworkProtocol protocol, const StepBytes& steps, int rate)
{
    NetworkRun run;
    Receiver receiver(protocol);
    run.receiverReady = receiver.IsReady();
    if (!run.receiverReady)
        return run;
    NetworkAddress address;
    address.protocol = protocol;
    address.host = "127.0.0.1";
    address.port = receiver.Port();
    address.rate = rate;
    auto port = std::make_shared<StampingPort>(std::make_shared<NetworkWriter>(address, E131Source{Cid{}, "Ravelon bench", 100}));
    const double cpuBefore = bench::ProcessCpuSeconds();
    const auto wallBefore = Clock::now();
    {
        OutputThread output({steps, port, MakeSystemStepTimer(), kInterval, {}});
        std::this_thread::sleep_for(kPlayLength);
        run.stepsPerSecond = static_cast<double>(output.StepsPlayed()) / bench::SecondsSince(wallBefore);
        output.Stop();
        output.WaitUntilFinished(1s);
    }
    run.cpuPercent = 100.0 * (bench::ProcessCpuSeconds() - cpuBefore) / bench::SecondsSince(wallBefore);
    // Long enough for the last frame on the loopback; a keep-alive frame after it is not counted.
    std::this_thread::sleep_for(50ms);
    const std::vector<Clock::time_point> written = port->Written();
    port.reset();
    receiver.Stop();

    const std::vector<Arrival>& arrivals = receiver.Arrivals();
    run.sent = written.size();
    for (std::size_t i = 0; i < std::min(written.size(), arrivals.size()); ++i) {
        if (arrivals[i].sequence != SequenceOf(protocol, i))
            continue;
        ++run.inOrder;
        run.latencyUs.push_back(std::chrono::duration<double, std::micro>(arrivals[i].at - written[i]).count());
    }
    // A frame that waits a whole step past its period is where the rate falls short of the cap.
    const auto period = std::chrono::duration_cast<Clock::duration>(1s) / rate;
    std::vector<double> gapsMs;
    for (std::size_t i = 1; i < written.size(); ++i) {
        if (written[i] - written[i - 1] > period + std::chrono::microseconds(500))
            ++run.lateFrames;
        gapsMs.push_back(std::chrono::duration<double, std::milli>(written[i] - written[i - 1]).count());
    }
    run.medianGapMs = bench::Median(gapsMs);
    if (written.size() >= 2)
        run.framesPerSecond =
            static_cast<double>(written.size() - 1) / std::chrono::duration<double>(written.back() - written.front()).count();
    return run;
}

double BareLoopCpuPercent()
{
    TimerFdStepTimer timer;
    double cpuPercent = 0;
    bench::RunTimerLoop(timer, kInterval, kBareLength, [&] {
        const double cpuBefore = bench::ProcessCpuSeconds();
        const auto wallBefore = Clock::now();
        std::this_thread::sleep_for(kBareLength);
        cpuPercent = 100.0 * (bench::ProcessCpuSeconds() - cpuBefore) / bench::SecondsSince(wallBefore);
    });
    return cpuPercent;
}

void Measure(NetworkProtocol protocol, const StepBytes& steps, int rate)
{
    const std::string name = std::string(protocol == NetworkProtocol::E131 ? "E1.31" : "Art-Net") + " (cap " + std::to_string(rate) + ")";
    const double bareCpu = BareLoopCpuPercent();
    const NetworkRun run = Play(protocol, steps, rate);
    if (!run.receiverReady) {
        std::printf("%s: no receiver on 127.0.0.1\n", name.c_str());
        bench::Report(name + " frames received in order / sent", 0, "x", "1x, all in order", false);
        return;
    }
    std::printf("%s: %zu frames sent, %zu received in order; process CPU %.2f %% playing, %.2f %% in the bare loop\n", name.c_str(),
                run.sent, run.inOrder, run.cpuPercent, bareCpu);
    const double inOrder = run.sent == 0 ? 0 : static_cast<double>(run.inOrder) / static_cast<double>(run.sent);
    bench::Report(name + " frames received in order / sent", inOrder, "x", "1x, all in order", run.sent > 0 && run.inOrder == run.sent);
    const double median = bench::Median(run.latencyUs);
    bench::Report(name + " send to arrival, median (the receiver's wake-up included)", median, "us", "under 200 us",
                  !run.latencyUs.empty() && median < kLatencyTargetUs);
    std::printf("%s send to arrival, p99: %.4g us, max %.4g us\n", name.c_str(), bench::Percentile(run.latencyUs, 0.99),
                bench::Largest(run.latencyUs));
    const std::string rateTarget = "within 2 % of the cap of " + std::to_string(rate) + " frames/s";
    std::printf("%s frames a step later than the cap allowed: %zu of %zu; median gap %.3f ms; the output thread played %.1f steps/s\n",
                name.c_str(), run.lateFrames, run.sent == 0 ? 0 : run.sent - 1, run.medianGapMs, run.stepsPerSecond);
    // No more frames than steps can go out: at a cap of one a step, the frames are held to
    // the steps the output thread played, whatever the machine let it play.
    const double reachable = std::min(static_cast<double>(rate), run.stepsPerSecond);
    bench::Report(name + " frames per second sent at 1 ms a step", run.framesPerSecond, "frames/s",
                  rate >= 1000 ? "within 2 % of the steps played (" + std::to_string(static_cast<int>(reachable)) + "/s)" : rateTarget,
                  std::abs(run.framesPerSecond / reachable - 1) <= kRateTolerance);
    // The receiver runs in this process too: at a frame a step its wake-ups are counted here.
    if (rate >= 1000)
        std::printf("%s process CPU playing - bare loop, the receiver's included: %.3g points (for information)\n", name.c_str(),
                    run.cpuPercent - bareCpu);
    else
        bench::Report(name + " process CPU playing - bare loop", run.cpuPercent - bareCpu, "points", "at most 2 points",
                      run.cpuPercent - bareCpu <= kCpuAllowancePoints);
}

void Run()
{
    // A different byte every step, so each frame carries a step the last one did not.
    StepTable table(257);
    for (int value = 0; value < 256; ++value)
        table.ByteToStep(value, value + 1);
    std::optional<PinnedSteps> pinned(std::in_place, table);
    const StepBytes steps = pinned->Bytes();
    std::printf("per protocol: a bare timerfd loop for %.0f s, then %.0f s at 1 ms a step to a receiver on 127.0.0.1\n",
                std::chrono::duration<double>(kBareLength).count(), std::chrono::duration<double>(kPlayLength).count());
    std::fflush(stdout);
    for (const int rate : kRates) {
        Measure(NetworkProtocol::E131, steps, rate);
        Measure(NetworkProtocol::ArtNet, steps, rate);
    }
    pinned.reset();
}

const bench::Register registered("network", Run);

} // namespace
