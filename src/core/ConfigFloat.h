/*
 * Persists one float of an owner as text. The Parameter base joins the group before Value holds
 * the target, so load the group only after construction.
 */
#pragma once
#include <cstdint>
#include <string>

#include "core/ConfigParameterGroup.h"

namespace System::Config {

class Float final : public Parameter, public Value<float> {
public:
    Float(ParameterGroup& group, const char* key, float* target, float defaultValue)
        : Parameter(group, key), Value<float>(target, std::move(defaultValue)) {}
    void load(const IniFile::VALUE& value) override;
    std::string save() const override;
    void reset() override { *target = defaultValue; }
};

}  // namespace System::Config
