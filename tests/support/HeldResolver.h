#pragma once
// A host-name resolver the test answers for, as a name server would, late: each lookup
// waits until the test gives the answer. Shared with the lookup's worker, which may
// still hold it as the test ends, so it is kept in a shared_ptr.

#include "playback/HostLookup.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class HeldResolver {
public:
    explicit HeldResolver(std::string host = "lights.invalid")
        : host_(std::move(host))
    {
    }

    HostLookup::Resolve Resolve()
    {
        return [this](const std::string& host) {
            std::unique_lock lock(mutex_);
            ++asked_;
            EXPECT_EQ(host, host_);
            answered_.wait(lock, [this] { return answer_.has_value(); });
            return answer_->empty() ? std::nullopt : std::optional<std::string>(*answer_);
        };
    }
    // For a resolver kept alive by the lookups that use it.
    static HostLookup::Resolve SharedResolve(const std::shared_ptr<HeldResolver>& resolver)
    {
        return [resolver](const std::string& host) { return resolver->Resolve()(host); };
    }
    // "" for a name that does not resolve.
    void Answer(std::string address)
    {
        {
            const std::lock_guard lock(mutex_);
            answer_ = std::move(address);
        }
        answered_.notify_all();
    }
    int Asked() const
    {
        const std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    const std::string host_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<std::string> answer_;
    int asked_ = 0;
};
