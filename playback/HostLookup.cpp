#include "playback/HostLookup.h"

#include "playback/HostNames.h"

#include <mutex>
#include <thread>

struct HostLookup::Shared {
    mutable std::mutex mutex;
    Result result;  // guarded by mutex
};

HostLookup::HostLookup(std::string host, Resolve resolve)
    : host_(std::move(host))
    , resolve_(std::move(resolve))
    , shared_(std::make_shared<Shared>())
{
    if (IsNumericHost(host_))
        shared_->result = Result{State::Found, host_};
    else
        Start();
}

HostLookup::Result HostLookup::Current() const
{
    const std::lock_guard lock(shared_->mutex);
    return shared_->result;
}

void HostLookup::Retry()
{
    {
        const std::lock_guard lock(shared_->mutex);
        // One lookup at a time: a pending one answers for both.
        if (shared_->result.state != State::NotFound)
            return;
        shared_->result = Result{};
    }
    Start();
}

void HostLookup::Start()
{
    // Detached: a name server that never answers holds up only this worker.
    std::thread([shared = shared_, resolve = resolve_, host = host_] {
        const std::optional<std::string> address = resolve(host);
        const std::lock_guard lock(shared->mutex);
        shared->result = address ? Result{State::Found, *address} : Result{State::NotFound, {}};
    }).detach();
}
