/*
 * Turns the JSON text of the reminder wording into title and body lists, and registers that
 * conversion as the resource loader for this type. The loader calls Read(), which checks the outer
 * shape and leaves each list to readList(). Every failure returns false with a reason in error,
 * and the loader then yields null.
 */
#include "services/push_notification_messages.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/resources/resources.h"

namespace {

bool readList(const nlohmann::json& p, const char* key, std::vector<std::string>& out,
              std::string& error) {
    // A missing key leaves the list empty and is no error. The test must come before p[key],
    // because operator[] on a const json may not be given an absent key.
    if (!p.contains(key)) return true;
    if (!p[key].is_array()) {
        error = std::string("\"") + key + "\" is not a list";
        return false;
    }
    for (const auto& v : p[key]) {
        if (!v.is_string()) {
            error = std::string("\"") + key + "\" holds something that is not a text";
            return false;
        }
        out.push_back(v.get<std::string>());
    }
    return true;
}

const bool kMessagesLoader = [] {
    engine::Resources::registerLoader<PushNotificationMessages>(
        {".json"}, [](const std::string&, const std::string& bytes, std::string& error) {
            auto messages = std::make_shared<PushNotificationMessages>();
            return PushNotificationMessages::Read(bytes, *messages, error) ? messages : nullptr;
        });
    return true;
}();

}  // namespace

bool PushNotificationMessages::Read(const std::string& text, PushNotificationMessages& out,
                                    std::string& error) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Filled as locals first, so a bad body list cannot leave out with new titles and old bodies.
    std::vector<std::string> titles, bodies;
    if (doc.contains("pushNotificationProperty")) {
        const nlohmann::json& p = doc["pushNotificationProperty"];
        if (!p.is_object()) {
            error = "\"pushNotificationProperty\" is not an object";
            return false;
        }
        if (!readList(p, "t", titles, error) || !readList(p, "b", bodies, error)) return false;
    }
    out.pushNotificationProperty.SetTitle(std::move(titles));
    out.pushNotificationProperty.SetBody(std::move(bodies));
    return true;
}
