#pragma once

#include <memory>
#include <string>

#include "services/push_notification_messages.h"
#include "stage/scene_singleton.h"

// Brings lapsed players back: whenever the game goes to the background it schedules one
// reminder for 24 hours later, and whenever it comes back it withdraws every reminder of
// the game, scheduled or on display. The wording is drawn once per run from `messages`.
class LocalNotificationManager : public SceneSingleton<LocalNotificationManager> {
  public:
    static constexpr const char* CHANNEL_ID = "com.qp.zorvik.sdk.ANDROID";
    static constexpr const char* CHANNEL_NAME = "ZORVIK Channel";
    static constexpr const char* CHANNEL_DESCRIPTION = "This channel for ZORVIK Games";
    static constexpr int CHANNEL_IMPORTANCE = 4;  // high
    // Where the wording asset is loaded from when the scene gives none.
    static constexpr const char* MESSAGES_PATH = "Data/PushNotificationMessages";

    std::string title;
    std::string body;
    std::shared_ptr<const PushNotificationMessages> messages;

    void ClearNotification();
    void SetMessages();
    std::string GetitleMessage(int index) const;
    std::string GetBodyMessage(int index) const;
    void SetOneDayNotificaiton();

    void readFields(engine::FieldReader& r) override;

  protected:
    void start() override;
    void onApplicationPause(bool pause) override;
};
