#pragma once
// The network output as playback sees it: a NetworkSender, fed by the output thread
// from ON to OFF, and by a keep-alive thread of its own from OFF until the writer
// goes, so the lights keep the last step played. Going (another port chosen, the
// output removed, Ravelon closing) ends the stream: stream-terminated packets for E1.31.
//
// One owner of the sender at a time: the output thread between Open and Close; the
// keep-alive thread between Close and the next Open or the end. Open stops and joins
// the keep-alive thread before the output thread's first write; Close is the output
// thread's last call, and the keep-alive thread starts after it. Thread start and join
// order the two, so the sender itself needs no lock. A test flash (Flash) is made on the
// window's thread, which owns the sender as the output thread would, between runs.

#include "playback/NetworkSender.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class NetworkWriter final : public PortWriter {
public:
    using Clock = NetworkSender::Clock;
    using Now = std::function<Clock::time_point()>;
    // How often the keep-alive thread looks whether a frame is due.
    static constexpr std::chrono::milliseconds kKeepAliveTick{100};

    NetworkWriter(NetworkAddress address, E131Source source, HostLookup::Resolve resolve, Now now);
    NetworkWriter(NetworkAddress address, E131Source source);
    ~NetworkWriter() override;
    NetworkWriter(const NetworkWriter&) = delete;
    NetworkWriter& operator=(const NetworkWriter&) = delete;

    PortReady Open(const std::function<bool()>& stopping) override;
    void Close() override;
    PortState Write(std::uint8_t value) override;
    // Shows `value` until `hold` has passed, then the step shown before, or, with none,
    // ends the stream (E1.31) or falls silent (Art-Net).
    PortState Flash(std::uint8_t value, std::chrono::milliseconds hold) override;
    int LastError() const override { return sender_.LastError(); }

private:
    void StopKeepingAlive();
    void StartKeepingAlive();
    void KeepAlive();

    NetworkSender sender_;
    const Now now_;
    std::thread keepAlive_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopKeepingAlive_ = false;  // guarded by mutex_
    // While a flash shows: when it ends, and what is shown after it (none: the stream
    // ends). Owned as the sender is.
    std::optional<Clock::time_point> flashEnds_;
    std::optional<std::uint8_t> shownAfterFlash_;
};
