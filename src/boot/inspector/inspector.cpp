/*
 * Puts Dear ImGui panels over the game and lets them change it while it runs. The constructor
 * hooks into two places: the input source hands SDL events to filter(), and the window calls
 * draw() before it swaps. While drawing, the buttons and check boxes for active or enabled flags
 * only queue a closure in actions_, which beginFrame() runs at the start of a later frame.
 * Transform and field edits are the exception: they are written straight to the object during
 * draw(). The selection is held as a Ref, so it goes back to null when the object is gone.
 */
#include "boot/inspector/inspector.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <string>
#include <variant>

#include "boot/physics_debug_overlay.h"
#include "platform/anim/tweens.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/input/sdl_input.h"
#include "platform/render/window.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/task/task_scheduler.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

namespace {

// The name is picked by the state's numeric value, so the table must keep the order of the
// enumeration: 0 gives "LOADING", 7 gives "PAUSE". A value of 8 or a negative one gets the
// fallback text instead of a read past the table.
const char* stateName(Enums::UISTATE s) {
    static const char* names[] = {"LOADING", "MAINMENU",     "GAMEPLAY", "WIN",
                                  "LOSE",    "LEAVECONFIRM", "SHOP",     "PAUSE"};
    const int i = int(s);
    return i >= 0 && i < int(std::size(names)) ? names[i] : "(outside the enumeration)";
}

}  // namespace

// The ImGui context has to exist before GetIO() and before the two backends attach to it, and the
// window's GL context must be current here. Both callbacks capture `this`, so the object must stay
// at its address; the class forbids copying for that reason too.
Inspector::Inspector(engine::Window& window, engine::SdlInput& input) : window_(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini left in the working directory
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), SDL_GL_GetCurrentContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    input.setEventFilter([this](const SDL_Event& e) { return filter(e); });
    window.setBeforeSwap([this] { draw(); });
    // Without a starting value the first period would be counted from zero and put a huge spike in
    // the graph.
    lastDraw_ = SDL_GetPerformanceCounter();
}

// The swap hook goes first, so that no draw() can reach a context that is being taken down. The
// backends then shut down in the reverse order of their start, and before the context that holds
// their state.
Inspector::~Inspector() {
    window_.setBeforeSwap({});
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Returns true to keep an event from the game. F1 is tested before anything else so that it works
// while the panels are hidden, and key repeats are left out so that holding it does not flip the
// panels on and off.
bool Inspector::filter(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F1 && !e.key.repeat) {
        shown_ = !shown_;
        return true;
    }
    // While hidden, ImGui gets no events and the game gets them all, apart from the F1 press
    // above.
    if (!shown_) return false;
    // ImGui takes in the event whether or not the game will see it too. The capture flags read
    // below are worked out in ImGui::NewFrame(), so they describe the panels as last drawn.
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_MOUSEMOTION) mouse_ = {float(e.motion.x), float(e.motion.y)};
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        mouse_ = {float(e.button.x), float(e.button.y)};
    // With no known position, draw() leaves the mouse to what the backend reports.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) mouse_.reset();
    const ImGuiIO& io = ImGui::GetIO();
    // A wheel turn over a panel stays here, and one over the game picture passes on. Other kinds,
    // such as window events, go on to the game even while the panels use them.
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

// The queue is swapped out before it runs, so an action that queues another one does not grow the
// vector being walked; the new one waits for the next frame.
void Inspector::beginFrame() {
    std::vector<std::function<void()>> actions;
    actions.swap(actions_);
    for (auto& action : actions) action();
}

