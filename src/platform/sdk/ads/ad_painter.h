#pragma once

#include <glm/glm.hpp>

#include "platform/resources/image_data.h"
#include "platform/sdk/ads/ad_network.h"

namespace engine {
class Painter2D;
}

namespace engine::ads {

// A rectangle in screen pixels, y up.
struct AdRect {
    glm::vec2 min{0}, max{0};
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
    }
    glm::vec2 size() const { return max - min; }
};

// Where the parts of a full-screen advert go on a screen of `screen` pixels. Drawing and the
// close button's hit test both use it.
struct FullScreenLayout {
    AdRect card, picture, headline, tagline, button;
    AdRect badge;  // "Ad"
    AdRect timer;  // the rewarded advert's bar, the interstitial's countdown
    AdRect close;
};
FullScreenLayout layoutFullScreen(glm::vec2 screen);
// The banner strip: the standard banner's shape, scaled to the screen's width.
AdRect layoutBanner(glm::vec2 screen, AdPosition position);

// Draws the house adverts with the 2-D painter: soft shapes from one disc image, the UI font.
class AdPainter {
  public:
    AdPainter();
    void paintFullScreen(Painter2D& painter, glm::vec2 screen, const AdNetwork::Showing& showing,
                         double now) const;
    void paintBanner(Painter2D& painter, glm::vec2 screen,
                     const AdNetwork::BannerShowing& banner) const;

  private:
    void disc(Painter2D& painter, glm::vec2 centre, float radius, glm::vec4 colour) const;
    void roundedRect(Painter2D& painter, const AdRect& r, float radius, glm::vec4 colour) const;
    void picture(Painter2D& painter, const AdRect& r, const ImageData& image) const;
    void text(Painter2D& painter, std::string_view line, const AdRect& r, float size,
              glm::vec4 colour) const;

    ImageData disc_;  // white, soft-edged, alpha-only shape
};

}  // namespace engine::ads
