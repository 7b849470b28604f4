#pragma once

#include <memory>
#include <string>

#include "stage/stage_records.h"

// A stage file read into its record, with nothing built: the E_Environment with its key map
// filled, or an error that names the file and the key path of what is wrong.
struct StageFileRead {
    std::unique_ptr<E_Environment> environment;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads the text of the stage file `file` (the name only serves the error). Refused: text
// that is not one JSON object, a record without "objs", a key map that does not read (see
// parseKeyMap), a value of the wrong type, and placements the physics engine cannot hold
// (beyond the bounds below, in the file's thousandths).
StageFileRead readStageFile(const std::string& text, const std::string& file);

// Largest magnitudes of a placement component, in thousandths: 1 km of position, ten turns
// of rotation, a hundred times the template's size.
inline constexpr float kMaxStagePosition = 1e6f;
inline constexpr float kMaxStageRotation = 3.6e6f;
inline constexpr float kMaxStageScale = 1e5f;
