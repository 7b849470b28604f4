/*
 * Computes where the parts of a house advert go and draws them in screen pixels, y up. The layout
 * functions depend only on their arguments, so a hit test that calls them gets the very rectangles
 * that are painted. The paint methods take such a layout and fill it with quads, pictures, text
 * and shapes cut from one white disc image, which the constructor makes and the drawing only
 * reads. Later parts are laid over earlier ones, so the order of the calls matters.
 */
#include "platform/sdk/ads/ad_painter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/painter2d.h"

namespace engine::ads {
namespace {

constexpr int kDiscSize = 128;
constexpr glm::vec4 kInk{0.17f, 0.15f, 0.24f, 1};
constexpr glm::vec4 kSoftInk{0.42f, 0.40f, 0.50f, 1};
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kBadge{1.0f, 0.82f, 0.22f, 1};
constexpr glm::vec4 kShadow{0.05f, 0.03f, 0.12f, 0.22f};

// Pixels per reference pixel: the layout is drawn for a 540 x 960 portrait screen.
float unitOf(glm::vec2 screen) {
    // The tighter axis decides: 1080 x 1920 gives 2, while 960 x 540 gives min(1.78, 0.56) = 0.56.
    // The unit never drops below 0.25.
    return std::max(0.25f, std::min(screen.x / 540.0f, screen.y / 960.0f));
}

glm::vec4 lighter(glm::vec4 c, float towardsWhite) {
    return glm::vec4(glm::mix(glm::vec3(c), glm::vec3(1), towardsWhite), c.a);
}

}  // namespace

// The parts are measured from one another, so the order of the assignments counts: the timer needs
// the badge and the close button, the card needs the close button, and the words need the picture.
// At 540 x 960 the badge spans x 32 to 88, the timer 104 to 440 and the close button 456 to 508.
FullScreenLayout layoutFullScreen(glm::vec2 screen) {
    const float u = unitOf(screen);
    const float m = 32 * u;
    FullScreenLayout l;
    l.badge = {{m, screen.y - m - 36 * u}, {m + 56 * u, screen.y - m}};
    l.close = {{screen.x - m - 52 * u, screen.y - m - 52 * u}, {screen.x - m, screen.y - m}};
    l.timer = {{l.badge.max.x + 16 * u, screen.y - m - 36 * u},
               {l.close.min.x - 16 * u, screen.y - m}};
    l.card = {{m, m + 60 * u}, {screen.x - m, l.close.min.y - 28 * u}};

    const float pad = 24 * u;
    l.button = {{screen.x / 2 - 150 * u, l.card.min.y + 36 * u},
                {screen.x / 2 + 150 * u, l.card.min.y + 120 * u}};
    // Text under the picture; the picture takes what is left, square at most.
    const float textBlock = 24 * u + 56 * u + 10 * u + 40 * u + 24 * u;
    const float top = l.card.max.y - pad;
    // What is left between the card's top and the button once the text and its gaps are taken off:
    // at u = 1, 824 - (212 + 154) = 458, so the side becomes min(428, 458) = 428. With no room it
    // is 0, and the drawing skips the empty rectangle.
    const float room = std::max(0.0f, top - (l.button.max.y + textBlock));
    const float side = std::min(l.card.size().x - 2 * pad, room);
    l.picture = {{screen.x / 2 - side / 2, top - side}, {screen.x / 2 + side / 2, top}};
    const float headTop = l.picture.min.y - 24 * u;
    l.headline = {{l.card.min.x + pad, headTop - 56 * u}, {l.card.max.x - pad, headTop}};
    l.tagline = {{l.card.min.x + pad, l.headline.min.y - 10 * u - 40 * u},
                 {l.card.max.x - pad, l.headline.min.y - 10 * u}};
    return l;
}

AdRect layoutBanner(glm::vec2 screen, AdPosition position) {
    // 320 x 50 on a phone 360 wide, full width here.
    const float height = std::round(50.0f * screen.x / 360.0f);
    if (position == AdPosition::Top) return {{0, screen.y - height}, {screen.x, screen.y}};
    return {{0, 0}, {screen.x, height}};
}

AdPainter::AdPainter() {
    disc_.width = disc_.height = kDiscSize;
    disc_.rgba.resize(size_t(kDiscSize) * kDiscSize * 4);
    const float r = kDiscSize / 2.0f;
    for (int y = 0; y < kDiscSize; ++y)
        for (int x = 0; x < kDiscSize; ++x) {
            // Adding 0.5 measures from texel centres. With r = 64, the middle of an edge has d
            // near 63.5 and alpha near 1; a corner texel has d near 89.8 and alpha 0.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            // Full up to the texels at the edge, so that a corner meets its straight sides.
            const float a = std::clamp(r + 0.5f - d, 0.0f, 1.0f);
            uint8_t* p = &disc_.rgba[(size_t(y) * kDiscSize + x) * 4];
            // White even where alpha is 0, since dark texels there would bleed into a filtered
            // rim.
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(a * 255));
        }
}

