// The cost of one whole step with the default window (encode, port, lamps,
// synchronous grid repaint, scroll), and how long the window takes to appear
// against a bare Qt window, both in the same run.

#include "bench/Bench.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

class CountingPort final : public PortWriter {
public:
    void Write(std::string_view, std::uint8_t value) override { sum += value; }
    unsigned sum = 0;
};

// Ticks only when the bench says so, so it measures the tick and nothing else.
class BenchClock final : public StepClock {
public:
    void Start(int) override { active = true; }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    void Tick() { Fire(); }
    bool active = false;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const bench::Register windowTick("window-tick", [] {
    auto port = std::make_unique<CountingPort>();
    auto clock = std::make_unique<BenchClock>();
    BenchClock* ticks = clock.get();
    TLightF window(std::move(port), std::move(clock));
    window.show();
    QApplication::processEvents();
    for (int r = 1; r <= 24; ++r)
        window.ByteToStep(r * 11, r);
    window.ONOFFButClick(true);
    constexpr int kWarmUp = 200;
    constexpr int kTicks = 5'000;
    for (int i = 0; i < kWarmUp; ++i)
        ticks->Tick();
    std::vector<double> micros;
    micros.reserve(kTicks);
    QElapsedTimer timer;
    // The tick itself, and then the event loop's pass that paints what it left for later
    // (the row scrolled into view, the lamps): together, all a step costs.
    for (int i = 0; i < kTicks; ++i) {
        timer.start();
        ticks->Tick();
        QApplication::processEvents();
        micros.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    window.ONOFFButClick(false);
    std::sort(micros.begin(), micros.end());
    std::printf("whole step with the default window (tick + deferred painting): median %.1f us, p99 %.1f us, max %.1f us (target under 100 us)\n",
                micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back());
});

template <typename MakeWindow>
double MillisecondsToShow(MakeWindow make)
{
    QElapsedTimer timer;
    timer.start();
    auto window = make();
    window->show();
    while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

std::unique_ptr<QWidget> BareWindow()
{
    auto w = std::make_unique<QWidget>();
    w->resize(TLightF::kClientWidth, TLightF::kClientHeight);
    return w;
}

// A bare window with one line of text: what any window that shows text pays for fonts and style.
std::unique_ptr<QWidget> LabelWindow()
{
    auto w = BareWindow();
    auto* label = new QLabel(QStringLiteral("Ravelon"), w.get());
    label->move(8, 8);
    return w;
}

std::unique_ptr<QWidget> RavelonWindow()
{
    return std::make_unique<TLightF>(std::make_unique<CountingPort>(), std::make_unique<BenchClock>());
}

// Milliseconds from starting a fresh process to its window being on screen: what a user waits for.
double ProcessMillisecondsToShow(const QString& which)
{
    QElapsedTimer timer;
    timer.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-once"), which});
    child.waitForFinished(30'000);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

const bench::Register startUp("start-up", [] {
    std::vector<double> bareProcess;
    std::vector<double> labelProcess;
    std::vector<double> ourProcess;
    std::vector<double> bare;
    std::vector<double> ours;
    for (int round = 0; round < 15; ++round) {
        bareProcess.push_back(ProcessMillisecondsToShow(QStringLiteral("bare")));
        labelProcess.push_back(ProcessMillisecondsToShow(QStringLiteral("label")));
        ourProcess.push_back(ProcessMillisecondsToShow(QStringLiteral("window")));
        bare.push_back(MillisecondsToShow(BareWindow));
        ours.push_back(MillisecondsToShow(RavelonWindow));
    }
    std::printf("process start to window shown: median %.1f ms, bare Qt window %.1f ms, ratio %.2fx (target at most 1.5x)\n",
                Median(ourProcess), Median(bareProcess), Median(ourProcess) / Median(bareProcess));
    std::printf("  the same bare window with one label: %.1f ms (ratio to it %.2fx): the fonts and style any text needs\n",
                Median(labelProcess), Median(ourProcess) / Median(labelProcess));
    std::printf("one more window in a running program: %.2f ms, bare Qt window %.2f ms\n", Median(ours), Median(bare));
});

} // namespace

int bench::ShowOnce(const std::string& which)
{
    MillisecondsToShow(which == "bare" ? BareWindow : which == "label" ? LabelWindow : RavelonWindow);
    return 0;
}
