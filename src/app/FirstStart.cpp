/*
 * Fills gaps in the data folder's Language folder with the *.vln2 files that ship beside the
 * program.
 */
#include "app/FirstStart.h"

#include <exception>
#include <string>

#include "core/FileName.h"
#include "core/TextConvert.h"
#include "platform/os/FileSystem.h"

namespace App {

void copyShippedLanguageFiles() {
    namespace Os = Platform::os;
    try {
        const std::string shipped = System::wideToUtf8(System::FileName::getExpandedPath(L"%AppInstall%/Language"));
        const std::string folder = System::wideToUtf8(System::FileName::getExpandedPath(L"%Language%"));
        // Equal paths mean both names lead to one folder, so nothing needs copying.
        if (shipped == folder || !Os::isFolder(shipped)) return;
        for (const auto& entry : Os::listFolder(shipped, L"*.vln2")) {
            if (entry.isFolder) continue;
            const std::string target = folder + Os::kPathSeparator + entry.name;
            // The copy's result is dropped, so one file that fails does not keep the later ones
            // from being tried.
            if (!Os::pathExists(target)) (void)Os::copyFile(shipped + Os::kPathSeparator + entry.name, target);
        }
    } catch (const std::exception&) {
        // The data folder could not be made; the start-up that follows says so.
    }
}

}  // namespace App
