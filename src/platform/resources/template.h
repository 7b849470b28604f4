#pragma once

#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/scene.h"
#include "platform/task/frame_budget.h"
#include "platform/task/task.h"

namespace engine {

class GameObject;

// An object tree described in JSON, loaded as a resource (Resources::load<Template>):
//
//   { "name": "Ball", "tag": "Ball", "layer": "Default", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],   (local; scale may
//                                                                             be one number)
//     "components": [ { "type": "Ball", "enabled": true, "speed": 3,
//                       "target": { "ref": "Hand/Point" } } ],
//     "children": [ { ... }, { "template": "Prefabs/Props/Barrel", "position": [1, 0, 0] } ] }
//
// "template" places an instance of another template there (its own references stay inside
// it); name, placement and active given beside it override the nested root's, and its
// "components" and "children" are added to it. References name objects by path from the root
// of the file ("" is the root).
struct Template {
    std::string path;  // resource path, for messages
    nlohmann::json root;
    // The templates its objects place ("template" entries), for loading them ahead.
    std::vector<std::string> placed = {};
};

// Declares that a component type's field names a resource of type R by path (an animator's
// "controller"), so that loading a template in the background loads those resources along
// with it. Call before main() runs (at static initialisation, beside the component's
// registration).
void registerTemplateReference(std::string componentType, std::string field,
                               std::type_index resourceType);

// Loads the templates at these paths and every template they place, in the background, so
// that building them later finds them loaded. The task ends when all are loaded (a path that
// does not load is passed over).
Task prefetchTemplates(std::vector<std::string> paths);

// Builds a new instance of the template under parent (null: a root object) with the
// template's local placement; "(Clone)" is appended to the root's name. Hooks run
// once the whole tree is built and its references are resolved. On any error nothing is left
// in the scene, one error line names the file, the JSON path and the problem, and the result
// is null.
GameObject* instantiate(const Template& source, GameObject* parent = nullptr);
// The same, then placed at a world position and rotation.
GameObject* instantiate(const Template& source, GameObject* parent, const glm::vec3& position,
                        const glm::quat& rotation);

// A template's tree built ahead, off the scene: the field reading, component construction
// and reference resolving of an instantiation, without its hooks. instantiate() then only
// hands the tree to the scene and runs the hooks, so the frame that needs the instance pays
// for the activation alone. The instance equals one built in that frame: the same objects,
// fields and references, created and registered in the same order, with hooks in the same
// order. Dropped unused, it deletes its objects (they never ran a hook). Main thread only;
// a prepared tree belongs to the scene it was built for.
class PreparedInstance {
  public:
    PreparedInstance() = default;
    PreparedInstance(PreparedInstance&&) = default;
    PreparedInstance& operator=(PreparedInstance&&) = default;

    // False when the build failed (the error was logged) or the tree was already used.
    explicit operator bool() const { return !tree_.objects.empty(); }
    // The template it was built from (its resource path).
    const std::string& path() const { return path_; }

  private:
    friend class InstancePreparation;
    friend GameObject* instantiate(PreparedInstance&& prepared, GameObject* parent);
    std::string path_;
    Scene::DetachedTree tree_;
};

// Prepares an instance a few objects at a time, so that a big tree is built over several
// frames: each step() builds the next part (the root with its components; then each child of
// the root, or each grandchild under a child that has several); true once the tree is
// complete or has failed (the error line logged), and take() hands it over. Main thread only;
// the source outlives it and the scene stays the same between steps.
class InstancePreparation {
  public:
    explicit InstancePreparation(const Template& source);
    ~InstancePreparation();
    InstancePreparation(const InstancePreparation&) = delete;
    InstancePreparation& operator=(const InstancePreparation&) = delete;

    bool step();
    // The objects built so far (also those of a build that failed and was dropped).
    size_t objectsBuilt() const;
    PreparedInstance take();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Instantiates a prepared tree under parent as instantiate(source, parent) would have; null
// (nothing logged) when the tree is empty.
GameObject* instantiate(PreparedInstance&& prepared, GameObject* parent = nullptr);

// Prepares an instance of source over as many frames as it takes, a part at a time while this
// frame's share of `budget` (in objects built) lasts; the task ends with the tree in `out`
// (empty when the build failed, the error logged). source and out outlive the task.
Task prepareOverFrames(const Template& source, FrameBudget& budget, PreparedInstance& out);

// Loads a scene file: { "objects": [ object, ... ] }, the same object format, references by
// path from a root object's name ("Main Camera", "GameManager/Player"). False (with one error
// line, nothing built) on failure.
bool loadSceneFile(const std::filesystem::path& file);
// The same, with the document handed to `edit` before anything is built (per-run settings);
// an edit that returns false fails the load with its error text.
using SceneEdit = std::function<bool(nlohmann::json& scene, std::string& error)>;
bool loadSceneFile(const std::filesystem::path& file, const SceneEdit& edit);

}  // namespace engine
