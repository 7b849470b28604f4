/*
 * Builds object trees from JSON: instances of templates, and the root objects of scene files.
 * Builder walks the JSON and makes the objects, while a BuildContext for each file carries the
 * first error, the path lookup and the references put off until the tree stands. A finished root
 * gets its parent and placement before endConstruction releases it; a failed build is discarded
 * whole by the caller. InstancePreparation makes the same tree in parts, detached from the scene,
 * for instantiate to adopt later.
 */
#include "platform/resources/template.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"

namespace engine {
namespace {

using nlohmann::json;

// Keys the builder reads itself; anything else on an object is a mistake in the file.
constexpr std::string_view kObjectKeys[] = {"name",     "tag",      "layer", "active",
                                            "position", "rotation", "scale", "components",
                                            "children", "template"};
bool isObjectKey(std::string_view key) {
    return std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) != std::end(kObjectKeys);
}
// Handed to unusedKeys() by addComponent, which reads "type" straight from the JSON and not
// through the FieldReader.
const std::set<std::string, std::less<>> kComponentKeys = {"type", "enabled"};
// Files within files, counted from 0 for the outermost: depth 16 still builds and 17 fails. This
// bound or the tree depth below ends a template that places itself.
constexpr int kMaxNesting = 16;
// Bounds on one build, counted over nested templates too: the depth of the object tree (which
// the builder walks by recursion) and the objects made.
constexpr int kMaxTreeDepth = 64;
// Object 10000 is still made; the next one fails the build.
constexpr int kMaxObjects = 10000;

// The "template" paths of an object and of the objects below it (as deep as a build goes).
void collectPlaced(const json& def, std::vector<std::string>& out, int depth = 0) {
    // Parts of the wrong kind are skipped without an error, which is left to the build. Paths
    // placed twice are listed twice; prefetchTemplates drops the repeats.
    if (!def.is_object() || depth > kMaxTreeDepth) return;
    if (const auto t = def.find("template"); t != def.end() && t->is_string())
        out.push_back(t->get<std::string>());
    if (const auto children = def.find("children"); children != def.end() && children->is_array())
        for (const json& child : *children) collectPlaced(child, out, depth + 1);
}

// Component fields that name resources: component type to (field, resource type).
std::multimap<std::string, std::pair<std::string, std::type_index>, std::less<>>&
referenceFields() {
    // Built on first use, so that registerTemplateReference may be called from static
    // initialisers.
    static std::multimap<std::string, std::pair<std::string, std::type_index>, std::less<>> f;
    return f;
}

// The resources the components of an object and of the objects below it name.
void collectReferences(const json& def, std::vector<Resources::Reference>& out, int depth = 0) {
    if (!def.is_object() || depth > kMaxTreeDepth) return;
    if (const auto list = def.find("components"); list != def.end() && list->is_array())
        for (const json& c : *list) {
            const auto type = c.is_object() ? c.find("type") : c.end();
            if (type == c.end() || !type->is_string()) continue;
            // A component type may have several registered fields, hence a range and not a single
            // entry. A field that is absent or no string adds nothing.
            const auto [first, last] = referenceFields().equal_range(type->get<std::string>());
            for (auto it = first; it != last; ++it)
                if (const auto v = c.find(it->second.first); v != c.end() && v->is_string())
                    out.push_back({it->second.second, v->get<std::string>()});
        }
    if (const auto children = def.find("children"); children != def.end() && children->is_array())
        for (const json& child : *children) collectReferences(child, out, depth + 1);
}

const bool kTemplateLoader = [] {
    Resources::registerLoader<Template>(
        {".json"},
        [](const std::string& path, const std::string& bytes, std::string& error) {
            auto t = std::make_shared<Template>();
            t->path = path;
            // With exceptions turned off by the last argument, a syntax error gives a discarded
            // value, tested next.
            t->root = json::parse(bytes, nullptr, false);
            if (t->root.is_discarded()) {
                error = "not valid JSON";
                return std::shared_ptr<Template>();
            }
            if (!t->root.is_object()) {
                error = "a template must be a JSON object";
                return std::shared_ptr<Template>();
            }
            // Gathered once at load, so that prefetchTemplates can follow the placed templates
            // without walking the JSON.
            collectPlaced(t->root, t->placed);
            return t;
        },
        Resources::DecodeOn::AnyThread,
        [](const Template& t) {
            std::vector<Resources::Reference> refs;
            collectReferences(t.root, refs);
            return refs;
        });
    return true;
}();

// Serves one build at a time: the tree depth and the object count run on through nested files,
// while each nested file has its own BuildContext. Errors go to ctx.error, and a method may return
// an object although the build failed, so callers test both.
class Builder {
  public:
    explicit Builder(Scene& scene) : scene_(scene) {}

