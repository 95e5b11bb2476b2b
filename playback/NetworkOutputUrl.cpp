/*
 * Reads a network output's settings from a URL, writes them back as one and makes a short name for
 * display. ParseNetworkOutput cuts the text from left to right into scheme, host, port, universe
 * and options, and stops at the first part it cannot read. The filled address then goes through
 * NetworkAddressProblem, which holds the rules for the host and the ranges of universe, start,
 * level and rate; the port's range is checked while parsing. NetworkOutputUrl and
 * NetworkOutputName share HostAndPort and check nothing themselves.
 */
#include "playback/NetworkOutputUrl.h"

#include "playback/ArtDmxPacket.h"
#include "playback/ChannelSlots.h"
#include "playback/E131Packet.h"

#include <charconv>

namespace {

constexpr std::string_view kE131Scheme = "e131://";
constexpr std::string_view kArtNetScheme = "artnet://";

std::optional<int> Number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it cannot use, so the end must be reached
    // too: "12a" is refused, as are "+5" and a number too big for int. "-3" passes and is left to
    // the range checks.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

ParsedNetworkOutput Refused(std::string problem)
{
    return ParsedNetworkOutput{std::nullopt, std::move(problem)};
}

// "start=3" into the address; the problem, or "".
std::string TakeOption(std::string_view option, NetworkAddress& address)
{
    // Without "=", the whole option becomes the key and the value stays empty: "start" alone is
    // told it needs a number, "foo" that it is unknown.
    const std::size_t equals = option.find('=');
    const std::string_view key = option.substr(0, equals);
    const std::optional<int> value = equals == std::string_view::npos ? std::nullopt : Number(option.substr(equals + 1));
    int* field = key == "start" ? &address.start : key == "level" ? &address.level : key == "rate" ? &address.rate : nullptr;
    if (field == nullptr)
        return "Unknown setting \"" + std::string(key) + "\": the settings are start, level and rate.";
    if (!value)
        return "The " + std::string(key) + " must be a whole number.";
    *field = *value;
    return {};
}

} // namespace

ParsedNetworkOutput ParseNetworkOutput(std::string_view url)
{
    NetworkAddress address;
    // The scheme must come off first, or its own slashes would be taken for the one before the
    // universe.
    if (url.starts_with(kE131Scheme)) {
        address.protocol = NetworkProtocol::E131;
        url.remove_prefix(kE131Scheme.size());
    } else if (url.starts_with(kArtNetScheme)) {
        address.protocol = NetworkProtocol::ArtNet;
        url.remove_prefix(kArtNetScheme.size());
    } else {
        return Refused("A network output starts with e131:// or artnet://.");
    }

    const std::size_t slash = url.find('/');
    if (slash == std::string_view::npos)
        return Refused("The universe is missing: e131://HOST/UNIVERSE.");
    std::string_view hostAndPort = url.substr(0, slash);
    std::string_view rest = url.substr(slash + 1);
    // "user:pass@host" would otherwise read as a host with a port that is no number.
    if (hostAndPort.find('@') != std::string_view::npos)
        return Refused("A controller takes no user name or password: give only its host, as e131://HOST/UNIVERSE.");

    std::string_view portText;
    if (hostAndPort.starts_with('[')) {
        const std::size_t close = hostAndPort.find(']');
        if (close == std::string_view::npos)
            return Refused("An IPv6 address needs its closing bracket.");
        // The host is kept without its brackets: "[::1]:6454" gives "::1" and the port text
        // "6454".
        address.host = std::string(hostAndPort.substr(1, close - 1));
        const std::string_view after = hostAndPort.substr(close + 1);
        if (!after.empty() && !after.starts_with(':'))
            return Refused("Only a port may follow the host.");
        portText = after.empty() ? std::string_view{} : after.substr(1);
        if (after == ":")
            return Refused("The port must be a whole number from 1 to 65535.");
    } else {
        // The first colon ends the host, so an IPv6 address must come in brackets: a bare "::1"
        // would leave an empty host and ":1" as its port, which is refused.
        const std::size_t colon = hostAndPort.find(':');
        address.host = std::string(hostAndPort.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = hostAndPort.substr(colon + 1);
            if (portText.empty())
                return Refused("The port must be a whole number from 1 to 65535.");
        }
    }
    // With no port given, address.port keeps its initial value. A written 0 is refused, since
    // HostAndPort reads 0 as no port of its own.
    if (!portText.empty()) {
        const std::optional<int> port = Number(portText);
        if (!port || *port < 1 || *port > 65535)
            return Refused("The port must be a whole number from 1 to 65535.");
        address.port = static_cast<std::uint16_t>(*port);
    }

    const std::size_t question = rest.find('?');
    // With no "?", substr takes the whole rest. Anything else after the number, such as a second
    // slash, makes it no number.
    const std::optional<int> universe = Number(rest.substr(0, question));
    if (!universe)
        return Refused("The universe must be a whole number.");
    address.universe = *universe;
    if (question != std::string_view::npos) {
        std::string_view options = rest.substr(question + 1);
        // Options may come in any order; a repeated one overwrites the earlier value. A closing
        // "&" is accepted, but "&&" leaves an empty option, refused as an unknown setting.
        while (!options.empty()) {
            const std::size_t amp = options.find('&');
            if (std::string problem = TakeOption(options.substr(0, amp), address); !problem.empty())
                return Refused(std::move(problem));
            options = amp == std::string_view::npos ? std::string_view{} : options.substr(amp + 1);
        }
    }
    // Checked once everything is in, so settings the URL left out are held to the same ranges as
    // those it gave.
    if (std::string problem = NetworkAddressProblem(address); !problem.empty())
        return Refused(std::move(problem));
    return ParsedNetworkOutput{address, {}};
}

