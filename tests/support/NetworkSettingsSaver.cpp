// A window's saves, as a process of its own: adds COUNT outputs to the settings file in
// FOLDER one save at a time (10.TAG.0.1 to 10.TAG.0.COUNT), as a user adding them one
// by one would. Exits 0, or 1 where a save failed or lost an output this process added
// before. Two of these at once are two windows saving into one file.

#include "window/StartingSettings.h"

#include <algorithm>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string folder = argv[1];
    const std::string tag = argv[2];
    const int count = std::stoi(argv[3]);
    const StartingSettings starting = LoadStartingSettings([&folder](std::string& where) {
        where = folder;
        return 0;
    });
    std::vector<NetworkAddress> mine;
    for (int i = 1; i <= count; ++i) {
        mine.push_back(NetworkAddress{NetworkProtocol::E131, "10." + tag + ".0." + std::to_string(i), 0, 1, 1, 255, 40});
        const SavedNetworkSettings saved = starting.save({{NetworkOutputChange::Kind::Add, mine.back()}});
        if (!saved.problem.empty()) {
            std::fprintf(stderr, "save %d: %s\n", i, saved.problem.c_str());
            return 1;
        }
        for (const NetworkAddress& output : mine) {
            if (std::find(saved.settings.outputs.begin(), saved.settings.outputs.end(), output) == saved.settings.outputs.end()) {
                std::fprintf(stderr, "save %d lost %s\n", i, output.host.c_str());
                return 1;
            }
        }
    }
    return 0;
}