    // Builds one file's tree; refs inside it are resolved before returning.
    GameObject* buildFile(const Template& t, GameObject* parent, int depth, BuildContext& outer,
                          const std::string& at) {
        if (depth > kMaxNesting) {
            fail(outer, at, "templates nested more than " + std::to_string(kMaxNesting) + " deep");
            return nullptr;
        }
        BuildContext ctx;
        ctx.file = t.path;
        GameObject* root = nullptr;
        // root is captured by reference and stays null until buildObject returns, so a path looked
        // up during the build finds nothing. Lookups start at this file's own root, which keeps
        // the paths in a nested file independent of where it is placed.
        ctx.resolve = [&root](std::string_view path) -> GameObject* {
            return root ? root->find(path) : nullptr;
        };
        root = buildObject(t.root, parent, ctx, "", depth);
        // Put off until the whole tree stands, since a reference may name an object further down
        // the file.
        if (ctx.error.empty()) resolveDeferred(ctx);
        // A nested file's failure is reported against that file, once.
        if (!ctx.error.empty() && outer.error.empty())
            outer.error = depth == 0 ? ctx.error : "in '" + t.path + "' " + ctx.error;
        return root;
    }

    GameObject* buildObject(const json& def, GameObject* parent, BuildContext& ctx,
                            const std::string& at, int depth) {
        // depth counts files within files, treeDepth_ the calls open on the recursion. At 63 the
        // 64th level is still built, at 64 the next one fails. An object that places a template
        // takes two levels, its own and that of the nested file's root, though one object is made.
        if (treeDepth_ >= kMaxTreeDepth) {
            fail(ctx, at, "objects nested more than " + std::to_string(kMaxTreeDepth) + " deep");
            return nullptr;
        }
        ++treeDepth_;
        GameObject* go = buildObjectTree(def, parent, ctx, at, depth);
        --treeDepth_;
        return go;
    }

    // The root object created by the last top-level build (also a failed one), once.
    GameObject* takeRoot() {
        // Starting the count again makes the object limit hold for each root: loadSceneFile calls
        // this after every entry of a scene.
        objectCount_ = 0;
        return std::exchange(rootOfBuild_, nullptr);
    }

    // A file's build in parts, a few objects at a time (InstancePreparation): the root with its
    // fields and components, then each child of the root with everything below it, or, for a
    // child with several children of its own (no nested file), that child alone and then each
    // of its children. The objects come in the order a whole build makes them.
    void beginParts(const Template& t, BuildContext& ctx, GameObject*& root) {
        ctx.file = t.path;
        // The lambda refers to the caller's root variable, which must therefore live at its
        // address as long as ctx is used.
        ctx.resolve = [&root](std::string_view path) -> GameObject* {
            return root ? root->find(path) : nullptr;
        };
        // buildObjectHead does not count levels, so they are set by hand. With the root at 1,
        // buildObject puts its children at 2, as in a whole build, and the depth limit falls at
        // the same place.
        treeDepth_ = 1;
        root = buildObjectHead(t.root, nullptr, ctx, "", 0);
        rootKids_ = root ? childCount(t.root, ctx, "") : 0;
    }
    // Builds the next part, if any is left and the build has not failed.
    void nextPart(const Template& t, GameObject& root, BuildContext& ctx) {
        if (!ctx.error.empty() || !partsLeft()) return;
        const json& kids = t.root["children"];
        // A split under way goes first, so that the grandchildren come before the next child of
        // the root.
        if (split_) {
            // rootKid_ moved on when the split began, so the child being split is the one before
            // it.
            const std::string at = "/children/" + std::to_string(rootKid_ - 1);
            treeDepth_ = 2;
            buildObject(kids[rootKid_ - 1]["children"][splitKid_], split_, ctx,
                        at + "/children/" + std::to_string(splitKid_), 0);
            if (++splitKid_ == splitKids_) split_ = nullptr;
            return;
        }
        const json& child = kids[rootKid_];
        const std::string at = "/children/" + std::to_string(rootKid_++);
        treeDepth_ = 1;
        const auto grand = child.is_object() ? child.find("children") : child.end();
        // A child with one child or none is built in a single part. One with three takes four
        // calls: the child alone, then each of the three. A placed template is built whole, since
        // its objects come from another file.
        if (child.is_object() && !child.contains("template") && grand != child.end() &&
            grand->is_array() && grand->size() > 1) {
            treeDepth_ = 2;
            split_ = buildObjectHead(child, &root, ctx, at, 0);
            splitKids_ = split_ ? childCount(child, ctx, at) : 0;
            splitKid_ = 0;
            // childCount also gives 0 after an error; without this, partsLeft() would stay true
            // for a split with nothing to build.
            if (splitKids_ == 0) split_ = nullptr;
        } else {
            buildObject(child, &root, ctx, at, 0);
        }
    }
    // split_ has to be tested too: while the root's last child is being split, rootKid_ already
    // equals rootKids_.
    bool partsLeft() const { return split_ || rootKid_ < rootKids_; }
    void endParts(BuildContext& ctx) {
        if (ctx.error.empty()) resolveDeferred(ctx);
    }

