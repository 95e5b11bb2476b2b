#pragma once
// A folder of its own for each test, gone with it; names in it as the program takes them
// (UTF-8 on Windows).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

inline std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

struct ScratchFolder {
    ScratchFolder()
        : path(std::filesystem::temp_directory_path() /
               ("ravelon-window-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // `name` is UTF-8 (Name's need not be), and may hold folders, which are made.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = At(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return Utf8(file);
    }
    // Joined as text, so that a name that is not UTF-8 goes through as it is.
    std::string Name(const std::string& name) const { return Utf8(path / "") + name; }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(At(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path At(const std::string& name) const
    {
        return path / std::filesystem::path(std::u8string(name.begin(), name.end()));
    }

    std::filesystem::path path;
};
