/*
 * Checks the AVI input against three kinds of file: exports of our own writer whose pixels and
 * samples follow a known pattern, copies of such files with a few bytes changed, and files made by
 * the ffmpeg tool, mostly compared with what that tool decodes. exported() writes a file once and
 * keeps its path, edited() patches chunks into a variant, openAvi() opens the result or gives
 * null, and expectFrame() and expectBlock() compare it with the pattern. Where decoding goes on
 * from the last frame read, the order of the reads is part of the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AviFixture.h"
#include "core/TextConvert.h"
#include "media/audio/AudioBlockBuffer.h"
#include "plugin/avi/AviFileInput.h"
#include "plugin/avi/AviFileReader.h"
#include "plugin/avi/AviFileSaveFile.h"
#include "plugin/GeneratedMedia.h"

namespace {

using namespace AviTest;
using Plugin::AviFileInput;
using Plugin::Avi::get32;
using Plugin::Avi::put32;

constexpr int32_t kFrames = 40;
constexpr uint32_t kWidth = 64, kHeight = 36;

// 40 frames at 30000/1001 with 48000 Hz sound are 1601.6 samples a frame, 64064 in all. An audio
// block is one second, so the sound fills block 0 and the first 16064 samples of block 1.
Plugin::ExportScene scene() {
    Plugin::ExportScene s;
    s.width = kWidth;
    s.height = kHeight;
    s.rate = 30000;
    s.scale = 1001;
    s.audioRate = 48000;
    s.lastFrame = kFrames - 1;
    return s;
}

// Our own export of the test frames, written once per kind.
const std::string& exported(const std::string& name, uint64_t split, const std::wstring& video = L"RGB24bit") {
    // Keyed by name alone: split and video count only on the first call for a name, so other
    // settings need another name. Whichever test asks first writes the file, so the tests do not
    // depend on their order.
    static std::map<std::string, std::string> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    const std::string path = TempFolder::instance().path(name);
    TestSource source(30000, 1001, 48000);
    Plugin::AviFileSaveFile job(System::utf8ToWide(path), scene(), &source, video, L"PCM16bit");
    // Has to be set before save(). A frame is 6912 bytes of picture and about 6406 of sound, so
    // the export holds about 530 KB and a size of 64 KiB makes the writer split it, which brings
    // in the OpenDML indexes.
    job.splitSize = split;
    job.save();
    return made[name] = path;
}

// A copy of the file after an edit of its bytes.
std::string edited(const std::string& from, const std::string& name,
                   const std::function<void(std::vector<uint8_t>&, const std::vector<Chunk>&)>& edit) {
    // The edit works on a copy that goes to a new path, so the exported file stays whole for the
    // other tests. The chunk list is taken before the edit: position is where a chunk's id stands,
    // with its size at +4 and its data at +8.
    auto bytes = readBytes(from);
    edit(bytes, chunks(bytes));
    const std::string path = TempFolder::instance().path(name);
    writeBytes(path, bytes);
    return path;
}

std::shared_ptr<AviFileInput> openAvi(const std::string& path) {
    auto file = std::make_shared<AviFileInput>();
    // A refused file becomes null, so callers can check refusal and success with one expression.
    if (!file->open(System::utf8ToWide(path))) return nullptr;
    return file;
}

// The frame read back equals test frame `frame` in its B, G, R bytes.
void expectFrame(AviFileInput& file, int32_t asked, int32_t frame) {
    // asked and frame differ where a number outside the file should give the first or the last
    // frame.
    const auto image = file.readVideo(asked);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with its
    // next read.
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, kWidth);
    ASSERT_EQ(image->height, kHeight);
    // Wrong bytes are counted and reported once, where a check for each could print 6912 failures.
    // The image has 4 bytes a pixel against 3 in the file, so the offset uses 4 * x and the fourth
    // byte is not compared.
    int wrong = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (uint32_t c = 0; c < 3; ++c)
                wrong += image->data()[y * image->pitch + 4 * x + c] != pixelByte(frame, x, y, c);
    EXPECT_EQ(wrong, 0) << "frame " << asked;
}

// Block `block` holds the test samples of that second, zero past the export.
void expectBlock(AviFileInput& file, int32_t block, int64_t total) {
    const auto audio = file.readAudio(block);
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->channels, 2);
    ASSERT_EQ(audio->samples, 48000);
    int wrong = 0;
    for (int32_t i = 0; i < 48000; ++i) {
        const int64_t s = int64_t{block} * 48000 + i;
        for (int c = 0; c < 2; ++c) {
            // A 16-bit value divided by 32768 is exact in a float, so the comparison needs no
            // tolerance. A block that runs past total still has to come back at full length,
            // filled up with zeros.
            const float want = s < total ? sample(s, c) / 32768.0f : 0.0f;
            wrong += audio->getChannel(c)[i] != want;
        }
    }
    EXPECT_EQ(wrong, 0) << "block " << block;
}

TEST(AviFileInputTest, ReadsOurFilesThroughEveryIndexWithTheSameFramesAndBlocks) {
    // The first sample of frame 40 is where frame 39 ends, which makes it the sample count of the
    // export: 40 × 1601.6 = 64064.
    const int64_t total = TestSource(30000, 1001, 48000).firstSample(kFrames);
    const std::string plain = exported("plain.avi", Plugin::AviFileSaveFile::kSplitSize);
    struct Case {
        const char* name;
        std::string path;
        AviFileInput::IndexKind kind;
    };
    const Case cases[] = {
        {"idx1 relative", plain, AviFileInput::IndexKind::kIdx1},
        {"idx1 absolute",
         edited(plain, "absolute.avi",
                [](std::vector<uint8_t>& b, const std::vector<Chunk>& all) {
                    const Chunk idx1 = find(all, Plugin::Avi::kIdx1).at(0);
                    // Offsets in idx1 may count from the list type, which stands 8 bytes into the
                    // LIST chunk, or from the start of the file. Adding this position turns the
                    // first kind into the second; the reader has to tell them apart by itself.
                    const uint64_t movi = find(all, Plugin::Avi::kMovi).at(0).position + 8;
                    for (uint32_t at = 0; at < idx1.size; at += 16) {
                        // An entry is 16 bytes: id, flags, offset, size. The first 8 skips the
                        // chunk header, the last one the id and flags.
                        uint8_t* e = &b[idx1.position + 8 + at + 8];
                        put32(e, static_cast<uint32_t>(get32(e) + movi));
                    }
                }),
         AviFileInput::IndexKind::kIdx1},
        {"OpenDML", exported("split.avi", 64 * 1024), AviFileInput::IndexKind::kOpenDml},
        {"movi scan",
         edited(plain, "scan.avi",
                [](std::vector<uint8_t>& b, const std::vector<Chunk>& all) {
                    // Renaming the index keeps the chunk sizes valid while hiding it, which leaves
                    // the reader to walk the movi list.
                    put32(&b[find(all, Plugin::Avi::kIdx1).at(0).position], Plugin::Avi::kJunk);
                }),
         AviFileInput::IndexKind::kMoviScan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = openAvi(c.path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->indexKind(), c.kind);
        const auto& info = file->info;
        EXPECT_EQ(info.flags, 3);
        EXPECT_EQ(info.frameCount, kFrames);
        EXPECT_EQ(info.width, static_cast<int32_t>(kWidth));
        EXPECT_EQ(info.height, static_cast<int32_t>(kHeight));
        EXPECT_EQ(info.rate, 30000u);
        EXPECT_EQ(info.scale, 1001u);
        EXPECT_EQ(info.videoFormat, 88);
        EXPECT_EQ(info.audioSampleCount, total);
        EXPECT_EQ(info.sampleRate, 48000);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.audioFormatTag, 1);
        for (const int32_t f : {0, 1, 17, 39}) expectFrame(*file, f, f);
        expectFrame(*file, 500, kFrames - 1);  // beyond the end: the last frame
        expectFrame(*file, -3, 0);
        // Block 0 is read again after block 1 to cover a seek back. Block 2 starts at sample
        // 96000, past all 64064, and is expected as silence, not as null.
        for (const int32_t b : {0, 1, 0, 2}) expectBlock(*file, b, total);  // block 1 runs past the end
    }
}

TEST(AviFileInputTest, ReadsEveryVideoTypeWeWrite) {
    struct Case {
        const wchar_t* type;
        int32_t format;
    };
    // Each type is paired with the pixel format its file should open as. The type also forms the
    // file name, which keeps the entries in exported() apart.
    for (const Case c :
         {Case{L"RGBA32bit", 87}, Case{L"YUY2", 107}, Case{L"RGBA64bit(PA64)", 11}, Case{L"RGBA64bit(HF64)", 10}}) {
        SCOPED_TRACE(System::wideToUtf8(c.type));
        const auto file = openAvi(exported(System::wideToUtf8(c.type) + ".avi", 1 << 30, c.type));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->info.videoFormat, c.format);
        const auto image = file->readVideo(5);
        ASSERT_TRUE(image);
        // The expected picture comes from the same kind of source as the export, rendered straight
        // to the format under test.
        TestSource source(30000, 1001, 48000);
        const auto want = source.renderVideo(5, c.format, true);
        // The comparison stops at the bytes that hold pixels, 2, 4 or 8 a pixel by format, since a
        // row may be padded up to its pitch. For format 107 that is 64 × 2 = 128 bytes a row.
        const uint32_t row = Media::ImageBuffer::getDefaultPitchSize(c.format, kWidth);
        int wrong = 0;
        for (uint32_t y = 0; y < kHeight; ++y)
            wrong += std::memcmp(image->data() + y * image->pitch, want->data() + y * want->pitch,
                                 std::min(row, kWidth * (c.format == 107  ? 2
                                                         : c.format == 87 ? 4
                                                                          : 8))) != 0;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(AviFileInputTest, RefusesFilesWhoseSizesRunPastTheirData) {
    const std::string plain = exported("plain.avi", Plugin::AviFileSaveFile::kSplitSize);
    const std::string split = exported("split.avi", 64 * 1024);
    using Edit = std::function<void(std::vector<uint8_t>&, const std::vector<Chunk>&)>;
    struct Case {
        const char* name;
        const std::string* from;
        Edit edit;
    };
    const auto strfOf = [](const std::vector<Chunk>& all, int n) { return find(all, Plugin::Avi::kStrf).at(n); };
    // In the bitmap header the width is at +4 and the height at +8, and its 40 bytes do not fit a
    // strf of 20. In strh, +20 is the scale, the divisor of the frame rate. In an index chunk +4
    // is the entry count; a standard index has its 64-bit base at +12, so 0x10000 written at +16
    // lands in the upper half and puts the base at 2^48 or beyond.
    const Case cases[] = {
        {"cut short", &plain, [](auto& b, auto&) { b.resize(b.size() / 2); }},
        {"RIFF size beyond the file", &plain, [](auto& b, auto&) { put32(&b[4], static_cast<uint32_t>(b.size())); }},
        {"video strf shorter than its header", &plain,
         [&](auto& b, auto& all) { put32(&b[strfOf(all, 0).position + 4], 20); }},
        {"zero width", &plain, [&](auto& b, auto& all) { put32(&b[strfOf(all, 0).position + 8 + 4], 0); }},
        {"zero height", &plain, [&](auto& b, auto& all) { put32(&b[strfOf(all, 0).position + 8 + 8], 0); }},
        {"zero frame rate", &plain,
         [](auto& b, auto& all) { put32(&b[find(all, Plugin::Avi::kStrh).at(0).position + 8 + 20], 0); }},
        {"video frame shorter than its picture", &plain,
         [](auto& b, auto& all) {
             const Chunk idx1 = find(all, Plugin::Avi::kIdx1).at(0);
             // The size field of the first entry, after id, flags and offset. A picture of 64 × 36
             // × 3 = 6912 bytes cannot come out of 100.
             put32(&b[idx1.position + 8 + 12], 100);
         }},
        {"idx1 entry beyond the file", &plain,
         [](auto& b, auto& all) {
             const Chunk idx1 = find(all, Plugin::Avi::kIdx1).at(0);
             // The offset of the fourth entry, set near 2 GiB in a file of about half a megabyte:
             // later entries have to be checked as well as the first.
             put32(&b[idx1.position + 8 + 16 * 3 + 8], 0x7FFFFFF0);
         }},
        {"super index count beyond its chunk", &split,
         [](auto& b, auto& all) { put32(&b[find(all, Plugin::Avi::kIndx).at(0).position + 8 + 4], 5000); }},
        {"standard index count beyond its chunk", &split,
         [](auto& b, auto& all) { put32(&b[find(all, Plugin::Avi::kVideoIndex).at(1).position + 8 + 4], 1u << 30); }},
        {"standard index base beyond the file", &split,
         [](auto& b, auto& all) { put32(&b[find(all, Plugin::Avi::kVideoIndex).at(0).position + 8 + 16], 0x10000); }},
        {"movi chunk beyond its list", &plain,
         [](auto& b, auto& all) {
             // The index is hidden first, so that the reader walks the movi list and meets the
             // oversized chunk on the way.
             put32(&b[find(all, Plugin::Avi::kIdx1).at(0).position], Plugin::Avi::kJunk);
             put32(&b[find(all, Plugin::Avi::kAudioChunk).at(0).position + 4], 0x7FFFFFF0);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refusal has to come from open() itself, before a frame is asked for. The counter gives
        // each variant its own file.
        EXPECT_FALSE(openAvi(edited(*c.from, "refused" + std::to_string(n++) + ".avi", c.edit)));
    }
}

TEST(AviFileInputTest, BrokenStreamsAreDroppedAndTheOtherStaysUsable) {
    const std::string plain = exported("plain.avi", Plugin::AviFileSaveFile::kSplitSize);
    struct Case {
        const char* name;
        int32_t offset;  // into the audio strh or strf
        bool header;
        uint32_t value;
    };
    // Offsets count from the chunk's data: in strh 20 is the scale and 44 the sample size, in strf
    // 2 is the channel count and 4 the sample rate.
    const Case cases[] = {
        {"sample size 0", 44, true, 0},
        {"scale 0", 20, true, 0},
        {"eight channels", 2, false, 8},
        {"a rate of a billion samples", 4, false, 1000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = openAvi(edited(plain, std::string("audio-") + c.name + ".avi", [&](auto& b, auto& all) {
            const Chunk chunk = find(all, c.header ? Plugin::Avi::kStrh : Plugin::Avi::kStrf).at(1);
            // The channel count is a 16-bit field right before the 32-bit sample rate, so a 32-bit
            // write at +2 would also clear the low half of the rate and break two fields at once.
            // The billion does not fit 16 bits and takes the 32-bit write.
            if (c.header)
                put32(&b[chunk.position + 8 + c.offset], c.value);
            else if (c.value > 0xFFFF)
                put32(&b[chunk.position + 8 + c.offset], c.value);
            else
                Plugin::Avi::put16(&b[chunk.position + 8 + c.offset], static_cast<uint16_t>(c.value));
        }));
        ASSERT_TRUE(file);
        // 1 is video alone, against 3 for both streams: a bad audio header costs the sound and
        // leaves the pictures readable.
        EXPECT_EQ(file->info.flags, 1);
        EXPECT_FALSE(file->readAudio(0));
        expectFrame(*file, 3, 3);
    }
}

TEST(AviFileInputTest, AudioSeeksUseTheExactStreamRate) {
    // A stream of 10000.5 samples a second: block k starts at floor(k × 10000.5),
    // where whole samples per second would drift by half a sample a block.
    const std::string plain = exported("plain.avi", Plugin::AviFileSaveFile::kSplitSize);
    const auto file = openAvi(edited(plain, "rate.avi", [](auto& b, auto& all) {
        const Chunk strh = find(all, Plugin::Avi::kStrh).at(1);
        // 80004 / 8 is 20001 / 2 unreduced, so the reader has to divide the two fields and cannot
        // take either one as the rate.
        put32(&b[strh.position + 8 + 20], 8);          // scale
        put32(&b[strh.position + 8 + 24], 4 * 20001);  // rate
    }));
    ASSERT_TRUE(file);
    // Block 6 starts at 6 × 10000.5 = 60003; a rate cut to 10000 would start it at 60000, 3
    // samples early. Index 1 of the other channel shows that the samples run on from there.
    for (const auto& [block, first] : {std::pair{1, 10000}, std::pair{2, 20001}, std::pair{6, 60003}}) {
        const auto audio = file->readAudio(block);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->getChannel(0)[0], sample(first, 0) / 32768.0f) << block;
        EXPECT_EQ(audio->getChannel(1)[1], sample(first + 1, 1) / 32768.0f) << block;
    }
}

TEST(AviFileInputTest, ReadsFilesOfTheFfmpegToolAsFfmpegDecodesThem) {
    auto& media = GeneratedMedia::instance();
    const std::string path = media.make("tool.avi",
                                        "-f lavfi -i testsrc=size=96x54:rate=25:duration=2 -f lavfi -i "
                                        "sine=frequency=440:sample_rate=44100:duration=2 -c:v rawvideo -pix_fmt bgr24 "
                                        "-c:a pcm_s16le -ac 2");
    ASSERT_FALSE(path.empty());
    const std::string frames = (media.folder() / "tool.bgr").string();
    const std::string samples = (media.folder() / "tool.pcm").string();
    // One ffmpeg call writes both references: 24-bit pictures packed one after another, and
    // interleaved 16-bit stereo sound.
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + path + "' -f rawvideo -pix_fmt bgr24 '" + frames +
                           "' -f s16le -ac 2 '" + samples + "'")
                              .c_str()),
              0);
    const auto want = readBytes(frames);
    const auto pcm = readBytes(samples);
    const auto file = openAvi(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->info.flags, 3);
    EXPECT_EQ(file->info.rate * 1.0 / file->info.scale, 25.0);
    const size_t frameBytes = 96 * 54 * 3;
    // At 96 × 54 × 3 = 15552 bytes a frame, this has to hold before the loop below, which indexes
    // want by frame number.
    ASSERT_EQ(want.size(), frameBytes * file->info.frameCount);
    for (const int32_t f : {0, 1, 24, file->info.frameCount - 1}) {
        const auto image = file->readVideo(f);
        ASSERT_TRUE(image);
        int wrong = 0;
        for (uint32_t y = 0; y < 54; ++y)
            for (uint32_t x = 0; x < 96; ++x)
                for (uint32_t c = 0; c < 3; ++c)
                    wrong += image->data()[y * image->pitch + 4 * x + c] != want[f * frameBytes + (y * 96 + x) * 3 + c];
        EXPECT_EQ(wrong, 0) << "frame " << f;
    }
    EXPECT_EQ(file->info.sampleRate, 44100);
    EXPECT_EQ(file->info.audioSampleCount, static_cast<int64_t>(pcm.size() / 4));
    for (const int32_t block : {0, 1}) {
        const auto audio = file->readAudio(block);
        ASSERT_TRUE(audio);
        int wrong = 0;
        for (int32_t i = 0; i < 44100; ++i) {
            const size_t at = (size_t{static_cast<uint32_t>(block)} * 44100 + i) * 4;
            int16_t v = 0;
            // The sound may end before the block does; from there the reference stays 0, the
            // silence the reader has to fill in. A stereo pair takes 4 bytes, of which the left
            // value is compared.
            if (at + 2 <= pcm.size()) std::memcpy(&v, &pcm[at], 2);
            wrong += audio->getChannel(0)[i] != v / 32768.0f;
        }
        EXPECT_EQ(wrong, 0) << "block " << block;
    }
}

// Mono 16-bit PCM is common in files of other programs; its blocks read as
// mono float equal to the samples ffmpeg decodes.
TEST(AviFileInputTest, MonoSixteenBitSoundReads) {
    auto& media = GeneratedMedia::instance();
    const std::string path = media.make("mono.avi",
                                        "-f lavfi -i testsrc=size=32x18:rate=25:duration=1 -f lavfi -i "
                                        "sine=frequency=440:sample_rate=8000:duration=1 -c:v rawvideo -pix_fmt bgr24 "
                                        "-c:a pcm_s16le -ac 1");
    ASSERT_FALSE(path.empty());
    const std::string samples = (media.folder() / "mono.pcm").string();
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + path + "' -f s16le -ac 1 '" + samples + "'").c_str()),
              0);
    const auto pcm = readBytes(samples);
    const auto file = openAvi(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->info.channels, 1);
    const auto audio = file->readAudio(0);
    ASSERT_TRUE(audio);
    int wrong = 0;
    // One second at 8000 Hz is a single block, and with one channel a sample takes 2 bytes, so
    // sample i stands at 2 * i.
    for (size_t i = 0; i < 8000; ++i) {
        int16_t v = 0;
        if (2 * i + 2 <= pcm.size()) std::memcpy(&v, &pcm[2 * i], 2);
        wrong += audio->getChannel(0)[i] != v / 32768.0f;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(AviFileInputTest, CompressedStreamsDecodeThroughTheDecompressors) {
    auto& media = GeneratedMedia::instance();
    const std::string path = media.make("mjpeg.avi",
                                        "-f lavfi -i testsrc=size=64x48:rate=10:duration=2 -f lavfi -i "
                                        "sine=frequency=440:sample_rate=22050:duration=2 -c:v mjpeg -q:v 3 -g 5 "
                                        "-c:a adpcm_ms -ac 2");
    ASSERT_FALSE(path.empty());
    const auto file = openAvi(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->info.flags, 3);
    EXPECT_EQ(file->info.frameCount, 20);
    const auto image = file->readVideo(7);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 64u);
    {
        // The stream is stored as ADPCM, but info describes the sound after decompression, 16-bit
        // PCM.
        EXPECT_EQ(file->info.audioFormatTag, 1);
        EXPECT_EQ(file->info.bitsPerSample, 16);
        const auto a = file->readAudio(0);
        ASSERT_TRUE(a);
        // The compression is lossy, so the test asks for a level clearly above silence and not for
        // exact samples.
        float peak = 0;
        for (int32_t i = 0; i < a->samples; ++i) peak = std::max(peak, std::abs(a->getChannel(0)[i]));
        EXPECT_GT(peak, 0.05f);
    }
}

// Lossless codecs that keep their tables in the private data after the
// bitmap header in strf: the frames read equal ffmpeg's decode of the file,
// read in order and after a jump back.
TEST(AviFileInputTest, LosslessCodecsDecodeWithTheirPrivateData) {
    const struct Case {
        const char* name;
        const char* args;
    } cases[] = {
        {"utvideo-yuv420.avi", "-c:v utvideo -pix_fmt yuv420p"},
        {"utvideo-rgb.avi", "-c:v utvideo -pix_fmt gbrp"},
        {"utvideo-yuv422.avi", "-c:v utvideo -pix_fmt yuv422p"},
        {"ffv1.avi", "-c:v ffv1 -pix_fmt yuv420p"},
        {"ffv1-slices.avi", "-c:v ffv1 -level 3 -slices 4 -pix_fmt yuv420p"},
        {"huffyuv.avi", "-c:v huffyuv -pix_fmt yuv422p"},
        {"huffyuv-rgb.avi", "-c:v huffyuv -pix_fmt rgb24"},
        {"ffvhuff.avi", "-c:v ffvhuff -pix_fmt yuv420p"},
    };
    auto& media = GeneratedMedia::instance();
    constexpr uint32_t W = 96, H = 54;
    // Hides the file-level kFrames of 40: these clips hold 10 frames, one second at 10 fps.
    constexpr int32_t kFrames = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = media.make(
            c.name, "-f lavfi -i testsrc2=size=96x54:rate=10:duration=1 " + std::string(c.args));
        ASSERT_FALSE(path.empty()) << "ffmpeg could not make the file";
        const auto file = openAvi(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->info.flags & Plugin::InputFile::kVideo) << "the video decodes";
        ASSERT_EQ(file->info.frameCount, kFrames);
        // The video may come out as YUY2 or as 4-byte RGB depending on the stream, so ffmpeg is
        // asked for the matching layout.
        const bool yuy2 = file->info.videoFormat == Media::PixelFormat::kYuy2;
        const std::string raw = (media.folder() / (std::string(c.name) + ".raw")).string();
        ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + path + "' -f rawvideo -pix_fmt " +
                               (yuy2 ? "yuyv422" : "bgra") + " '" + raw + "'")
                                  .c_str()),
                  0);
        const auto want = readBytes(raw);
        const size_t row = yuy2 ? W * 2 : W * 4;
        ASSERT_EQ(want.size(), row * H * kFrames);
        // Three frames in turn, a jump ahead to the last one, then a jump back.
        for (const int32_t f : {0, 1, 2, 9, 3}) {
            const auto image = file->readVideo(f);
            ASSERT_TRUE(image) << "frame " << f;
            ASSERT_EQ(image->width, W);
            double squares = 0;
            size_t count = 0;
            for (uint32_t y = 0; y < H; ++y)
                for (size_t x = 0; x < row; ++x) {
                    if (!yuy2 && x % 4 == 3) continue;  // alpha
                    const double d = double(image->data()[y * image->pitch + x]) - want[f * row * H + y * row + x];
                    squares += d * d;
                    ++count;
                }
            const double mse = squares / double(count);
            // Equal pictures have an error of 0, which the formula cannot divide by, and count as
            // 99. The limit of 25 dB allows a mean squared error of about 206, since converting
            // chroma between layouts need not give identical bytes.
            const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
            EXPECT_GE(psnr, 25) << "frame " << f;
        }
    }
}

// Lossless RGB streams reach the program as RGB, byte for byte the pixels
// ffmpeg decodes, and their alpha with them; not through 4:2:2 YUV.
TEST(AviFileInputTest, LosslessRgbStreamsReadExactly) {
    const struct Case {
        const char* name;
        const char* args;
        bool alpha;
    } cases[] = {
        {"ulrg.avi", "-c:v utvideo -pix_fmt gbrp", false},
        {"ulra.avi", "-c:v utvideo -pix_fmt gbrap", true},
        {"magicyuv-rgb.avi", "-c:v magicyuv -pix_fmt gbrp", false},
        {"magicyuv-rgba.avi", "-c:v magicyuv -pix_fmt gbrap", true},
        {"huffyuv-rgb24.avi", "-c:v huffyuv -pix_fmt rgb24", false},
        {"ffvhuff-bgra.avi", "-c:v ffvhuff -pix_fmt bgra", true},
        // FFV1 names its pixel format only in its frames.
        {"ffv1-bgr0.avi", "-c:v ffv1 -pix_fmt bgr0", false},
        {"ffv1-bgr0-level3.avi", "-c:v ffv1 -level 3 -slices 4 -pix_fmt bgr0", false},
        {"ffv1-bgra.avi", "-c:v ffv1 -pix_fmt bgra", true},
    };
    auto& media = GeneratedMedia::instance();
    constexpr uint32_t W = 96, H = 54;
    constexpr int32_t kFrames = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Half-transparent, so that an alpha lost on the way shows.
        const std::string path = media.make(c.name,
                                            "-f lavfi -i testsrc2=size=96x54:rate=10:duration=1,format=rgba,"
                                            "colorchannelmixer=aa=0.5 " +
                                                std::string(c.args));
        ASSERT_FALSE(path.empty()) << "ffmpeg could not make the file";
        const auto file = openAvi(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->info.flags & Plugin::InputFile::kVideo) << "the video decodes";
        ASSERT_EQ(file->info.frameCount, kFrames);
        // The alpha flag decides the expected format. Without alpha the fourth byte of a pixel
        // carries no picture, so the loop below leaves it out.
        EXPECT_EQ(file->info.videoFormat,
                  c.alpha ? Media::PixelFormat::kB8G8R8A8Unorm : Media::PixelFormat::kB8G8R8X8Unorm);
        const std::string raw = (media.folder() / (std::string(c.name) + ".bgra")).string();
        ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + path + "' -f rawvideo -pix_fmt bgra '" + raw + "'")
                                  .c_str()),
                  0);
        const auto want = readBytes(raw);
        const size_t row = W * 4;
        ASSERT_EQ(want.size(), row * H * kFrames);
        for (int32_t f = 0; f < kFrames; ++f) {
            const auto image = file->readVideo(f);
            ASSERT_TRUE(image) << "frame " << f;
            ASSERT_EQ(image->width, W);
            size_t wrong = 0;
            for (uint32_t y = 0; y < H; ++y)
                for (size_t x = 0; x < row; ++x)
                    if (c.alpha || x % 4 != 3)
                        wrong += image->data()[y * image->pitch + x] != want[f * row * H + y * row + x];
            EXPECT_EQ(wrong, 0u) << "frame " << f;
        }
    }
}

TEST(AviFileInputTest, DecodingStartsAtAKeyFrameUnlessTheFrameFollowsTheLastOne) {
    // Without idx1 the movi scan takes every "dc" chunk for a frame that is not
    // a key frame, so a jump decodes from frame 0.
    auto& media = GeneratedMedia::instance();
    const std::string path =
        media.make("mjpeg-only.avi", "-f lavfi -i testsrc=size=32x32:rate=10:duration=2 -c:v mjpeg");
    ASSERT_FALSE(path.empty());
    const auto scanned = edited(path, "mjpeg-scan.avi", [](auto& b, auto& all) {
        put32(&b[find(all, Plugin::Avi::kIdx1).at(0).position], Plugin::Avi::kJunk);
    });
    struct Step {
        int32_t frame;
        int32_t decoded;
    };
    // The steps share one open file, so each count depends on the frame read before. Frame 9
    // decodes 0 to 9, ten frames; 10 goes on with one; 5 lies behind 11, so decoding starts again
    // at 0 and takes six.
    const Step steps[] = {{9, 10}, {10, 1}, {11, 1},   {5, 6},
                          {6, 1},  {0, 1},  {500, 19}, {-2, 1}};  // 500 is frame 19, decoded on from frame 1
    const auto file = openAvi(scanned);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->indexKind(), AviFileInput::IndexKind::kMoviScan);
    for (const Step& s : steps) {
        ASSERT_TRUE(file->readVideo(s.frame)) << s.frame;
        EXPECT_EQ(file->lastDecodeCount(), s.decoded) << s.frame;
    }
    // With idx1 every frame is a key frame: any jump decodes one.
    const auto indexed = openAvi(path);
    ASSERT_TRUE(indexed);
    // None of these follows the frame before it, so a count of 1 is owed to the key frame and not
    // to going on from the last read.
    for (const int32_t f : {9, 3, 15}) {
        ASSERT_TRUE(indexed->readVideo(f));
        EXPECT_EQ(indexed->lastDecodeCount(), 1) << f;
    }
}

// A stream of key frames read frame after frame is decoded ahead on workers;
// every frame read so, and after each jump, is the one a read of that frame
// alone gives, byte for byte, read from the file once.
TEST(AviFileInputTest, KeyFramesReadInTurnAreDecodedAheadAsTheyDecodeAlone) {
    auto& media = GeneratedMedia::instance();
    const std::string path =
        media.make("utvideo-ahead.avi", "-f lavfi -i testsrc2=size=96x54:rate=10:duration=3 -c:v utvideo");
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the file";
    std::vector<std::vector<uint8_t>> alone;
    {
        const auto file = openAvi(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->info.frameCount, 30);
        for (int32_t f = 29; f >= 0; --f) {  // backwards: never one frame after the last
            const auto image = file->readVideo(f);
            ASSERT_TRUE(image) << f;
            // Frames arrive from 29 down to 0, so inserting at the front leaves frame f at
            // alone[f]. The bytes are copied out because the image and the file go out of scope
            // before the second reading.
            alone.insert(alone.begin(), std::vector<uint8_t>(image->data(), image->data() + image->usedSize()));
        }
    }
    // The runs in turn bring in decoding ahead, and the jumps to 5, 2 and 20 then ask for
    // something other than the next frame. The last run ends at frame 29, where nothing is left to
    // decode ahead.
    std::vector<int32_t> reads;
    for (int32_t f = 0; f < 15; ++f) reads.push_back(f);
    for (int32_t f = 5; f < 10; ++f) reads.push_back(f);  // back, and on again
    reads.push_back(2);
    for (int32_t f = 20; f < 30; ++f) reads.push_back(f);  // ahead, to the end
    const auto file = openAvi(path);
    ASSERT_TRUE(file);
    for (const int32_t f : reads) {
        const auto image = file->readVideo(f);
        ASSERT_TRUE(image) << f;
        // A frame decoded ahead still has to count as one, the same as a frame decoded when it is
        // asked for.
        EXPECT_EQ(file->lastDecodeCount(), 1) << f;
        EXPECT_TRUE(std::vector<uint8_t>(image->data(), image->data() + image->usedSize()) == alone[f]) << f;
    }
}

TEST(AviFileReaderTest, OpensOnlyAviFiles) {
    Plugin::AviFileReader reader;
    EXPECT_EQ(reader.name, L"AVI/AVI2 File Reader");
    EXPECT_TRUE(reader.open(System::utf8ToWide(exported("plain.avi", Plugin::AviFileSaveFile::kSplitSize))));
    // A WAV file is a RIFF file too, so the first four bytes are not enough to tell an AVI file
    // by.
    const std::string wav = GeneratedMedia::instance().make("tone.wav", "-f lavfi -i sine=duration=0.1");
    EXPECT_FALSE(reader.open(System::utf8ToWide(wav)));
    EXPECT_FALSE(reader.open(L"/no/such/file.avi"));
}

}  // namespace
