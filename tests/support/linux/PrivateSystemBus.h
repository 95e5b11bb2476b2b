#pragma once
// A system bus of the test's own: a dbus-daemon with its own configuration on a socket
// in a temporary folder, which DBUS_SYSTEM_BUS_ADDRESS points at while it lives (a
// child forked meanwhile inherits it). Any user may connect and own names, so a test
// dropped to "nobody" can use it. StartRealtimeKit puts the broker's stand-in on it.

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

class PrivateSystemBus {
public:
    PrivateSystemBus()
    {
        char pattern[] = "/tmp/ravelon-bus-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        folder_ = pattern;
        ::chmod(folder_.c_str(), 0755);
        std::ofstream(folder_ + "/bus.conf") << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=)" << folder_ << R"(/socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";
        const std::string address = Start({"dbus-daemon", "--config-file=" + folder_ + "/bus.conf", "--nofork", "--print-address"}, daemon_);
        if (address.rfind("unix:", 0) != 0)
            return;
        if (const char* before = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"))
            before_ = before;
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
        ready_ = true;
    }
    ~PrivateSystemBus()
    {
        StopRealtimeKit();
        Stop(daemon_);
        if (ready_) {
            if (before_.empty())
                ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
            else
                ::setenv("DBUS_SYSTEM_BUS_ADDRESS", before_.c_str(), 1);
        }
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    bool IsReady() const { return ready_; }

    // The broker's stand-in with the given options; true once it owns its name.
    bool StartRealtimeKit(std::vector<std::string> options = {})
    {
        StopRealtimeKit();
        options.insert(options.begin(), RAVELON_REALTIMEKIT_STAND_IN);
        return Start(options, broker_) == "ready";
    }
    void StopRealtimeKit() { Stop(broker_); }

    // A file the stand-in may write its requests to, and the requests it holds.
    std::string LogPath() const { return folder_ + "/requests.log"; }
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::ifstream log(LogPath());
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

private:
    // Starts a program and returns the first line it writes: its word that it is ready.
    static std::string Start(const std::vector<std::string>& arguments, pid_t& pid)
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        if (spawned != 0) {
            pid = 0;
            ::close(pipe[0]);
            return {};
        }
        std::string line;
        char c = 0;
        while (::read(pipe[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(pipe[0]);
        return line;
    }
    static void Stop(pid_t& pid)
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = 0;
    }

    std::string folder_;
    std::string before_;
    pid_t daemon_ = 0;
    pid_t broker_ = 0;
    bool ready_ = false;
};
