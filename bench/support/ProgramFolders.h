#pragma once
// What the command-line benches that start the whole program share: the
// shipped files of the release build beside the program, and a data folder
// of their own (default settings, nothing of the user's touched), removed
// when the run ends.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/FileName.h"
#include "core/TextConvert.h"

namespace Bench {

class ProgramFolders {
public:
    // prefix: the data folder's name before its six random characters.
    explicit ProgramFolders(const char* prefix) {
        namespace fs = std::filesystem;
        const fs::path program = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "velmo2";
        System::FileName::resetVariableList(System::utf8ToWide(program.string()));
        std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return;
        }
        data_ = pattern;
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
    }
    ~ProgramFolders() {
        std::error_code ignored;
        if (!data_.empty()) std::filesystem::remove_all(data_, ignored);
    }
    ProgramFolders(const ProgramFolders&) = delete;
    ProgramFolders& operator=(const ProgramFolders&) = delete;

    // False when the data folder could not be made.
    bool ready() const { return !data_.empty(); }

private:
    std::string data_;
};

}  // namespace Bench
