#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class RawImage;
class Text;
class VideoPlayer;
}  // namespace engine

// The cross-promotion video panel of the main menu: a promoted game's video with its title;
// a tap opens the game's store page. Shown by Play, hidden by Stop (which stops the stream).
class CPVideo : public engine::Component {
  public:
    engine::Ref<engine::VideoPlayer> videoPlayer;  // streams from an address
    std::string urlClicked;                        // the store address to open
    engine::Ref<engine::Text> gameTitle;
    engine::Ref<engine::RawImage> screen;  // shows the player's picture

    // Shows the title, remembers the store address, starts the video and shows the panel in
    // front of its sibling screen elements.
    void Play(const std::string& title, const std::string& urlVideo, const std::string& urlClicked);
    // Stops the video and hides the panel.
    void Stop();
    // The panel's button: opens urlClicked when there is one.
    void Clicked();

    void readFields(engine::FieldReader& r) override;
};
