#pragma once

#include <filesystem>
#include <map>
#include <string>

// How far each body part of an obstacle glimmet moves while it stands and plays its idle
// loop: the largest distance between two poses of any point of the part, by the name of the
// object that carries the part's collider. A path that passes a part closer than its sway
// may be hit or not, depending on the moment of the throw.
class ObstacleSway {
  public:
    // Poses a fresh instance of the template at `templatePath` (under contentDir/resources)
    // through `seconds` of its animation, in an engine of its own. Empty when the template
    // does not load.
    static ObstacleSway measure(const std::filesystem::path& contentDir,
                                const std::string& templatePath, float seconds);

    // The sway of the named part; 0 for parts that stand still and for unknown names.
    float of(const std::string& part) const;
    float largest() const;
    const std::map<std::string, float>& parts() const { return sway_; }

  private:
    std::map<std::string, float> sway_;
};
