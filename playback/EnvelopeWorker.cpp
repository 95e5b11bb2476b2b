#include "playback/EnvelopeWorker.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>

namespace {

// Once a frame: smooth to look at, and Cancel answers within one.
constexpr std::chrono::milliseconds kReportEvery{16};

} // namespace

EnvelopeResult MakeEnvelopeOnWorker(const std::string& fileName, const SongOpener& open, const EnvelopeProgress& advanced)
{
    // The hand-off between the two threads: the counts and the stop go through these
    // atomics, each a value on its own that needs no order with anything else; the
    // result goes through the future, whose get() happens after the worker's return.
    // The worker alone touches the reader, and the caller waits for it before `open`
    // and `fileName`, which it borrows, go.
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{0};
    std::atomic<bool> stop{false};
    std::future<EnvelopeResult> work = std::async(std::launch::async, [&] {
        OpenedSong opened = open(fileName);
        if (!opened.reader)
            return EnvelopeResult{std::nullopt, opened.problem};
        total.store(opened.reader->Frames(), std::memory_order_relaxed);
        return EnvelopeResult{MakeSongEnvelope(*opened.reader,
                                               [&](std::int64_t read, std::int64_t) {
                                                   done.store(read, std::memory_order_relaxed);
                                                   return !stop.load(std::memory_order_relaxed);
                                               }),
                              ""};
    });
    while (work.wait_for(kReportEvery) != std::future_status::ready) {
        if (advanced && !stop.load(std::memory_order_relaxed)
            && !advanced(done.load(std::memory_order_relaxed), total.load(std::memory_order_relaxed)))
            stop.store(true, std::memory_order_relaxed);
    }
    return work.get();
}
