#pragma once

#include <string>
#include <vector>

// The wordings of the reminder: titles and bodies, title i going with body i.
class PushNotificationProperty {
  public:
    const std::vector<std::string>& Title() const { return t; }
    void SetTitle(std::vector<std::string> titles) { t = std::move(titles); }
    const std::vector<std::string>& Body() const { return b; }
    void SetBody(std::vector<std::string> bodies) { b = std::move(bodies); }

  private:
    std::vector<std::string> t;
    std::vector<std::string> b;
};

// The reminder wording asset, loaded as a resource from a JSON file:
//   {"pushNotificationProperty": {"t": ["title", ...], "b": ["body", ...]}}
class PushNotificationMessages {
  public:
    PushNotificationProperty pushNotificationProperty;

    // Reads the asset's JSON text; false with the reason when it does not fit.
    static bool Read(const std::string& text, PushNotificationMessages& out, std::string& error);
};
