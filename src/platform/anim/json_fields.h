#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// Reads the members of one JSON object of an animation file. Absent keys keep the value
// given; the first problem is kept in `error` as "<json path>: <problem>" and later reads
// do nothing.
class JsonFields {
  public:
    JsonFields(const nlohmann::json& object, std::string path, std::string& error);

    bool ok() const { return error_.empty(); }
    const std::string& path() const { return path_; }
    std::string pathOf(std::string_view key) const { return path_ + "/" + std::string(key); }
    // The member, or null when absent (or after an error).
    const nlohmann::json* get(std::string_view key) const;
    void number(std::string_view key, float& out);
    void flag(std::string_view key, bool& out);
    void text(std::string_view key, std::string& out);
    // Records a problem at path (only the first one is kept). Returns false.
    bool fail(const std::string& path, const std::string& problem);

  private:
    const nlohmann::json& object_;
    std::string path_;
    std::string& error_;
};

// Parses a whole file; on failure returns a discarded value and fills error.
nlohmann::json parseJsonText(const std::string& text, std::string& error);

}  // namespace engine