// Runs just before the swap. The times are recorded even while the panels are hidden, so the
// graphs already have a history when F1 opens them.
void Inspector::draw() {
    // The frame's period splits into the wait for the display (the previous swap) and the
    // rest, the work of the frame.
    const uint64_t now = SDL_GetPerformanceCounter();
    const double period = double(now - lastDraw_) / double(SDL_GetPerformanceFrequency());
    lastDraw_ = now;
    const double wait = window_.lastSwapSeconds();
    // A period of 16.7 ms of which the last swap took 12.0 ms is stored as 4.7 ms of work and 12.0
    // ms of waiting.
    cpuMs_[sample_] = float((period - wait) * 1000.0);
    waitMs_[sample_] = float(wait * 1000.0);
    // After this step sample_ points at the oldest entry, the next to be overwritten; 119 goes
    // back to 0.
    sample_ = (sample_ + 1) % kSamples;
    if (!shown_) return;

    // The order matters: the SDL backend writes its own mouse position, the line after it replaces
    // that with the one from the events, and ImGui::NewFrame() then uses the result. Set earlier
    // it would be overwritten, set later it would come a frame late.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The backend polls the mouse only while the window has the keyboard focus; the events
    // say where it is in any case.
    if (mouse_) ImGui::GetIO().MousePos = {mouse_->x, mouse_->y};
    ImGui::NewFrame();
    // Place and size are given just for the first showing, so a window the user has moved stays
    // put. With no ini file, each run begins here again.
    ImGui::SetNextWindowPos({8, 8}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({330, 520}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Inspector (F1)")) {
        if (ImGui::CollapsingHeader("Game", ImGuiTreeNodeFlags_DefaultOpen)) gamePanel();
        if (ImGui::CollapsingHeader("Frame time", ImGuiTreeNodeFlags_DefaultOpen)) timingPanel();
        if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen))
            for (engine::GameObject* root : engine::Engine::current().scene().roots())
                sceneTree(*root);
        if (ImGui::CollapsingHeader("Selected", ImGuiTreeNodeFlags_DefaultOpen)) selectedPanel();
    }
    // Begin() returns false for a collapsed window, but End() must be called all the same, so it
    // stands outside the block.
    ImGui::End();
    ImGui::Render();
    int w = 0, h = 0;
    // The drawable size is in pixels, which can be more than the window's size in points on a
    // high-density display; glViewport takes pixels.
    SDL_GL_GetDrawableSize(window_.sdlWindow(), &w, &h);
    glViewport(0, 0, w, h);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Shows what it can when a manager is missing: the stage line needs the game manager, the screen
// line has a fallback text, and the stage buttons need both managers.
void Inspector::gamePanel() {
    UIManager* ui = UIManager::Instance.get();
    GameManager* gm = GameManager::existingInstance();
    ImGui::Text("Screen: %s", ui ? stateName(ui->CURRSTATE) : "(no UI manager)");
    if (gm) ImGui::Text("Stage %d, section %d", gm->currStage, gm->currSection);
    ImGui::Text("Tasks running: %zu   Tweens: %d", engine::TaskScheduler::current().runningCount(),
                engine::Tweens::activeCount());

    engine::Scene& scene = engine::Engine::current().scene();
    auto* overlay = scene.findObjectOfType<PhysicsDebugOverlay>(true);
    bool physics = overlay && overlay->gameObject().activeInHierarchy();
    // The box holds the wanted state, which the closure copies. The overlay is looked up again
    // when the closure runs, since it may have come or gone by then. Ticking the box with no
    // overlay creates one; unticking it with none does nothing.
    if (ImGui::Checkbox("Physics debug drawing", &physics))
        actions_.push_back([physics] {
            engine::Scene& s = engine::Engine::current().scene();
            if (auto* o = s.findObjectOfType<PhysicsDebugOverlay>(true))
                o->gameObject().setActive(physics);
            else if (physics)
                s.createObject("Physics Debug").addComponent<PhysicsDebugOverlay>();
        });
    if (!ui || !gm) return;
    // Rebuilding reads the stage file again; restoring puts the built stage back to its start.
    // Both go by the main menu, as a player's restart does.
    auto reload = [this](bool rebuild) {
        // The managers are fetched afresh when the action runs, not captured from this draw, and
        // the action gives up if either has gone.
        actions_.push_back([rebuild] {
            UIManager* u = UIManager::Instance.get();
            GameManager* g = GameManager::existingInstance();
            if (!u || !g) return;
            // This is the sole difference between the two buttons: a rebuild forgets the current
            // stage number before the load, a restore keeps it.
            if (rebuild) g->currStage = 0;
            // From another screen the way leads through the transition to the main menu. On the
            // main menu already, the saved level is loaded directly, as a task tied to the game
            // manager.
            if (u->CURRSTATE != Enums::UISTATE::MAINMENU)
                u->UITransition(nullptr, "", Enums::UISTATE::MAINMENU, true);
            else
                engine::startTask(*g, g->LoadStage(u->userData.level));
        });
    };
    if (ImGui::Button("Rebuild stage")) reload(true);
    ImGui::SameLine();
    if (ImGui::Button("Restore stage")) reload(false);
    // Kept in a constant so that BeginDisabled() and EndDisabled() below test the same value and
    // stay paired.
    const bool playing = ui->CURRSTATE == Enums::UISTATE::GAMEPLAY;
    if (!playing) ImGui::BeginDisabled();
    if (ImGui::Button("Win"))
        actions_.push_back([] {
            if (UIManager* u = UIManager::Instance.get()) u->WinGame();
        });
    ImGui::SameLine();
    if (ImGui::Button("Lose"))
        actions_.push_back([] {
            if (UIManager* u = UIManager::Instance.get()) u->LoseGame();
        });
    if (!playing) ImGui::EndDisabled();
}

