#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The autoplayer's planned decisions, taken in order at each decision point, then the
// defaults: "hit" or "miss" for a throw, "restart", "rewind" or "skip" on the lose screen,
// "claim" or "claim-ad" on the win screen, "pause" during play, and "shop:ID" on the main menu
// (buy or pick the shop's item or ball with that id).
class AutoplayPlan {
  public:
    enum class Point { Throw, Lose, Win, Menu };
    static constexpr std::string_view SHOP_PREFIX = "shop:";

    AutoplayPlan() = default;
    explicit AutoplayPlan(std::vector<std::string> decisions);

    // Whether a decision word is known at all; the command line refuses others.
    static bool isKnown(std::string_view decision);

    // The next decision if it belongs to this point (and takes it), else nothing.
    std::optional<std::string> take(Point point);
    // Takes a pending "pause" (decided at a throw, before the throw's own decision).
    bool takePause();
    bool empty() const { return decisions_.empty(); }

  private:
    std::deque<std::string> decisions_;
};
