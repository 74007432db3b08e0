/*
 * Cuts an exception text down to what a person should read, using its "[Place]" and "[Note]"
 * markers. The place is searched from the end and the note from the start.
 */
#include "core/UserText.h"

#include <string_view>

namespace System {

std::string userText(const std::string& what) {
    static constexpr std::string_view kPlace = "\n\n[Place]\n";
    static constexpr std::string_view kNote = "\n\n[Note]\n";
    static constexpr std::string_view kCallFailed = "() failed.";
    static constexpr std::string_view kCode = "HRESULT: 0x";
    const size_t place = what.rfind(kPlace);
    if (place == std::string::npos) return what;
    const std::string body = what.substr(0, place);
    const size_t note = body.find(kNote);
    if (note == std::string::npos) return body;
    const std::string head = body.substr(0, note);
    std::string told = body.substr(note + kNote.size());
    // Only a head ending in "() failed." is dropped; any other head is a message and is kept above
    // its note.
    const bool callFailed = head.size() >= kCallFailed.size() &&
                            head.compare(head.size() - kCallFailed.size(), kCallFailed.size(), kCallFailed) == 0;
    if (!callFailed) return head + "\n" + told;
    // "HRESULT: 0x80070070\nDisk full" becomes "Disk full"; a code with no line after it leaves an
    // empty text.
    if (told.rfind(kCode, 0) == 0) {
        const size_t line = told.find('\n');
        told = line == std::string::npos ? std::string() : told.substr(line + 1);
    }
    return told;
}

}  // namespace System
