#include "window/NetworkOutputs.h"

#include "playback/NetworkOutputUrl.h"
#include "playback/PortAdvice.h"
#include "playback/PortFailures.h"
#include "window/NetworkOutputForm.h"

#include <algorithm>

NetworkOutputs::NetworkOutputs(WindowView& view, PortOpener flashTo)
    : view_(view)
    , flashTo_(std::move(flashTo))
{
}

void NetworkOutputs::Use(NetworkSettings settings, Saver save)
{
    settings_ = std::move(settings);
    save_ = std::move(save);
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
    if (!values)
        return std::nullopt;
    const ParsedNetworkOutput parsed = NetworkOutputFromForm(*values);
    if (!parsed.address)
        return std::nullopt;
    if (std::find(settings_.outputs.begin(), settings_.outputs.end(), *parsed.address) == settings_.outputs.end()) {
        settings_.outputs.push_back(*parsed.address);
        Save();
    }
    return parsed.address;
}

std::optional<NetworkAddress> NetworkOutputs::Remove()
{
    if (settings_.outputs.empty())
        return std::nullopt;
    Form form;
    form.title = "Remove network output";
    FormField which{FormField::Kind::Choice, "Output", NetworkOutputName(settings_.outputs.front()), {}};
    for (const NetworkAddress& output : settings_.outputs)
        which.choices.push_back(NetworkOutputName(output));
    form.fields.push_back(std::move(which));
    form.check = [](const Form::Values&, Form::Press) { return std::string(); };
    const std::optional<Form::Values> values = view_.AskForm(form);
    if (!values || values->empty())
        return std::nullopt;
    const auto removed = std::find_if(settings_.outputs.begin(), settings_.outputs.end(),
                                      [&](const NetworkAddress& output) { return NetworkOutputName(output) == values->front(); });
    if (removed == settings_.outputs.end())
        return std::nullopt;
    const NetworkAddress output = *removed;
    settings_.outputs.erase(removed);
    Save();
    return output;
}

void NetworkOutputs::Save()
{
    if (const std::string why = save_(settings_); !why.empty())
        view_.Warn("The network outputs could not be saved for the next run: " + view_.DisplayText(why));
}

std::string NetworkOutputs::Flash(const NetworkAddress& output)
{
    const std::shared_ptr<PortWriter> writer = flashTo_(output);
    static_cast<void>(writer->Open([] { return true; }));
    if (writer->Write(0xFF) == PortState::Written)
        return "The eight channels were sent lit.";
    return view_.DisplayText(DescribePortFailure(NetworkOutputName(output), writer->Device(),
                                                 PortAdvice(PortAddress(output), writer->Device(), writer->LastError())));
}
