#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
class Button;
class Text;
}  // namespace engine

// The lose screen: a line of encouragement, the restart, and for a rewarded advert the rewind
// of the last throw (once per start from the main menu) and the skip of the stage.
class UILose : public engine::Component {
  public:
    std::vector<std::string> restartQuotes;
    engine::Ref<engine::Button> restart;
    engine::Ref<engine::Button> rewind;
    engine::Ref<engine::Button> skipLevel;
    engine::Ref<engine::Text> loseText;
    engine::Ref<engine::Animator> anim;

    // Once at start-up: wires the buttons.
    void Init();
    // Prepares the screen for the loss that is about to show.
    void SetQuotes();
    void Restart();
    void Rewind();
    void OnSuccessRewind();
    void CancelRewind();
    void SkipLevel();
    void OnSuccessSkipLevel();
    void CancelSkipLevel();

    void readFields(engine::FieldReader& r) override;

  private:
    // Hides the overlay's skip button, then shows it again when the losses in a row call for
    // it and an advert is ready.
    void applyOverlaySkipRule();
};
