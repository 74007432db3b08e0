#pragma once
// Files of the kinds people have, made by the ffmpeg tool, read through the
// media source reader frame by frame and compared with the tool's own decode:
// every frame in order, in steps as a player skips, and by jumps; each
// picture, the number of frames and each frame's time.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

// How far a colour byte of the reader's picture may lie from the tool's.
struct Tolerance {
    int colour = 0;
    const char* why = "the same decoder and the same conversion";
};

struct FileKind {
    const char* name;  // of the file made; its extension the container
    // ffmpeg's arguments that make it; "{source}" stands for the path of the
    // file made first from sourceArgs, when sourceName names one.
    std::string args;
    const char* sourceName = nullptr;
    std::string sourceArgs = {};
    bool piped = false;  // written to a pipe: no length, no index
    Tolerance tolerance = {};
    // A fault of the reader this kind still shows: the case is skipped,
    // saying so, until it is mended.
    const char* knownFault = nullptr;
};

// The moving test pattern of `size` at `rate` frames a second for `seconds`;
// `source` "testsrc" for odd sizes, which "testsrc2" rounds down to even.
std::string pattern(const std::string& size, const std::string& rate, double seconds,
                    const char* source = "testsrc2");
// A tone a tenth of a second shorter than `seconds`, as a second input.
std::string tone(double seconds, int rate = 48000);

// A copy of the file `source` made from `args` that players show turned by `degrees` clockwise.
FileKind turned(const char* name, const char* source, const std::string& args, int degrees);

class FileConformance : public testing::TestWithParam<FileKind> {
protected:
    static void check(const FileKind& kind);
};

// A case is named by its file in messages.
void PrintTo(const FileKind& kind, std::ostream* out);

// The case's name in test names: the file name with its dots and dashes as underscores.
std::string kindName(const testing::TestParamInfo<FileKind>& info);
