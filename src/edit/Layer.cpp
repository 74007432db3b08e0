/*
 * Cleans a layer's name and writes the layer's section to the project file.
 */
#include "edit/Layer.h"

#include "core/IniWriter.h"
#include "core/StringHelper.h"

namespace Edit {

void Layer::setName(std::wstring text) {
    System::replaceLineBreaks(text);
    name = std::move(text);
}

void Layer::saveIniFile(System::IniWriter& out, int32_t sceneId, int32_t sectionIndex) const {
    out.section("layer", sectionIndex);
    out.keyInt("layer", index);
    // Scene 0 and default attributes are left out, so a plain layer writes only its index.
    if (sceneId != 0) out.keyInt("scene", sceneId);
    if (!name.empty()) out.keyText("name", name);
    if (lock) out.keyInt("lock", 1);
    if (hide) out.keyInt("hide", 1);
}

}  // namespace Edit
