// What the output thread delivers, against the limit of this machine: a bare loop on
// an absolute timer that does nothing but note when it woke. Runs of the two take
// turns in one go, at the same scheduling priority, with the real window shown, and
// are compared by their medians, so a busy moment of the machine falls on both alike.
// The window plays a long random pattern, undisturbed, then through a Save dialog
// and through a long save on its own thread; the CPU it takes is measured while the
// bench does nothing but run the event loop. Last, a few runs of both at the very same
// moment tell a host's passing hiccups from what the output thread loses on its own.

#include "bench/Bench.h"
#include "bench/PlayingWindow.h"
#include "bench/TimerLoop.h"
#include "playback/StepTimer.h"
#include "playback/linux/TimerFdStepTimer.h"

#include <QFileDialog>
#include <QTimer>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

constexpr int kPatternSteps = 50'000'000;
constexpr int kRounds = 5;
constexpr Milliseconds kRunLength{4000};
constexpr Milliseconds kFastInterval{1};
constexpr Milliseconds kSlowInterval{100};
constexpr int kSlowRuns = 5;
constexpr int kSameMomentRuns = 3;
// Well inside a run, so there are steps before and after the disturbance.
constexpr Milliseconds kDisturbAt{1000};
constexpr Milliseconds kDialogOpenFor{300};
constexpr double kStepsPerSecondTarget = 0.998;
constexpr double kGapAllowanceMs = 1.0;
constexpr double kFastCpuTarget = 5.0;
constexpr double kSlowCpuTarget = 1.0;

using bench::ExpectedSteps;
using bench::ProcessCpuSeconds;
using bench::RunEventLoopFor;
using bench::Kind;
using bench::RunFigures;
using bench::Summarise;

// Threads of this process that run under SCHED_FIFO: tells whether the output thread got
// the priority the bare loop is measured at.
int RealTimeThreads()
{
    int count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
        if (::sched_getscheduler(std::stoi(task.path().filename().string())) == SCHED_FIFO)
            ++count;
    return count;
}

double CpuPercentOf(double cpuSecondsBefore, Clock::time_point wallBefore)
{
    return 100.0 * (ProcessCpuSeconds() - cpuSecondsBefore) / bench::SecondsSince(wallBefore);
}

struct BareRun {
    RunFigures figures;
    bool realTime = false;
    double cpuPercent = 0;
};

// The limit of this machine: the output thread's timer, run bare (see TimerLoop.h), and
// what the whole process took meanwhile.
BareRun RunBareLoop(Milliseconds interval, const std::function<void()>& meanwhile)
{
    TimerFdStepTimer timer;
    double cpuPercent = 0;
    const bench::LoopRun run = bench::RunTimerLoop(timer, interval, kRunLength, [&] {
        const double cpuBefore = ProcessCpuSeconds();
        const auto wallBefore = Clock::now();
        meanwhile();
        cpuPercent = CpuPercentOf(cpuBefore, wallBefore);
    });
    return {run.figures, run.realTime, cpuPercent};
}

// The system's timer, noting when its schedule starts: lateness and steps per second are
// counted from there, as the bare loop's are from its own start.
class StartNotingTimer final : public StepTimer {
public:
    StartNotingTimer(std::unique_ptr<StepTimer> timer, std::atomic<Clock::time_point>& started)
        : timer_(std::move(timer))
        , started_(started)
    {
    }
    void Start(Milliseconds interval) override
    {
        started_.store(Clock::now());
        timer_->Start(interval);
    }
    void StartAt(std::chrono::nanoseconds due) override { timer_->StartAt(due); }
    Wake WaitForStep() override { return timer_->WaitForStep(); }
    void Interrupt() override { timer_->Interrupt(); }

private:
    std::unique_ptr<StepTimer> timer_;
    std::atomic<Clock::time_point>& started_;
};

// The window under measurement, and the moment its latest schedule started.
struct Subject {
    bench::PlayingWindow& player;
    const std::atomic<Clock::time_point>& started;
};

struct PlayedRun {
    RunFigures figures;
    double cpuPercent = 0;
    int realTimeThreads = 0;
};

