#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"

namespace engine {

// What a build of one file shares between its field readers: where references point, the
// references still to resolve once the whole tree exists, and the first error.
struct BuildContext {
    std::string file;
    // Finds the object a reference path names within the file being built.
    std::function<GameObject*(std::string_view path)> resolve;
    struct Deferred {
        std::string jsonPath;
        std::function<std::string()> resolve;  // returns an error text, empty on success
    };
    std::vector<Deferred> deferred;
    std::string error;  // "<json path>: <problem>" of the first failure
};

// Reads a component's fields from its JSON object. Keys that are absent keep the field's
// value; a key of the wrong type fails the build with the key's JSON path. Supported field
// types: bool, integers, enums (as numbers), float, double, std::string, glm vectors
// ([x, y, z]), glm::quat (Euler degrees [x, y, z]), std::vector and std::array of those,
// Ref<GameObject> and Ref<Component type> ({"ref": "Child/Path"}, "" is the file's root;
// the component is the first of that type on the object), std::shared_ptr<const R> for a
// loaded resource ("Path/Of/Resource"), and structs with a readFields(FieldReader&) member.
// A value written by name ("clear": "depth") is read with its table of names.
//
// A reader made with a FieldLister reads nothing: it hands each field of a plain type
// (bool, int, float, double, string, glm vectors) to the lister by address, so that a tool
// can show and edit a live component's fields.
using FieldAddress =
    std::variant<bool*, int*, float*, double*, std::string*, glm::vec2*, glm::vec3*, glm::vec4*>;
using FieldLister = std::function<void(std::string_view key, FieldAddress field)>;

class FieldReader {
  public:
    FieldReader(const nlohmann::json& object, std::string jsonPath, BuildContext& context)
        : object_(object), path_(std::move(jsonPath)), context_(context) {
        indexKeys();
    }
    FieldReader(const nlohmann::json& empty, BuildContext& context, FieldLister lister)
        : object_(empty), context_(context), lister_(std::move(lister)) {
        indexKeys();
    }

    template <class T>
    void operator()(std::string_view key, T& field) {
        if (lister_) return list(key, field);
        const nlohmann::json* v = take(key);
        if (!v || failed()) return;
        read(*v, field, Where(path_, key));
    }

    // A value written by name, read through its table of names:
    //   r("clear", clear, {{"color", CameraClear::SolidColor}, {"depth", CameraClear::Depth}});
    // Any other value fails the build, naming the names that are allowed.
    template <class T>
    void operator()(std::string_view key, T& field,
                    std::initializer_list<std::pair<std::string_view, T>> names) {
        if (lister_) return;
        const nlohmann::json* v = take(key);
        if (!v || failed()) return;
        std::string allowed;
        for (const auto& [name, value] : names) {
            if (v->is_string() && v->get_ref<const std::string&>() == name) {
                field = value;
                return;
            }
            allowed += (allowed.empty() ? "" : ", ") + std::string(name);
        }
        const std::string at = path_ + "/" + std::string(key);
        if (!v->is_string()) return fail(at, "expected one of " + allowed);
        fail(at, "unknown name '" + v->get<std::string>() + "' (expected one of " + allowed + ")");
    }

    bool has(std::string_view key) const;
    // The raw value (marked as used), or null when absent.
    const nlohmann::json* take(std::string_view key);
    void fail(const std::string& jsonPath, const std::string& problem);
    bool failed() const { return !context_.error.empty(); }
    // Keys of the object that no read asked for (besides the ones the builder reads itself).
    std::vector<std::string> unusedKeys(
        const std::set<std::string, std::less<>>& builderKeys) const;
    BuildContext& context() { return context_; }
    // The JSON path of the object read ("/children/0/components/1"); a key's path is this,
    // "/" and the key.
    const std::string& jsonPath() const { return path_; }

  private:
    // The JSON path of a value being read, spelled out only when a message or a nested reader
    // needs it: most reads succeed and never pay for the text.
    class Where {
      public:
        Where(const std::string& object, std::string_view key) : object_(&object), key_(key) {}
        Where(const Where& array, size_t index) : array_(&array), index_(index) {}
        std::string str() const {
            if (array_) return array_->str() + "/" + std::to_string(index_);
            return *object_ + "/" + std::string(key_);
        }

      private:
        const std::string* object_ = nullptr;
        std::string_view key_;
        const Where* array_ = nullptr;
        size_t index_ = 0;
    };

    template <class T>
    void list(std::string_view key, T& field) {
        if constexpr (std::is_constructible_v<FieldAddress, T*>) lister_(key, &field);
    }

