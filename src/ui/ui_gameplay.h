#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class UISection;
namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The overlay over the stage on the main menu and during play: a progress bar from this stage
// to the next with one marker per section (filled as sections are finished), the catches still
// needed in the current section, the pause button and, after repeated losses, the offer to skip
// the stage for a rewarded advert.
class UIGameplay : public engine::Component {
  public:
    static constexpr const char* SECTION = "Prefabs/UI/UISection";

    engine::Ref<engine::GameObject> sectionPlace;               // the row the markers go in
    std::vector<engine::Ref<engine::GameObject>> levelSection;  // bar pieces; [1] ends the row
    std::vector<engine::Ref<UISection>> section;  // markers made so far; never shrinks
    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<engine::GameObject> TotalEnemy;  // the remaining-catches counter
    engine::Ref<engine::Text> currLevel;
    engine::Ref<engine::Text> nextLevel;
    engine::Ref<engine::Text> totalEnemyText;
    engine::Ref<engine::Button> skipLevel;

    // What the overlay shows now (also without its template's labels and markers).
    int shownLevel = 0;        // stage number shown
    int totalSections = 0;     // markers laid out
    int finishedSections = 0;  // markers filled
    int remainingCatches = 0;  // the remaining-catches label

    void SetSection(int level, int totalSection);
    void SpawnSection(int value);
    // Fills the marker of the currSection-th finished section (0 changes nothing).
    void UpdateSection(int currentSection);
    // r = maxBalls of the current section - catches so far; shown when r is 1 or more,
    // otherwise the label keeps what it showed.
    void SetCurrentBall();
    void EnablePauseButton(bool isEnable);
    void PauseGame();
    void SkipLevel();
    void OnSuccessSkipLevel();
    void CancelSkipLevel();

    void readFields(engine::FieldReader& r) override;

  protected:
    void start() override;

  private:
    static constexpr float kNarrowestMarker = 18.0f;
    static constexpr float kWidestMarker = 54.0f;
    void FitSections(int shown);
};