PlayedRun PlayRun(const Subject& subject, Milliseconds interval, const std::function<void()>& midway = {})
{
    subject.player.SetInterval(static_cast<int>(interval.count()));
    subject.player.PressOn();
    const auto start = subject.started.load();
    if (!subject.player.Window().Timer->IsRunning())
        std::printf("(the window did not start playing)\n");
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = Clock::now();
    // The bench's own thread does nothing else meanwhile: the window's events are all that run on it.
    RunEventLoopFor(kRunLength, midway, kDisturbAt);
    PlayedRun run;
    run.cpuPercent = CpuPercentOf(cpuBefore, wallBefore);
    run.realTimeThreads = RealTimeThreads();
    subject.player.PressOff();
    run.figures = Summarise(start, subject.player.Port().Stamps(), interval);
    return run;
}

// The offscreen platform says at every dialog that it cannot pass size hints on: no news to
// anyone reading the figures.
QtMessageHandler defaultMessageHandler = nullptr;

void QuietAboutSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")))
        defaultMessageHandler(type, context, message);
}

// A real Save dialog, not the system's, open while the steps play; then the user cancels.
QString OpenDialogBriefly(QWidget* parent, const QString& filter, const QString&)
{
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QTimer::singleShot(kDialogOpenFor, &dialog, &QDialog::reject);
    defaultMessageHandler = qInstallMessageHandler(QuietAboutSizeHints);
    dialog.exec();
    qInstallMessageHandler(defaultMessageHandler);
    return QString();
}

// Presses Save and notes how long the window's thread was busy with it.
std::function<void()> ClickSave(TLightF& window, std::vector<double>& milliseconds)
{
    return [&window, &milliseconds] {
        const auto start = Clock::now();
        window.SaveButClick();
        milliseconds.push_back(bench::SecondsSince(start) * 1e3);
    };
}

struct Alternation {
    Kind bare{"bare timerfd loop", {}};
    Kind steady{"output thread, playing", {}};
    Kind dialog{"+ a Save dialog", {}};
    Kind saving{"+ a 50M-step save", {}};
    std::vector<double> dialogMs;
    std::vector<double> saveMs;
    std::vector<double> bareCpu;
    std::vector<double> playingCpu;
    bool realTime = true;
    int realTimeThreads = 0;
};

// One round: the bare loop, then the window playing undisturbed, through a Save dialog,
// and through a save, all at 1 ms.
void RunRound(const Subject& subject, const std::filesystem::path& savedFile, Alternation& figures)
{
    const BareRun bare = RunBareLoop(kFastInterval, [] { RunEventLoopFor(kRunLength); });
    figures.bare.runs.push_back(bare.figures);
    figures.bareCpu.push_back(bare.cpuPercent);
    figures.realTime = figures.realTime && bare.realTime;

    const PlayedRun played = PlayRun(subject, kFastInterval);
    figures.steady.runs.push_back(played.figures);
    figures.playingCpu.push_back(played.cpuPercent);
    figures.realTimeThreads = played.realTimeThreads;

    TLightF& window = subject.player.Window();
    window.SaveDialog.choose = OpenDialogBriefly;
    figures.dialog.runs.push_back(PlayRun(subject, kFastInterval, ClickSave(window, figures.dialogMs)).figures);

    const QString savedName = QString::fromStdString(savedFile.string());
    window.SaveDialog.choose = [savedName](QWidget*, const QString&, const QString&) { return savedName; };
    figures.saving.runs.push_back(PlayRun(subject, kFastInterval, ClickSave(window, figures.saveMs)).figures);
    if (std::filesystem::file_size(savedFile) != static_cast<std::uintmax_t>(kPatternSteps))
        std::printf("(the save did not write the whole pattern)\n");
}

void ReportGap(const char* during, const Kind& played, const Kind& bare)
{
    const double bareGap = bare.Median(&RunFigures::largestGapMs);
    const double gap = played.Median(&RunFigures::largestGapMs);
    char target[96];
    std::snprintf(target, sizeof target, "at most %.3f ms: the bare loop's %.3f ms + 1 ms", bareGap + kGapAllowanceMs, bareGap);
    bench::Report(std::string("largest gap between port writes, ") + during, gap, "ms", target, gap <= bareGap + kGapAllowanceMs);
}

void ReportCpu(const char* label, const std::vector<double>& percents, const char* target, bool met)
{
    std::printf("  CPU of each run:");
    for (const double percent : percents)
        std::printf(" %.2f %%", percent);
    std::printf("\n");
    bench::Report(label, bench::Median(percents), "% of one core", target, met);
}

