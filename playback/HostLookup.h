#pragma once
// The address of the host a network output sends to, looked up on a worker thread of
// its own: a lookup may ask a name server and take seconds, and neither the window nor
// the output thread may wait for it. A numeric address is taken at once.
//
// Ownership: the worker shares the lookup's state with this object and writes its
// result once, under the state's mutex; a worker held up by a slow name server keeps
// that state alive and finishes alone, after this object may be gone.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class HostLookup {
public:
    // Blocking: the host's address in numeric form, or nothing. LookUpHost by default;
    // tests give their own, so no test asks a name server.
    using Resolve = std::function<std::optional<std::string>(const std::string& host)>;

    enum class State { Pending, Found, NotFound };
    struct Result {
        State state = State::Pending;
        std::string address;  // numeric, when Found
    };

    // Starts the lookup, unless the host is numeric.
    HostLookup(std::string host, Resolve resolve);

    Result Current() const;
    // Looks the name up again after it was not found; does nothing otherwise.
    void Retry();

private:
    struct Shared;
    void Start();

    std::string host_;
    Resolve resolve_;
    std::shared_ptr<Shared> shared_;
};
