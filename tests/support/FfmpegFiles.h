#pragma once
// Media files made by the ffmpeg command-line tool, in the forms cameras, phones
// and other programs write, and the tool's own decode of them as references.
// Each file is made once per test program run, in one temporary folder that
// goes with the program.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class FfmpegFiles {
public:
    static FfmpegFiles& instance() {
        static FfmpegFiles files;
        return files;
    }

    // The file `name` made by `ffmpeg -v error -y <args> <file>`; empty when ffmpeg failed.
    std::string make(const std::string& name, const std::string& args) {
        return makeOnce(name, [&](const std::string& path) { return args + " " + quote(path); });
    }

    // The file `name` as ffmpeg writes it to a pipe, `args` naming the format
    // (`-f matroska`): a writer that cannot go back writes no length and no index.
    std::string makePiped(const std::string& name, const std::string& args) {
        return makeOnce(name, [&](const std::string& path) { return args + " pipe:1 > " + quote(path); });
    }

    // What ffmpeg decodes from `path`, output options `args` (such as "-f f32le"), as raw bytes.
    std::vector<uint8_t> decode(const std::string& path, const std::string& args) {
        const std::string out = decodeToFile(path, args);
        if (out.empty()) return {};
        std::ifstream in(out, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(out);
        return bytes;
    }

    // The same decode left in a file of the folder, for decodes too large to
    // hold at once, `inputArgs` before the input; empty when ffmpeg failed.
    std::string decodeToFile(const std::string& path, const std::string& args, const std::string& inputArgs = "") {
        const std::string out = (dir / ("decoded-" + std::to_string(decodes++) + ".raw")).string();
        return run(inputArgs + " -i " + quote(path) + " " + args + " " + quote(out)) ? out : std::string();
    }

    const std::filesystem::path& folder() const { return dir; }

    // `s` as one word of a shell command.
    static std::string quote(const std::string& s) {
        std::string q = "'";
        for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    FfmpegFiles(const FfmpegFiles&) = delete;
    FfmpegFiles& operator=(const FfmpegFiles&) = delete;

private:
    FfmpegFiles() {
        char pattern[] = "/tmp/velmo-ffmpeg-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
        dir = pattern;
    }
    ~FfmpegFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Single-threaded so that encodes come out the same on every machine.
    static bool run(const std::string& args) {
        const std::string command = "ffmpeg -nostdin -v error -y -threads 1 " + args + " </dev/null";
        return std::system(command.c_str()) == 0;
    }

    // Runs ffmpeg with the arguments `command` gives for the file's path, once per name.
    template <typename Command>
    std::string makeOnce(const std::string& name, Command command) {
        if (auto it = made.find(name); it != made.end()) return it->second;
        const std::string path = (dir / name).string();
        made[name] = run(command(path)) ? path : std::string();
        return made[name];
    }

    std::filesystem::path dir;
    std::map<std::string, std::string> made;
    int decodes = 0;
};