void ReportAlternation(const Alternation& figures)
{
    std::printf("real-time priority (SCHED_FIFO) for the bare loop: %s; threads running real-time while the window played: %d\n",
                figures.realTime ? "granted" : "refused", figures.realTimeThreads);
    std::printf("medians over runs:\n");
    for (const Kind* kind : {&figures.bare, &figures.steady, &figures.dialog, &figures.saving})
        kind->Print();
    std::printf("  the Save dialog held the window's thread %.0f ms, the save %.0f ms (medians)\n", bench::Median(figures.dialogMs),
                bench::Median(figures.saveMs));

    const double ratio = figures.steady.Median(&RunFigures::stepsPerSecond) / figures.bare.Median(&RunFigures::stepsPerSecond);
    bench::Report("steps per second at 1 ms, output thread / bare loop", ratio, "x", "at least 0.998x", ratio >= kStepsPerSecondTarget);
    ReportGap("playing", figures.steady, figures.bare);
    ReportGap("during a Save dialog", figures.dialog, figures.bare);
    ReportGap("during a 50M-step save", figures.saving, figures.bare);
    std::printf("  (for scale: the whole process with the bare loop running and the window idle, %.2f %% of one core)\n",
                bench::Median(figures.bareCpu));
    const double cpu = bench::Median(figures.playingCpu);
    ReportCpu("CPU of the whole process playing 50M steps at 1 ms", figures.playingCpu, "at most 5 %", cpu <= kFastCpuTarget);
}

void MeasureSlowCpu(const Subject& subject)
{
    std::vector<double> percents;
    for (int run = 0; run < kSlowRuns; ++run)
        percents.push_back(PlayRun(subject, kSlowInterval).cpuPercent);
    ReportCpu("CPU of the whole process playing 50M steps at 100 ms", percents, "under 1 %", bench::Median(percents) < kSlowCpuTarget);
}

// No verdict here: the bare loop runs while the window plays, so both meet the host's hiccups
// at the same moments. Read it beside a MISSED above, on a host whose hiccups come and go.
void CompareAtTheSameMoment(const Subject& subject)
{
    Kind bare{"bare timerfd loop", {}};
    Kind played{"output thread, playing", {}};
    for (int run = 0; run < kSameMomentRuns; ++run)
        bare.runs.push_back(RunBareLoop(kFastInterval, [&] { played.runs.push_back(PlayRun(subject, kFastInterval).figures); }).figures);
    std::printf("the same at the same moment, %d runs (no verdict):\n", kSameMomentRuns);
    bare.Print();
    played.Print();
    std::printf("  steps per second, output thread / bare loop: %.4fx\n",
                played.Median(&RunFigures::stepsPerSecond) / bare.Median(&RunFigures::stepsPerSecond));
}

void Run()
{
    const bench::TempFolder folder;
    const auto pattern = folder.File("random.r");
    if (!folder.IsUsable() || !bench::WriteRandomPattern(pattern, kPatternSteps)) {
        std::printf("no temporary pattern file\n");
        return;
    }
    if (!TimerFdStepTimer().IsUsable()) {
        std::printf("no timerfd on this system: nothing to compare with\n");
        return;
    }
    std::atomic<Clock::time_point> started;
    const auto makeTimer = [&started] { return std::make_unique<StartNotingTimer>(MakeSystemStepTimer(), started); };
    bench::PlayingWindow player(makeTimer, ExpectedSteps(kFastInterval, kRunLength) * 2 + 64);
    const auto loadStart = Clock::now();
    if (!player.Load(pattern)) {
        std::printf("the window did not load the pattern\n");
        return;
    }
    std::printf("50M-step random pattern loaded through the Load button in %.2f s\n", bench::SecondsSince(loadStart));
    std::printf("runs of %.0f s at 1 ms, %d rounds of: bare loop, output thread, thread with a Save dialog, thread with a save\n",
                std::chrono::duration<double>(kRunLength).count(), kRounds);
    std::fflush(stdout);

    const Subject subject{player, started};
    Alternation figures;
    for (int round = 0; round < kRounds; ++round)
        RunRound(subject, folder.File("saved.r"), figures);
    ReportAlternation(figures);
    MeasureSlowCpu(subject);
    CompareAtTheSameMoment(subject);
}

const bench::Register registered("playback", Run);

} // namespace
