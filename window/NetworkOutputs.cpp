#include "window/NetworkOutputs.h"

#include "playback/NetworkOutputUrl.h"
#include "playback/PortAdvice.h"
#include "playback/PortFailures.h"
#include "window/NetworkOutputForm.h"

#include <algorithm>

namespace {

// The Remove form's choices: each output by its name, or by its whole line where two
// share a name (they differ only in level or rate), so the choice names one output.
std::vector<std::string> ChoiceNames(const std::vector<NetworkAddress>& outputs)
{
    std::vector<std::string> names;
    for (const NetworkAddress& output : outputs)
        names.push_back(NetworkOutputName(output));
    std::vector<std::string> choices = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (std::count(names.begin(), names.end(), names[i]) > 1)
            choices[i] = NetworkOutputUrl(outputs[i]);
    }
    return choices;
}

} // namespace

NetworkOutputs::NetworkOutputs(WindowView& view, PortOpener flashTo, HeldWriter heldWriter)
    : view_(view)
    , flashTo_(std::move(flashTo))
    , heldWriter_(std::move(heldWriter))
{
}

void NetworkOutputs::Use(NetworkSettings settings, Saver save)
{
    fileSettings_ = std::move(settings);
    settings_ = fileSettings_;
    unsaved_.clear();
    save_ = std::move(save);
}

void NetworkOutputs::Refresh()
{
    // A save that failed before is tried again; its reason was told then.
    static_cast<void>(Save());
}

std::optional<NetworkAddress> NetworkOutputs::Add()
{
    NetworkAddress shown;
    if (!settings_.outputs.empty()) {
        // A second controller is most often set up as the first.
        shown = settings_.outputs.back();
        shown.host.clear();
    }
    const Form form = NetworkOutputForm(shown, [this](const NetworkAddress& output) { return Flash(output); });
    const std::optional<Form::Values> values = view_.AskForm(form);
    // The form is closed: its flash lets go of the controller.
    flashWriter_.reset();
    if (!values)
        return std::nullopt;
    const ParsedNetworkOutput parsed = NetworkOutputFromForm(*values);
    if (!parsed.address)
        return std::nullopt;
    unsaved_.push_back({NetworkOutputChange::Kind::Add, *parsed.address});
    if (const std::string why = Save(); !why.empty())
        view_.Warn("The network outputs could not be saved for the next run: " + view_.DisplayText(why));
    return parsed.address;
}

std::optional<NetworkAddress> NetworkOutputs::Remove()
{
    if (settings_.outputs.empty())
        return std::nullopt;
    const std::vector<std::string> choices = ChoiceNames(settings_.outputs);
    Form form;
    form.title = "Remove network output";
    form.fields.push_back({FormField::Kind::Choice, "Output", choices.front(), choices});
    form.check = [](const Form::Values&, Form::Press) { return std::string(); };
    const std::optional<Form::Values> values = view_.AskForm(form);
    if (!values || values->empty())
        return std::nullopt;
    const auto chosen = std::find(choices.begin(), choices.end(), values->front());
    if (chosen == choices.end())
        return std::nullopt;
    const NetworkAddress output = settings_.outputs[static_cast<std::size_t>(chosen - choices.begin())];
    unsaved_.push_back({NetworkOutputChange::Kind::Remove, output});
    if (const std::string why = Save(); !why.empty())
        view_.Warn("The network outputs could not be saved for the next run: " + view_.DisplayText(why));
    return output;
}

std::string NetworkOutputs::Save()
{
    if (!save_) {
        ApplyNetworkOutputChanges(fileSettings_.outputs, unsaved_);
        unsaved_.clear();
        settings_ = fileSettings_;
        return {};
    }
    SavedNetworkSettings saved = save_(unsaved_);
    if (saved.problem.empty()) {
        fileSettings_ = std::move(saved.settings);
        unsaved_.clear();
    }
    // Kept or not, this window goes on with its changes.
    settings_ = fileSettings_;
    ApplyNetworkOutputChanges(settings_.outputs, unsaved_);
    return saved.problem;
}

std::string NetworkOutputs::Flash(const NetworkAddress& output)
{
    std::shared_ptr<PortWriter> writer = heldWriter_ ? heldWriter_(output) : nullptr;
    if (!writer) {
        if (!flashWriter_ || !(flashAddress_ == output)) {
            // The old writer goes first, ending its stream before the new one's begins.
            flashWriter_.reset();
            flashWriter_ = flashTo_(output);
            flashAddress_ = output;
        }
        writer = flashWriter_;
    }
    if (writer->Flash(0xFF, kFlashHold) != PortState::Unavailable)
        return "The eight channels were sent lit.";
    return view_.DisplayText(DescribePortFailure(NetworkOutputName(output), writer->Device(),
                                                 PortAdvice(PortAddress(output), writer->Device(), writer->LastError())));
}
