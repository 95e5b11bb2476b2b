/*
 * Starts all the commands before waiting for any, then gathers their exit codes in the order
 * given, so a failed start still fills its place.
 */
#include "support/ChildProcesses.h"

#include <chrono>
#include <thread>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

std::vector<int> RunTogether(const std::vector<std::vector<std::string>>& commands)
{
    std::vector<pid_t> children;
    for (const std::vector<std::string>& command : commands) {
        std::vector<char*> arguments;
        for (const std::string& argument : command)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        pid_t child = -1;
        if (::posix_spawn(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0)
            child = -1;
        children.push_back(child);
    }
    std::vector<int> codes;
    // One deadline for all: if the first child takes 119 seconds, the second has about one left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (const pid_t child : children) {
        int status = 0;
        pid_t ended = 0;
        while (child > 0 && (ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The blocking wait reaps the killed child; `ended` stays 0, so its code below is -1.
        if (child > 0 && ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        // A child ended by a signal has no exit code and also gives -1.
        codes.push_back(child > 0 && ended == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
}
