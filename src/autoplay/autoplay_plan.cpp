/*
 * Keeps the planned decisions as a queue and hands out the front one only to the point it belongs
 * to. A front decision meant for another point stays and holds back those behind it: with "miss"
 * then "rewind", the lose screen gets nothing until a throw has taken "miss".
 */
#include "autoplay/autoplay_plan.h"

#include <algorithm>
#include <array>

namespace {

struct Word {
    std::string_view name;
    AutoplayPlan::Point point;
};
constexpr std::array<Word, 7> kWords = {{{"hit", AutoplayPlan::Point::Throw},
                                         {"miss", AutoplayPlan::Point::Throw},
                                         {"restart", AutoplayPlan::Point::Lose},
                                         {"rewind", AutoplayPlan::Point::Lose},
                                         {"skip", AutoplayPlan::Point::Lose},
                                         {"claim", AutoplayPlan::Point::Win},
                                         {"claim-ad", AutoplayPlan::Point::Win}}};

}  // namespace

AutoplayPlan::AutoplayPlan(std::vector<std::string> decisions)
    : decisions_(decisions.begin(), decisions.end()) {}

namespace {

bool isShopDecision(std::string_view d) {
    // A bare "shop:" does not count: at least one character of id must follow the prefix.
    return d.size() > AutoplayPlan::SHOP_PREFIX.size() && d.starts_with(AutoplayPlan::SHOP_PREFIX);
}

}  // namespace

bool AutoplayPlan::isKnown(std::string_view decision) {
    return decision == "pause" || isShopDecision(decision) ||
           std::any_of(kWords.begin(), kWords.end(),
                       [&](const Word& w) { return w.name == decision; });
}

std::optional<std::string> AutoplayPlan::take(Point point) {
    if (decisions_.empty()) return std::nullopt;
    const std::string& next = decisions_.front();
    if (isShopDecision(next)) {
        if (point != Point::Menu) return std::nullopt;
        // Copied first, because next refers to the element that pop_front destroys.
        std::string taken = next;
        decisions_.pop_front();
        return taken;
    }
    // "pause" has no entry in kWords, so at the front it yields nothing at any point until
    // takePause removes it.
    const auto it =
        std::find_if(kWords.begin(), kWords.end(), [&](const Word& w) { return w.name == next; });
    if (it == kWords.end() || it->point != point) return std::nullopt;
    std::string taken = next;
    decisions_.pop_front();
    return taken;
}

bool AutoplayPlan::takePause() {
    if (decisions_.empty() || decisions_.front() != "pause") return false;
    decisions_.pop_front();
    return true;
}
