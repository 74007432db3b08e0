#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The names of the process's threads as the system shows them (cut to 15
// bytes); a thread that ends while they are listed may be left out.
inline std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) names.push_back(name);
    }
    return names;
}
