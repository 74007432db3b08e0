// Shows one real dialog and prints what it returned: the dialog tests drive
// it with xdotool.
//   probe save PATH     the save dialog for the path
//   probe save-twice PATH   the same, then one without a path
//   probe box           an OK/Cancel question
//   probe length N      the frame-length dialog at 30 fps, N frames at first
//   probe avi           the AVI writer's formats (two drop-down lists)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/TextConvert.h"
#include "platform/window/InputHooks.h"
#include "platform/window/MessageBox.h"
#include "ui/dialogs/AviFileSaveDialog.h"
#include "ui/dialogs/DialogItemInteger.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/dialogs/FrameLengthDialog.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    // The arrival of every key and button event, as the program logs it:
    // the tests make a key again only when it never arrived.
    Platform::window::setInputLogHook([](const std::string& line) {
        std::fprintf(stderr, "[probe] %s\n", line.c_str());
        std::fflush(stderr);
    });
    const std::string mode = argv[1];
    if (mode == "box") {
        namespace W = Platform::window;
        std::printf("answer: %d\n", W::messageBox(nullptr, "Go on?", "probe-box", W::kMbOkCancel));
        return 0;
    }
    if (mode == "length" && argc >= 3) {
        Dialog::FrameLengthDialog dialog(L"probe-length", 30, 1);
        dialog.addItems(std::atoi(argv[2]));
        if (!dialog.create()) {
            std::printf("cancelled\n");
            return 0;
        }
        std::printf("frames: %d\n", dialog.frames->value);
        return 0;
    }
    if (mode == "avi") {
        Dialog::AviFileSaveDialog dialog(L"probe-avi");
        std::wstring video = L"YUY2", audio = L"PCM16bit";
        if (!dialog.open(nullptr, video, audio))
            std::printf("cancelled\n");
        else
            std::printf("formats: %s %s\n", System::wideToUtf8(video).c_str(), System::wideToUtf8(audio).c_str());
        return 0;
    }
    if ((mode != "save" && mode != "save-twice") || argc < 3) return 2;
    // The second dialog of save-twice has no path: it opens where the first chose.
    for (std::wstring path : {System::utf8ToWide(argv[2]), std::wstring()}) {
        static const wchar_t kFilter[] = L"ProjectFile (*.vpj2)\0*.vpj2\0AllFile (*.*)\0*.*\0";
        if (!Dialog::saveFileDialog(path, kFilter))
            std::printf("cancelled\n");
        else
            std::printf("chosen: %s\n", System::wideToUtf8(path).c_str());
        std::fflush(stdout);
        if (mode == "save") break;
    }
    return 0;
}
