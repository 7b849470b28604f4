/*
 * Loads, changes and saves the player's record, and tracks which record the current run plays
 * with. Load reads the stored JSON, sets text it cannot read whole aside, and corrects
 * out-of-range values before anyone sees them. The methods that change the record finish with
 * Save, which writes all of it, so memory and store stay in step unless a commit fails. The
 * current record is a plain pointer kept in the run's context, and its optional owner tells when
 * that pointer must no longer be used.
 */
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

constexpr const char* kBallPath = "Prefabs/Player/Balls/";

// The run's current record and the component that holds it.
struct CurrentRecord {
    UserData* record = nullptr;
    // Tells a record set without an owner from one whose owner has gone; in both cases the Ref
    // below is null.
    bool owned = false;
    engine::Ref<engine::Component> owner;
};

// Keeps the stored text that could not be read whole under "data.unreadable", replacing an
// older copy, so the player's progress outlives the first save of the new record.
void keepUnreadable(engine::KeyValueStore& store, const std::string& text) {
    // Until the next Save the same text is read again at each start, and this check avoids writing
    // the same copy again.
    if (store.getString(UserData::UNREADABLE_KEY) == text) return;
    store.setString(UserData::UNREADABLE_KEY, text);
    if (!store.commit())
        ZORVIK::LogError("Could not keep the unreadable player record aside: " + store.lastError());
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

// Brings values that no game could have saved back into range, so that later arithmetic on
// them cannot overflow.
void bringIntoRange(UserData& record) {
    // Level 0 and level 26 both become 1, while 25 is kept.
    if (record.level < 1 || record.level > UserData::LEVEL_COUNT) {
        ZORVIK::LogWarning("The saved level " + std::to_string(record.level) +
                           " is not a stage of this game; playing from stage 1.");
        record.level = 1;
    }
    if (record.gem < 0) {
        ZORVIK::LogWarning("The saved gem balance " + std::to_string(record.gem) +
                           " is negative; it reads as 0.");
        record.gem = 0;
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
    const engine::SalvageResult read = engine::salvageRecord(text, record);
    if (!read.complete()) {
        // The copy is made before the caller gets a record, because the first Save of that record
        // overwrites the only other copy of the text.
        keepUnreadable(*store, text);
        const std::string where =
            "The saved player record under \"" + std::string(STORE_KEY) + "\"";
        const std::string kept =
            " The stored text is kept under \"" + std::string(UNREADABLE_KEY) + "\".";
        if (!read.error.empty()) {
            ZORVIK::LogError(where + " is unreadable (" + read.error +
                             "); playing with a new record." + kept);
            return {};
        }
        ZORVIK::LogError(where + " is partly unreadable (" + joined(read.fieldErrors) +
                         "); those fields take a new record's values." + kept);
    }
    // Salvaged fields can be well-formed and still out of range, so this runs for complete and
    // partial reads alike.
    bringIntoRange(record);
    return record;
}

void UserData::Save() {
    engine::KeyValueStore* store = engine::sharedStore();
    if (!store) return;
    store->setString(STORE_KEY, engine::writeRecord(*this));
    // The flag is set on every save, so one successful commit clears an earlier failure.
    saveFailed_ = !store->commit();
    if (!saveFailed_) return;
    const std::string reason = store->lastError();
    ZORVIK::LogError("Progress could not be saved (" + reason +
                     "); it is saved again with the next change.");
    if (onSaveFailed) onSaveFailed(reason);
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
    // An empty id can be in the list, as AddEquip accepts it, so it is ruled out here.
    return !itemId.empty() && contains(equips, itemId);
}

bool UserData::IsAlreadyBoughtBall(const std::string& ballId) const {
    return !ballId.empty() && contains(balls, ballId);
}

void UserData::SaveEquipped(const std::string& itemId) {
    if (itemId.empty()) return;
    // Removing the id first keeps the list free of repeats and makes the order mean recency: with
    // HE001, LE001 stored, putting on HE001 gives LE001, HE001.
    std::erase(equipped, itemId);
    equipped.push_back(itemId);
    Save();
    for (const std::string& id : equipped) ZORVIK::LogWarning("Equipped " + id);
}

void UserData::SaveBall(const std::string& ballId, const std::string& ballResource) {
    // The id serves only as a guard; what is stored is the resource name.
    if (ballId.empty()) return;
    ball = ballResource;
    Save();
}

void UserData::SetBall(const std::string& ballId, const std::string& ballResource) {
    if (!IsAlreadyBoughtBall(ballId)) return;
    ZORVIK::Log("Set ball " + ballId);
    // The template is loaded before anything changes, so a missing one leaves both the thrower and
    // the saved ball as they were.
    auto ballTemplate = engine::Resources::load<engine::Template>(kBallPath + ballResource);
    if (!ballTemplate) {
        ZORVIK::LogError("Ball template \"" + std::string(kBallPath) + ballResource +
                         "\" is missing; the ball in use stays as it was.");
        return;
    }
    // Without a stage controller or thrower the choice is still saved below.
    if (GameManager* gm = GameManager::Instance())
        if (NewTrajectory* thrower = gm->trajectoryPlayer.get())
            thrower->bulletTemplate = std::move(ballTemplate);
    SaveBall(ballId, ballResource);
}

UserData* currentUserData() {
    const engine::RunContext* run = engine::RunContext::active();
    const CurrentRecord* c = run ? run->find<CurrentRecord>() : nullptr;
    // The owner holds the record, so once it is gone the pointer would dangle and null is returned
    // instead.
    if (!c || (c->owned && !c->owner)) return nullptr;
    return c->record;
}

void setCurrentUserData(UserData* record, engine::Component* owner) {
    // Setting a record creates the run's entry if needed, whereas currentUserData only looks for
    // one and copes with no active run.
    CurrentRecord& c = engine::RunContext::current().get<CurrentRecord>();
    c.record = record;
    c.owned = owner != nullptr;
    c.owner = owner;
}
