#pragma once
#include <string>
#include <vector>

// The record that an export was cut short by the program's end, left in the
// data folder for the next start to tell: a file per process,
// "export-cut-short.<id>.txt", holding the export's path and, on the line
// after it, the name the part written was given (none: nothing of it kept).
namespace Plugin {

class CutShortExport {
public:
    static constexpr const wchar_t* kFiles = L"%AppData%/export-cut-short.*.txt";

    // Records this run's cut-short export (replacing what it recorded
    // before). Never throws: a record that cannot be written is logged.
    static void record(const std::wstring& path, const std::wstring& keptAs) noexcept;
    // What the records other runs left tell, in the user's words, one text
    // each; every record read is removed. Never throws.
    static std::vector<std::wstring> takeAll() noexcept;
    // The name a cut-short file is given: it no longer passes for the
    // whole export.
    static std::wstring incompleteName(const std::wstring& path) { return path + L".incomplete"; }
};

}  // namespace Plugin