    template <class T>
    struct IsVector : std::false_type {};
    template <class T, class A>
    struct IsVector<std::vector<T, A>> : std::true_type {};
    template <class T>
    struct IsArray : std::false_type {};
    template <class T, size_t N>
    struct IsArray<std::array<T, N>> : std::true_type {};
    template <class T>
    struct IsRef : std::false_type {};
    template <class T>
    struct IsRef<Ref<T>> : std::true_type {};
    template <class T>
    struct IsResource : std::false_type {};
    template <class T>
    struct IsResource<std::shared_ptr<const T>> : std::true_type {};

    template <class T>
    void read(const nlohmann::json& v, T& out, const Where& at) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) return fail(at.str(), "expected true or false");
            out = v.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            if (!v.is_number_integer()) return fail(at.str(), "expected an integer");
            out = T(v.get<int64_t>());
        } else if constexpr (std::is_integral_v<T>) {
            if (!v.is_number_integer()) return fail(at.str(), "expected an integer");
            out = T(v.get<int64_t>());
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!v.is_number()) return fail(at.str(), "expected a number");
            out = T(v.get<double>());
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!v.is_string()) return fail(at.str(), "expected a string");
            out = v.get<std::string>();
        } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                             std::is_same_v<T, glm::vec4>) {
            constexpr int n = T::length();
            if (!v.is_array() || int(v.size()) != n)
                return fail(at.str(), "expected an array of " + std::to_string(n) + " numbers");
            for (int i = 0; i < n; ++i) {
                if (!v[size_t(i)].is_number()) return fail(at.str(), "expected numbers");
                out[i] = v[size_t(i)].template get<float>();
            }
        } else if constexpr (std::is_same_v<T, glm::quat>) {
            glm::vec3 euler{0};
            read(v, euler, at);
            if (!failed()) out = quatFromEuler(euler);
        } else if constexpr (IsVector<T>::value) {
            if (!v.is_array()) return fail(at.str(), "expected an array");
            out.clear();
            out.resize(v.size());
            for (size_t i = 0; i < v.size() && !failed(); ++i) read(v[i], out[i], Where(at, i));
        } else if constexpr (IsArray<T>::value) {
            if (!v.is_array() || v.size() != out.size())
                return fail(at.str(), "expected an array of " + std::to_string(out.size()));
            for (size_t i = 0; i < v.size() && !failed(); ++i) read(v[i], out[i], Where(at, i));
        } else if constexpr (IsRef<T>::value) {
            readRef(v, out, at);
        } else if constexpr (IsResource<T>::value) {
            using R = typename T::element_type;
            if (v.is_null()) {
                out = nullptr;
                return;
            }
            if (!v.is_string()) return fail(at.str(), "expected a resource path");
            const std::string path = v.get<std::string>();
            out = Resources::load<std::remove_const_t<R>>(path);
            if (!out) fail(at.str(), "resource '" + path + "' not found or unreadable");
        } else {
            static_assert(
                requires(T & t, FieldReader & r) { t.readFields(r); },
                "FieldReader cannot read this field type");
            if (!v.is_object()) return fail(at.str(), "expected an object");
            FieldReader nested(v, at.str(), context_);
            out.readFields(nested);
        }
    }

    template <class T>
    void readRef(const nlohmann::json& v, Ref<T>& out, const Where& at) {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string())
            return fail(at.str(), "expected {\"ref\": \"path\"}");
        const std::string target = v["ref"].get<std::string>();
        Ref<T>* field = &out;
        BuildContext* ctx = &context_;
        context_.deferred.push_back({at.str(), [field, target, ctx]() -> std::string {
                                         GameObject* go = ctx->resolve(target);
                                         if (!go) return "no object at '" + target + "'";
                                         if constexpr (std::is_same_v<T, GameObject>) {
                                             *field = go;
                                         } else {
                                             T* c = go->getComponent<T>();
                                             if (!c)
                                                 return "object '" + target + "' has no " +
                                                        ComponentRegistry::nameOf(typeid(T));
                                             *field = c;
                                         }
                                         return {};
                                     }});
    }

    // A component asks for every field it has, most of them absent from its object: an
    // object of a few keys has them listed here once (length first), so that each question
    // is a few comparisons of lengths instead of a search of the object's tree of strings.
    struct Key {
        const std::string* name;
        const nlohmann::json* value;
        bool taken;
    };
    static constexpr size_t kListedKeys = 12;
    void indexKeys();
    // The position of key in keys_, or keyCount_ when the object lacks it.
    size_t listedAt(std::string_view key) const;

    const nlohmann::json& object_;
    std::string path_;
    BuildContext& context_;
    std::array<Key, kListedKeys> keys_;
    size_t keyCount_ = 0;
    bool listed_ = false;  // the object's keys are in keys_ (else taken_ and the tree)
    // The object's own key strings that reads asked for, when it has too many keys to list.
    std::vector<const std::string*> taken_;
    FieldLister lister_;
};

}  // namespace engine
