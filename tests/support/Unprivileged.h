#pragma once
// Runs part of a test as a user without privileges, whose file permissions apply
// to it: in a child process that drops to "nobody" when the tests run as root (as
// CI does), or as the tests' own user otherwise. The child reports through
// GoogleTest as usual and its failures fail the parent's test.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivileged {

// The conventional ids of "nobody" and its group.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

// The user the child will run as, so the parent can hand it the files it should own.
inline uid_t User()
{
    return ::geteuid() == 0 ? kNobody : ::geteuid();
}
inline gid_t Group()
{
    return ::geteuid() == 0 ? kNoGroup : ::getegid();
}

// Hands a file or folder to User(); false where this system has no such user (a
// container that maps no "nobody"), in which case the test is skipped.
inline bool GiveToUser(const char* path)
{
    return ::chown(path, User(), Group()) == 0;
}

// What the child's exit status means beyond 0 (passed) and 1 (failed).
inline constexpr int kCannotDrop = 77;

enum class Outcome { Passed, Failed, CannotDrop };

// In a child: becomes User(), or leaves with kCannotDrop.
inline void BecomeUser()
{
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
        ::_exit(kCannotDrop);
}

// Runs `body` in a child, as User() where `asUser` says so and as this process's user
// otherwise, and returns its answer; nothing where the child could not become User().
// For what only a fresh process shows, or what must not touch this one.
inline std::optional<std::string> Ask(bool asUser, const std::function<std::string()>& body)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        if (asUser)
            BecomeUser();
        const std::string answer = body();
        for (std::size_t sent = 0; sent < answer.size();) {
            const ssize_t count = ::write(ends[1], answer.data() + sent, answer.size() - sent);
            if (count <= 0)
                ::_exit(1);
            sent += static_cast<std::size_t>(count);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(count));
    ::close(ends[0]);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0) {
    }
    if (child < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop))
        return std::nullopt;
    return answer;
}

// Runs `body` in a child as User(). The caller skips its test on CannotDrop.
inline Outcome Run(const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return Outcome::Failed;
    if (child == 0) {
        BecomeUser();
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return Outcome::Passed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop)
        return Outcome::CannotDrop;
    return Outcome::Failed;
}

// For a test body: runs `body` unprivileged, skipping where that cannot be done.
#define RUN_UNPRIVILEGED(body)                                                               \
    do {                                                                                     \
        const auto outcome = unprivileged::Run(body);                                        \
        if (outcome == unprivileged::Outcome::CannotDrop)                                    \
            GTEST_SKIP() << "cannot drop to an unprivileged user here";                      \
        EXPECT_EQ(outcome, unprivileged::Outcome::Passed) << "the unprivileged part failed"; \
    } while (false)

} // namespace unprivileged
