#pragma once

// Plain records read from and written to JSON.
//
// A record declares its fields once, in order, with a visitor:
//
//   struct Vec {
//       float x = 0, y = 0, z = 0;
//       template <class V> void fields(V& v) { v("x", x); v("y", y); v("z", z); }
//   };
//
// Field types: bool; integers (int, int64_t, unsigned...); enums (as their integer); float, double;
// std::string; records; std::vector<T> and std::map<std::string, T> of any of these.
//
// Reading: a key missing from the text leaves the field at the value it had before the read; keys
// the record does not declare are ignored; array elements and map values start from their type's
// default value. A JSON value of the wrong type is an error naming the key path
// ("objs[3].p.x: expected number, found string"). Integers take JSON integers or integral numbers
// such as 2.0, and must fit the field; floats take any number; bool takes only true and false.
//
// Writing: one JSON object per record, keys in declaration order, empty lists as []. Strings that
// are not valid UTF-8 have their bad bytes replaced by U+FFFD. Non-finite floats are written as
// null.
//
// No function here throws; fields() must only hand out references to its members.

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// Outcome of reading a record: ok, or a message naming the key path and what is wrong.
struct RecordResult {
    std::string error;
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

namespace record_json_detail {

// Where a value sits in the text; nodes live on the stack and are rendered only for an error.
struct Path {
    const Path* parent = nullptr;
    std::string_view key;  // member name; unused for an array element
    std::size_t index = 0;
    bool isIndex = false;
};

// Sets `error` to "<path>: <message>, found <type of value>" and returns false.
bool fail(std::string& error, const Path* path, std::string_view message,
          std::string_view foundType);

// The double whose shortest decimal form is the float's shortest decimal form, so 0.1f is
// written as 0.1 and reads back as the same float.
double floatForJson(float value);

nlohmann::json parse(std::string_view text, std::string& error);
std::string dump(const nlohmann::ordered_json& value);

struct AnyField {
    template <class U>
    void operator()(const char*, U&) {}
};

template <class T>
concept Record = requires(T& record, AnyField& visitor) {
    record.fields(visitor);
};

template <class T>
inline constexpr bool isVector = false;
template <class T, class A>
inline constexpr bool isVector<std::vector<T, A>> = true;

template <class T>
inline constexpr bool isStringMap = false;
template <class T, class C, class A>
inline constexpr bool isStringMap<std::map<std::string, T, C, A>> = true;

template <class>
inline constexpr bool unsupported = false;

template <class Json, class U>
bool readValue(const Json& json, U& out, const Path* path, std::string& error);

template <class Json>
class Reader {
  public:
    Reader(const Json& object, const Path* path, std::string& error)
        : object_(object), path_(path), error_(error) {}

    template <class U>
    void operator()(const char* key, U& field) {
        if (!error_.empty()) return;
        auto it = object_.find(key);
        if (it == object_.end()) return;
        Path child{path_, key};
        readValue(*it, field, &child, error_);
    }