// Both graphs use a fixed scale of 0 to 50 ms, so they can be compared with each other and from
// frame to frame. Until 120 frames have been drawn, the unfilled entries show as zero.
void Inspector::timingPanel() {
    // Oldest first: the ring buffer read from the next sample to be written.
    ImGui::PlotLines("CPU ms", cpuMs_.data(), int(kSamples), int(sample_), nullptr, 0.0f, 50.0f,
                     {0, 50});
    ImGui::PlotLines("Wait ms", waitMs_.data(), int(kSamples), int(sample_), nullptr, 0.0f, 50.0f,
                     {0, 50});
    // kSamples is added before taking 1 away because sample_ is unsigned: at 0 this gives 119,
    // where 0 - 1 would wrap round and pick a wrong entry.
    const size_t last = (sample_ + kSamples - 1) % kSamples;
    ImGui::Text("last frame: %.1f ms work, %.1f ms waiting", cpuMs_[last], waitMs_[last]);
}

// Draws one object and, when its node is open, calls itself for the children. The object's address
// is pushed as the ID, so the fixed labels "##active" and "node" stay distinct even between
// objects of the same name.
void Inspector::sceneTree(engine::GameObject& go) {
    ImGui::PushID(&go);
    bool active = go.activeSelf();
    // The box shows the object's own flag while the text colour shows the state in the hierarchy,
    // so an active child of an inactive parent is ticked but grey. The change is queued to leave
    // the tree as it is while it is being walked.
    if (ImGui::Checkbox("##active", &active)) {
        engine::Ref<engine::GameObject> ref(&go);
        actions_.push_back([ref, active] {
            if (engine::GameObject* g = ref.get()) g->setActive(active);
        });
    }
    ImGui::SameLine();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (go.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.get() == &go) flags |= ImGuiTreeNodeFlags_Selected;
    // Push and pop ask the same question, and the answer cannot change in between because
    // setActive() is queued. A mismatch would unbalance ImGui's style stack.
    if (!go.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, {0.6f, 0.6f, 0.6f, 1});
    const bool open = ImGui::TreeNodeEx("node", flags, "%s", go.name().c_str());
    if (!go.activeInHierarchy()) ImGui::PopStyleColor();
    // Both calls refer to the last item drawn, so this must come before the children. A click on
    // the arrow just opens or closes the node; one on the label selects the object.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &go;
    if (open) {
        for (engine::GameObject* child : go.children()) sceneTree(*child);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Inspector::selectedPanel() {
    engine::GameObject* go = selected_.get();
    if (!go) {
        ImGui::TextDisabled("Click an object in the scene tree.");
        return;
    }
    ImGui::Text("%s", go->name().c_str());
    // The transform is read by every system each frame: edits apply at once.
    engine::Transform& t = go->transform();
    // ImGui edits these copies, and a value is written back only when its widget reports a change.
    // An untouched rotation is therefore not set again from its Euler angles each frame.
    glm::vec3 p = t.localPosition(), r = t.localEulerAngles(), s = t.localScale();
    if (ImGui::DragFloat3("position", &p.x, 0.01f)) t.setLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &r.x, 0.5f)) t.setLocalEulerAngles(r);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.setLocalScale(s);
    for (const auto& c : go->components()) {
        // The component's address keeps the widgets of two components of the same type apart.
        ImGui::PushID(c.get());
        bool enabled = c->enabled();
        if (ImGui::Checkbox("##enabled", &enabled)) {
            engine::Ref<engine::Component> ref(c.get());
            actions_.push_back([ref, enabled] {
                if (engine::Component* component = ref.get()) component->setEnabled(enabled);
            });
        }
        ImGui::SameLine();
        // typeid of a reference to a polymorphic object gives its actual type, so the lookup gets
        // the derived component's name and not that of the base class.
        const engine::Component& shown = *c;
        if (ImGui::TreeNode("fields", "%s",
                            engine::ComponentRegistry::nameOf(typeid(shown)).c_str())) {
            componentFields(*c);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

// The component's fields of plain types, edited in place: a field the component reads each
// frame takes the edit at once, one it read only when it was built keeps what it did.
void Inspector::componentFields(engine::Component& component) {
    // No values are meant to be loaded here: the reader gets an empty object, and the component's
    // own readFields() serves to list its fields. For each one the callback gets the key and the
    // field's address, and the widget writes through that address.
    static const nlohmann::json kNoValues = nlohmann::json::object();
    engine::BuildContext context;
    int shown = 0;
    engine::FieldReader lister(kNoValues, context,
                               [&](std::string_view key, engine::FieldAddress field) {
                                   // A string_view need not end in a null character, which ImGui's
                                   // labels require, hence the copy.
                                   const std::string label(key);
                                   ++shown;
                                   std::visit(
                                       [&](auto* value) {
                                           using T = std::remove_pointer_t<decltype(value)>;
                                           // The branch is chosen at compile time by the field's
                                           // type. Strings are shown but not editable. Types not
                                           // named here reach the last branch, which edits four
                                           // floats starting at x, so a new field type of another
                                           // shape needs a branch of its own.
                                           if constexpr (std::is_same_v<T, bool>)
                                               ImGui::Checkbox(label.c_str(), value);
                                           else if constexpr (std::is_same_v<T, int>)
                                               ImGui::DragInt(label.c_str(), value);
                                           else if constexpr (std::is_same_v<T, float>)
                                               ImGui::DragFloat(label.c_str(), value, 0.01f);
                                           else if constexpr (std::is_same_v<T, double>)
                                               ImGui::InputDouble(label.c_str(), value);
                                           else if constexpr (std::is_same_v<T, std::string>)
                                               ImGui::Text("%s: %s", label.c_str(), value->c_str());
                                           else if constexpr (std::is_same_v<T, glm::vec2>)
                                               ImGui::DragFloat2(label.c_str(), &value->x, 0.01f);
                                           else if constexpr (std::is_same_v<T, glm::vec3>)
                                               ImGui::DragFloat3(label.c_str(), &value->x, 0.01f);
                                           else
                                               ImGui::DragFloat4(label.c_str(), &value->x, 0.01f);
                                       },
                                       field);
                               });
    // The callback runs during this call, so `shown` can be tested only afterwards.
    component.readFields(lister);
    if (shown == 0) ImGui::TextDisabled("no fields of plain types");
}
