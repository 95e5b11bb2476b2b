#pragma once
// The network output of the last run, kept after it: its writer keeps the controller
// showing the last step until another port plays, the output is removed, or the
// window goes. Letting go ends the stream, so the controller lets go at once.

#include "playback/PortAddress.h"
#include "playback/PortWriter.h"

#include <functional>
#include <memory>

class HeldNetworkOutput {
public:
    using PortOpener = std::function<std::shared_ptr<PortWriter>(const PortAddress& address)>;

    // The writer a run on `address` plays to: the held one for the same output; otherwise
    // the held one goes and `open` makes a new one, held when it is a network output's.
    std::shared_ptr<PortWriter> WriterFor(const PortAddress& address, const PortOpener& open);
    bool Holding() const { return writer_ != nullptr; }
    // The output held; only while Holding.
    const NetworkAddress& Address() const { return address_; }
    bool Holds(const PortAddress& address) const { return Holding() && PortAddress(address_) == address; }
    // The held writer where it sends the stream `output` would: the same protocol, host,
    // port and universe, whatever the channels and level. None otherwise.
    std::shared_ptr<PortWriter> SameStream(const NetworkAddress& output) const;
    void LetGo() { writer_.reset(); }

private:
    std::shared_ptr<PortWriter> writer_;
    NetworkAddress address_;
};
