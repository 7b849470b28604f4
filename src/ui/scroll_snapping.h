#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/widgets/pointer_events.h"

namespace engine {
class Image;
class RectTransform;
class ScrollRect;
struct Sprite;
}  // namespace engine

// Turns a horizontal scroll view into a row of pages that snaps to one page at a time. The
// pages are the active children of the scroll view's content, laid side by side, each one and
// a half times as wide as the view (so the neighbours stay out of sight); the content's
// anchors and the pages' sit at the view's centre. A drag always ends on the page next to the
// one shown when it began (in the drag's direction: content moved left shows the next page,
// anything else the previous one), or the same page at either end; the content glides there
// once the pointer is up. Indicator i stands for page i: pageImg[1] marks the current page,
// pageImg[0] the others; indicators beyond the page count are hidden.
//
// Template fields: "page" (indicator Images, at least 5), "pageImg" (two sprites).
class ScrollSnapping : public engine::Component, public engine::DragHandler {
  public:
    static constexpr int START_PAGE = 0;
    static constexpr float DECELERATE_RATE = 10;

    std::vector<engine::Ref<engine::Image>> page;
    std::array<std::shared_ptr<const engine::Sprite>, 2> pageImg;

    // Jumps to a page at once (clamped to the pages there are).
    void SetPage(int aIndex);
    // Glides to a page (clamped).
    void LerpToPage(int aIndex);
    void NextChoice();
    void PrevChoice();
    // The page whose position is nearest the content's now; ties to the lower index.
    int GetNearestPage() const;
    // Lays the pages out from the view's width.
    void SetPagePos();
    // After pages were shown or hidden: counts them again, lays them out, shows the first.
    void Relayout();

    int pageCount() const { return pageCount_; }
    int currentPage() const { return currentPage_; }
    bool gliding() const { return isLerp; }
    // Content positions that show each page.
    const std::vector<glm::vec2>& pagePositions() const { return pagePos; }

    void onBeginDrag(const engine::PointerEvent& e) override;
    void onDrag(const engine::PointerEvent& e) override;
    void onEndDrag(const engine::PointerEvent& e) override;

    void readFields(engine::FieldReader& r) override;

  protected:
    void start() override;
    void update() override;

  private:
    glm::vec2 contentPosition() const;
    void setContentPosition(glm::vec2 p);
    void markPages();

    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::RectTransform> scrollRectInRect;
    engine::Ref<engine::RectTransform> container;
    int pageCount_ = 1;
    int currentPage_ = 0;
    bool isLerp = false;
    glm::vec2 lerpTo{0.0f};
    std::vector<glm::vec2> pagePos;
    bool drag = false;
    glm::vec2 startPos{0.0f};
    int startPage_ = 0;  // the page shown when the current drag began
};