  private:
    GameObject* buildObjectTree(const json& def, GameObject* parent, BuildContext& ctx,
                                const std::string& at, int depth) {
        GameObject* go = buildObjectHead(def, parent, ctx, at, depth);
        // The object is returned even after an error, because it may be the root the caller has to
        // destroy.
        if (!go || !ctx.error.empty()) return go;
        const size_t kids = childCount(def, ctx, at);
        // The const operator[] requires the key to exist, which a count above 0 proves.
        for (size_t i = 0; i < kids && ctx.error.empty(); ++i)
            buildObject(def["children"][i], go, ctx, at + "/children/" + std::to_string(i), depth);
        return go;
    }

    // The object with its fields and components, without its children.
    GameObject* buildObjectHead(const json& def, GameObject* parent, BuildContext& ctx,
                                const std::string& at, int depth) {
        if (!def.is_object()) {
            fail(ctx, at, "expected an object");
            return nullptr;
        }
        // Checked before anything is made, so a misspelt key stops the build instead of being
        // ignored.
        for (auto it = def.begin(); it != def.end(); ++it)
            if (!isObjectKey(it.key())) {
                fail(ctx, at + "/" + it.key(), "unknown key");
                return nullptr;
            }

        GameObject* go = nullptr;
        // The placed template becomes this object. The fields, components and children given here
        // are applied afterwards, on top of what the template's own file set up.
        if (const auto nested = def.find("template"); nested != def.end()) {
            if (!nested->is_string()) {
                fail(ctx, at + "/template", "expected a resource path");
                return nullptr;
            }
            // Taken from the cache if loaded before; otherwise the file is read and decoded here,
            // in the middle of the build. The shared pointer keeps the JSON alive while buildFile
            // walks it.
            const auto t = Resources::load<Template>(nested->get<std::string>());
            if (!t) {
                fail(ctx, at + "/template",
                     "template '" + nested->get<std::string>() + "' not found or unreadable");
                return nullptr;
            }
            go = buildFile(*t, parent, depth + 1, ctx, at + "/template");
            if (!go || !ctx.error.empty()) return go;
        } else {
            // Counted only where an object is really made, so one that places a template is not
            // counted twice.
            if (++objectCount_ > kMaxObjects) {
                fail(ctx, at, "more than " + std::to_string(kMaxObjects) + " objects in one build");
                return nullptr;
            }
            go = &scene_.createObject("GameObject", parent);
            if (!parent) scene_.beginConstruction(*go);
        }
        // Recorded before the fields are read, so that takeRoot() can hand out the root of a build
        // that fails later. If the root places a template, the nested build has already recorded
        // the same object.
        if (!parent) rootOfBuild_ = go;

        readObjectFields(def, *go, ctx, at);
        if (!ctx.error.empty()) return go;

        if (const auto comps = def.find("components"); comps != def.end()) {
            if (!comps->is_array()) {
                fail(ctx, at + "/components", "expected an array");
                return go;
            }
            for (size_t i = 0; i < comps->size() && ctx.error.empty(); ++i)
                addComponent((*comps)[i], *go, ctx, at + "/components/" + std::to_string(i));
        }
        return go;
    }

