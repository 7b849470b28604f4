/*
 * Keeps the progress bar, the catch counter, the pause button and the skip offer of the play
 * overlay in step with the stage. SetSection starts a stage: it writes the two level numbers, and
 * SpawnSection then lays out the markers and has FitSections size them. UpdateSection and
 * SetCurrentBall follow as play goes on. The plain int fields are written even where a label or
 * marker is absent, so they hold the overlay's state without its widgets. The skip offer runs from
 * SkipLevel through a rewarded advert to one of two callbacks.
 */
#include "ui/ui_gameplay.h"

#include <algorithm>
#include <string>

#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/sdk/analytics.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/linear_layout_group.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/text.h"
#include "play/game_services.h"
#include "play/new_trajectory.h"
#include "services/ads_manager.h"
#include "stage/game_manager.h"
#include "stage/section.h"
#include "ui/overlay_parts.h"
#include "ui/ui_manager.h"
#include "ui/ui_refs.h"

GLIMMET_REGISTER_COMPONENT(UIGameplay, "UIGameplay");
GLIMMET_ANIMATION_EVENT(UIGameplay, "PauseGame", &UIGameplay::PauseGame);

namespace {

void setText(const engine::Ref<engine::Text>& label, int value) {
    if (engine::Text* t = label.get()) t->setText(std::to_string(value));
}

}  // namespace

void UIGameplay::readFields(engine::FieldReader& r) {
    r("sectionPlace", sectionPlace);
    r("levelSection", levelSection);
    r("pauseButton", pauseButton);
    r("TotalEnemy", TotalEnemy);
    r("currLevel", currLevel);
    r("nextLevel", nextLevel);
    r("totalEnemyText", totalEnemyText);
    r("skipLevel", skipLevel);
}

void UIGameplay::start() {
    if (engine::Button* b = skipLevel.get()) b->onClick.add([this] { SkipLevel(); });
}

void UIGameplay::SetSection(int level, int totalSection) {
    shownLevel = level;
    setText(currLevel, level);
    setText(nextLevel, level + 1);
    SpawnSection(totalSection);
}

// Markers are pooled. With three made so far and value 5, the three are hidden and shown again and
// two more are instantiated; a later call with 2 hides all five and shows the first two.
void UIGameplay::SpawnSection(int value) {
    totalSections = value;
    finishedSections = 0;
    const size_t n = section.size();
    for (const auto& marker : section) {
        if (UISection* m = marker.get()) {
            // Markers beyond value are put away here too, otherwise a stage with fewer sections
            // would keep the extra ones of the stage before.
            m->InactiveObj();
            m->gameObject().setActive(false);
        }
    }
    for (int i = 0; i < value; ++i) {
        if (size_t(i) < n) {
            if (UISection* m = section[size_t(i)].get()) m->gameObject().setActive(true);
            continue;
        }
        const auto tmpl = engine::Resources::load<engine::Template>(SECTION);
        engine::GameObject* place = sectionPlace.get();
        // Without the template or the row nothing is added, so section can stay shorter than
        // totalSections. UpdateSection therefore checks against section.size().
        if (!tmpl || !place) continue;
        if (engine::GameObject* go = engine::instantiate(*tmpl, place))
            section.emplace_back(go->getComponent<UISection>());
    }
    // Markers made above join the row after the end piece, so it has to be moved behind them
    // again.
    if (levelSection.size() > 1)
        if (engine::GameObject* end = levelSection[1].get()) end->setAsLastSibling();
    FitSections(value);
}

