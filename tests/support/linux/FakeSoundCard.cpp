// A sound card of our own, as an ALSA external (ioplug) plugin, for the song tests and
// benches: no sound hardware, and a clock that is exactly as wrong as the test says.
//
// It takes frames at the nominal rate x (1 + ppm / 10^6), timed on CLOCK_MONOTONIC (or,
// with `clock "raw"`, CLOCK_MONOTONIC_RAW, the clock Wine's performance counter runs on,
// for Windows programs under Wine) from when the stream starts, and reports a fixed latency on top of what is queued. It can
// stall once, a chosen time after it first starts, and then lose its place (an underrun).
// It records when each frame is heard (taken, plus the latency), with the frame's own
// value: the tests' songs carry their frame numbers as samples (left channel the low 16
// bits, right channel the high), so the record says which song frame was heard when,
// whatever the program believes.
//
// Chosen through a configuration file of the test's own, never the machine's:
//   pcm_type.ravelon_fake { lib "/path/to/libasound_module_pcm_ravelon_fake.so" }
//   pcm.!default { type ravelon_fake ppm 5000 latency_ms 20 record "/tmp/r" record_every 48
//                  stall_at_ms 3000 stall_ms 200 refuse_while "/tmp/refuse" hang_while "/tmp/hang"
//                  clock "monotonic" }
// While the file refuse_while names exists, the card will not open (busy); while the file
// hang_while names exists, a running card takes no more frames, as one unplugged may.
// Record: 12-byte entries, little-endian: int64 heard time (ns, monotonic), uint32 value;
// only frames whose value is a multiple of record_every.

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

namespace {

struct FakeCard {
    snd_pcm_ioplug_t io{};
    double ppm = 0;
    double latencyMs = 0;
    std::int64_t stallAtMs = -1;
    std::int64_t stallMs = 0;
    std::uint32_t recordEvery = 48;
    std::FILE* record = nullptr;
    clockid_t clock = CLOCK_MONOTONIC;  // what the card times and records on

    bool running = false;
    bool stalled = false;         // the one stall has happened
    std::string hangWhile;        // while this file exists, the card takes nothing
    std::int64_t firstStart = 0;  // when the stream first started: the stall is timed from it
    std::int64_t startTime = 0;
    std::int64_t startFrame = 0;
    std::int64_t consumed = 0;
    std::int64_t transferred = 0;
    // The frames transferred and not yet heard that go into the record: where each is in
    // the stream, and its value.
    struct Queued {
        std::int64_t frame;
        std::uint32_t value;
    };
    std::deque<Queued> queued;