  private:
    const Json& object_;
    const Path* path_;
    std::string& error_;
};

template <class Json, class U>
bool readInteger(const Json& json, U& out, const Path* path, std::string& error) {
    auto store = [&](auto value) {
        if (!std::in_range<U>(value)) return fail(error, path, "integer out of range", "");
        out = static_cast<U>(value);
        return true;
    };
    if (json.is_number_unsigned()) return store(json.template get<std::uint64_t>());
    if (json.is_number_integer()) return store(json.template get<std::int64_t>());
    if (json.is_number_float()) {
        double value = json.template get<double>();
        if (!std::isfinite(value) || std::trunc(value) != value) {
            return fail(error, path, "expected integer", "non-integral number");
        }
        constexpr double kTwo63 = 9223372036854775808.0;
        if (value >= -kTwo63 && value < kTwo63) return store(static_cast<std::int64_t>(value));
        if (value >= 0 && value < 2 * kTwo63) return store(static_cast<std::uint64_t>(value));
        return fail(error, path, "integer out of range", "");
    }
    return fail(error, path, "expected integer", json.type_name());
}

template <class Json, class U>
bool readValue(const Json& json, U& out, const Path* path, std::string& error) {
    if constexpr (std::is_same_v<U, bool>) {
        if (!json.is_boolean()) return fail(error, path, "expected boolean", json.type_name());
        out = json.template get<bool>();
    } else if constexpr (std::is_enum_v<U>) {
        std::underlying_type_t<U> raw{};
        if (!readInteger(json, raw, path, error)) return false;
        out = static_cast<U>(raw);
    } else if constexpr (std::is_integral_v<U>) {
        return readInteger(json, out, path, error);
    } else if constexpr (std::is_floating_point_v<U>) {
        if (!json.is_number()) return fail(error, path, "expected number", json.type_name());
        double value = json.template get<double>();
        if (std::abs(value) > std::numeric_limits<U>::max()) {
            return fail(error, path, "number out of range", "");
        }
        out = static_cast<U>(value);
    } else if constexpr (std::is_same_v<U, std::string>) {
        if (!json.is_string()) return fail(error, path, "expected string", json.type_name());
        out = json.template get_ref<const std::string&>();
    } else if constexpr (isVector<U>) {
        if (!json.is_array()) return fail(error, path, "expected array", json.type_name());
        U items;
        items.reserve(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) {
            typename U::value_type item{};
            Path child{path, {}, i, true};
            if (!readValue(json[i], item, &child, error)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
    } else if constexpr (isStringMap<U>) {
        if (!json.is_object()) return fail(error, path, "expected object", json.type_name());
        U items;
        for (auto it = json.begin(); it != json.end(); ++it) {
            typename U::mapped_type item{};
            Path child{path, it.key()};
            if (!readValue(it.value(), item, &child, error)) return false;
            items.insert_or_assign(it.key(), std::move(item));
        }
        out = std::move(items);
    } else if constexpr (Record<U>) {
        if (!json.is_object()) return fail(error, path, "expected object", json.type_name());
        Reader<Json> reader(json, path, error);
        out.fields(reader);
        return error.empty();
    } else {
        static_assert(unsupported<U>,
                      "record field type not supported: give it a fields() visitor, or use bool, "
                      "an integer, an enum, float, double, std::string, std::vector or "
                      "std::map<std::string, T>");
    }
    return true;
}

template <class U>
nlohmann::ordered_json writeValue(const U& value);

class Writer {
  public:
    explicit Writer(nlohmann::ordered_json& object) : object_(object) {}

    template <class U>
    void operator()(const char* key, const U& field) {
        object_[key] = writeValue(field);
    }

  private:
    nlohmann::ordered_json& object_;
};

template <class U>
nlohmann::ordered_json writeValue(const U& value) {
    if constexpr (std::is_enum_v<U>) {
        return static_cast<std::underlying_type_t<U>>(value);
    } else if constexpr (std::is_same_v<U, float>) {
        return floatForJson(value);
    } else if constexpr (std::is_arithmetic_v<U> || std::is_same_v<U, std::string>) {
        return value;
    } else if constexpr (isVector<U>) {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (const auto& item : value) items.push_back(writeValue<typename U::value_type>(item));
        return items;
    } else if constexpr (isStringMap<U>) {
        nlohmann::ordered_json items = nlohmann::ordered_json::object();
        for (const auto& [key, item] : value) items[key] = writeValue(item);
        return items;
    } else if constexpr (Record<U>) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        Writer writer(object);
        // fields() is written once for reading and writing, so it is not const; the writer only
        // reads through the references it hands out.
        const_cast<U&>(value).fields(writer);
        return object;
    } else {
        static_assert(unsupported<U>,
                      "record field type not supported: give it a fields() visitor, or use bool, "
                      "an integer, an enum, float, double, std::string, std::vector or "
                      "std::map<std::string, T>");
    }
}

// Reads each member of a record on its own: one that does not read keeps its value, and its
// error joins the list.
template <class Json>
class SalvageReader {
  public:
    SalvageReader(const Json& object, std::vector<std::string>& errors)
        : object_(object), errors_(errors) {}

    template <class U>
    void operator()(const char* key, U& field) {
        auto it = object_.find(key);
        if (it == object_.end()) return;
        Path child{nullptr, key};
        U staged = field;
        std::string error;
        try {
            if (readValue(*it, staged, &child, error)) {
                field = std::move(staged);
                return;
            }
        } catch (const std::exception& e) {
            error = std::string(key) + ": " + e.what();
        }
        errors_.push_back(std::move(error));
    }

  private:
    const Json& object_;
    std::vector<std::string>& errors_;
};

template <class Json, class T>
RecordResult readRecordFrom(const Json& json, T& out, std::string_view path) {
    RecordResult result;
    Path root{nullptr, path};
    T staged = out;
    try {
        if (!readValue(json, staged, &root, result.error)) return result;
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    out = std::move(staged);
    return result;
}

}  // namespace record_json_detail

/// Reads `out` from a parsed JSON object. `path` prefixes the key paths in error messages (for a
/// record nested in a larger document). On error `out` is left unchanged.
template <record_json_detail::Record T>
RecordResult readRecordJson(const nlohmann::json& json, T& out, std::string_view path = {}) {
    return record_json_detail::readRecordFrom(json, out, path);
}
template <record_json_detail::Record T>
RecordResult readRecordJson(const nlohmann::ordered_json& json, T& out,
                            std::string_view path = {}) {
    return record_json_detail::readRecordFrom(json, out, path);
}

/// Reads `out` from JSON text. Malformed text is an error carrying the parser's message (line and
/// column). On error `out` is left unchanged.
template <record_json_detail::Record T>
RecordResult readRecord(std::string_view text, T& out) {
    RecordResult result;
    nlohmann::json json = record_json_detail::parse(text, result.error);
    if (!result.ok()) return result;
    return readRecordJson(json, out);
}

/// Outcome of salvaging a record: `error` when the text gave nothing at all (not JSON, or not a
/// JSON object), else one message per top-level field that did not read.
struct SalvageResult {
    std::string error;
    std::vector<std::string> fieldErrors;
    bool complete() const { return error.empty() && fieldErrors.empty(); }
};

/// Reads what can be read: each top-level field of `out` is read on its own, and one whose value
/// does not read (wrong type, out of range, a bad element) keeps the value it had. Text that is
/// not JSON, or not a JSON object, leaves `out` unchanged.
template <record_json_detail::Record T>
SalvageResult salvageRecord(std::string_view text, T& out) {
    SalvageResult result;
    const nlohmann::json json = record_json_detail::parse(text, result.error);
    if (!result.error.empty()) return result;
    if (!json.is_object()) {
        record_json_detail::fail(result.error, nullptr, "expected object", json.type_name());
        return result;
    }
    record_json_detail::SalvageReader<nlohmann::json> reader(json, result.fieldErrors);
    out.fields(reader);
    return result;
}

/// The record as a JSON object, keys in declaration order.
template <record_json_detail::Record T>
nlohmann::ordered_json writeRecordJson(const T& record) {
    return record_json_detail::writeValue(record);
}

/// The record as compact JSON text, keys in declaration order.
template <record_json_detail::Record T>
std::string writeRecord(const T& record) {
    return record_json_detail::dump(writeRecordJson(record));
}

}  // namespace engine
