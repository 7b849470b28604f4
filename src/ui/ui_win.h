#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
class Button;
class Image;
class Text;
}  // namespace engine

// The win screen: a line of praise in its colours, the gems collected in the stage, the offer
// to double or triple them for a rewarded advert (alternating by the rule below), and the claim
// that adds them to the balance and goes back to the main menu, where the next stage is built.
//
// The offer alternates: the first win of a run offers double; leaving a win screen without a
// multiplier reward makes the next offers triple, until a triple reward is granted.
class UIWin : public engine::Component {
  public:
    std::vector<std::string> winQuotes;
    std::vector<glm::vec4> dimmerColor;  // per line of winQuotes
    std::vector<glm::vec4> extraColor;   // per line of winQuotes
    std::vector<engine::Ref<engine::Image>> extraDimmer;
    engine::Ref<engine::Image> dimmer;
    engine::Ref<engine::Button> claimButton;  // shown when gems were collected
    engine::Ref<engine::Button> nextButton;   // shown when none were
    engine::Ref<engine::Text> winText;
    engine::Ref<engine::Text> totalGem;        // "7X CLAIM"
    engine::Ref<engine::Animator> anim;        // "GemAnim" (ends with AfterCoin), "Exit"
    engine::Ref<engine::Button> doubleGemAds;  // the offer of twice the gems
    engine::Ref<engine::Button> tripleGemAds;  // the offer of three times the gems

    // Once at start-up: wires the buttons.
    void Init();
    // Prepares the screen for the win that is about to show.
    void SetQuotes();
    void checkAdActive();
    void Win();
    void AfterCoin();
    void ClickWatchAds();
    void Reward();
    void CancelAds();

    // The offer shown now: 0 none, 2 double, 3 triple.
    int offeredMultiplier() const;

    void readFields(engine::FieldReader& r) override;

  private:
    bool isTripleCoinAds = false;
    bool isAdsClicked = false;
    // This showing's claim has begun (Win) and its gems were added (AfterCoin): a second tap
    // would restart the gem animation, and gems must be added once.
    bool claimed_ = false;
    bool coinsAdded_ = false;
};
