// The glTF loader on the committed dinosaur and on damaged or hostile variants of it, and the
// pose of a model driven by an animator pose.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include <glm/gtc/constants.hpp>
#include <glm/matrix.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimController.h"
#include "engine/render/GltfLoader.h"

namespace jb {
namespace {

// Loads the committed .glb models and checks their structure, their posed geometry and the refusal
// of damaged input. Files are found under the directory named by the environment variable, or else
// under the one compiled in. Posing goes through a fixed chain: a pose per node, world matrices
// from the pose, then wheel spin or skin matrices on top of those. For the damage tests, Glb takes
// a good file apart, one edit breaks it, and join rebuilds a well-formed container, so that the
// loader meets the edit and not a broken wrapper.
std::string sourceDir() {
    const char* d = std::getenv("JB_SOURCE_DIR");
    return d ? d : JB_SOURCE_DIR;
}

// A file that cannot be opened gives an empty vector, not an error; the caller has to check the
// size.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts with a slash because it is appended directly to sourceDir().
const std::string kDino = "/content/models/dinosaur.glb";

/// A .glb split into its JSON and binary chunks, and put back together.
struct Glb {
    nlohmann::json json;
    std::vector<std::uint8_t> bin;

    // Expects a well-formed file with a JSON chunk followed by a binary one, and checks no bounds.
    // The file header takes 12 bytes and each chunk header 8 (length, then type), so the JSON text
    // starts at 20. With 100 bytes of JSON, the second chunk's length is at 120 and its data at
    // 128.
    static Glb split(const std::vector<std::uint8_t>& b) {
        Glb g;
        std::uint32_t jsonLen = 0, binLen = 0;
        std::memcpy(&jsonLen, b.data() + 12, 4);
        g.json = nlohmann::json::parse(b.begin() + 20, b.begin() + 20 + jsonLen);
        const std::size_t at = 20 + jsonLen;
        std::memcpy(&binLen, b.data() + at, 4);
        g.bin.assign(b.begin() + static_cast<long>(at) + 8,
                     b.begin() + static_cast<long>(at) + 8 + binLen);
        return g;
    }

