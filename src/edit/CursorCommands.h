#pragma once
// The commands that move the cursor and choose what the other commands act
// on: the cursor by a frame and to the ends, the focus object at the cursor
// and beside it, the selection taken by the cursor and the frame range. None
// records an undo step; each does nothing without a current scene. UI thread
// only.
#include <cstdint>

namespace Edit {
class Scene;
}

namespace Edit::EditCommand {

// The cursor a frame on (step 1) or back (step -1), to the first frame or to
// the scene's last; the edit service holds it to the scene and tells the
// cursor listeners, also when it stays.
void moveCursorByFrame(int32_t step);
void moveCursorToFirstFrame();
void moveCursorToLastFrame();

// Focuses the next object under the cursor, layer by layer from the one after
// the focus object's (when the cursor lies on it), wrapping at the last used
// layer; the focus listeners hear of it only when the focus changes.
void focusObjectAtCursor();
// Focuses the object after (step 1) or before (step -1) the focus object on
// its layer and moves the cursor to its start; nothing at the layer's ends or
// without a focus object on a layer.
void focusNeighbourObject(int32_t step);

// Which objects a selection by the cursor takes: all, those starting at the
// cursor or later, those ending at the cursor or earlier.
enum class CursorSpan { All, FromCursor, ToCursor };
// Adds to the selection every object of an unlocked layer that the span
// takes and tells the selection listeners; true when something is selected
// afterwards (without a selection nobody is told).
bool selectObjectsByCursor(CursorSpan span);

// The cursor frame becomes the start or the end of the frame range; the
// range's rules fill in the other end. clearFrameRange removes the range.
void setFrameRangeStartAtCursor();
void setFrameRangeEndAtCursor();
void clearFrameRange();
// Whether the scene has a frame range to clear.
bool hasFrameRange(const Scene& scene);

}  // namespace Edit::EditCommand