namespace {

// The host, with its port where it is not the protocol's own; an IPv6 address in brackets
// then, so the port does not read as a part of it.
std::string HostAndPort(const NetworkAddress& address)
{
    // A colon in the host can only mean IPv6 here, as the port is held apart: "::1" with port 5000
    // becomes "[::1]:5000".
    const bool ipv6 = address.host.find(':') != std::string::npos;
    std::string text = ipv6 && address.port != 0 ? "[" + address.host + "]" : address.host;
    if (address.port != 0)
        text.append(":").append(std::to_string(address.port));
    return text;
}

} // namespace

std::string NetworkOutputUrl(const NetworkAddress& address)
{
    std::string url(address.protocol == NetworkProtocol::E131 ? kE131Scheme : kArtNetScheme);
    const bool ipv6 = address.host.find(':') != std::string::npos;
    // HostAndPort leaves a host without a port bare, which suits a name but not a URL:
    // ParseNetworkOutput would cut it at its first colon. So the brackets are added here.
    url.append(ipv6 && address.port == 0 ? "[" + address.host + "]" : HostAndPort(address));
    url.append("/").append(std::to_string(address.universe));
    // All three settings are written, even at their defaults, so reading the URL again does not
    // depend on what the defaults are.
    url.append("?start=").append(std::to_string(address.start));
    url.append("&level=").append(std::to_string(address.level));
    url.append("&rate=").append(std::to_string(address.rate));
    return url;
}

std::string NetworkOutputName(const NetworkAddress& address)
{
    std::string name = std::string(address.protocol == NetworkProtocol::E131 ? "E1.31 " : "Art-Net ") + HostAndPort(address) + " u"
                     + std::to_string(address.universe);
    if (address.start != kFirstStartChannel)
        name += " ch" + std::to_string(address.start);
    return name;
}

std::string NetworkAddressProblem(const NetworkAddress& address)
{
    // Returns the first problem found, or "" when there is none. The host is expected without
    // brackets, as ParseNetworkOutput stores it; colons are allowed for IPv6.
    if (address.host.empty())
        return "Type the controller's IP address or host name.";
    // What a URL line could not keep apart, nor a socket take.
    if (address.host.find_first_of(" /?#[]\t\r\n") != std::string::npos)
        return "The host may not contain spaces, slashes, brackets, \"?\" or \"#\".";
    // The range depends on the protocol: universe 0 is refused here but is a valid Art-Net port
    // address.
    if (address.protocol == NetworkProtocol::E131
        && (address.universe < kE131FirstUniverse || address.universe > kE131LastUniverse))
        return "An E1.31 universe is from 1 to 63999.";
    if (address.protocol == NetworkProtocol::ArtNet && (address.universe < 0 || address.universe > kArtNetLastPortAddress))
        return "An Art-Net port address is from 0 to 32767.";
    if (address.start < kFirstStartChannel || address.start > kLastStartChannel)
        return "The start channel is from 1 to 505, so that the eight channels fit in the universe.";
    if (address.level < 0 || address.level > 255)
        return "The level is from 0 to 255.";
    if (address.rate < 1 || address.rate > NetworkAddress::kMaxRate)
        return "The rate cap is from 1 to 1000 frames a second.";
    return {};
}
