/*
 * Keeps the lists of objects, roots and components and runs the components' hooks over them.
 * Removal leaves null slots, so indexes stay good while a pass walks the lists; flushDestroyed
 * closes the gaps and renumbers the slots. Two counters steer the passes: startChanges_ tells
 * runStart whether the waiting list is worth a look, and runningChanges_ tells the update passes
 * whether their cached lists still hold. Code that changes whether a component runs must bump the
 * latter, or the passes go on with stale entries. Hooks may change the scene under their caller,
 * so walks that run them use handles or indexes and test each entry again.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/core/pose_driver.h"

namespace engine {

Scene::Scene() = default;

Scene::~Scene() {
    // Shutdown runs the disable and destroy hooks of everything still alive.
    while (!roots_.empty()) destroyImmediate(*roots_.back());
    // Empties what the hooks above queued and closes the null slots they left.
    flushDestroyed();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    auto& list = detached_ ? detached_->objects : objects_;
    list.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    GameObject& go = *list.back();
    go.sceneSlot_ = list.size() - 1;
    go.parent_ = parent;
    if (parent) {
        // A child made inside a template under construction inherits the mark, which holds its
        // hooks back until endConstruction.
        go.constructing_ = parent->constructing_;
        parent->children_.push_back(&go);
        go.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        // The root of a detached tree joins roots_ only in adopt.
        if (!detached_) roots_.push_back(&go);
        go.activeInHierarchy_ = true;
    }
    return go;
}

// Call endDetached() first: with detached_ still set, registerComponent would append to a tree's
// component list instead of the scene's. Moving the owning pointers leaves the objects where they
// are, so the root reference and the component pointers stay valid.
GameObject& Scene::adopt(DetachedTree& tree) {
    GameObject& root = *tree.objects.front();
    for (auto& go : tree.objects) {
        go->sceneSlot_ = objects_.size();
        objects_.push_back(std::move(go));
    }
    roots_.push_back(&root);
    for (Component* c : tree.components) registerComponent(*c);
    runningChanged();
    tree = {};
    return root;
}

// "Root/Child" splits at index 4 into the root name "Root" and the rest "Child", which the root
// resolves. The first root of that name decides: a later namesake is not tried when the rest of
// the path is missing.
GameObject* Scene::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* r : roots_)
        if (r->name() == rootName)
            return slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
    return nullptr;
}

void Scene::setRoot(GameObject& object, bool isRoot) {
    if (isRoot) {
        roots_.push_back(&object);
    } else {
        const auto it = std::find(roots_.begin(), roots_.end(), &object);
        if (it != roots_.end()) roots_.erase(it);
    }
}

void Scene::registerComponent(Component& c) {
    if (detached_) return detached_->components.push_back(&c);
    c.sceneSlot_ = components_.size();
    components_.push_back(&c);
    pendingStart_.emplace_back(&c);
    mayStart();
}

// Marks the whole subtree but queues only its top, since removeNow gathers the descendants itself.
// A child queued earlier on its own is harmless: whichever entry comes second finds its handle
// absent.
void Scene::destroy(GameObject& object) {
    if (object.destroyPending_) return;
    scheduleDestroy(object);
    destroyQueue_.emplace_back(&object);
}

void Scene::scheduleDestroy(GameObject& object) {
    object.destroyPending_ = true;
    for (GameObject* c : object.children_) scheduleDestroy(*c);
}

void Scene::destroy(Component& component) {
    if (component.destroyed_) return;
    component.destroyed_ = true;
    runningChanged();
    component.owner_->forgetLookups();
    componentDestroyQueue_.emplace_back(&component);
}

void Scene::destroyImmediate(GameObject& object) {
    scheduleDestroy(object);
    removeNow(object);
}

// Works in stages over the whole subtree: all disable hooks, then all destroy hooks, then
// unlinking and deletion. A destroy hook can therefore still reach relatives that wait for
// deletion.
void Scene::removeNow(GameObject& object) {
    // Collect the subtree first: hooks below may change the hierarchy.
    std::vector<Ref<GameObject>> subtree;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        subtree.emplace_back(go);
        // Pushed in reverse so that the stack yields parents first and siblings in order: for
        // children A and B, B goes in first and A comes out first.
        for (auto it = go->children_.rbegin(); it != go->children_.rend(); ++it)
            stack.push_back(*it);
    }
    for (const Ref<GameObject>& ref : subtree)
        if (GameObject* go = ref.get()) go->runDisableHooks();
    runningChanged();
    for (const Ref<GameObject>& ref : subtree) {
        GameObject* go = ref.get();
        if (!go) continue;
        for (const auto& c : go->components_) {
            c->destroyed_ = true;
            go->forgetLookups();  // a destroy hook may look components up meanwhile
            if (c->awoken_ && !c->destroyNotified_) {
                // Set before the call, so a removal started from inside the hook does not notify
                // this component again.
                c->destroyNotified_ = true;
                c->onDestroy();
            }
        }
    }

    if (!resolveObject(object.id())) return;
    if (object.parent_) {
        auto& siblings = object.parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &object));
        object.parent_ = nullptr;
    } else {
        setRoot(object, false);
    }
    for (const Ref<GameObject>& ref : subtree) {
        GameObject* go = ref.get();
        if (!go) continue;
        // The slot is cleared, not erased, because a pass may be walking components_ by index;
        // erasing would shift later components under it.
        for (const auto& c : go->components_) components_[c->sceneSlot_] = nullptr;
        componentsRemoved_ = true;
        go->children_.clear();
        // Deleting the object releases its handle: references read absent from here on.
        objects_[go->sceneSlot_].reset();
        objectsRemoved_ = true;
    }
}

// Same order as for objects: disable hook, destroy hook, then deletion. Each flag changes before
// its hook runs, so a nested removal does not repeat the call.
void Scene::removeComponentNow(Component& c) {
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.onDisable();
    }
    if (c.awoken_ && !c.destroyNotified_) {
        c.destroyNotified_ = true;
        c.onDestroy();
    }
    components_[c.sceneSlot_] = nullptr;
    componentsRemoved_ = true;
    runningChanged();
    GameObject& owner = *c.owner_;
    auto& list = owner.components_;
    const auto it =
        std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Must come before the erase below, which frees c and would leave its pointer in
        // poseDrivers_.
        if (const auto* driver = dynamic_cast<const PoseDriver*>(&c))
            std::erase(owner.poseDrivers_, driver);
        owner.forgetLookups();
        list.erase(it);  // deletes c
    }
}

void Scene::flushDestroyed() {
    // Hooks may destroy more; keep going until nothing is queued (bounded to catch loops).
    constexpr int kMaxRounds = 64;
    int round = 0;
    for (; round < kMaxRounds && (!destroyQueue_.empty() || !componentDestroyQueue_.empty());
         ++round) {
        // Takes the queue away before any hook runs: what the hooks destroy lands in the emptied
        // member and waits for the next round, so this loop's vector never grows under it.
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (const Ref<Component>& ref : components)
            if (Component* c = ref.get()) removeComponentNow(*c);
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (const Ref<GameObject>& ref : objects)
            if (GameObject* go = ref.get()) removeNow(*go);
    }
    if (round == kMaxRounds && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()))
        logWarning("scene: destroy hooks still destroyed more after " + std::to_string(kMaxRounds) +
                   " rounds (" + std::to_string(destroyQueue_.size()) + " objects, " +
                   std::to_string(componentDestroyQueue_.size()) +
                   " components left for the next frame): a destroy hook keeps destroying");
    if (objectsRemoved_) {
        // Keeps creation order while closing gaps: slots a, null, c become a, c, and c's number
        // drops from 2 to 1.
        std::erase_if(objects_, [](const auto& p) { return !p; });
        for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->sceneSlot_ = i;
        objectsRemoved_ = false;
    }
    if (componentsRemoved_) {
        std::erase(components_, nullptr);
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->sceneSlot_ = i;
        componentsRemoved_ = false;
        // The running lists remember slot numbers, which have just changed.
        runningChanged();
    }
}

void Scene::runStart() {
    // The waiting list holds every component of the inactive screens and props; it is looked
    // through only when something may have made one of them ready.
    if (startPassAt_ == startChanges_) return;
    // Recorded before the loop, so a change made by a start hook leaves the counters unequal and
    // the next pass looks again.
    startPassAt_ = startChanges_;
    // Components added by a start hook are started in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        // Looked up by index each time, as a start hook may add components and reallocate the
        // vector. Finished entries become null and are erased together after the loop.
        Component* c = pendingStart_[i].get();
        if (!c || c->started_) {
            pendingStart_[i] = nullptr;
            continue;
        }
        // Stays in the list and is tried again in a later pass.
        if (!c->awoken_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        runningChanged();
        pendingStart_[i] = nullptr;
        c->start();
    }
    std::erase(pendingStart_, Ref<Component>());
}

template <class Hook>
void Scene::forEachRunning(RunningList& list, bool Component::*lacks, Hook&& hook) {
    // Components created during the pass wait for the next one.
    const size_t n = components_.size();
    const auto runs = [lacks](const Component* c) {
        return c && !(c->*lacks) && c->started_ && c->isActiveAndEnabled();
    };
    // Any change since the list was built makes it again from all components; the initial stamp of
    // all ones forces this on the first pass.
    if (list.at != runningChanges_) {
        list.entries.clear();
        for (size_t i = 0; i < n; ++i)
            if (runs(components_[i])) list.entries.push_back({components_[i], i});
        list.at = runningChanges_;
    }
    size_t next = 0;       // the first slot not yet walked
    bool learned = false;  // some component turned out to have only the base hook
    for (size_t k = 0; k < list.entries.size(); ++k) {
        const Running r = list.entries[k];
        // Where the full walk takes over if this hook changes something. With entries at slots 0,
        // 3 and 5, a hook at 3 that enables slot 4 leaves next at 4, so slot 4 still runs in this
        // pass and slots 0 to 3 are not called twice.
        next = r.slot + 1;
        hook(*r.component);
        // Tested before r.component is touched again, since the hook may have deleted it.
        if (list.at != runningChanges_) break;
        learned |= r.component->*lacks;
    }
    if (list.at == runningChanges_) {
        // Dropping these entries needs no new stamp: nothing else about the list has changed, and
        // a rebuild filters them by the same flag.
        if (learned)
            std::erase_if(list.entries, [lacks](const Running& r) { return r.component->*lacks; });
        return;
    }
    // A hook changed what runs: the rest of the pass checks every component as it comes.
    for (size_t i = next; i < n && i < components_.size(); ++i)
        if (runs(components_[i])) hook(*components_[i]);
}

void Scene::runUpdate() {
    forEachRunning(runningUpdate_, &Component::lacksUpdate_, [](Component& c) { c.update(); });
}

void Scene::runFixedUpdate() {
    forEachRunning(runningFixedUpdate_, &Component::lacksFixedUpdate_,
                   [](Component& c) { c.fixedUpdate(); });
}

// Reaches active components whether or not they have started; those added by a hook during the
// walk lie beyond n and are not told.
void Scene::broadcastApplicationPause(bool paused) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->isActiveAndEnabled()) c->onApplicationPause(paused);
    }
}

// Marks only the root; createObject copies the mark down to each child made afterwards.
void Scene::beginConstruction(GameObject& root) {
    root.constructing_ = true;
}

// Clears the mark on the whole tree before the first hook runs, so no hook meets a relative still
// under construction.
void Scene::endConstruction(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        go->constructing_ = false;
        for (GameObject* c : go->children_) stack.push_back(c);
    }
    // Awake and enable in hierarchy order, parents first, for the active part of the tree.
    std::vector<Ref<GameObject>> order;
    stack.push_back(&root);
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        order.emplace_back(go);
        for (auto it = go->children_.rbegin(); it != go->children_.rend(); ++it)
            stack.push_back(*it);
    }
    // Activity is read at each object's turn, because an earlier hook may have switched off or
    // destroyed it.
    for (const Ref<GameObject>& ref : order)
        if (GameObject* go = ref.get(); go && go->activeInHierarchy_) go->runEnableHooks();
}

}  // namespace engine
