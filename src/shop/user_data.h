#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shop/equipment_records.h"

// The player's saved progress and preferences: one plain record, stored whole as JSON text
// under the key "data" of the persistent key-value store and written back after every change
// that matters. This record's fields are the stored format: one JSON object with these eight
// keys in this order, empty lists as []. A list that a new record lacks (equips, equipped) is
// held as an empty one.
//
// Main thread only. Failures are never raised: with no store the game plays without saving,
// and a save the store could not commit is logged and goes again with the next save.
class UserData {
  public:
    static constexpr const char* STORE_KEY = "data";
    // Where the stored text is kept aside when it cannot be read whole (the latest only).
    static constexpr const char* UNREADABLE_KEY = "data.unreadable";
    // Stages the game has; a stored level outside 1 ... LEVEL_COUNT reads as 1.
    static constexpr int32_t LEVEL_COUNT = 25;

    int32_t level = 1;                        // stage to play next, from 1
    int32_t gem = 20;                         // gems owned
    std::vector<std::string> equips;          // character item ids bought, in buying order
    std::vector<std::string> equipped;        // item ids put on, oldest first, no repeats
    bool sound = true;                        // sound switched on
    bool vibrate = true;                      // vibration switched on
    std::vector<std::string> balls{"BA001"};  // ball ids owned
    std::string ball = "Ball";                // resource name of the ball in use

    // The stored record. Nothing stored: a new record, not saved. Keys the stored text lacks
    // keep a new record's values; a level outside 1 ... LEVEL_COUNT reads as 1 and a negative
    // gem balance as 0. A JSON object some of whose fields do not read keeps the fields that
    // do, and the others take a new record's values; text that is not a JSON object gives a
    // new record. Either way an error line names the key and the faults, and the text is kept
    // under "data.unreadable" (replacing an older copy) so that reading never destroys
    // progress: "data" itself changes only at the next save.
    static UserData Load();
    // Writes the whole record under "data" and has the store commit it at once; a record
    // that reads exactly as stored writes (and syncs) nothing. When the
    // commit fails (a read-only file, a full disk) an error line gives the store's reason,
    // saveFailed() holds and onSaveFailed is called; the change stays buffered in the store
    // and is written by the next Save that succeeds.
    void Save();
    // Whether the last Save could not be committed: a screen shows a short notice.
    bool saveFailed() const { return saveFailed_; }
    // Called with the store's reason each time a Save could not be committed.
    std::function<void(const std::string& reason)> onSaveFailed;

    // Appends the item id to equips (repeats and empty ids included), then saves.
    void AddEquip(const std::string& itemId);
    // Appends the ball id to balls, then saves; an empty id changes nothing.
    void AddBall(const std::string& ballId);
    // Whether equips holds exactly this id (case counts); never for an empty id.
    bool IsAlreadyBought(const std::string& itemId) const;
    // The same over balls.
    bool IsAlreadyBoughtBall(const std::string& ballId) const;

    // The item has been put on: its id moves to the end of equipped (added when new), the
    // record is saved, and every worn id is logged. An empty id changes nothing.
    void SaveEquipped(const std::string& itemId);
    // The ball is now in use: ball becomes its resource name, then saves. An empty id changes
    // nothing.
    void SaveBall(const std::string& ballId, const std::string& ballResource);
    // Picks an owned ball: loads "Prefabs/Player/Balls/" + its resource name as the ball
    // template of the stage controller's thrower, then SaveBall. A ball not owned changes
    // nothing; nor does one whose template is missing (with an error line naming it).
    void SetBall(const std::string& ballId, const std::string& ballResource);
    void SetBall(const BallEquipment& ball) { SetBall(ball.nameObject, ball.ball); }
    // Puts an owned item on the player character (each of its pieces, through the stage
    // controller's equipment), then SaveEquipped. An item not owned changes nothing.
    void SetEquip(const CharacterEquipment& item);
    // At start-up: puts the worn items back on, oldest first, so for each body slot the last
    // one wins. Ids the catalogue does not hold are logged and skipped, and stay in the list.
    void LoadEquipped(const ItemMap<CharacterEquipment>& character);

    template <class V>
    void fields(V& v) {
        v("level", level);
        v("gem", gem);
        v("equips", equips);
        v("equipped", equipped);
        v("sound", sound);
        v("vibrate", vibrate);
        v("balls", balls);
        v("ball", ball);
    }

  private:
    bool saveFailed_ = false;
};

namespace engine {
class Component;
}

// The record the running game plays with, or null before there is one (in every new run) and
// once its owner is gone. The screen controller (UIManager) holds the one record of the run
// in its userData and points this at it when it starts, as its owner.
UserData* currentUserData();
// Without an owner the record stays current until another is set or the run ends.
void setCurrentUserData(UserData* record, engine::Component* owner = nullptr);
