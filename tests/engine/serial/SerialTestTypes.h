#pragma once
// Component types for the scene-file tests: one with a field of every kind (scalar and array),
// call targets, and a probe that counts lifecycle callbacks.

#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/Binding.h"
#include "engine/scene/Engine.h"
#include "engine/serial/SceneFile.h"

namespace jb::test {

enum class Mode { Off, Dim, Full };

/// The type component fields point at; records the calls it receives.
class CallTarget : public Behaviour {
public:
    int hits = 0;
    int lastInt = 0;
    float lastFloat = 0;
    std::string lastString;
    bool lastBool = false;
    Ref<GameObject> lastObject;
    int objectCalls = 0;

    void Hit() { ++hits; }
    void TakeInt(int v) { lastInt = v; }
    void TakeFloat(float v) { lastFloat = v; }
    void TakeString(const std::string& v) { lastString = v; }
    void TakeBool(bool v) { lastBool = v; }
    void TakeObject(Ref<GameObject> v) {
        lastObject = v;
        ++objectCalls;
    }

    static void describe(TypeBuilder<CallTarget>& t) {
        t.name("CallTarget")
            .field("hits", &CallTarget::hits)
            .op("Hit", &CallTarget::Hit)
            .op("TakeInt", &CallTarget::TakeInt)
            .op("TakeFloat", &CallTarget::TakeFloat)
            .op("TakeString", &CallTarget::TakeString)
            .op("TakeBool", &CallTarget::TakeBool)
            .op("TakeObject", &CallTarget::TakeObject);
    }
};

/// Derived from CallTarget: a CallTarget reference field accepts it.
class SubTarget : public CallTarget {
public:
    static void describe(TypeBuilder<SubTarget>& t) {
        t.name("SubTarget").op("Hit", &SubTarget::Hit);
    }
};

/// Unrelated type; its Hit takes an argument, unlike CallTarget's.
class OtherTarget : public Behaviour {
public:
    int hits = 0;
    void Hit(int n) { hits += n; }
    void Ping() { ++hits; }
    static void describe(TypeBuilder<OtherTarget>& t) {
        t.name("OtherTarget").op("Hit", &OtherTarget::Hit).op("Ping", &OtherTarget::Ping);
    }
};

/// A field of every kind, scalar and array.
class AllFields : public Behaviour {
public:
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Vec2 v2{0};
    Vec3 v3{0};
    Color c;
    Mode e = Mode::Off;
    Mode plainEnum = Mode::Off;
    Ref<GameObject> o;
    Ref<CallTarget> comp;
    TemplateRef t;
    Binding call;

    std::vector<bool> bs;
    std::vector<int> is;
    std::vector<float> fs;
    std::vector<std::string> ss;
    std::vector<Vec2> v2s;
    std::vector<Vec3> v3s;
    std::vector<Color> cs;
    std::vector<Mode> es;
    std::vector<Ref<GameObject>> os;
    std::vector<Ref<CallTarget>> comps;
    std::vector<TemplateRef> ts;
    std::vector<Binding> calls;

    static void describe(TypeBuilder<AllFields>& t) {
        const std::vector<std::string> modes{"Off", "Dim", "Full"};
        t.name("AllFields")
            .field("b", &AllFields::b)
            .field("i", &AllFields::i)
            .field("f", &AllFields::f)
            .field("s", &AllFields::s)
            .field("v2", &AllFields::v2)
            .field("v3", &AllFields::v3)
            .field("c", &AllFields::c)
            .enumField("e", &AllFields::e, modes)
            .field("plainEnum", &AllFields::plainEnum)
            .field("o", &AllFields::o)
            .field("comp", &AllFields::comp)
            .field("t", &AllFields::t)
            .field("call", &AllFields::call)
            .field("bs", &AllFields::bs)
            .field("is", &AllFields::is)
            .field("fs", &AllFields::fs)
            .field("ss", &AllFields::ss)
            .field("v2s", &AllFields::v2s)
            .field("v3s", &AllFields::v3s)
            .field("cs", &AllFields::cs)
            .enumField("es", &AllFields::es, modes)
            .field("os", &AllFields::os)
            .field("comps", &AllFields::comps)
            .field("ts", &AllFields::ts)
            .field("calls", &AllFields::calls);
    }
};

/// Counts every lifecycle callback of every instance.
class Probe : public Behaviour {
public:
    static inline int callbacks = 0;
    int label = 0;
    void onCreate() override { ++callbacks; }
    void onEnable() override { ++callbacks; }
    void onStart() override { ++callbacks; }
    void onDisable() override { ++callbacks; }
    void onDestroy() override { ++callbacks; }
    static void describe(TypeBuilder<Probe>& t) { t.name("Probe").field("label", &Probe::label); }
};

inline void registerSerialTestComponents() {
    registerComponent<CallTarget>();
    registerComponent<SubTarget>();
    registerComponent<OtherTarget>();
    registerComponent<AllFields>();
    registerComponent<Probe>();
}

/// A fresh directory under the system temp directory, removed with its contents at the end.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "jb-serial-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Writes text to name (creating folders) and returns the file's path.
    std::string write(const std::string& name, const std::string& text) const {
        const auto p = path_ / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

private:
    std::filesystem::path path_;
};

/// Path of a committed fixture under content/test_fixtures/serial.
inline std::string fixture(const std::string& name) {
    return std::string(JB_SOURCE_DIR) + "/content/test_fixtures/serial/" + name;
}

}  // namespace jb::test