    std::vector<std::uint8_t> join() const {
        // An edit can change the length of the JSON text, and chunks must end on a 4-byte
        // boundary; trailing spaces are valid padding in JSON.
        std::string text = json.dump();
        while (text.size() % 4) text += ' ';
        // Room for the file header, which is filled in last because it holds the total size.
        std::vector<std::uint8_t> out(12);
        // Copies the number in the machine's byte order; the format is little-endian, so this
        // relies on a little-endian host, as split does.
        auto put = [&](std::uint32_t v) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
            out.insert(out.end(), p, p + 4);
        };
        put(static_cast<std::uint32_t>(text.size()));
        out.insert(out.end(), {'J', 'S', 'O', 'N'});
        out.insert(out.end(), text.begin(), text.end());
        put(static_cast<std::uint32_t>(bin.size()));
        out.insert(out.end(), {'B', 'I', 'N', 0});
        out.insert(out.end(), bin.begin(), bin.end());
        std::memcpy(out.data(), "glTF", 4);
        const std::uint32_t version = 2, length = static_cast<std::uint32_t>(out.size());
        std::memcpy(out.data() + 4, &version, 4);
        std::memcpy(out.data() + 8, &length, 4);
        return out;
    }
};

TEST(ModelLoad, CommittedDinosaurHasItsRigClipsAndShape) {
    ModelData m;
    std::string error;
    ASSERT_TRUE(loadGlbFile(sourceDir() + kDino, m, error)) << error;
    ASSERT_EQ(m.skins.size(), 1u);
    EXPECT_LE(m.skins[0].joints.size(), static_cast<std::size_t>(kMaxSkinJoints));
    for (const char* bone : {"root", "jaw", "head", "tail_3", "leg_L_2", "arm_R_1"})
        EXPECT_GE(m.findNode(bone), 0) << bone;
    // This order lets one forward pass work out world matrices, with each parent done before its
    // children. Node 0 can therefore have no parent: its index must be below 0.
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        EXPECT_LT(m.nodes[i].parent, static_cast<int>(i)) << "parents come first";
    // One clip per state of the dinosaur's controller, as long as the state.
    auto ctrl = loadAnimControllerFile(sourceDir() + "/content/anim/dino.json", error);
    ASSERT_TRUE(ctrl) << error;
    for (const AnimState& s : ctrl->layers[0].states) {
        // Clips are matched to states by name, so renaming one without the other fails here.
        const int c = findClip(m.clips, s.name);
        ASSERT_GE(c, 0) << s.name;
        EXPECT_NEAR(m.clips[static_cast<std::size_t>(c)].duration, s.length, 1.0 / 30) << s.name;
    }
    // About 4 m tall, facing +z (snout ahead, tail behind), left leg on the left (-x).
    EXPECT_GT(m.boundsMax.y, 3.8f);
    EXPECT_LT(m.boundsMax.y, 5.0f);
    EXPECT_GT(m.boundsMax.z, 2.5f);
    EXPECT_LT(m.boundsMin.z, -4.5f);
    std::vector<glm::mat4> world;
    // Column 3 of a world matrix is the node's position, which is what the leg checks read.
    nodeWorld(m, m.restPose(), world);
    EXPECT_LT(world[static_cast<std::size_t>(m.findNode("leg_L_1"))][3].x, -0.3f);
    EXPECT_GT(world[static_cast<std::size_t>(m.findNode("leg_R_1"))][3].x, 0.3f);
    ASSERT_EQ(m.materials.size(), 2u);
    ASSERT_GE(m.materials[0].image, 0);
    EXPECT_EQ(m.images[static_cast<std::size_t>(m.materials[0].image)].width, 128);
    EXPECT_EQ(m.primitiveCount(), 2u);
}

TEST(ModelLoad, CarWheelsRollAboutTheirAxlesAndTheBodyStays) {
    ModelData m;
    std::string error;
    ASSERT_TRUE(loadGlbFile(sourceDir() + "/content/models/car.glb", m, error)) << error;
    const std::vector<ModelWheel> wheels = findWheels(m);
    ASSERT_EQ(wheels.size(), 4u);
    for (const ModelWheel& w : wheels) EXPECT_NEAR(w.radius, 0.35f, 0.02f);
    std::vector<glm::mat4> rest;
    nodeWorld(m, m.restPose(), rest);
    // The fourth component of 1 makes the matrix's translation apply to the point.
    const auto at = [](const glm::mat4& w, Vec3 p) { return Vec3(w * glm::vec4(p, 1)); };
    const ModelWheel& w = wheels[0];
    const glm::mat4& wheelRest = rest[static_cast<std::size_t>(w.node)];
    const Vec3 axle{wheelRest[3]};
    // Model-space points on the tyre, carried by the wheel's joint (its matrix relative to rest).
    const Vec3 top = axle + Vec3{0, w.radius, 0};
    // One full turn covers the circumference: about 2.2 m for a radius of 0.35, so a quarter turn
    // is about 0.55 m of travel.
    const float turn = 2 * glm::pi<float>() * w.radius;
    const struct {
        float distance;
        Vec3 expected;
        const char* what;
    } cases[] = {{0, top, "no roll"},
                 {turn / 4, axle + Vec3{0, 0, w.radius}, "a quarter turn: the top goes forward"},
                 {-turn / 4, axle - Vec3{0, 0, w.radius}, "rolling back: it goes backward"},
                 {turn / 2, axle - Vec3{0, w.radius, 0}, "half a turn: the top at the bottom"},
                 {turn, top, "a whole turn comes round"}};
    for (const auto& c : cases) {
        // Spinning changes the matrices in place, so each case starts again from the rest
        // matrices; otherwise the turns would add up.
        std::vector<glm::mat4> world = rest;
        spinWheels(wheels, c.distance, world);
        // Undoing the rest matrix first gives the movement relative to rest, which can be applied
        // to a point in model space.
        const glm::mat4 move = world[static_cast<std::size_t>(w.node)] * glm::inverse(wheelRest);
        const Vec3 got = at(move, top);
        EXPECT_NEAR(glm::length(got - c.expected), 0, 1e-3) << c.what;
        const int body = m.findNode("body");
        ASSERT_GE(body, 0);
        // An exact comparison: the spin must leave the body's matrix untouched, not merely close.
        EXPECT_EQ(world[static_cast<std::size_t>(body)], rest[static_cast<std::size_t>(body)])
            << "the body does not turn";
    }
    // Models without wheel joints have none to turn.
    ASSERT_TRUE(loadGlbFile(sourceDir() + kDino, m, error)) << error;
    EXPECT_TRUE(findWheels(m).empty());
}

TEST(ModelLoad, BitePoseOpensTheJawAndCrossFadesBlend) {
    ModelData m;
    std::string error;
    ASSERT_TRUE(loadGlbFile(sourceDir() + kDino, m, error)) << error;
    const int jaw = m.findNode("jaw");
    // Vertices refer to joints by their slot in the skin's list, not by node index, so the jaw's
    // node has to be looked up in that list.
    int joint = -1;
    for (std::size_t j = 0; j < m.skins[0].joints.size(); ++j)
        if (m.skins[0].joints[j] == jaw) joint = static_cast<int>(j);
    ASSERT_GE(joint, 0);
    // The frontmost vertex moved by the jaw alone: the tip of the lower jaw.
    const ModelVertex* tip = nullptr;
    // A weight above 0.99 picks vertices that follow the jaw alone. Blended ones would move less
    // and blur the comparison.
    for (const ModelPrimitive& p : m.meshes[0].primitives)
        for (const ModelVertex& v : p.vertices)
            if (v.joints[0] == joint && v.weights[0] > 0.99f &&
                (tip == nullptr || v.position.z > tip->position.z))
                tip = &v;
    ASSERT_NE(tip, nullptr);
    // Runs the whole path for one vertex: animator pose to node transforms, then world matrices,
    // then skin matrices, of which the jaw's carries the rest position of the tip.
    auto jawTip = [&](const AnimPose& a) {
        std::vector<NodeTransform> pose, scratch;
        poseFromAnimator(m, a, pose, scratch);
        std::vector<glm::mat4> world, skin;
        nodeWorld(m, pose, world);
        skinMatrices(m, 0, world, skin);
        return Vec3(skin[static_cast<std::size_t>(joint)] * glm::vec4(tip->position, 1));
    };
    AnimPose idle;
    idle.state = "idle";
    AnimPose bite;
    bite.state = "bite 0";
    bite.clipTime = 0.125f;  // the first bite at its widest
    const Vec3 closed = jawTip(idle), open = jawTip(bite);
    EXPECT_LT(open.y, closed.y - 0.3f) << "the jaw drops when it opens";
    // Starts as idle and fades half way to the same bite pose, so the tip must land clearly
    // between the two heights, at least 0.1 from either.
    AnimPose fading = idle;
    fading.nextState = "bite 0";
    fading.nextClipTime = 0.125f;
    fading.blend = 0.5f;
    const Vec3 half = jawTip(fading);
    EXPECT_LT(half.y, closed.y - 0.1f);
    EXPECT_GT(half.y, open.y + 0.1f);
    AnimPose unknown;
    unknown.state = "no such clip";
    const Vec3 rest = jawTip(unknown);
    // Resting and idling may differ a little, so this tolerance is wide, yet no larger than the
    // drop asked of an open jaw.
    EXPECT_NEAR(glm::length(rest - closed), 0, 0.3f) << "a state without a clip rests";
}

TEST(ModelLoad, RefusesDamagedAndHostileFiles) {
    const std::vector<std::uint8_t> good = readFile(sourceDir() + kDino);
    // Guards the split below, which would read past the end of an empty or tiny file.
    ASSERT_GT(good.size(), 1000u);
    using Edit = std::function<void(Glb&)>;
    struct Case {
        const char* what;
        Edit edit;
    } cases[] = {
        {"external buffer",
         [](Glb& g) {
             // Adds a buffer that lives in another file and points the first view at it; a load
             // must not reach outside the .glb.
             g.json["buffers"].push_back({{"uri", "/etc/passwd"}, {"byteLength", 10}});
             g.json["bufferViews"][0]["buffer"] = 1;
         }},
        {"external picture",
         [](Glb& g) {
             // With its view removed, the uri is the picture's one remaining source.
             g.json["images"][0].erase("bufferView");
             g.json["images"][0]["uri"] = "../../secret.png";
         }},
        {"accessor past its view", [](Glb& g) { g.json["accessors"][0]["count"] = 100000000; }},
        {"view past its buffer", [](Glb& g) { g.json["bufferViews"][0]["byteLength"] = 1u << 30; }},
        {"index past the vertices",
         [](Glb& g) {
             // Follows the references from primitive to accessor to view to find where the indices
             // lie in the binary chunk. A missing byteOffset means 0.
             const int acc = g.json["meshes"][0]["primitives"][0]["indices"];
             const int view = g.json["accessors"][acc]["bufferView"];
             const std::size_t at = g.json["bufferViews"][view].value("byteOffset", 0);
             const std::uint32_t big = 0xffff;
             // Indices may be 16 or 32 bits wide. Two bytes set the first 16-bit index to 65535;
             // for component type 5125, unsigned int, the upper half is written too.
             std::memcpy(g.bin.data() + at, &big, 2);
             if (g.json["accessors"][acc]["componentType"] == 5125)
                 std::memcpy(g.bin.data() + at, &big, 4);
         }},
        {"a joint past the skin", [](Glb& g) { g.json["skins"][0]["joints"] = {0}; }},
        {"too many joints",
         [](Glb& g) {
             // Repeats the first joint until the list has 65 entries, so every entry is a valid
             // node and the count alone is wrong.
             auto& j = g.json["skins"][0]["joints"];
             while (j.size() <= 64) j.push_back(j[0]);
         }},
        {"node cycle",
         [](Glb& g) {
             // Nodes 0 and 1 become each other's child, so a walk up or down the tree would never
             // end.
             g.json["nodes"][0]["children"] = {1};
             g.json["nodes"][1]["children"] = {0};
         }},
        {"missing material", [](Glb& g) { g.json["meshes"][0]["primitives"][0]["material"] = 99; }},
        {"not triangles", [](Glb& g) { g.json["meshes"][0]["primitives"][0]["mode"] = 1; }},
        {"clip times backwards",
         [](Glb& g) {
             const int acc = g.json["animations"][0]["samplers"][0]["input"];
             const int view = g.json["accessors"][acc]["bufferView"];
             const std::size_t at = g.json["bufferViews"][view].value("byteOffset", 0) +
                                    g.json["accessors"][acc].value("byteOffset", 0);
             // Written 4 bytes in, over the second key's time, so that it no longer comes after
             // the first.
             const float back = -5;
             std::memcpy(g.bin.data() + at + 4, &back, 4);
         }},
        {"positions not finite",
         [](Glb& g) {
             // Puts an infinity into the first coordinate of the first vertex.
             const int acc = g.json["meshes"][0]["primitives"][0]["attributes"]["POSITION"];
             const int view = g.json["accessors"][acc]["bufferView"];
             const std::size_t at = g.json["bufferViews"][view].value("byteOffset", 0);
             const float inf = std::numeric_limits<float>::infinity();
             std::memcpy(g.bin.data() + at, &inf, 4);
         }},
        {"broken picture",
         [](Glb& g) {
             const int view = g.json["images"][0]["bufferView"];
             const std::size_t at = g.json["bufferViews"][view].value("byteOffset", 0);
             // Leaves the first 8 bytes alone, so the picture still begins as before and the
             // damage shows up during decoding.
             std::memset(g.bin.data() + at + 8, 0x5a, 64);
         }},
    };
    for (const Case& c : cases) {
        Glb g = Glb::split(good);
        c.edit(g);
        const std::vector<std::uint8_t> bytes = g.join();
        ModelData m;
        // Three nodes serve as a marker: if a refused load had written to the model, the count
        // below would change.
        m.nodes.resize(3);
        std::string error;
        EXPECT_FALSE(loadGlb(bytes.data(), bytes.size(), m, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(m.nodes.size(), 3u) << c.what << ": a refused load leaves the output alone";
    }
    // Whole-file damage: truncation at every few hundred bytes, a wrong header, nothing.
    ModelData m;
    std::string error;
    // The step is chosen to give at most 37 cuts whatever the size. A file of 3700 bytes would be
    // cut at 0, 101, 202 and on to 3636, never at its full length.
    for (std::size_t n = 0; n < good.size(); n += good.size() / 37 + 1)
        EXPECT_FALSE(loadGlb(good.data(), n, m, error)) << "truncated to " << n;
    std::vector<std::uint8_t> bad = good;
    bad[0] = 'X';
    EXPECT_FALSE(loadGlb(bad.data(), bad.size(), m, error));
    EXPECT_FALSE(loadGlb(nullptr, 0, m, error));
    // The unchanged round trip still loads: the edits, not the rewriting, are refused.
    const std::vector<std::uint8_t> same = Glb::split(good).join();
    // If this failed, the refusals above would prove nothing about the edits.
    EXPECT_TRUE(loadGlb(same.data(), same.size(), m, error)) << error;
}

}  // namespace
}  // namespace jb
