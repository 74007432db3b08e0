#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The key frames of the video files open for reading, by path, as their
// readers found them: where a read that starts anew decodes one frame, and how
// far past them a frame costs the decoding of every reference frame between.
// A player that has fallen behind asks it (through the image cache) where to
// go on, so that it reads on through a group of pictures or starts at a key
// frame instead of deep inside the next group.
namespace Media {

class KeyFrameIndex {
public:
    using Frames = std::vector<int32_t>;  // frame numbers, ascending

    // A reader tells the key frames of its file; the file's index before is
    // replaced. Returns what was stored, for withdraw.
    static std::shared_ptr<const Frames> publish(const std::wstring& path, Frames frames);
    // The reader that published `frames` is closing: forgotten unless another
    // reader of the file has published since.
    static void withdraw(const std::wstring& path, const std::shared_ptr<const Frames>& frames);
    // Null when no reader of the file has told its key frames.
    static std::shared_ptr<const Frames> find(const std::wstring& path);
};

}  // namespace Media
