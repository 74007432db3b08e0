/*
 * Hands the pointer's x to the panel's seek; the row is ignored.
 */
#include "ui/panels/timeline/SeekGesture.h"

#include "ui/panels/EditComponent.h"

namespace Component {

void SeekGesture::dragTo(int32_t x, int32_t) { panel_.seekToPixel(x); }

}  // namespace Component
