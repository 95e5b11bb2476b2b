/*
 * Drives the real window from code for the benchmarks: it writes a random pattern, loads it
 * through the window's own handlers, and switches playing on and off. The constructor gives the
 * window a port factory that records writes and message boxes that answer themselves, then waits
 * until the window is on screen. Everything runs on the calling thread, which must process Qt
 * events for the window to react.
 */
#include "bench/PlayingWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QSlider>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <time.h>

namespace bench {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelon-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
}

TempFolder::~TempFolder()
{
    if (IsUsable()) {
        // With an error code, remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

double ProcessCpuSeconds()
{
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

void RunEventLoopFor(std::chrono::milliseconds length, const std::function<void()>& midway, std::chrono::milliseconds midwayAt)
{
    QEventLoop loop;
    // Both timers belong to `loop`, so neither can fire after this function returns. A `midway`
    // that runs past `length` delays the return until it is done.
    QTimer::singleShot(length, &loop, &QEventLoop::quit);
    if (midway)
        QTimer::singleShot(midwayAt, &loop, midway);
    loop.exec();
}

bool WriteRandomPattern(const std::filesystem::path& file, int steps)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::vector<char> chunk(1 << 20);
    std::uint32_t state = 2463534242u;
    for (int done = 0; done < steps && out;) {
        const int count = std::min(static_cast<int>(chunk.size()), steps - done);
        for (int i = 0; i < count; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            chunk[static_cast<std::size_t>(i)] = static_cast<char>(state >> 24);
        }
        out.write(chunk.data(), count);
        done += count;
    }
    // Closing flushes what is still buffered; a failure there shows only in the check after it.
    out.close();
    return static_cast<bool>(out);
}

PlayingWindow::PlayingWindow(Player::TimerFactory makeTimer, std::size_t writesPerRun)
    : writesPerRun_(writesPerRun)
{
    // Each opening makes a new port, so one run's writes never mix with the next. The lambda holds
    // `this`, so the object must stay where it was built.
    const auto openPort = [this](const PortAddress&) {
        port_ = std::make_shared<RecordingPort>();
        port_->Reserve(writesPerRun_);
        return port_;
    };
    window_ = std::make_unique<TLightF>(openPort, std::move(makeTimer));
    // A box would wait for a click nobody gives; the bench says what went wrong instead.
    const auto say = [](QWidget*, const QString& text) { std::printf("(window says: %s)\n", qPrintable(text)); };
    window_->Boxes.warn = say;
    window_->Boxes.inform = say;
    window_->Boxes.confirm = [](QWidget*, const QString&) { return MessageBoxes::Answer::Yes; };
    window_->Boxes.beep = [] {};
    window_->show();
    // Showing only asks for a window; events must be processed until it is really exposed.
    while (window_->windowHandle() == nullptr || !window_->windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
}

bool PlayingWindow::Load(const std::filesystem::path& file)
{
    window_->OpenDialog.choose = [file](QWidget*, const QString&, const QString&) { return QString::fromStdString(file.string()); };
    window_->LoadButClick();
    QApplication::processEvents();
    // The file holds one byte per step and row 0 is no step, so a full load gives as many rows
    // less one as the file has bytes.
    return static_cast<std::uintmax_t>(window_->Steps().RowCount() - 1) == std::filesystem::file_size(file);
}

void PlayingWindow::SetInterval(int milliseconds)
{
    window_->SpeedTrackBar->setValue(milliseconds);
}

void PlayingWindow::PressOn()
{
    // setChecked does not emit clicked, so the click handler is called by hand.
    window_->ONOFFBut->setChecked(true);
    window_->ONOFFButClick(true);
}

void PlayingWindow::PressOff()
{
    window_->ONOFFBut->setChecked(false);
    window_->ONOFFButClick(false);
}

} // namespace bench
