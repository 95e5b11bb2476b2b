// What the window costs to follow playback (its catch-up: lamps, the red bar, the
// grid scrolled to the step played) and how long it takes to appear against a bare
// Qt window, both in the same run.

#include "bench/Bench.h"
#include "bench/PlayingWindow.h"
#include "support/Eventually.h"
#include "support/ManualStepTimer.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QWindow>

#include <cstdint>
#include <cstdio>

#include <sys/resource.h>
#include <memory>
#include <vector>

namespace {

// The output thread wakes the window at most once a frame (about 60 a second); at 1 ms a
// step a frame has this many steps to catch up with.
constexpr int kStepsPerFrame = 16;
constexpr int kWarmUpFrames = 100;
constexpr int kFrames = 3000;
constexpr int kLongPattern = 50'000'000;
constexpr int kShortPattern = 24;
constexpr double kCatchUpTargetUs = 1000.0;
constexpr double kStartUpTarget = 1.5;
constexpr double kStartUpToControlsTarget = 1.2;

// Plays one step on the manual timer and waits until the output thread has written it.
void PlayOneStep(ManualStepTimer& timer, const TLightF& window)
{
    const std::uint64_t next = window.Timer->StepsPlayed() + 1;
    timer.Fire();
    if (!Eventually([&] { return window.Timer->StepsPlayed() >= next; }))
        std::printf("(the output thread played no step)\n");
}

struct CatchUpFigures {
    double medianUs = 0;
    double p99Us = 0;
    double maxUs = 0;
};

// A frame's steps played, then the catch-up timed together with the event loop's pass
// that paints what it left for later (the lamps, the rows of the bar, the scrolled grid).
CatchUpFigures MeasureCatchUp(int patternSteps, const bench::TempFolder& folder)
{
    const auto pattern = folder.File("catch-up.r");
    bench::WriteRandomPattern(pattern, patternSteps);
    std::shared_ptr<ManualStepTimer> timer;
    const auto frames = static_cast<std::size_t>(kWarmUpFrames + kFrames);
    bench::PlayingWindow player(ManualStepTimer::Factory(timer), frames * kStepsPerFrame + 64);
    TLightF& window = player.Window();
    if (!player.Load(pattern))
        std::printf("(the window did not load %d steps)\n", patternSteps);
    player.PressOn();
    std::vector<double> micros;
    micros.reserve(kFrames);
    QElapsedTimer clock;
    for (int frame = 0; frame < kWarmUpFrames + kFrames; ++frame) {
        for (int step = 0; step < kStepsPerFrame; ++step)
            PlayOneStep(*timer, window);
        clock.start();
        window.TimerTimer();
        QApplication::processEvents();
        if (frame >= kWarmUpFrames)
            micros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    }
    player.PressOff();
    return {bench::Median(micros), bench::Percentile(micros, 0.99), bench::Largest(micros)};
}

const bench::Register catchUp("window-catch-up", [] {
    const bench::TempFolder folder;
    if (!folder.IsUsable()) {
        std::printf("no temporary folder\n");
        return;
    }
    // The long pattern scrolls the grid a frame's worth of rows each time, so every frame
    // repaints the whole grid; the short one wraps inside the view and repaints less.
    for (const int steps : {kLongPattern, kShortPattern}) {
        const CatchUpFigures figures = MeasureCatchUp(steps, folder);
        std::printf("window catch-up after %d steps (TimerTimer + the paint it leaves), %s-step pattern: p99 %.1f us, max %.1f us "
                    "over %d frames\n",
                    kStepsPerFrame, steps == kLongPattern ? "50M" : "24", figures.p99Us, figures.maxUs, kFrames);
        bench::Report(steps == kLongPattern ? "  median, 50M steps" : "  median, 24 steps", figures.medianUs, "us",
                      "under 1000 us: 60 frames a second stay under 6 % of a core", figures.medianUs < kCatchUpTargetUs);
    }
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

// One label and one button: what any window with a few controls pays for fonts, text and style.
std::unique_ptr<QWidget> ControlsWindow()
{
    auto w = LabelWindow();
    auto* button = new QPushButton(QStringLiteral("Start"), w.get());
    button->move(8, 32);
    return w;
}

std::unique_ptr<QWidget> RavelonWindow()
{
    return std::make_unique<TLightF>();
}

double ChildrenCpuMilliseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct ProcessStart {
    double wallMs = 0;  // from starting a fresh process to its window being on screen: what a user waits for
    double cpuMs = 0;   // the CPU the process used from start to exit: what a busy machine changes least
};

ProcessStart ProcessMillisecondsToShow(const QString& which)
{
    const double cpuBefore = ChildrenCpuMilliseconds();
    QElapsedTimer timer;
    timer.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-once"), which});
    child.waitForFinished(30'000);
    return {static_cast<double>(timer.nsecsElapsed()) / 1e6, ChildrenCpuMilliseconds() - cpuBefore};
}

struct StartFigures {
    std::vector<double> wall;
    std::vector<double> cpu;
    void Add(const ProcessStart& start)
    {
        wall.push_back(start.wallMs);
        cpu.push_back(start.cpuMs);
    }
};

const bench::Register startUp("start-up", [] {
    StartFigures bareProcess;
    StartFigures labelProcess;
    StartFigures controlsProcess;
    StartFigures ourProcess;
    std::vector<double> bare;
    std::vector<double> ours;
    for (int round = 0; round < 15; ++round) {
        bareProcess.Add(ProcessMillisecondsToShow(QStringLiteral("bare")));
        labelProcess.Add(ProcessMillisecondsToShow(QStringLiteral("label")));
        controlsProcess.Add(ProcessMillisecondsToShow(QStringLiteral("controls")));
        ourProcess.Add(ProcessMillisecondsToShow(QStringLiteral("window")));
        bare.push_back(MillisecondsToShow(BareWindow));
        ours.push_back(MillisecondsToShow(RavelonWindow));
    }
    const double ratio = bench::Median(ourProcess.wall) / bench::Median(bareProcess.wall);
    const double controlsRatio = bench::Median(ourProcess.wall) / bench::Median(controlsProcess.wall);
    std::printf("process start to window shown: median %.1f ms, bare Qt window %.1f ms, with a label and a button %.1f ms "
                "(with one label %.1f ms)\n",
                bench::Median(ourProcess.wall), bench::Median(bareProcess.wall), bench::Median(controlsProcess.wall),
                bench::Median(labelProcess.wall));
    bench::Report("  start-up, Ravelon / bare Qt window", ratio, "x", "at most 1.5x", ratio <= kStartUpTarget);
    bench::Report("  start-up, Ravelon / a window with a label and a button", controlsRatio, "x", "at most 1.2x",
                  controlsRatio <= kStartUpToControlsTarget);
    std::printf("  CPU time of each process, start to exit: Ravelon %.1f ms, bare %.1f ms (%.2fx), label and button %.1f ms (%.2fx)\n",
                bench::Median(ourProcess.cpu), bench::Median(bareProcess.cpu), bench::Median(ourProcess.cpu) / bench::Median(bareProcess.cpu),
                bench::Median(controlsProcess.cpu), bench::Median(ourProcess.cpu) / bench::Median(controlsProcess.cpu));
    std::printf("one more window in a running program: %.2f ms, bare Qt window %.2f ms\n", bench::Median(ours), bench::Median(bare));
});

} // namespace

int bench::ShowOnce(const std::string& which)
{
    MillisecondsToShow(which == "bare"       ? BareWindow
                       : which == "label"    ? LabelWindow
                       : which == "controls" ? ControlsWindow
                                             : RavelonWindow);
    return 0;
}
