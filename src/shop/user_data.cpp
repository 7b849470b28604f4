#include "shop/user_data.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/run_context.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/storage/record_json.h"
#include "platform/storage/shared_store.h"
#include "play/new_trajectory.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"

namespace {

constexpr const char* kUnreadableKey = "data.unreadable";
constexpr const char* kBallPath = "Prefabs/Player/Balls/";

// The run's current record and the component that holds it.
struct CurrentRecord {
    UserData* record = nullptr;
    bool owned = false;
    engine::Ref<engine::Component> owner;
};

// Keeps a copy of stored text that could not be read, under "data.unreadable" (or
// "data.unreadable.2", ... when an older, different copy is there already), so the player's
// progress outlives the first save of the new record. Returns the key used.
std::string keepUnreadable(engine::KeyValueStore& store, const std::string& text) {
    for (int n = 1;; ++n) {
        const std::string key =
            n == 1 ? std::string(kUnreadableKey) : kUnreadableKey + ("." + std::to_string(n));
        if (!store.hasKey(key)) {
            store.setString(key, text);
            store.commit();
            return key;
        }
        if (store.getString(key) == text) return key;
    }
}

bool contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

UserData UserData::Load() {
    engine::KeyValueStore* store = engine::sharedStore();
    if (!store) return {};
    const std::string text = store->getString(STORE_KEY);
    if (text.empty()) return {};
    UserData record;
    const engine::RecordResult read = engine::readRecord(text, record);
    if (read) return record;
    const std::string kept = keepUnreadable(*store, text);
    ZORVIK::LogError("The saved player record under \"" + std::string(STORE_KEY) +
                     "\" is unreadable (" + read.error + "); playing with a new record. The " +
                     "stored text is kept under \"" + kept + "\".");
    return {};
}

void UserData::Save() {
    engine::KeyValueStore* store = engine::sharedStore();
    if (!store) return;
    store->setString(STORE_KEY, engine::writeRecord(*this));
    store->commit();
}

void UserData::AddEquip(const std::string& itemId) {
    equips.push_back(itemId);
    Save();
}

void UserData::AddBall(const std::string& ballId) {
    if (ballId.empty()) return;
    balls.push_back(ballId);
    Save();
}

bool UserData::IsAlreadyBought(const std::string& itemId) const {
    return !itemId.empty() && contains(equips, itemId);
}

bool UserData::IsAlreadyBoughtBall(const std::string& ballId) const {
    return !ballId.empty() && contains(balls, ballId);
}

void UserData::SaveEquipped(const std::string& itemId) {
    if (itemId.empty()) return;
    std::erase(equipped, itemId);
    equipped.push_back(itemId);
    Save();
    for (const std::string& id : equipped) ZORVIK::LogWarning("Equipped " + id);
}

void UserData::SaveBall(const std::string& ballId, const std::string& ballResource) {
    if (ballId.empty()) return;
    ball = ballResource;
    Save();
}

void UserData::SetBall(const std::string& ballId, const std::string& ballResource) {
    if (!IsAlreadyBoughtBall(ballId)) return;
    ZORVIK::Log("Set ball " + ballId);
    auto ballTemplate = engine::Resources::load<engine::Template>(kBallPath + ballResource);
    if (!ballTemplate) {
        ZORVIK::LogError("Ball template \"" + std::string(kBallPath) + ballResource +
                         "\" is missing; the ball in use stays as it was.");
        return;
    }
    if (GameManager* gm = GameManager::Instance())
        if (NewTrajectory* thrower = gm->trajectoryPlayer.get())
            thrower->bulletTemplate = std::move(ballTemplate);
    SaveBall(ballId, ballResource);
}

UserData* currentUserData() {
    const engine::RunContext* run = engine::RunContext::active();
    const CurrentRecord* c = run ? run->find<CurrentRecord>() : nullptr;
    if (!c || (c->owned && !c->owner)) return nullptr;
    return c->record;
}

void setCurrentUserData(UserData* record, engine::Component* owner) {
    CurrentRecord& c = engine::RunContext::current().get<CurrentRecord>();
    c.record = record;
    c.owned = owner != nullptr;
    c.owner = owner;
}