    // How many children def lists; 0 after an error, and for a list that is no array (which
    // fails the build).
    size_t childCount(const json& def, BuildContext& ctx, const std::string& at) {
        const auto kids = def.find("children");
        if (kids == def.end() || !ctx.error.empty()) return 0;
        if (!kids->is_array()) fail(ctx, at + "/children", "expected an array");
        return kids->is_array() ? kids->size() : 0;
    }

    // Keeps the first error only, as later ones may just follow from it. An empty place is the
    // file's root and is written "/"; a deeper one reads like "/children/2: expected an object".
    static void fail(BuildContext& ctx, const std::string& at, const std::string& problem) {
        if (ctx.error.empty()) ctx.error = (at.empty() ? "/" : at) + ": " + problem;
    }

    void readObjectFields(const json& def, GameObject& go, BuildContext& ctx,
                          const std::string& at) {
        FieldReader r(def, at, ctx);
        // The variables start with the object's present values, which for a placed template are
        // those set by its own file.
        std::string name = go.name(), tag = go.tag();
        r("name", name);
        r("tag", tag);
        if (const json* layer = r.take("layer")) {
            // A value that is neither a string nor an integer leaves -1 here and so fails the
            // range check.
            int index = -1;
            if (layer->is_string()) index = Layers::nameToLayer(layer->get<std::string>());
            if (layer->is_number_integer()) index = layer->get<int>();
            if (index < 0 || index >= Layers::count)
                return fail(ctx, at + "/layer", "unknown layer " + layer->dump());
            go.setLayer(index);
        }
        glm::vec3 position = go.transform().localPosition();
        glm::quat rotation = go.transform().localRotation();
        glm::vec3 scale = go.transform().localScale();
        r("position", position);
        r("rotation", rotation);
        // A single number scales all axes alike: 2 becomes (2, 2, 2). Other values are wrapped in
        // an object again, because a FieldReader looks values up by key.
        if (const json* s = r.take("scale")) {
            if (s->is_number())
                scale = glm::vec3(s->get<float>());
            else
                FieldReader(json::object({{"scale", *s}}), at, ctx)("scale", scale);
        }
        bool active = go.activeSelf();
        r("active", active);
        // After an error none of the values below are applied; the layer alone is set as soon as
        // it is read.
        if (!ctx.error.empty()) return;
        go.setName(name);
        go.setTag(tag);
        go.transform().setLocalPosition(position);
        go.transform().setLocalRotation(rotation);
        go.transform().setLocalScale(scale);
        go.setActive(active);
    }

    void addComponent(const json& def, GameObject& go, BuildContext& ctx, const std::string& at) {
        if (!def.is_object() || !def.contains("type") || !def["type"].is_string())
            return fail(ctx, at, "a component needs a \"type\" name");
        const std::string type = def["type"].get<std::string>();
        const auto factory = ComponentRegistry::find(type);
        if (!factory) return fail(ctx, at + "/type", "unknown component type '" + type + "'");
        // The component is filled while it belongs to no object. An error on the way destroys it
        // here, so the object never gets one that is half read.
        std::unique_ptr<Component> c = factory();
        FieldReader r(def, at, ctx);
        bool enabled = true;
        r("enabled", enabled);
        c->readFields(r);
        if (!ctx.error.empty()) return;
        // Asked only after readFields(), whose reads show which keys the component knows. The loop
        // returns on its first turn, so one unknown key is reported.
        for (const std::string& key : r.unusedKeys(kComponentKeys))
            return fail(ctx, at + "/" + key, "unknown field of " + type);
        c->setEnabled(enabled);
        go.attach(std::move(c));
    }

    static void resolveDeferred(BuildContext& ctx) {
        for (const auto& d : ctx.deferred) {
            // An empty text means the reference was resolved; the first problem ends the loop and
            // fails the build.
            const std::string problem = d.resolve();
            if (!problem.empty()) return fail(ctx, d.jsonPath, problem);
        }
        ctx.deferred.clear();
    }

