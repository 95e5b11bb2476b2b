#pragma once
// The real main window, shown offscreen, with a recording port, a clock the
// test ticks, and message boxes and file dialogs that the test answers.

#include "support/ManualClock.h"
#include "support/RecordingPort.h"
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
        auto ownedPort = std::make_unique<RecordingPort>();
        auto ownedClock = std::make_unique<ManualClock>();
        port = ownedPort.get();
        clock = ownedClock.get();
        window = std::make_unique<TLightF>(std::move(ownedPort), std::move(ownedClock));
        window->Boxes.beep = [this] { ++beeps; };
        window->Boxes.confirm = [this](QWidget*, const QString& question) {
            questions.push_back(question);
            return answer;
        };
        window->Boxes.inform = [this](QWidget*, const QString& text) { informed.push_back(text); };
        window->Boxes.warn = [this](QWidget*, const QString& text) { warnings.push_back(text); };
        window->OpenDialog.choose = [this](QWidget*, const QString&) { return openName; };
        window->SaveDialog.choose = [this](QWidget*, const QString&) { return saveName; };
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

    RecordingPort* port = nullptr;
    ManualClock* clock = nullptr;
    std::unique_ptr<TLightF> window;
    int beeps = 0;
    MessageBoxes::Answer answer = MessageBoxes::Answer::No;
    std::vector<QString> questions;
    std::vector<QString> informed;
    std::vector<QString> warnings;
    QString openName;
    QString saveName;
};
