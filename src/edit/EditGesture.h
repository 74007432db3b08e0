#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace Undo {
class UndoService;
}

namespace Edit {

class Object;
class UpdateSection;

// The panels a change has to refresh, named by what changed. Each maps onto
// the edit scope's flags (edit/UpdateSection.h), which the scope hands on to
// the panels and listeners when it closes.
enum class Refresh : uint32_t {
    None = 0,
    Object = 1u << 0,        // objectChanged: the timeline, the preview, the object lists
    LayerOrder = 1u << 1,    // layersChanged: the scene sorts its layers and objects again
    LayerHeaders = 1u << 2,  // layerChanged: the layer headers
    EffectChain = 1u << 3,   // effectsChanged: the settings panel builds its blocks again
    EffectState = 1u << 4,   // effectStateChanged: the settings panel reads its rows again
    Sections = 1u << 5,      // sectionsChanged: the settings panel's sections
    TimePanel = 1u << 6,     // timeSettingChanged
    ColourPanel = 1u << 7,   // colorSettingChanged
    TextPanel = 1u << 8,     // textSettingChanged
    Focus = 1u << 9,         // focusChanged: the focus object's listeners
    Scene = 1u << 10,        // sceneChanged: the scene's listeners
    Cursor = 1u << 11,       // cursorChanged: the cursor frame's listeners

    // The kinds of change the editing controls make.
    ItemValue = Object,                              // an item's value from its row
    EffectValues = Object | EffectState | ColourPanel,  // effects' values from the preview or colour panel
    // The chain or every item of an effect: every panel that shows one reads it again.
    Effects = Object | EffectChain | TimePanel | ColourPanel | TextPanel,
    Layer = Object | LayerHeaders,                 // a layer's name, lock or visibility
    Layers = Object | LayerHeaders | LayerOrder,   // layers inserted or deleted
    // Everything a panel shows: after a language change or emptied caches.
    Everything = Effects | LayerHeaders | Scene,
};

constexpr Refresh operator|(Refresh a, Refresh b) {
    return static_cast<Refresh>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool any(Refresh set, Refresh flags) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flags)) != 0;
}

// Raises the scope's flags of the set.
void raise(UpdateSection& scope, Refresh refresh);
// The set of the flags the scope has raised.
Refresh raised(const UpdateSection& scope);

// One edit made by the user in one or more steps (a press, drags or typing,
// a release) that becomes one undo step. The press opens the undo record and
// takes the mementos (the before states) of what the gesture may change; each
// step runs in a short edit scope of its own that raises the refresh flags of
// the gesture's kind and leaves the record open; the release commits the
// record, Escape rolls the changes back and drops it. A gesture left open when
// its owner goes commits its record, without the release's refresh.
//
// Without an edit service nothing runs; without an undo service the steps run
// unrecorded.
class EditGesture {
public:
    using Mementos = std::function<void(Undo::UndoService& undo)>;
    using Change = std::function<void(UpdateSection& scope)>;

    // A gesture whose steps refresh `steps` and whose release refreshes
    // `release` (in a scope of its own; none: the record is committed without
    // one).
    explicit EditGesture(Refresh steps, Refresh release = Refresh::None);
    ~EditGesture();
    EditGesture(const EditGesture&) = delete;
    EditGesture& operator=(const EditGesture&) = delete;

    // The object the steps' scopes name as changed (none: every object).
    void setChangedObject(std::shared_ptr<Object> object) { changed_ = std::move(object); }

    // The press: opens the record (dropping the items of one still pending)
    // and pushes the mementos. False, doing nothing, while the gesture is open
    // or without an edit service.
    bool begin(const Mementos& mementos);
    // A step in its own scope, which leaves the record open; outside a
    // gesture the change is made unrecorded.
    void step(const Change& change);
    // The release: commits the record. Nothing outside a gesture.
    void commit();
    // Escape: puts back what the steps changed and drops the record, in a
    // scope with the flags of the steps and the release and the objects'
    // refresh. Nothing outside a gesture.
    void rollback();
    bool isOpen() const { return open_; }

    // The scope of a change made at once (a command): the flags of `refresh`
    // raised, `changed` named as the changed object, and a record of its own
    // that the scope commits as it closes. Null without an edit service.
    static std::unique_ptr<UpdateSection> openOnce(Refresh refresh, const std::shared_ptr<Object>& changed = nullptr);
    // A change made at once: one scope with the flags of `refresh`, its own
    // record holding the mementos, then the change.
    static void once(Refresh refresh, const std::shared_ptr<Object>& changed, const Mementos& mementos,
                     const Change& change);

    // A change kept out of the history (the focus, a cache, the language):
    // one scope with the flags of `refresh`. False, not running it, without an
    // edit service.
    static bool unrecorded(Refresh refresh, const Change& change);

private:
    std::unique_ptr<UpdateSection> openScope(Refresh refresh) const;

    Refresh steps_;
    Refresh release_;
    std::shared_ptr<Object> changed_;
    bool open_ = false;
};

}  // namespace Edit