void AdPainter::disc(Painter2D& painter, glm::vec2 centre, float radius, glm::vec4 colour) const {
    painter.drawQuad(centre - radius, centre + radius, colour, &disc_);
}

void AdPainter::roundedRect(Painter2D& painter, const AdRect& r, float radius,
                            glm::vec4 colour) const {
    const glm::vec2 size = r.size();
    if (size.x <= 0 || size.y <= 0) return;
    // Limited to half the shorter side so that the pieces cannot cross; a radius of half the
    // height or more gives a pill.
    const float c = std::min(radius, std::min(size.x, size.y) / 2);
    const glm::vec2 a = r.min, b = r.max;
    // The three plain quads and the four corners meet without overlapping. A translucent colour
    // such as kShadow would look darker wherever two pieces covered the same pixels.
    painter.drawQuad({a.x + c, a.y}, {b.x - c, b.y}, colour);
    painter.drawQuad({a.x, a.y + c}, {a.x + c, b.y - c}, colour);
    painter.drawQuad({b.x - c, a.y + c}, {b.x, b.y - c}, colour);
    // Corners: the disc's quarters.
    painter.drawQuad({a.x, a.y}, {a.x + c, a.y + c}, colour, &disc_, {0, 0, 0.5f, 0.5f});
    painter.drawQuad({b.x - c, a.y}, {b.x, a.y + c}, colour, &disc_, {0.5f, 0, 1, 0.5f});
    painter.drawQuad({a.x, b.y - c}, {a.x + c, b.y}, colour, &disc_, {0, 0.5f, 0.5f, 1});
    painter.drawQuad({b.x - c, b.y - c}, {b.x, b.y}, colour, &disc_, {0.5f, 0.5f, 1, 1});
}

void AdPainter::picture(Painter2D& painter, const AdRect& r, const ImageData& image) const {
    if (image.width <= 0 || image.height <= 0 || r.size().x <= 0 || r.size().y <= 0) return;
    // Fills the rectangle, cutting the picture's longer side (never squeezing it).
    const float boxAspect = r.size().x / r.size().y;
    const float imageAspect = float(image.width) / float(image.height);
    glm::vec4 uv{0, 0, 1, 1};
    // A 200 x 100 image in a square box has aspects 2 and 1, so w = 0.5 and the horizontal range
    // is 0.25 to 0.75. Equal aspects take the other branch with h = 1 and keep the whole image.
    if (imageAspect > boxAspect) {
        const float w = boxAspect / imageAspect;
        uv.x = (1 - w) / 2;
        uv.z = uv.x + w;
    } else {
        const float h = imageAspect / boxAspect;
        uv.y = (1 - h) / 2;
        uv.w = uv.y + h;
    }
    painter.drawQuad(r.min, r.max, kWhite, &image, uv);
}

void AdPainter::text(Painter2D& painter, std::string_view line, const AdRect& r, float size,
                     glm::vec4 colour) const {
    if (line.empty()) return;
    const float width = painter.measureText(line, size);
    if (width > r.size().x && width > 0) size *= r.size().x / width;
    painter.drawText(line, r.min, r.max, size, colour, TextAlign::Center);
}

