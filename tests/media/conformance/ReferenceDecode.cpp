#include "media/conformance/ReferenceDecode.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include "support/FfmpegFiles.h"

namespace {

// What ffprobe prints for `args` on `path`, line by line.
std::vector<std::string> probe(const std::string& path, const std::string& args) {
    const std::string command = "ffprobe -v error " + args + " " + FfmpegFiles::quote(path) + " </dev/null";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text = line;
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        lines.push_back(text);
    }
    pclose(pipe);
    return lines;
}

// The "key=value" fields of one line of ffprobe's compact output, after its section name.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    size_t from = line.find('|');
    while (from != std::string::npos) {
        const size_t to = line.find('|', from + 1);
        const std::string field = line.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
        if (const size_t at = field.find('='); at != std::string::npos) out[field.substr(0, at)] = field.substr(at + 1);
        from = to;
    }
    return out;
}

bool isNumber(const std::string& s) {
    return !s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-');
}

}  // namespace

ReferenceDecode::ReferenceDecode(const std::string& path) : firstSound(std::numeric_limits<double>::quiet_NaN()) {
    // One run of the tool for the streams and every frame of each, in the
    // order they are decoded; the streams come last.
    std::vector<std::map<std::string, std::string>> frames;
    std::map<std::string, std::string> video;
    std::string soundIndex;
    for (const std::string& line : probe(path, "-show_entries stream=index,codec_type,width,height,pix_fmt,color_space"
                                               ",color_range,start_time,duration:stream_tags=DURATION"
                                               ":stream_side_data=rotation:frame=stream_index,"
                                               "best_effort_timestamp_time,pkt_duration_time -of compact")) {
        if (line.rfind("frame|", 0) == 0) frames.push_back(fields(line));
        if (line.rfind("stream|", 0) != 0) continue;
        auto stream = fields(line);
        if (stream["codec_type"] == "video" && video.empty()) video = stream;
        if (stream["codec_type"] == "audio" && soundIndex.empty()) soundIndex = stream["index"];
    }
    const int storedWidth = std::atoi(video["width"].c_str());
    const int storedHeight = std::atoi(video["height"].c_str());
    if (storedWidth <= 0 || storedHeight <= 0) {
        error = "ffprobe finds no video in " + path;
        return;
    }
    // The display matrix turns counterclockwise; players turn the picture back.
    const int turn = ((-std::atoi(video["rotation"].c_str())) % 360 + 360) % 360;
    width = static_cast<uint32_t>(turn % 180 != 0 ? storedHeight : storedWidth);
    height = static_cast<uint32_t>(turn % 180 != 0 ? storedWidth : storedHeight);
    for (auto& frame : frames) {
        const std::string& time = frame["best_effort_timestamp_time"];
        if (frame["stream_index"] == video["index"]) {
            const std::string& duration = frame["pkt_duration_time"];
            // The decoder's last frame of packed B-frames (MPEG-4 in AVI) has
            // no time: it follows the one before.
            if (isNumber(time))
                times.push_back(std::strtod(time.c_str(), nullptr));
            else if (!times.empty())
                times.push_back(times.back() + (durations.back() > 0                ? durations.back()
                                                : times.size() > 1                  ? times.back() - times[times.size() - 2]
                                                                                    : 0.0));
            else
                continue;
            durations.push_back(isNumber(duration) ? std::strtod(duration.c_str(), nullptr) : 0.0);
        } else if (frame["stream_index"] == soundIndex && isNumber(time) && std::isnan(firstSound)) {
            firstSound = std::strtod(time.c_str(), nullptr);
        }
    }
    // A stream's length, or Matroska's tag of where the track ends counted from the file's 0.
    if (isNumber(video["duration"]))
        statedEnd = std::strtod(video["duration"].c_str(), nullptr) +
                    (isNumber(video["start_time"]) ? std::strtod(video["start_time"].c_str(), nullptr) : 0.0);
    if (const std::string& tag = video["tag:DURATION"]; tag.size() > 6) {
        int hours = 0, minutes = 0;
        double seconds = 0;
        if (std::sscanf(tag.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) == 3)
            statedEnd = hours * 3600.0 + minutes * 60.0 + seconds;
    }

    // Converted as the reader converts: bilinear, with the matrix the stream
    // names, or when it names none BT.709 from 720 stored lines on and BT.601
    // below (the tool's own choice would be BT.601 throughout).
    const std::string& space = video["color_space"];
    const bool named = !space.empty() && space != "unknown" && space != "reserved";
    std::string convert = "scale=flags=bilinear";
    if (!named && storedHeight >= 720) convert += ":in_color_matrix=bt709";
    std::string filters = convert;
    std::string input;
    // A turned picture whose chroma planes do not turn as they are (4:2:2)
    // is widened first, each chroma sample to the pixels it covers, and its
    // levels as they are; the tool would interpolate the chroma.
    const std::string& format = video["pix_fmt"];
    const bool squareChroma = format.find("422") == std::string::npos && format.find("411") == std::string::npos &&
                              format.find("440") == std::string::npos;
    if (turn != 0 && !squareChroma) {
        const bool full = video["color_range"] == "pc" || format.rfind("yuvj", 0) == 0;
        const bool deep = format.find("10") != std::string::npos || format.find("12") != std::string::npos;
        input = "-autorotate 0";
        filters = std::string("scale=flags=neighbor:in_range=tv:out_range=tv,format=") +
                  (deep ? "yuv444p16le" : "yuv444p") + "," +
                  (turn == 90 ? "transpose=clock" : turn == 270 ? "transpose=cclock" : "hflip,vflip") + "," + convert +
                  (full ? ":in_range=pc" : ":in_range=tv");
    }
    const std::string rawPath = FfmpegFiles::instance().decodeToFile(
        path, "-map 0:v:0 -fps_mode passthrough -sws_flags bilinear -vf " + filters + " -pix_fmt bgr0 -f rawvideo",
        input);
    if (rawPath.empty()) {
        error = "ffmpeg does not decode " + path;
        return;
    }
    raw_.open(rawPath, std::ios::binary | std::ios::ate);
    frameBytes_ = static_cast<size_t>(width) * height * 4;
    const auto bytes = static_cast<size_t>(raw_.tellg());
    if (bytes != frameBytes_ * times.size())
        error = "ffmpeg decodes " + std::to_string(bytes / frameBytes_) + " frames of " + std::to_string(width) + "x" +
                std::to_string(height) + ", ffprobe lists " + std::to_string(times.size());
}

const uint8_t* ReferenceDecode::frame(size_t i) {
    if (i >= times.size() || !raw_) return nullptr;
    if (i != cachedIndex_) {
        cached_.resize(frameBytes_);
        raw_.seekg(static_cast<std::streamoff>(i * frameBytes_));
        raw_.read(reinterpret_cast<char*>(cached_.data()), static_cast<std::streamsize>(frameBytes_));
        if (!raw_) return nullptr;
        cachedIndex_ = i;
    }
    return cached_.data();
}
