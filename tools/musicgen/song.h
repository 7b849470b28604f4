// The game's music: short loops written as notes and rendered with the sound-effect
// synthesiser's toolkit.
#pragma once

#include <string_view>
#include <vector>

#include "synth.h"

namespace musicgen {

struct Song {
    std::string_view name;  // the clip's resource name under Audio/
    sfxgen::Signal (*render)();
};

// Every loop the game plays, in order.
const std::vector<Song>& allSongs();

// Folds the part of `s` beyond `loopSeconds` (the ringing of the last notes) back onto its
// start, so that the loop plays on without a gap or a click, and cuts it to the loop's length.
void wrapLoop(sfxgen::Signal& s, float loopSeconds);

}  // namespace musicgen
