// The game's sixteen sound effects, each rendered from code by the synthesis toolkit.
#pragma once

#include <span>
#include <string_view>

#include "synth.h"

namespace sfxgen {

struct Effect {
    // File name without extension; the game loads it as "Audio/<name>".
    std::string_view name;
    // Renders the raw mix, before `finish`. Deterministic: every call gives the same samples.
    Signal (*render)();
};

// Every effect the game plays, in a fixed order.
std::span<const Effect> allEffects();

// The effect rendered and finished (DC removed, ends faded, peak at -1 dBFS): what gets written.
Signal renderFinished(const Effect& effect);

}  // namespace sfxgen
