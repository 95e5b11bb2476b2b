#pragma once
// The real main window, shown offscreen, with a recording port, a step timer the
// test fires, and message boxes and file dialogs that the test answers.

#include "support/Eventually.h"
#include "support/FakeDevices.h"
#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"
#include "ui/PortBox.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture()
    {
        QApplication::setApplicationName(QStringLiteral("Korbisa"));
        const auto openPort = [this](const PortAddress& address) -> std::shared_ptr<PortWriter> {
            openedPorts.push_back(address);
            if (portInUse)
                return portInUse;
            return port;
        };
        window = std::make_unique<TLightF>(openPort, ManualStepTimer::Factory(timer));
        window->Boxes.beep = [this] { ++beeps; };
        window->Boxes.confirm = [this](QWidget*, const QString& question) {
            questions.push_back(question);
            return answer;
        };
        window->Boxes.inform = [this](QWidget*, const QString& text) { informed.push_back(text); };
        window->Boxes.warn = [this](QWidget*, const QString& text) { warnings.push_back(text); };
        window->OpenDialog.choose = [this](QWidget*, const QString&, const QString& folder) {
            dialogFolders.push_back(folder);
            return openName;
        };
        window->SaveDialog.choose = [this](QWidget*, const QString&, const QString& folder) {
            dialogFolders.push_back(folder);
            return saveName;
        };
        // A form (the network output's dialog) is cancelled unless a test answers it.
        window->FormDialogs = [this](QWidget*, const Form& form) {
            forms.push_back(form.title);
            return std::optional<Form::Values>();
        };
        // Shared with the port list's worker, which may still be looking when the test ends.
        window->LPTBox->findDevices = [present = devices] { return present->Present(); };
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    StringGrid& grid() const { return *window->Grid; }
    QWidget* viewport() const { return window->Grid->viewport(); }

    QPoint CellCentre(int column, int row) const { return grid().CellBounds(column, row).center(); }

    void Click(int column, int row, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(viewport(), button, modifiers, CellCentre(column, row));
    }

    void Drag(int fromColumn, int fromRow, int toColumn, int toRow)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, CellCentre(fromColumn, fromRow));
        QMouseEvent move(QEvent::MouseMove, CellCentre(toColumn, toRow), viewport()->mapToGlobal(CellCentre(toColumn, toRow)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, CellCentre(toColumn, toRow));
    }

    static void Press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

    std::string Cell(int column, int row) const { return window->Steps().Cells(column, row); }

    // One step falls due while playing; back once the output thread has played it and
    // the window has caught up, as it does when the thread wakes it.
    void Tick()
    {
        if (!window->Timer->IsRunning())
            return;
        const auto played = window->Timer->StepsPlayed();
        timer->Fire();
        ASSERT_TRUE(Eventually([&] { return window->Timer->StepsPlayed() > played; }));
        window->TimerTimer();
    }

    std::shared_ptr<FakeDevices> devices = std::make_shared<FakeDevices>();
    std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>();
    // When set, the port every run plays to instead.
    std::shared_ptr<PortWriter> portInUse;
    std::vector<PortAddress> openedPorts;
    std::shared_ptr<ManualStepTimer> timer;
    std::unique_ptr<TLightF> window;
    int beeps = 0;
    MessageBoxes::Answer answer = MessageBoxes::Answer::No;
    std::vector<QString> questions;
    std::vector<QString> informed;
    std::vector<QString> warnings;
    // The title of each form the window asked to fill in.
    std::vector<std::string> forms;
    // The folder each file dialog started in, in order.
    std::vector<QString> dialogFolders;
    QString openName;
    QString saveName;
};
