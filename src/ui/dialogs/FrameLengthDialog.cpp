/*
 * Lets the user give a length in seconds or in frames and keeps the two fields in step. One frame
 * lasts scale / rate seconds. onMessage compares both texts with those it last saw to find the
 * edited field, then rewrites the other.
 */
#include "ui/dialogs/FrameLengthDialog.h"

#include <cmath>

#include "core/StringHelper.h"
#include "core/TextConvert.h"
#include "ui/dialogs/DialogItemInteger.h"
#include "ui/dialogs/DialogItemNumber.h"
#include "ui/dialogs/ReadValue.h"

namespace Dialog {

namespace W = Platform::window;

namespace {
// Strips spaces only, and a text of nothing but spaces becomes empty, so adding blanks does not
// count as a change.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
}  // namespace

FrameLengthDialog::FrameLengthDialog(const wchar_t* caption, int32_t rate, int32_t scale)
    : DialogTemplate(caption), rate(rate), scale(scale) {}

void FrameLengthDialog::addItems(int32_t initialFrames) {
    // The longest time is that of kMaximumFrames; a rate of 0 would divide by zero and gives 0
    // instead.
    const double most = rate != 0 ? double(scale) * kMaximumFrames / double(rate) : 0.0;
    seconds = addItem(L"秒数指定", 0.0, 0.0, most);
    frames = addInteger(L"フレーム数指定", initialFrames, 0, kMaximumFrames);
    buttonMode = 1;
    cancelButton = true;
}

bool FrameLengthDialog::onMessage(W::DialogWindow& dialog, int32_t id, int32_t code) {
    if (code != W::kDialogEditUpdate || seconds == nullptr || frames == nullptr) return false;
    if (id != seconds->control && id != frames->control) return false;
    // Before the frame-count field exists its text reads empty.
    const std::string frameText = frames->control != 0 ? trimmed(dialog.text(frames->control)) : std::string();
    const std::string secondText = trimmed(dialog.text(seconds->control));
    const bool framesSame = frameText == lastFrames;
    const bool secondsSame = secondText == lastSeconds;
    lastFrames = frameText;
    lastSeconds = secondText;
    if (framesSame && secondsSame) return false;
    // If both texts changed, the frame count wins and the seconds are rewritten. A number that
    // cannot be read empties the other field.
    if (framesSame) {
        std::string written;
        if (const auto value = parseLeadingNumber(secondText); value && scale != 0) {
            // At rate 30000 and scale 1001, 10 seconds are 299.7 frames and round to 300. The
            // bound below keeps the conversion to int64_t in range.
            const double count = std::round(double(rate) * *value / double(scale));
            if (std::isfinite(count) && std::fabs(count) < 9.2e18) written = std::to_string(int64_t(count));
        }
        // Recorded before the write, so an update raised by setText finds nothing changed and the
        // fields do not rewrite each other in turn.
        lastFrames = written;
        dialog.setText(frames->control, written);
    } else {
        std::string written;
        if (const auto value = parseLeadingInt(frameText); value && rate != 0)
            written = System::wideToUtf8(System::formatDecimal(double(scale) * *value / double(rate)));
        lastSeconds = written;
        dialog.setText(seconds->control, written);
    }
    return false;
}

}  // namespace Dialog