    Scene& scene_;
    GameObject* rootOfBuild_ = nullptr;
    int treeDepth_ = 0;
    int objectCount_ = 0;
    // Where a build in parts is: the next child of the root, and the child being built one
    // child at a time with its next child.
    size_t rootKids_ = 0, rootKid_ = 0;
    GameObject* split_ = nullptr;
    size_t splitKids_ = 0, splitKid_ = 0;
};

// Passed by pointer: null leaves the position and rotation the template gives.
struct Placement {
    glm::vec3 position;
    glm::quat rotation;
};

// Builds source's tree, named as an instance; on an error logs it and leaves nothing behind.
GameObject* buildInstance(Scene& scene, const Template& source) {
    // Built at the root and hooked in at the end, so the tree gets no hooks until complete.
    Builder builder(scene);
    // buildFile makes a context of its own, so this one only receives the error.
    BuildContext top;
    top.file = source.path;
    builder.buildFile(source, nullptr, 0, top, "");
    GameObject* root = builder.takeRoot();
    if (!top.error.empty() || !root) {
        logError("template '" + source.path + "': " + top.error);
        if (root) scene.destroyImmediate(*root);
        return nullptr;
    }
    root->setName(root->name() + "(Clone)");
    return root;
}

GameObject* finishInstance(Scene& scene, GameObject& root, GameObject* parent,
                           const Placement* placement) {
    if (parent) root.setParent(parent, false);
    if (placement)
        root.transform().setPositionAndRotation(placement->position, placement->rotation);
    // Comes last, so that the tree already has its parent and its place when construction ends.
    scene.endConstruction(root);
    return &root;
}

GameObject* instantiateImpl(const Template& source, GameObject* parent,
                            const Placement* placement) {
    Scene& scene = Engine::current().scene();
    GameObject* root = buildInstance(scene, source);
    return root ? finishInstance(scene, *root, parent, placement) : nullptr;
}

}  // namespace

GameObject* instantiate(const Template& source, GameObject* parent) {
    return instantiateImpl(source, parent, nullptr);
}

GameObject* instantiate(const Template& source, GameObject* parent, const glm::vec3& position,
                        const glm::quat& rotation) {
    const Placement placement{position, rotation};
    return instantiateImpl(source, parent, &placement);
}

// What a preparation keeps between steps. The template is held by reference and must outlive it.
// ctx.resolve refers to the root member, so the State has to stay at one address, which the
// unique_ptr gives it.
struct InstancePreparation::State {
    explicit State(const Template& t) : source(t), builder(Engine::current().scene()) {
        result.path_ = t.path;
    }
    const Template& source;
    Builder builder;
    BuildContext ctx;
    GameObject* root = nullptr;
    bool begun = false;
    bool done = false;
    size_t built = 0;
    PreparedInstance result;
};

InstancePreparation::InstancePreparation(const Template& source)
    : state_(std::make_unique<State>(source)) {}

// Defined here because the unique_ptr needs the complete State to destroy it.
InstancePreparation::~InstancePreparation() = default;

bool InstancePreparation::step() {
    State& s = *state_;
    if (s.done) return true;
    Scene& scene = Engine::current().scene();
    // Objects made until endDetached() go to the result's tree and not straight into the scene.
    // The two calls form a pair, so no return may come between them.
    scene.beginDetached(s.result.tree_);
    if (!s.begun) {
        s.begun = true;
        s.builder.beginParts(s.source, s.ctx, s.root);
    } else if (s.root) {
        s.builder.nextPart(s.source, *s.root, s.ctx);
    }
    // A root without children is done in its first step. One with two children that are not split
    // takes three: the root, then each child.
    if (!s.root || !s.ctx.error.empty() || !s.builder.partsLeft()) {
        s.builder.endParts(s.ctx);
        s.done = true;
    }
    scene.endDetached();
    // Noted before a failure empties the tree, so that prepareOverFrames still charges the work
    // done by the failing step.
    s.built = s.result.tree_.objects.size();
    if (!s.done) return false;
    GameObject* root = s.builder.takeRoot();
    if (!s.ctx.error.empty() || !root) {
        logError("template '" + s.source.path + "': " + s.ctx.error);
        s.result.tree_ = {};
    } else {
        // The same suffix as in buildInstance, so an instance built in parts has the same name as
        // one built at once.
        root->setName(root->name() + "(Clone)");
    }
    return true;
}

size_t InstancePreparation::objectsBuilt() const {
    return state_->built;
}

// Moves the result out, so call it once, after step() has returned true.
PreparedInstance InstancePreparation::take() {
    return std::move(state_->result);
}

GameObject* instantiate(PreparedInstance&& prepared, GameObject* parent) {
    if (!prepared) return nullptr;
    Scene& scene = Engine::current().scene();
    GameObject& root = scene.adopt(prepared.tree_);
    // From here on it goes as for a direct build, with no placement: the instance keeps the
    // template's own position.
    return finishInstance(scene, root, parent, nullptr);
}

