/*
 * Drives the UI with scripted pointer input and checks who gets the click, the drag and the
 * selection. Input is queued on the fixture's input object and takes effect when eng.frame() runs;
 * a move and a release may share one frame. Within a frame the UI handles the pointer first, then
 * the components' update hooks run, so game code sees the outcome. Results are read from counters
 * in listeners, from small recording components and from the event system's own state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/widgets/text.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// Records the drag notifications it receives as "begin@x,y" etc.
class DragRecorder : public Component, public DragHandler {
  public:
    // The strings show order and position at a glance; the full events are kept beside them, index
    // for index, for deltas and press positions.
    std::vector<std::string> log;
    std::vector<PointerEvent> events;
    void onInitializePotentialDrag(const PointerEvent& e) override { note("init", e); }
    void onBeginDrag(const PointerEvent& e) override { note("begin", e); }
    void onDrag(const PointerEvent& e) override { note("drag", e); }
    void onEndDrag(const PointerEvent& e) override { note("end", e); }

  private:
    void note(const char* what, const PointerEvent& e) {
        // Positions are cut to whole numbers, which loses nothing with the whole coordinates used
        // here.
        log.push_back(std::string(what) + "@" + std::to_string(int(e.position.x)) + "," +
                      std::to_string(int(e.position.y)));
        events.push_back(e);
    }
};

// Reads what the game would read in its per-frame hook.
class Probe : public Component {
  public:
    // Written only in a frame with a press, so they keep the last press's values until another one
    // overwrites them.
    bool sawPress = false, overUi = false, selection = false;
    // Stays -1 until a press is seen with a counter attached, which tells "never ran" from "no
    // clicks yet".
    int clicksBefore = -1;
    // Belongs to the test and must outlive the probe's updates; null means there is nothing to
    // count.
    int* clicks = nullptr;

  protected:
    void update() override {
        if (!Input::pointerPressed()) return;
        sawPress = true;
        overUi = EventSystem::isPointerOverUI();
        selection = EventSystem::hasSelection();
        if (clicks) clicksBefore = *clicks;
    }
};

class Events : public UiTest {
  protected:
    Canvas& canvas = makeCanvas();
};

TEST_F(Events, ClickOnOverlappingElementsReachesOnlyTheTopmost) {
    int below = 0, above = 0;
    // Below covers x 100 to 300 and Above 150 to 350, so a tap at 200 lies on both and one at 120
    // on the lower alone.
    Button& a = button("Below", canvas.gameObject(), {100, 100}, {200, 100});
    Button& b = button("Above", canvas.gameObject(), {150, 100}, {200, 100});
    a.onClick.add([&] { ++below; });
    b.onClick.add([&] { ++above; });
    tap({200, 150});
    EXPECT_EQ(below, 0);
    EXPECT_EQ(above, 1);
    tap({120, 150});  // only under the lower one
    EXPECT_EQ(below, 1);

    // Sibling order decides hits as it decides drawing: the last sibling is on top.
    a.gameObject().setAsLastSibling();
    tap({200, 150});
    EXPECT_EQ(below, 2);
    EXPECT_EQ(above, 1);

    // A plain image on top blocks the buttons below it unless it is no raycast target.
    Image& cover = image("Cover", canvas.gameObject(), {0, 0}, {600, 960}, {0, 0, 0, 0});
    // The cover is fully transparent and still takes the tap, so the sum stays at 3.
    tap({200, 150});
    EXPECT_EQ(below + above, 3);
    cover.raycastTarget = false;
    tap({200, 150});
    EXPECT_EQ(below, 3);

    // A canvas of a higher order is hit first, whatever the creation order.
    Canvas& popup = makeCanvas("Popup");
    // The popup is made later but has the lower order, 1 against 2, so it loses the first tap;
    // with the canvas at 0 it wins the second.
    popup.sortOrder = 1;
    canvas.sortOrder = 2;
    int popupClicks = 0;
    button("PopupButton", popup.gameObject(), {0, 0}, {600, 960}).onClick.add([&] {
        ++popupClicks;
    });
    tap({200, 150});
    EXPECT_EQ(popupClicks, 0);
    EXPECT_EQ(below, 4);
    canvas.sortOrder = 0;
    tap({200, 150});
    EXPECT_EQ(popupClicks, 1);
    EXPECT_EQ(below, 4);
}

TEST_F(Events, PointerOverUiIsTrueOverAButtonAndFalseOverEmptyCanvas) {
    Button& b = button("Button", canvas.gameObject(), {100, 100}, {100, 50});
    auto& caption = element("Caption", canvas.gameObject(), {300, 300}, {200, 50})
                        .gameObject()
                        .addComponent<Text>();
    caption.text = "TAP TO PLAY";
    // The pointer is only moved, not pressed, and the answer is read after the frame that handles
    // the move.
    auto over = [&](glm::vec2 p) {
        input->moveTo(p);
        eng.frame();
        return EventSystem::isPointerOverUI();
    };
    EXPECT_TRUE(over({150, 120}));
    EXPECT_TRUE(over({100, 100}));  // on the edge
    EXPECT_FALSE(over({99, 120}));
    EXPECT_FALSE(over({400, 320}));  // a caption does not block
    // Asks about a point directly, without moving the pointer or running a frame.
    EXPECT_EQ(EventSystem::raycast({150, 120}), &b.gameObject());

    // Two ways to take the button out of hit testing, tried one at a time: its object inactive,
    // then its whole canvas disabled. Between them the object is switched on again, so that the
    // second result is due to the canvas alone.
    b.gameObject().setActive(false);
    EXPECT_FALSE(over({150, 120}));
    b.gameObject().setActive(true);
    canvas.setEnabled(false);
    EXPECT_FALSE(over({150, 120}));
}

TEST_F(Events, UiTakesThePointerBeforeGameCodeReadsIt) {
    int clicks = 0;
    Button& b = button("Shop", canvas.gameObject(), {100, 100}, {100, 50});
    b.onClick.add([&] { ++clicks; });
    Probe& probe = scene().createObject("Game").addComponent<Probe>();
    probe.clicks = &clicks;
    // No press is queued in this frame, so the probe records nothing before the tap.
    eng.frame();

    tap({150, 120});
    EXPECT_TRUE(probe.sawPress);
    EXPECT_TRUE(probe.overUi);
    EXPECT_TRUE(probe.selection);
    EXPECT_EQ(probe.clicksBefore, 1);  // the click ran before the game's hook

    // A press on the empty canvas clears the selection before the game looks.
    tap({400, 500});
    // This tap is a new press, so the probe's flags are overwritten and are not left from the one
    // before.
    EXPECT_FALSE(probe.overUi);
    EXPECT_FALSE(probe.selection);
    EXPECT_EQ(EventSystem::selected(), nullptr);
}

TEST_F(Events, SelectionIsTheLastPressedInteractableButton) {
    Button& a = button("A", canvas.gameObject(), {0, 0}, {100, 100});
    Button& b = button("B", canvas.gameObject(), {200, 0}, {100, 100});
    image("Panel", canvas.gameObject(), {0, 300}, {100, 100});
    tap({50, 50});
    EXPECT_EQ(EventSystem::selected(), &a.gameObject());
    tap({250, 50});
    EXPECT_EQ(EventSystem::selected(), &b.gameObject());
    tap({50, 350});  // a panel is no button
    EXPECT_FALSE(EventSystem::hasSelection());
    a.setInteractable(false);
    tap({50, 50});
    // The selection was already empty, so this shows that pressing a button that is not
    // interactable does not gain it.
    EXPECT_FALSE(EventSystem::hasSelection());
    // Selects B again, so that destroying it has a selection to clear.
    tap({250, 50});
    scene().destroy(b.gameObject());
    eng.frame();
    EXPECT_FALSE(EventSystem::hasSelection());
}

// Three cases: pressed on the button and released elsewhere, pressed elsewhere and released on it,
// and both on it.
TEST_F(Events, ClickNeedsPressAndReleaseOnTheSameButton) {
    int clicks = 0;
    Button& b = button("B", canvas.gameObject(), {100, 100}, {100, 100});
    b.onClick.add([&] { ++clicks; });
    input->press({150, 150});
    eng.frame();
    EXPECT_TRUE(b.isPressed());
    EXPECT_EQ(events->pressedObject(), &b.gameObject());
    input->moveTo({400, 400});  // no drag handler: the press stays, but ends elsewhere
    // Move and release fall into one frame, and the release counts at the new position.
    input->release();
    eng.frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b.isPressed());

    input->press({400, 400});
    eng.frame();
    input->moveTo({150, 150});
    input->release();
    eng.frame();
    EXPECT_EQ(clicks, 0);

    input->press({150, 150});
    eng.frame();
    // A frame with the pointer merely held must neither click nor end the press; the count below
    // is exactly 1.
    eng.frame();
    input->release();
    eng.frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, DragProducesBeginDragAndEndInOrder) {
    RectTransform& view = element("View", canvas.gameObject(), {0, 0}, {600, 400});
    view.gameObject().addComponent<Image>();
    DragRecorder& rec = view.gameObject().addComponent<DragRecorder>();
    image("Child", view.gameObject(), {100, 100}, {50, 50});

    input->press({120, 120});  // on the child: the drag goes up to the view
    eng.frame();
    // About 6.4 pixels from the press, which is not yet a drag; the next position, 20 pixels away,
    // is one.
    input->moveTo({125, 124});  // within the threshold
    eng.frame();
    input->moveTo({140, 120});
    eng.frame();
    eng.frame();  // no movement, no drag
    input->moveTo({200, 130});
    eng.frame();
    // The last move and the release share a frame, which still gives a drag to the new position
    // before the end.
    input->moveTo({210, 130});
    input->release();
    eng.frame();
    eng.frame();
    // The frame in which the drag begins also brings the first drag call at the same position,
    // while the small move before it and the frame without movement leave no entry.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"init@120,120", "begin@140,120", "drag@140,120",
                                                 "drag@200,130", "drag@210,130", "end@210,130"}));
    // Measured from the pointer's last position, (125, 124), and not from the press: 140 - 125 =
    // 15 and 120 - 124 = -4.
    EXPECT_EQ(rec.events[2].delta, glm::vec2(15, -4));
    EXPECT_EQ(rec.events[3].delta, glm::vec2(60, 10));
    // The end event still carries the place where the press began.
    EXPECT_EQ(rec.events[5].pressPosition, glm::vec2(120, 120));
    EXPECT_EQ(events->draggedObject(), nullptr);
}

TEST_F(Events, DragOverAButtonCancelsItsClick) {
    RectTransform& view = element("View", canvas.gameObject(), {0, 0}, {600, 400});
    DragRecorder& rec = view.gameObject().addComponent<DragRecorder>();
    int clicks = 0;
    Button& b = button("Tile", view.gameObject(), {100, 100}, {100, 100});
    b.onClick.add([&] { ++clicks; });
    input->press({150, 150});
    eng.frame();
    EXPECT_TRUE(b.isPressed());
    // 20 pixels start a drag. The press is taken from the button and the drag goes to its parent,
    // the nearest object with a handler.
    input->moveTo({170, 150});
    eng.frame();
    EXPECT_FALSE(b.isPressed());
    EXPECT_EQ(events->pressedObject(), nullptr);
    EXPECT_EQ(events->draggedObject(), &view.gameObject());
    // Coming back over the button does not restore the click: once the drag has begun, the release
    // only ends it.
    input->moveTo({150, 150});
    input->release();
    eng.frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(rec.log.back(), "end@150,150");

    tap({150, 150});  // a tap without movement still clicks
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, ListenersAddedAndRemovedAtRunTime) {
    Button& b = button("B", canvas.gameObject(), {0, 0}, {100, 100});
    std::vector<std::string> calls;
    const UiEvent::Id first = b.onClick.add([&] { calls.push_back("first"); });
    b.onClick.add([&] { calls.push_back("second"); });
    tap({50, 50});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

    EXPECT_TRUE(b.onClick.remove(first));
    // An id is good for one removal; the second attempt finds nothing and says so.
    EXPECT_FALSE(b.onClick.remove(first));
    calls.clear();
    tap({50, 50});
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));

    // During a click a listener removes a later one and adds a new one: the removed one does
    // not run, the new one runs from the next click on.
    b.onClick.removeAll();
    // Declared ahead of the listener that captures it by reference; its real id is filled in
    // below, before the first tap.
    UiEvent::Id late = 0;
    bool added = false;
    b.onClick.add([&] {
        calls.push_back("remover");
        b.onClick.remove(late);
        // The flag lets only the first click add the listener; otherwise every click would add one
        // more.
        if (!added) b.onClick.add([&] { calls.push_back("added"); });
        added = true;
    });
    late = b.onClick.add([&] { calls.push_back("late"); });
    calls.clear();
    tap({50, 50});
    EXPECT_EQ(calls, (std::vector<std::string>{"remover"}));
    calls.clear();
    tap({50, 50});
    // On the second click the remover tries the late listener's id again, which does nothing as it
    // is already gone, and the listener added last time now runs after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));

    b.onClick.removeAll();
    calls.clear();
    tap({50, 50});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(b.onClick.count(), 0u);
}

TEST_F(Events, NonInteractableButtonIgnoresClicksAndShowsItsState) {
    int clicks = 0;
    Button& b = button("B", canvas.gameObject(), {0, 0}, {100, 100});
    b.fadeDuration = 0;  // each state's tint at once
    b.onClick.add([&] { ++clicks; });
    Image& look = *b.gameObject().getComponent<Image>();
    // The tint changes with the call itself, without a frame in between, because the fade takes no
    // time.
    b.setInteractable(false);
    EXPECT_EQ(look.tint(), b.disabledColor);
    tap({50, 50});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(EventSystem::isPointerOverUI());  // still blocks the world

    b.setInteractable(true);
    EXPECT_EQ(look.tint(), b.normalColor);
    input->press({50, 50});
    eng.frame();
    EXPECT_EQ(look.tint(), b.pressedColor);
    b.setInteractable(false);  // switched off while held: the release is no click
    input->release();
    eng.frame();
    EXPECT_EQ(clicks, 0);
    b.setInteractable(true);
    tap({50, 50});
    EXPECT_EQ(clicks, 1);
    // The click is over, so the button shows its normal tint again and keeps nothing from the
    // press that was broken off.
    EXPECT_EQ(look.tint(), b.normalColor);
}

TEST_F(Events, SpriteSwapShowsThePressedSprite) {
    Button& b = button("B", canvas.gameObject(), {0, 0}, {100, 100});
    Image& look = *b.gameObject().getComponent<Image>();
    auto normal = std::make_shared<Sprite>(), pressed = std::make_shared<Sprite>();
    look.sprite = normal;
    // In this mode a press changes the sprite and leaves the tint white, unlike the colour states
    // tested above.
    b.transition = Button::Transition::SpriteSwap;
    b.pressedSprite = pressed;
    input->press({50, 50});
    eng.frame();
    EXPECT_EQ(look.activeSprite(), pressed.get());
    EXPECT_EQ(look.tint(), glm::vec4(1));
    input->release();
    eng.frame();
    // The image's own sprite was not overwritten by the press, so it is back after the release.
    EXPECT_EQ(look.activeSprite(), normal.get());
}

TEST_F(Events, BoundCallsRunThroughTheDispatcher) {
    Button& b = button("Resume", canvas.gameObject(), {0, 0}, {100, 100});
    GameObject& screen = scene().createObject("Pause");
    // The second call names no target, so the button's own object stands in for it; that is why
    // the dispatcher gets "Resume.Unknown" below.
    b.boundCalls = {{&screen, "Resume"}, {nullptr, "Unknown"}};
    std::vector<std::string> calls, errors;
    // Sink and dispatcher are set globally and refer to this test's local vectors, so both are
    // replaced with empty ones before the test ends.
    setLogSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    setBoundCallDispatcher([&](GameObject& target, std::string_view call) {
        calls.push_back(target.name() + "." + std::string(call));
        // False tells the button that nobody knows the call, which gives the one error line
        // expected below.
        return call != "Unknown";
    });
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });
    tap({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Pause.Resume", "Resume.Unknown"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Unknown'"), std::string::npos);

    setBoundCallDispatcher({});
    tap({50, 50});
    // With no dispatcher both bound calls fail, adding two errors to the one from before.
    EXPECT_EQ(errors.size(), 3u);
    setLogSink({});
}

}  // namespace
