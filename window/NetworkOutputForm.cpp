/*
 * Describes the dialog for one network output and converts between a NetworkAddress and the
 * strings of its fields. The form's check parses the values through NetworkOutputFromForm and
 * hands the result to the flash callback only when the action button was pressed. Parsing stops at
 * the first problem: numbers are read in field order, then NetworkAddressProblem judges the
 * finished address.
 */
#include "window/NetworkOutputForm.h"

#include <charconv>

namespace {

// Values are read by these positions, so the order here and in form.fields must change together.
enum FieldIndex : std::size_t { kProtocol, kHost, kUniverse, kStart, kLevel, kRate, kFieldCount };

std::optional<int> Number(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must reach the end of the text: "12a" stops at the "a" and is refused, as are "
    // 12", "+5" and a value too large for an int. "-5" is read, and its range is left to
    // NetworkAddressProblem.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

Form NetworkOutputForm(const NetworkAddress& shown, std::function<std::string(const NetworkAddress&)> flash)
{
    Form form;
    form.title = "Network output";
    form.fields = {
        {FormField::Kind::Choice, "Protocol", shown.protocol == NetworkProtocol::E131 ? kE131Choice : kArtNetChoice,
         {kE131Choice, kArtNetChoice}},
        {FormField::Kind::Text, "Controller's IP address or name", shown.host, {}},
        {FormField::Kind::Number, "Universe (Art-Net: port address)", std::to_string(shown.universe), {}},
        {FormField::Kind::Number, "Start channel", std::to_string(shown.start), {}},
        {FormField::Kind::Number, "Level of a lit channel", std::to_string(shown.level), {}},
        {FormField::Kind::Number, "Frames a second at most", std::to_string(shown.rate), {}},
    };
    form.action = "Test flash";
    form.check = [flash = std::move(flash)](const Form::Values& values, Form::Press press) -> std::string {
        const ParsedNetworkOutput parsed = NetworkOutputFromForm(values);
        if (!parsed.address)
            return parsed.problem;
        // On the action, whatever text the flash returns becomes the check's answer, so here a
        // non-empty string may report a success too.
        return press == Form::Press::Action ? flash(*parsed.address) : std::string();
    };
    return form;
}

ParsedNetworkOutput NetworkOutputFromForm(const Form::Values& values)
{
    if (values.size() != kFieldCount)
        return {std::nullopt, "The form is incomplete."};
    NetworkAddress address;
    address.protocol = values[kProtocol] == kArtNetChoice ? NetworkProtocol::ArtNet : NetworkProtocol::E131;
    address.host = values[kHost];
    // Spaces around what was typed or pasted are no part of it.
    address.host.erase(0, address.host.find_first_not_of(' '));
    // With nothing but spaces typed, the erase before has emptied the host; the search then gives
    // npos, npos + 1 wraps to 0, and erasing from 0 is valid on an empty string.
    address.host.erase(address.host.find_last_not_of(' ') + 1);
    const struct {
        FieldIndex index;
        int NetworkAddress::*field;
        const char* name;
    } numbers[] = {
        {kUniverse, &NetworkAddress::universe, "universe"},
        {kStart, &NetworkAddress::start, "start channel"},
        {kLevel, &NetworkAddress::level, "level"},
        {kRate, &NetworkAddress::rate, "rate cap"},
    };
    for (const auto& number : numbers) {
        const std::optional<int> value = Number(values[number.index]);
        if (!value)
            return {std::nullopt, std::string("The ") + number.name + " must be a whole number."};
        address.*number.field = *value;
    }
    if (std::string problem = NetworkAddressProblem(address); !problem.empty())
        return {std::nullopt, std::move(problem)};
    return {address, {}};
}

std::string DroppedStepsNote(const NetworkAddress& output, int intervalMs)
{
    // A step gets its own frame when it lasts at least 1000 / rate ms. At 40 frames a second, 25
    // ms gives 1000 and no note, while 24 ms gives 960 and the note. The product is taken in long
    // long so that it cannot overflow an int.
    if (static_cast<long long>(intervalMs) * output.rate >= 1000)
        return {};
    return "Steps are shorter than the network output's rate cap allows (" + std::to_string(output.rate)
         + " frames a second): some steps are not sent, and the controller shows the latest step of each frame.";
}