void AdPainter::paintFullScreen(Painter2D& painter, glm::vec2 screen,
                                const AdNetwork::Showing& showing, double now) const {
    const float u = unitOf(screen);
    const FullScreenLayout l = layoutFullScreen(screen);
    const HouseAd& ad = showing.creative;
    // Alpha is forced to 1 so that a translucent theme cannot let the game show through the
    // backdrop.
    const glm::vec4 theme = glm::vec4(glm::vec3(ad.colour), 1);

    // Backdrop: the theme from light at the top to full at the bottom, in bands.
    constexpr int kBands = 24;
    for (int i = 0; i < kBands; ++i) {
        // Band 0 lies at the bottom, mixed 0.25 towards white, and band 23 at the top, about 0.73.
        // A band's y1 equals the next one's y0, so no gap opens.
        const float y0 = screen.y * float(i) / kBands, y1 = screen.y * float(i + 1) / kBands;
        painter.drawQuad({0, y0}, {screen.x, y1}, lighter(theme, 0.25f + 0.5f * float(i) / kBands));
    }

    // The card with its shadow, the picture and the words.
    roundedRect(painter, {l.card.min + glm::vec2(0, -8 * u), l.card.max + glm::vec2(0, -8 * u)},
                28 * u, kShadow);
    roundedRect(painter, l.card, 28 * u, kWhite);
    if (ad.picture)
        picture(painter, l.picture, *ad.picture);
    else
        roundedRect(painter, l.picture, 20 * u, lighter(theme, 0.6f));
    text(painter, ad.headline, l.headline, 44 * u, kInk);
    text(painter, ad.tagline, l.tagline, 26 * u, kSoftInk);
    // Drawn first and 6 units lower, so that only a dark lip shows under the button.
    roundedRect(painter, {l.button.min + glm::vec2(0, -6 * u), l.button.max + glm::vec2(0, -6 * u)},
                42 * u, theme * glm::vec4(0.72f, 0.72f, 0.72f, 1));
    roundedRect(painter, l.button, 42 * u, theme);
    text(painter, ad.callToAction, l.button, 34 * u, kWhite);

    // The bar over the card: badge, timer, close button.
    roundedRect(painter, l.badge, 10 * u, kBadge);
    text(painter, "Ad", l.badge, 22 * u, kInk);
    const float left = showing.remaining(now);
    const glm::vec2 closeCentre = (l.close.min + l.close.max) / 2.0f;
    const float closeRadius = l.close.size().x / 2;
    if (showing.format == AdFormat::Rewarded) {
        // With a length of 5 and 3.2 seconds left, done is 0.36 and a bar 336 wide fills to about
        // 121. A length of 0 counts as finished, which avoids the division.
        const float done = showing.length > 0 ? 1.0f - left / float(showing.length) : 1.0f;
        roundedRect(painter, l.timer, l.timer.size().y / 2, kWhite);
        // At least as wide as it is high, so that the rounded ends keep their full radius at the
        // start.
        const float w = std::max(l.timer.size().y, l.timer.size().x * std::clamp(done, 0.0f, 1.0f));
        roundedRect(painter, {l.timer.min, {l.timer.min.x + w, l.timer.max.y}},
                    l.timer.size().y / 2, lighter(theme, 0.45f));
        const std::string label = left > 0
                                      ? "Reward in " + std::to_string(int(std::ceil(left))) + " s"
                                      : "Reward earned!";
        text(painter, label, l.timer, 22 * u, kInk);
    }
    if (showing.closable(now)) {
        disc(painter, closeCentre + glm::vec2(0, -3 * u), closeRadius, kShadow);
        disc(painter, closeCentre, closeRadius, kWhite);
        text(painter, "\xC3\x97", l.close, 40 * u, kInk);  // U+00D7 multiplication sign
    } else {
        // The interstitial's countdown, in a ring where the close button will come.
        disc(painter, closeCentre, closeRadius, glm::vec4(1, 1, 1, 0.55f));
        disc(painter, closeCentre, closeRadius - 4 * u, lighter(theme, 0.1f));
        text(painter, std::to_string(int(std::ceil(left))), l.close, 28 * u, kWhite);
    }
}

void AdPainter::paintBanner(Painter2D& painter, glm::vec2 screen,
                            const AdNetwork::BannerShowing& banner) const {
    const AdRect r = layoutBanner(screen, banner.position);
    const float h = r.size().y;
    // u is 1 on a screen 540 wide, where the strip is 75 high.
    const float u = h / 75.0f;
    const HouseAd& ad = banner.creative;
    const glm::vec4 theme = glm::vec4(glm::vec3(ad.colour), 1);
    painter.drawQuad(r.min, r.max, kWhite);
    painter.drawQuad({r.min.x, r.max.y - 3 * u}, r.max, theme);
    const float pad = 8 * u;
    const AdRect thumb{{r.min.x + pad, r.min.y + pad}, {r.min.x + h - pad, r.max.y - pad}};
    if (ad.picture)
        picture(painter, thumb, *ad.picture);
    else
        roundedRect(painter, thumb, 8 * u, lighter(theme, 0.5f));
    const AdRect button{{r.max.x - pad - 130 * u, r.min.y + 14 * u},
                        {r.max.x - pad, r.max.y - 14 * u}};
    roundedRect(painter, button, button.size().y / 2, theme);
    text(painter, ad.callToAction, button, 22 * u, kWhite);
    const AdRect words{{thumb.max.x + pad, r.min.y + pad}, {button.min.x - pad, r.max.y - pad}};
    // Shrinks the headline to fit, like text(), but for left alignment: at u = 1 the space is 319
    // wide, so a headline measuring 400 drops from 26 to about 20.7. The floor of 1 prevents a
    // division by zero when the headline is empty.
    const float size = std::min(
        26 * u, 26 * u * words.size().x / std::max(1.0f, painter.measureText(ad.headline, 26 * u)));
    painter.drawText(ad.headline, words.min, words.max, size, kInk, TextAlign::Left);
    // Painted last because it overlaps the picture's upper left corner.
    const AdRect badge{{r.min.x + 2 * u, r.max.y - 19 * u}, {r.min.x + 26 * u, r.max.y - 4 * u}};
    roundedRect(painter, badge, 4 * u, kBadge);
    text(painter, "Ad", badge, 12 * u, kInk);
}

}  // namespace engine::ads
