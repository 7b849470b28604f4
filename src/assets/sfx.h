#pragma once

namespace Enums {

// The game's sound effects; each is the index of its clip in SoundManager::SFXClip.
enum class SFX : int {
    ACCEPT = 0,           // a confirming button
    DECLINE = 1,          // a back, cancel or close action
    SECTIONCOMPLETE = 2,  // loaded, not played
    THROW = 3,            // the ball leaves the hand
    WINSTAGE = 4,         // a stage won, an item bought
    REWIND = 5,           // a rewind starts
    BARREL = 6,           // impact on a barrel
    METAL = 7,            // impact on metal
    METALCRASH = 8,       // loaded, not played
    BALL = 9,             // impact of the ball
    GEM = 10,             // a gem collected
    GLIMMETHIT = 11,      // a target hit
    CATCHBALL = 12,       // the catcher catches
    LOSE = 13,            // a stage lost, a locked item tapped
    STONE = 14,           // impact on stone
    GRASS = 15,           // impact on grass
};

// Music tracks; each is the index of its clip in SoundManager::BGMClip.
enum class BGM : int {
    BGM = 0,
};

}  // namespace Enums
