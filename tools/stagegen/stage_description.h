#pragma once

#include <string>

// Turns a readable stage description into the text of a stage file.
//
// Description (JSON):
//   { "label": "Meadow",
//     "stamp": "638700000000000000",            (optional creation stamp; fixed for stable output)
//     "objects": [ { "template": "Prefabs/Sections/Meadow",
//                    "position": [0, 0, 6.5],   (scene units, relative to the stage root)
//                    "rotation": [0, 180, 0],   (world Euler degrees; optional)
//                    "scale": [1, 1, 1] } ] }   (optional; one number for all three)
//
// Output: the stage file: "l", "objs" (placements in thousandths, rounded), "ds" (one key per
// distinct template, numbered from 1 in order of first use), "_dt".
struct StageFileResult {
    std::string text;
    std::string error;  // names the object and key when the description is wrong
    bool ok() const { return error.empty(); }
};
StageFileResult makeStageFile(const std::string& description);