// The row stays between the pause button and the gem counter: with many sections the markers
// narrow (down to a pill) instead of running under the counter.
void UIGameplay::FitSections(int shown) {
    engine::GameObject* place = sectionPlace.get();
    // Also keeps the division by shown below away from zero.
    if (!place || shown <= 0) return;
    const auto* row = place->getComponent<engine::RectTransform>();
    const auto* layout = place->getComponent<engine::HorizontalLayoutGroup>();
    if (!row) return;
    const float spacing = layout ? layout->spacing : 0.0f;
    // The markers and the two end pieces are shown + 2 items, hence shown + 1 gaps. With a row of
    // 400, spacing 10, end pieces of 50 each and 4 markers: 400 - 50 - 100 = 250, and 250 / 4 =
    // 62.5 is cut to 54. With 10 markers it is 400 - 110 - 100 = 190, so each gets 19.
    float free = row->size().x - spacing * float(shown + 1);
    for (const auto& disc : levelSection)
        if (const engine::GameObject* go = disc.get())
            if (const auto* r = go->getComponent<engine::RectTransform>()) free -= r->size().x;
    const float width = std::clamp(free / float(shown), kNarrowestMarker, kWidestMarker);
    for (const auto& marker : section)
        if (UISection* m = marker.get())
            if (auto* r = m->gameObject().getComponent<engine::RectTransform>())
                r->setSizeDelta({width, r->sizeDelta().y});
}

// Sections count from 1 here, so 3 plays section[2]. Just that marker is played: the ones before
// it rely on their own earlier calls.
void UIGameplay::UpdateSection(int currentSection) {
    finishedSections = currentSection;
    if (currentSection <= 0 || size_t(currentSection) > section.size()) return;
    if (UISection* m = section[size_t(currentSection - 1)].get()) m->PlaySection("Go");
}

void UIGameplay::SetCurrentBall() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The section may be missing (a stage without sections); the label then stays as it is.
    const Section* s = gm->GetSection(gm->currSection);
    if (!s) return;
    // With maxBalls 8 and ballCatch 5 the label shows 3. At the last catch r is 0 and both the
    // field and the label keep their former value.
    const int r = s->maxBalls - gm->ballCatch;
    if (r < 1) return;
    remainingCatches = r;
    setText(totalEnemyText, r);
}

void UIGameplay::EnablePauseButton(bool isEnable) {
    setActive(pauseButton, isEnable);
    setActive(TotalEnemy, isEnable);
}

void UIGameplay::PauseGame() {
    GameManager* gm = GameManager::Instance();
    // During a rewind the press is dropped before the sound. The canShoot test further down comes
    // after it, so a press between throws is heard but opens nothing.
    if (gm && gm->isRewind) return;
    playSound(Enums::SFX::ACCEPT);
    const NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    if (thrower && thrower->canShoot)
        if (UIManager* ui = UIManager::Instance.get())
            ui->UITransition(nullptr, "Show", Enums::UISTATE::PAUSE, false);
}

void UIGameplay::SkipLevel() {
    playSound(Enums::SFX::ACCEPT);
    // Hidden before the advert is checked, so one press uses up the offer even when no video is
    // ready.
    if (engine::Button* b = skipLevel.get()) b->gameObject().setActive(false);
    AdsManager* adverts = ads();
    if (!adverts || !adverts->IsRewardedVideoReady()) return;
    engine::Analytics::design("Click Watch Rewarded Ads Skip Level");
    // The callbacks come back later, so they hold a Ref and test it before calling in.
    const engine::Ref<UIGameplay> self(this);
    adverts->ShowRewardedVideo(
        [self] {
            if (self) self->OnSuccessSkipLevel();
        },
        [self] {
            if (self) self->CancelSkipLevel();
        });
}

void UIGameplay::OnSuccessSkipLevel() {
    gameObject().setActive(true);
    UIManager* ui = UIManager::Instance.get();
    // Entering WIN raises the level, saves the record and switches the overlay off again.
    if (ui) ui->WinGame();
    engine::Button* b = skipLevel.get();
    if (!b) return;
    b->gameObject().setActive(false);
    AdsManager* adverts = ads();
    if (ui && ui->loseStreak > 1 && adverts && adverts->IsRewardedVideoReady())
        b->gameObject().setActive(true);
}

// The stage is left as it was, and the button hidden by SkipLevel stays hidden.
void UIGameplay::CancelSkipLevel() {
    engine::Analytics::design("Failed Watch Rewarded Ads Skip Level");
}
