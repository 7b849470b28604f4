/*
 * Keeps one reminder pending while the game is in the background. start() makes sure a wording
 * asset is loaded, withdraws old reminders and draws one title and body; onApplicationPause()
 * clears again and, on the way out, schedules that pair. The title and body fields carry the
 * wording between the two steps, and if either is empty nothing is sent.
 */
#include "services/local_notification_manager.h"

#include <chrono>

#include "platform/core/random.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"
#include "platform/sdk/local_notifications.h"
#include "services/zorvik.h"

GLIMMET_REGISTER_COMPONENT(LocalNotificationManager, "LocalNotificationManager");

void LocalNotificationManager::readFields(engine::FieldReader& r) {
    r("title", title);
    r("body", body);
    r("messages", messages);
}

void LocalNotificationManager::start() {
    // A manager made on first use (not placed in the scene) takes the shipped wording.
    if (!messages) messages = engine::Resources::load<PushNotificationMessages>(MESSAGES_PATH);
    ClearNotification();
    SetMessages();
}

void LocalNotificationManager::ClearNotification() {
    engine::LocalNotifications::cancelAllScheduled();
    engine::LocalNotifications::cancelAllDisplayed();
}

void LocalNotificationManager::SetMessages() {
    const int count = messages ? int(messages->pushNotificationProperty.Title().size()) : 0;
    // One index serves both lists so that title and body belong together. The range comes from the
    // titles alone: with 3 titles and 2 bodies, index 2 would give a title and an empty body, and
    // SetOneDayNotificaiton() then sends nothing.
    const int i = engine::Random::range(0, count);
    title = GetitleMessage(i);
    body = GetBodyMessage(i);
}

namespace {

std::string entry(const std::vector<std::string>& list, int index) {
    // The sign is tested before the cast, since size_t(-1) is a huge value and not a negative one.
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : std::string();
}

}  // namespace

std::string LocalNotificationManager::GetitleMessage(int index) const {
    return messages ? entry(messages->pushNotificationProperty.Title(), index) : std::string();
}

std::string LocalNotificationManager::GetBodyMessage(int index) const {
    return messages ? entry(messages->pushNotificationProperty.Body(), index) : std::string();
}

void LocalNotificationManager::onApplicationPause(bool pause) {
    ClearNotification();
    if (pause) {
        ZORVIK::Log("setOneDay Notification");
        SetOneDayNotificaiton();
    } else {
        ZORVIK::Log("cancel All Notifications");
    }
}

void LocalNotificationManager::SetOneDayNotificaiton() {
    if (title.empty() || body.empty()) return;
    engine::LocalNotifications::registerChannel(
        {CHANNEL_ID, CHANNEL_NAME, CHANNEL_DESCRIPTION, CHANNEL_IMPORTANCE});
    engine::LocalNotification n;
    n.title = title;
    n.text = body;
    n.fireTime = std::chrono::system_clock::now() + std::chrono::hours(24);
    engine::LocalNotifications::sendNotification(n, CHANNEL_ID);
}
