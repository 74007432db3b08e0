/*
 * Supplies a small fixed set of effects in place of the real catalogue. Constructing a TestCatalog
 * builds one TestEffect per table row and makes the catalogue current; destroying it puts the
 * previous one back. Lookups hand out references to these shared prototypes, and createInstance
 * builds separate effects from the same row.
 */
#include "edit/support/TestCatalog.h"

#include "core/Exception.h"
#include "effect/MovementLookup.h"

namespace EditTest {

using Effect::EffectBase;

namespace {

const TestEffect::Codes kCodes[] = {
    {kImage, EffectBase::kInput, 1, 1, true, false},         {kAudio, EffectBase::kInput, 2, 2, true, false},
    {kMovie, EffectBase::kInput, 3, 3, true, false},         {kFigure, EffectBase::kInput, 1, 1, true, false},
    {kDraw, EffectBase::kOutput, 1, 1, true, false},         {kFigureDraw, EffectBase::kOutput, 1, 1, true, false},
    {kPlay, EffectBase::kOutput, 2, 2, true, false},         {kPlayBoth, EffectBase::kOutput, 3, 3, true, false},
    {kBlur, EffectBase::kFilter, 1, 1, true, false},         {kVolume, EffectBase::kFilter, 2, 2, true, false},
    {kInvert, EffectBase::kFilter, 3, 3, false, false},      {kCameraFilter, EffectBase::kFilter, 4, 4, true, false},
    {kNote, EffectBase::kFilter, 0, 0, false, false},        {kGroup, EffectBase::kControl, 1, 1, true, true},
    {kGroupAudio, EffectBase::kControl, 2, 2, false, true},  {kCamera, EffectBase::kControl, 4, 4, true, true},
    {kSceneChange, EffectBase::kControl, 1, 5, true, false}, {kBadRole, 9, 1, 1, false, false},
    {kText, EffectBase::kInput, 1, 1, false, false},
};

}  // namespace

TestEffect::TestEffect(const Codes& c) : codes(c) {
    name = c.name;
    role = c.role;
    media = c.media;
    placement = c.placement;
    // Rows without numbers leave x and zoom null, so xItem in ModelFixture.h must not be used on
    // their effects. The two values of x are its start and end keys, enough for an object without
    // midpoints.
    if (c.numbers) {
        x = std::make_unique<Effect::EffectItemNumber>(&items, L"X", 0, -10000, 10000, 0.1);
        x->setMovement(*Effect::findBuiltinMovement(L"直線移動"));
        x->resizeValues(2);
    }
    flag = std::make_unique<Effect::EffectItemCheck>(&items, L"反転");
    if (c.numbers) zoom = std::make_unique<Effect::EffectItemNumber>(&items, L"拡大率", 100, 0, 5000, 0.01);
    text = std::make_unique<Effect::EffectItemText>(&items, L"テキスト");
    // Compared as a wstring so that the text decides, not the pointer.
    if (std::wstring(c.name) == kText) font = std::make_unique<Effect::EffectItemFontSelect>(&items, L"フォント");
    if (c.layerRange)
        range = std::make_unique<Effect::EffectItemInteger>(&items, L"対象レイヤー数", 0, 0, 100,
                                                            Effect::EffectItem::kLayerRange);
}

// Built from the table row, so the new effect has the starting item values, not the current ones
// of this object.
std::shared_ptr<EffectBase> TestEffect::createInstance() const { return std::make_shared<TestEffect>(codes); }

Effect::EffectItemInteger* TestEffect::getLayerRange() {
    // Like the real effects: only the layer-range controls have the item.
    return range ? range.get() : EffectBase::getLayerRange();
}

// Keeps only the latest event kind, for a test to read, and reports success for every event.
bool TestEffect::itemEvent(const Effect::ItemEvent& event) {
    lastEvent = event.kind;
    return true;
}

// The old catalogue is read before this one replaces it, and the effects are in place before
// lookups can arrive.
TestCatalog::TestCatalog() : previous_(EffectCatalog::current()) {
    for (const auto& c : kCodes) effects_.emplace(c.name, std::make_unique<TestEffect>(c));
    EffectCatalog::setCurrent(this);
}

// Nested catalogues must go in reverse order of creation. If A is destroyed before a later B, B's
// destructor makes the dead A current again.
TestCatalog::~TestCatalog() { EffectCatalog::setCurrent(previous_); }

TestEffect& TestCatalog::get(const std::wstring& name) const {
    auto it = effects_.find(name);
    if (it == effects_.end()) throw System::messageException("Effect::EffectService::findEffect", "not found effect.");
    return *it->second;
}

const EffectBase& TestCatalog::findEffect(const std::wstring& name) const { return get(name); }

const EffectBase& TestCatalog::getOutputEffect(const EffectBase& input) const {
    if (input.role == EffectBase::kInput) {
        // The figure has to be picked out by name first: its media is 1, like the image's, and the
        // switch would give it kDraw.
        if (std::wstring(input.name) == kFigure) return get(kFigureDraw);
        switch (input.media) {
        case 1: return get(kDraw);
        case 2: return get(kPlay);
        case 3: return get(kPlayBoth);
        default: break;
        }
    }
    throw System::messageException("Effect::EffectService::getOutputEffect", "invalid input effect type.");
}

const EffectBase* TestCatalog::getPairedInputEffect(const EffectBase& output) const {
    // kDraw gets null because several inputs, such as kImage and kText, lead to it.
    if (std::wstring(output.name) == kFigureDraw) return &get(kFigure);
    return nullptr;
}

}  // namespace EditTest