    std::int64_t Now() const
    {
        timespec now{};
        clock_gettime(clock, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    double Rate() const { return io.rate * (1 + ppm / 1e6); }
    std::int64_t LatencyFrames() const { return std::llround(latencyMs * io.rate / 1000.0); }

    // Frames up to `upTo` are heard; those of the record are written to it.
    void Consume(std::int64_t upTo)
    {
        const double nsPerFrame = 1e9 / Rate();
        const std::int64_t latency = std::llround(latencyMs * 1e6);
        for (; !queued.empty() && queued.front().frame < upTo; queued.pop_front()) {
            const std::int64_t heard = startTime + std::llround(static_cast<double>(queued.front().frame - startFrame) * nsPerFrame) + latency;
            std::fwrite(&heard, sizeof heard, 1, record);
            std::fwrite(&queued.front().value, sizeof queued.front().value, 1, record);
        }
        consumed = std::max(consumed, std::min(upTo, transferred));
    }

    // Brings `consumed` up to now; an underrun (the program too late, or the stall's end) is -EPIPE.
    int Update()
    {
        if (!running)
            return 0;
        if (!hangWhile.empty() && ::access(hangWhile.c_str(), F_OK) == 0)
            return 0;
        std::int64_t now = Now();
        const std::int64_t stallBegins = firstStart + stallAtMs * 1'000'000;
        const bool stalling = stallAtMs >= 0 && !stalled && now >= stallBegins;
        if (stalling) {
            if (now >= stallBegins + stallMs * 1'000'000) {
                // The card lost its place: what was queued is never heard.
                stalled = true;
                running = false;
                queued.clear();
                consumed = transferred;
                return -EPIPE;
            }
            now = stallBegins;
        }
        const std::int64_t due = startFrame + static_cast<std::int64_t>(static_cast<double>(now - startTime) * Rate() / 1e9);
        if (due > transferred) {
            Consume(transferred);
            running = false;
            return -EPIPE;
        }
        Consume(due);
        return 0;
    }
};

FakeCard& Card(snd_pcm_ioplug_t* io)
{
    return *static_cast<FakeCard*>(io->private_data);
}

int Start(snd_pcm_ioplug_t* io)
{
    FakeCard& card = Card(io);
    card.startTime = card.Now();
    if (card.firstStart == 0)
        card.firstStart = card.startTime;
    card.startFrame = card.consumed;
    card.running = true;
    return 0;
}

int Stop(snd_pcm_ioplug_t* io)
{
    Card(io).running = false;
    return 0;
}

snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io)
{
    FakeCard& card = Card(io);
    if (const int error = card.Update(); error < 0)
        return error;
    return static_cast<snd_pcm_sframes_t>(card.consumed % static_cast<std::int64_t>(io->buffer_size));
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset, snd_pcm_uframes_t size)
{
    FakeCard& card = Card(io);
    for (snd_pcm_uframes_t i = 0; i < size; ++i) {
        std::uint32_t value = 0;
        for (unsigned c = 0; c < io->channels && c < 2; ++c) {
            const snd_pcm_channel_area_t& area = areas[c];
            const auto* sample = reinterpret_cast<const std::uint16_t*>(static_cast<const char*>(area.addr) + (area.first + (offset + i) * area.step) / 8);
            value |= static_cast<std::uint32_t>(*sample) << (16 * c);
        }
        if (card.record != nullptr && value % card.recordEvery == 0)
            card.queued.push_back({card.transferred + static_cast<std::int64_t>(i), value});
    }
    card.transferred += static_cast<std::int64_t>(size);
    return static_cast<snd_pcm_sframes_t>(size);
}

int Delay(snd_pcm_ioplug_t* io, snd_pcm_sframes_t* delay)
{
    FakeCard& card = Card(io);
    if (const int error = card.Update(); error < 0)
        return error;
    *delay = static_cast<snd_pcm_sframes_t>(card.transferred - card.consumed + card.LatencyFrames());
    return 0;
}

int Prepare(snd_pcm_ioplug_t* io)
{
    // The poll wakes once a period, as a card's interrupt would.
    itimerspec every{};
    const long periodNs = static_cast<long>(1e9 * static_cast<double>(io->period_size) / io->rate);
    every.it_interval.tv_sec = periodNs / 1'000'000'000;
    every.it_interval.tv_nsec = periodNs % 1'000'000'000;
    every.it_value = every.it_interval;
    timerfd_settime(io->poll_fd, 0, &every, nullptr);
    FakeCard& card = Card(io);
    card.running = false;
    card.queued.clear();
    card.consumed = card.transferred = 0;
    return 0;
}

int PollRevents(snd_pcm_ioplug_t* io, struct pollfd*, unsigned int, unsigned short* revents)
{
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t read = ::read(io->poll_fd, &expirations, sizeof expirations);
    *revents = POLLOUT;
    return 0;
}

int Close(snd_pcm_ioplug_t* io)
{
    FakeCard* card = &Card(io);
    if (card->record != nullptr)
        std::fclose(card->record);
    ::close(io->poll_fd);
    delete card;
    return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
    snd_pcm_ioplug_callback_t callbacks{};
    callbacks.start = Start;
    callbacks.stop = Stop;
    callbacks.pointer = Pointer;
    callbacks.transfer = Transfer;
    callbacks.delay = Delay;
    callbacks.prepare = Prepare;
    callbacks.poll_revents = PollRevents;
    callbacks.close = Close;
    return callbacks;
}();

int Constrain(snd_pcm_ioplug_t* io)
{
    static const unsigned accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned formats[] = {SND_PCM_FORMAT_S16_LE};
    int error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
    if (error >= 0)
        error = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024);
    return error;
}

} // namespace

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(ravelon_fake)
{
    (void)root;
    auto* card = new FakeCard;
    std::string record;
    std::string refuseWhile;
    snd_config_iterator_t i;
    snd_config_iterator_t next;
    snd_config_for_each(i, next, conf)
    {
        snd_config_t* entry = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(entry, &id) < 0)
            continue;
        const std::string key = id;
        double number = 0;
        const char* text = nullptr;
        if (key == "comment" || key == "type" || key == "hint")
            continue;
        if (key == "clock" && snd_config_get_string(entry, &text) >= 0) {
            card->clock = std::string(text) == "raw" ? CLOCK_MONOTONIC_RAW : CLOCK_MONOTONIC;
            continue;
        }
        if (key == "hang_while" && snd_config_get_string(entry, &text) >= 0) {
            card->hangWhile = text;
            continue;
        }
        if ((key == "record" || key == "refuse_while") && snd_config_get_string(entry, &text) >= 0) {
            (key == "record" ? record : refuseWhile) = text;
            continue;
        }
        if (snd_config_get_ireal(entry, &number) < 0) {
            SNDERR("ravelon_fake: %s takes a number", id);
            delete card;
            return -EINVAL;
        }
        if (key == "ppm")
            card->ppm = number;
        else if (key == "latency_ms")
            card->latencyMs = number;
        else if (key == "stall_at_ms")
            card->stallAtMs = static_cast<std::int64_t>(number);
        else if (key == "stall_ms")
            card->stallMs = static_cast<std::int64_t>(number);
        else if (key == "record_every")
            card->recordEvery = static_cast<std::uint32_t>(std::max(1.0, number));
        else {
            SNDERR("ravelon_fake: unknown setting %s", id);
            delete card;
            return -EINVAL;
        }
    }
    // The test holds the card busy by making this file.
    if (!refuseWhile.empty() && ::access(refuseWhile.c_str(), F_OK) == 0) {
        delete card;
        return -EBUSY;
    }
    if (!record.empty())
        card->record = std::fopen(record.c_str(), "ab");
    card->io.version = SND_PCM_IOPLUG_VERSION;
    card->io.name = "Ravelon's fake sound card";
    card->io.callback = &kCallbacks;
    card->io.private_data = card;
    card->io.poll_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    card->io.poll_events = POLLIN;
    // Armed in Prepare, once the period is known.
    int error = snd_pcm_ioplug_create(&card->io, name, stream, mode);
    if (error < 0) {
        if (card->record != nullptr)
            std::fclose(card->record);
        ::close(card->io.poll_fd);
        delete card;
        return error;
    }
    error = Constrain(&card->io);
    if (error < 0) {
        snd_pcm_ioplug_delete(&card->io);
        return error;
    }
    *pcmp = card->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(ravelon_fake);

} // extern "C"
