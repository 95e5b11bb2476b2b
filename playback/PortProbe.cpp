/*
 * Probes the parallel ports one after another, each on its own thread, so a hanging device costs
 * the caller no more than the patience given.
 */
#include "playback/PortProbe.h"

#include <future>
#include <memory>
#include <thread>

PortReport ProbeWithPatience(std::string_view portName, std::string_view device, std::function<PortReport()> probe,
                             std::chrono::milliseconds patience)
{
    // Shared with the thread, which may outlive this call when the device hangs.
    auto answer = std::make_shared<std::promise<PortReport>>();
    std::future<PortReport> report = answer->get_future();
    // Detached, since joining would wait for the very hang this avoids; an answer after the
    // timeout is dropped with the promise.
    std::thread([answer, probe = std::move(probe)] { answer->set_value(probe()); }).detach();
    if (report.wait_for(patience) == std::future_status::ready)
        return report.get();
    // The default of usable, false, stands for a port that stayed silent.
    PortReport silent;
    silent.port = portName;
    silent.device = device;
    silent.reason = "the device did not answer within " + std::to_string(patience.count())
                    + " ms: another program or driver may hold the port";
    return silent;
}

std::vector<PortReport> ProbeParallelPorts()
{
    std::vector<PortReport> reports;
    for (const ParallelAddress port : kParallelPorts) {
        // The waits add up: three silent ports take about 1.5 seconds.
        reports.push_back(
            ProbeWithPatience(port.Name(), PortDevice(port), [port] { return ProbePort(port); }, std::chrono::milliseconds(500)));
    }
    return reports;
}
