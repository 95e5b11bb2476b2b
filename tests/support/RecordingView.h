#pragma once
// A face for the window model that draws nothing: it remembers what the model
// showed and asked, and answers questions and file dialogs as the test chose.
// Everything but WakeFromOutputThread runs on the test's thread.

#include "window/WindowView.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <chrono>
#include <utility>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class RecordingView final : public WindowView {
public:
    // Answers.
    bool confirmAnswer = false;
    // Where set, answers each question in turn instead of confirmAnswer.
    std::function<bool()> answers;
    std::string openName;
    std::string saveName;
    int topRow = 1;
    CellRect selection{1, 1, 1, 1};
    // Plays the user's part in a form; by default the user cancels.
    std::function<std::optional<Form::Values>(const Form& form)> fillForm;

    // What the model did.
    ControlStates controls;
    int controlsShown = 0;
    std::vector<std::uint8_t> lamps;
    int interval = 0;
    std::string portHint;
    int portHintsShown = 0;
    std::vector<PortListEntry> portList;
    int chosenPort = -1;
    // Each example shown checked, -1 for none.
    std::vector<int> examplesShown;
    // Each problem shown, "" for each taken away.
    std::vector<std::string> portProblems;
    // What screen readers were told, in order.
    std::vector<std::string> announced;
    std::vector<int> scrolledTo;
    std::vector<int> repaintedRows;
    int stepsChanged = 0;
    int gridRepaints = 0;
    int gridRepaintsNow = 0;
    std::vector<std::string> folders;  // where each file dialog started
    std::vector<std::string> proposedNames;  // the name each Save dialog proposed
    std::vector<std::string> questions;
    std::vector<std::string> informed;
    std::vector<std::string> warnings;
    std::vector<FileWork> progress;
    std::vector<Form> forms;
    int beeps = 0;
    std::vector<std::string> terminal;
    int closes = 0;
    std::atomic<int> wakeUps{0};
    // Each wake-up the model asked for its recovery copy, and each unsaved state shown.
    std::vector<std::chrono::milliseconds> recoveryWakes;
    std::vector<std::pair<bool, std::string>> unsavedShown;
    // Each time the loudness strip was shown (true) or taken away.
    std::vector<bool> stripShown;
    // Runs inside Close, as a toolkit sends the close back to the window.
    std::function<void()> onClose;
    // Where set, a load or a save reports its progress in chunks of `workChunk` steps to
    // this, as a dialog that handles events between chunks would; false cancels.
    std::function<bool(std::int64_t done, std::int64_t total)> duringWork;
    std::size_t workChunk = 1;

    void ShowControls(const ControlStates& states) override
    {
        controls = states;
        ++controlsShown;
    }
    void ShowLamps(std::uint8_t stepByte) override { lamps.push_back(stepByte); }
    void ShowInterval(int milliseconds) override { interval = milliseconds; }
    void ShowPortHint(const std::string& hint) override
    {
        portHint = hint;
        ++portHintsShown;
    }
    void ShowPortList(const std::vector<PortListEntry>& entries, int chosen) override
    {
        portList = entries;
        chosenPort = chosen;
    }
    void ShowExample(int index) override { examplesShown.push_back(index); }
    void ShowPortProblem(const std::string& text) override { portProblems.push_back(text); }
    void Announce(const std::string& text) override { announced.push_back(text); }
    int GridTopRow() const override { return topRow; }
    void ScrollGridTo(int row) override
    {
        topRow = row;
        scrolledTo.push_back(row);
    }
    void StepsChanged() override { ++stepsChanged; }
    void RepaintGrid() override { ++gridRepaints; }
    void RepaintRows(std::initializer_list<int> rows) override { repaintedRows.insert(repaintedRows.end(), rows); }
    void RepaintGridNow() override { ++gridRepaintsNow; }
    CellRect GridSelection() const override { return selection; }
    std::string ChooseFileToOpen(const std::string& folder) override
    {
        folders.push_back(folder);
        return openName;
    }
    std::string ChooseFileToSave(const std::string& folder, const std::string& name) override
    {
        folders.push_back(folder);
        proposedNames.push_back(name);
        return saveName;
    }
    bool Confirm(const std::string& question) override
    {
        questions.push_back(question);
        return answers ? answers() : confirmAnswer;
    }
    void Inform(const std::string& text) override { informed.push_back(text); }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    std::unique_ptr<WorkProgress> ShowProgress(FileWork work) override
    {
        progress.push_back(work);
        if (!duringWork)
            return nullptr;
        struct Reporting final : WorkProgress {
            FileProgress report;
            const FileProgress& Progress() const override { return report; }
        };
        auto shown = std::make_unique<Reporting>();
        shown->report.chunkBytes = workChunk;
        shown->report.advanced = duringWork;
        return shown;
    }
    std::optional<Form::Values> AskForm(const Form& form) override
    {
        forms.push_back(form);
        return fillForm ? fillForm(form) : std::nullopt;
    }
    void Beep() override { ++beeps; }
    void TellTerminal(const std::string& line) override { terminal.push_back(line); }
    std::string DisplayText(const std::string& systemText) const override { return systemText; }
    void Close() override
    {
        ++closes;
        if (onClose)
            onClose();
    }
    void WakeFromOutputThread() override { wakeUps.fetch_add(1); }
    void WakeForRecoveryIn(std::chrono::milliseconds delay) override { recoveryWakes.push_back(delay); }
    void ShowUnsaved(bool unsaved, const std::string& pattern) override { unsavedShown.emplace_back(unsaved, pattern); }
    void ShowLoudnessStrip(bool shown) override { stripShown.push_back(shown); }
};
