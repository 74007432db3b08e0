/*
 * Passes word of an interrupted export from one process to a later one through small UTF-8 text
 * files. One side writes two lines, the export's path and the kept name; the other finds such
 * files by pattern, turns each into a message and deletes it. Failures that are caught go to the
 * log, since both entry points are noexcept.
 */
#include "plugin/CutShortExport.h"

#include <algorithm>
#include <exception>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "platform/os/SystemInfo.h"

namespace Plugin {
namespace {

constexpr const char* kScope = "Plugin::CutShortExport";

std::wstring message(const wchar_t* text) {
    return Translate::translated(Translate::TranslateService::Table::Message, text);
}

}  // namespace

void CutShortExport::record(const std::wstring& path, const std::wstring& keptAs) noexcept {
    try {
        // The process id in the name keeps processes running at the same time from overwriting
        // each other's record.
        const std::wstring file = System::FileName::getExpandedPath(
            (L"%AppData%/export-cut-short." + std::to_wstring(Platform::os::currentProcessId()) + L".txt").c_str());
        const std::string text = System::wideToUtf8(path) + "\n" + System::wideToUtf8(keptAs) + "\n";
        System::File::createDirectory(System::FileName::getDirectory(file));
        System::File out;
        out.open(file, System::File::kWrite);
        out.write(text.data(), static_cast<int32_t>(text.size()));
        out.close();
    } catch (const std::exception& e) {
        System::Log::error(kScope, "%s", e.what());
    } catch (...) {
        System::Log::error(kScope, "the cut-short export could not be recorded");
    }
}

std::vector<std::wstring> CutShortExport::takeAll() noexcept {
    std::vector<std::wstring> told;
    try {
        for (const System::File::FileEntry& entry :
             System::findFilesByPattern(System::FileName::getExpandedPath(kFiles))) {
            try {
                System::File in;
                in.open(entry.name, System::File::kRead);
                // A path and a name: a record larger than that is none of ours.
                constexpr int64_t kLimit = 64 * 1024;
                // The buffer is sized before reading, so the limit also bounds the memory an
                // oversized file can claim.
                std::string text(static_cast<size_t>(std::min<int64_t>(in.getSize(), kLimit)), '\0');
                if (!text.empty()) in.readBlock(text.data(), static_cast<int32_t>(text.size()));
                in.close();
                // For "a.avi\nb\n", end is 5, the path "a.avi" and kept "b". Without a newline the
                // whole text is the path and kept stays empty, which reads as nothing kept.
                const size_t end = text.find('\n');
                const std::wstring path = System::utf8ToWide(text.substr(0, end));
                std::string kept = end == std::string::npos ? std::string() : text.substr(end + 1);
                if (const size_t line = kept.find('\n'); line != std::string::npos) kept.resize(line);
                // An empty file or an empty first line yields no message, yet the file is still
                // deleted below.
                if (!path.empty()) {
                    std::wstring text =
                        message(L"前回はファイル出力の途中でアプリケーションが終了しました。出力は完了していません。") +
                        L"\n\n" + path + L"\n";
                    if (kept.empty())
                        text += message(L"出力途中のファイルは残していません");
                    else
                        text += message(L"出力途中のファイル") + L" : " + System::utf8ToWide(kept);
                    told.push_back(std::move(text));
                }
            } catch (const std::exception& e) {
                System::Log::warn(kScope, "%s", e.what());
            }
            // Placed after the inner catch, so a record that failed to read is removed too and
            // does not come up again at each start. An exception from here ends the loop, but the
            // texts gathered so far are still returned.
            System::File::deleteFile(entry.name);
        }
    } catch (const std::exception& e) {
        System::Log::warn(kScope, "%s", e.what());
    }
    return told;
}

}  // namespace Plugin
