/*
 * Runs the registered benches in registry order, all of them or just those named as arguments.
 */
#include "bench/Bench.h"

#include <QApplication>

#include <algorithm>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Must come before the name filter, which would take both arguments for bench names.
    if (argc == 3 && std::string(argv[1]) == "--show-once")
        return bench::ShowOnce(argv[2]);
    const std::vector<std::string> wanted(argv + 1, argv + argc);
    for (const auto& entry : bench::Registry()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), entry.name) == wanted.end())
            continue;
        std::printf("== %s\n", entry.name.c_str());
        // Keeps the heading ahead of anything a bench's child process might print.
        std::fflush(stdout);
        entry.run();
        std::printf("\n");
    }
    return 0;
}
