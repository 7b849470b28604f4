#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"

// Three floats as a stage file writes them: {"x": ..., "y": ..., "z": ...}.
struct Vector {
    float x = 0, y = 0, z = 0;

    template <class V>
    void fields(V& v) {
        v("x", x);
        v("y", y);
        v("z", z);
    }
    glm::vec3 vec() const { return {x, y, z}; }
    static Vector of(const glm::vec3& v) { return {v.x, v.y, v.z}; }
};

// One placed object of a stage: the key of its template in the key map and its placement in
// thousandths (of a unit, of a degree, of scale 1). The builder divides by 1000 in place.
struct E_Object {
    int k = 0;
    Vector p;
    Vector s;
    Vector r;

    template <class V>
    void fields(V& v) {
        v("k", k);
        v("p", p);
        v("s", s);
        v("r", r);
    }
    int& Key() { return k; }
    Vector& Position() { return p; }
    Vector& Scale() { return s; }
    Vector& Rotation() { return r; }
};

// Start placement of one built object: world position, world rotation, local scale. The
// rotation is kept as the transform holds it, not as Euler angles: a stage build records a
// thousand placements, and a restore puts the kept rotation back exactly, with no conversion
// either way.
struct E_Reset {
    Vector p;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector s;
    // The transform's world stamp when it was last put at this placement (runtime only): an
    // object still holding it has not moved since, and a restore leaves it as it is.
    uint64_t placedAt = 0;
};

// A stage file's record, plus the key map and reset snapshot the builder fills.
struct E_Environment {
    std::string l;
    std::vector<E_Object> objs;
    std::string ds;
    std::string _dt;

    // Runtime only, never read from or written to a file.
    std::map<int, std::string> dicts;
    // Every built object before the objects below it (insertion order).
    std::vector<std::pair<engine::Ref<engine::GameObject>, E_Reset>> sceneObjects;

    E_Environment();

    template <class V>
    void fields(V& v) {
        v("l", l);
        v("objs", objs);
        v("ds", ds);
        v("_dt", _dt);
    }
    std::string& Level() { return l; }
    std::vector<E_Object>& Objects() { return objs; }

    // Records (or replaces) an object's start placement.
    void snapshot(engine::GameObject& object);
    void clearSnapshot();

  private:
    // Where each recorded object is in sceneObjects (plus one; 0: nowhere), by the slot of its
    // handle: a stage build records a thousand objects in one frame, without a map node each.
    std::vector<uint32_t> sceneObjectSlots_;
};

// One equipment piece: its template key, the name of the object it hangs under ("" = the
// holder), and its placement in thousandths.
struct E_EqObject {
    int k = 0;
    std::string pr;
    Vector p;
    Vector s;
    Vector r;

    template <class V>
    void fields(V& v) {
        v("k", k);
        v("pr", pr);
        v("p", p);
        v("s", s);
        v("r", r);
    }
    int& Key() { return k; }
    std::string& ParentName() { return pr; }
    Vector& Position() { return p; }
    Vector& Scale() { return s; }
    Vector& Rotation() { return r; }
};

struct E_Equipment {
    std::string l;
    std::vector<E_EqObject> objs;
    std::string ds;
    std::map<int, std::string> dicts;  // runtime only

    template <class V>
    void fields(V& v) {
        v("l", l);
        v("objs", objs);
        v("ds", ds);
    }
    std::string& Level() { return l; }
    std::vector<E_EqObject>& Objects() { return objs; }
};

// The local time now as 100-nanosecond ticks since 1 January of the year 1, in decimal.
std::string creationStamp();

// Divides a placement in thousandths by 1000 and places the object: local position, world
// Euler angles, local scale. The divided values are stored back into the vectors.
void placeFromThousandths(engine::GameObject& object, Vector& p, Vector& r, Vector& s);