// The coroutine holds source, budget and out by reference across frames, so the caller must keep
// all three alive until the task ends.
Task prepareOverFrames(const Template& source, FrameBudget& budget, PreparedInstance& out) {
    InstancePreparation building(source);
    for (bool done = false; !done;) {
        while (budget.spent()) co_await nextFrame();
        // The budget is charged with what the step made: 12 objects before and 15 after spend 3.
        // It is tested only before a step, so one large part can go over it.
        const size_t before = building.objectsBuilt();
        done = building.step();
        budget.spend(building.objectsBuilt() - before);
    }
    out = building.take();
}

bool loadSceneFile(const std::filesystem::path& file) {
    return loadSceneFile(file, {});
}

bool loadSceneFile(const std::filesystem::path& file, const SceneEdit& edit) {
    std::string text, error;
    if (!readFile(file, text, error)) {
        logError("scene '" + file.string() + "': " + error);
        return false;
    }
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("objects") ||
        !doc["objects"].is_array()) {
        logError("scene '" + file.string() + "': expected a JSON object with an \"objects\" array");
        return false;
    }
    // The edit sees the parsed document before any object is made. Returning false calls the load
    // off, with the text it put in error.
    if (edit && !edit(doc, error)) {
        logError("scene '" + file.string() + "': " + error);
        return false;
    }
    Scene& scene = Engine::current().scene();
    Builder builder(scene);
    BuildContext ctx;
    ctx.file = file.string();
    std::vector<GameObject*> roots;
    // The first part of a path names a root and the rest is searched below it: "Room/Door" looks
    // for "Door" under the root "Room". Among roots of the same name the first in the file is
    // taken, and the others are not tried.
    ctx.resolve = [&roots](std::string_view path) -> GameObject* {
        const size_t slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        for (GameObject* r : roots)
            if (r->name() == rootName)
                return slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
        return nullptr;
    };
    const json& objects = doc["objects"];
    for (size_t i = 0; i < objects.size() && ctx.error.empty(); ++i) {
        builder.buildObject(objects[i], nullptr, ctx, "/objects/" + std::to_string(i), 0);
        // The root of a failed entry is collected as well, so that the cleanup below destroys it
        // with the rest.
        if (GameObject* root = builder.takeRoot()) roots.push_back(root);
    }
    // Resolved only once all roots are made, so that an object may refer to one in a later root.
    // Nested files have already resolved their own in buildFile.
    if (ctx.error.empty())
        for (const auto& d : ctx.deferred)
            if (const std::string problem = d.resolve(); !problem.empty()) {
                ctx.error = d.jsonPath + ": " + problem;
                break;
            }
    if (!ctx.error.empty()) {
        logError("scene '" + file.string() + "': " + ctx.error);
        for (GameObject* r : roots) scene.destroyImmediate(*r);
        return false;
    }
    // Done in a loop of its own, so that no root leaves construction before the whole scene is
    // built and its references are resolved.
    for (GameObject* r : roots) scene.endConstruction(*r);
    return true;
}

void registerTemplateReference(std::string componentType, std::string field,
                               std::type_index resourceType) {
    // Templates list their references on the loading thread and read this map without a lock, so
    // register before the first template is loaded.
    referenceFields().emplace(std::move(componentType),
                              std::make_pair(std::move(field), resourceType));
}

Task prefetchTemplates(std::vector<std::string> paths) {
    // Each path is loaded once however often it is placed, which also ends circles. If A places B
    // and B places A, the rounds ask for A, then B, then A again; the third starts no load and
    // leaves paths empty.
    std::set<std::string> asked;
    while (!paths.empty()) {
        // One round per level of placing: the loads of a round run side by side.
        std::vector<AsyncOp<std::shared_ptr<const Template>>> loads;
        for (const std::string& path : paths)
            if (asked.insert(path).second) loads.push_back(Resources::loadAsync<Template>(path));
        paths.clear();
        // All loads of the round have been started by now, so awaiting them in turn does not make
        // them run one by one. A template that did not load gives null and adds no paths.
        for (const auto& load : loads)
            if (const std::shared_ptr<const Template>& t = co_await load)
                paths.insert(paths.end(), t->placed.begin(), t->placed.end());
    }
}

}  // namespace engine
