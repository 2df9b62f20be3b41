// The one-pass document parser against the full JSON parser: whatever it accepts reads the same
// values, and whatever the full parser refuses it refuses too (the loader then asks the full
// parser for the message).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "engine/serial/SceneFile.h"
#include "engine/serial/detail/JsonDoc.h"

namespace jb::test {
namespace {

using detail::JsonValue;

nlohmann::json toReference(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Null:
            return nullptr;
        case JsonValue::Kind::Bool:
            return v.boolean();
        case JsonValue::Kind::Int:
            return v.integer();
        case JsonValue::Kind::Unsigned:
            return v.unsignedInteger();
        case JsonValue::Kind::Float:
            return v.number();
        case JsonValue::Kind::String:
            return std::string(v.string());
        case JsonValue::Kind::Array: {
            nlohmann::json a = nlohmann::json::array();
            for (std::size_t i = 0; i < v.size(); ++i) a.push_back(toReference(v[i]));
            return a;
        }
        case JsonValue::Kind::Object: {
            nlohmann::json o = nlohmann::json::object();
            for (const detail::JsonMember& m : v) o[std::string(m.key)] = toReference(m.value);
            return o;
        }
    }
    return {};
}

TEST(JsonDoc, ReadsWhatTheFullParserReadsAndRefusesWhatItRefuses) {
    const char* cases[] = {
        // values and nesting
        R"({"b": [true, false, null], "a": {}, "c": [], "d": [[1], {"x": [2]}]})",
        " \t\r\n[1]\n ",
        // numbers: kinds at the 64-bit edges, fractions and exponents
        "[0, -0, 9223372036854775807, -9223372036854775808, 18446744073709551615]",
        "[18446744073709551616, -9223372036854775809, 1.5, -2.25e3, 1E5, 1e+2, 0.1]",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[+1]",
        "[1e]",
        "[0x10]",
        "[1e400]",
        "[NaN]",
        // strings: escapes, surrogate pairs, raw UTF-8
        R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u4e2d", "\ud83d\ude00", "é中😀"])",
        R"(["\ud83d"])",
        R"(["\ude00"])",
        R"(["\ud83dx"])",
        R"(["\x"])",
        R"(["\u12"])",
        "[\"tab\there\"]",
        "[\"\xc3\"]",
        "[\"\xe0\x80\x80\"]",
        "[\"\xed\xa0\x80\"]",
        "[\"\xf4\x90\x80\x80\"]",
        "[\"\xff\"]",
        // structure
        "",
        "[",
        "]",
        "[1,]",
        R"({"a": 1,})",
        R"({"a" 1})",
        R"({a: 1})",
        "[1] [2]",
        "[1]x",
        "tru",
        "nul",
        "// no comments\n[]",
        "[1, 2",
        "\"just a string\"",
        "42",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string input = text;
        detail::JsonDocument doc;
        const bool ours = detail::parseJson(input, 64, doc);
        nlohmann::json reference;
        bool theirs = true;
        try {
            reference = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception&) {
            theirs = false;
        }
        if (!theirs) {
            EXPECT_FALSE(ours);
            EXPECT_EQ(input, text) << "a refused text is handed back";
            continue;
        }
        ASSERT_TRUE(ours);
        EXPECT_TRUE(input.empty());
        EXPECT_EQ(toReference(doc.root()), reference);
        // Kinds as the loader tells integers from other numbers.
        if (reference.is_array())
            for (std::size_t i = 0; i < reference.size(); ++i) {
                EXPECT_EQ(doc.root()[i].is_number_integer(), reference[i].is_number_integer());
                EXPECT_EQ(doc.root()[i].is_number_unsigned(), reference[i].is_number_unsigned());
            }
    }
}

// Random edits of valid text: the document never takes what the full parser refuses, reads the
// same values from what both take, and whatever valid text it refuses is read in the full
// parser's canonical form (as the loader does).
TEST(JsonDoc, AgreesWithTheFullParserOnEditedText) {
    const std::string seeds[] = {
        R"({"name": "A", "position": [1.5, -2, 3e2], "children": [{"tag": "x\u00e9\n"}]})",
        R"([true, false, null, 0, -0.0, 18446744073709551615, "\ud83d\ude00 é", {}, []])",
        R"({"a": {"b": {"c": [1, [2, [3]]]}}, "k\"ey": "v\\"})",
    };
    const char alphabet[] = "{}[]:,\"\\/ -+.0123456789eEtfnulrsabu\x7f\xc3\xa9\xff\t\n";
    std::mt19937 rng(7);
    int both = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[static_cast<std::size_t>(round) % std::size(seeds)];
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            const char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
                case 0:
                    text[at] = c;
                    break;
                case 1:
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                    break;
                default:
                    text.erase(at, 1);
                    break;
            }
        }
        SCOPED_TRACE(text);
        nlohmann::json reference;
        bool theirs = true;
        try {
            reference = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception&) {
            theirs = false;
        }
        std::string input = text;
        detail::JsonDocument doc;
        const bool ours = detail::parseJson(input, 64, doc);
        if (!theirs) {
            ASSERT_FALSE(ours);
            continue;
        }
        if (!ours) {
            std::string canonical = reference.dump();
            ASSERT_TRUE(detail::parseJson(canonical, 64, doc));
        } else {
            ++both;
        }
        ASSERT_EQ(toReference(doc.root()), reference);
    }
    EXPECT_GT(both, 100) << "the edits should leave many texts valid";
}

TEST(JsonDoc, LimitsDepthRefusesRepeatedKeysAndSortsMembers) {
    std::string ok = "[[[1]]]";
    std::string deep = "[[[[1]]]]";
    detail::JsonDocument doc;
    EXPECT_TRUE(detail::parseJson(ok, 3, doc));
    EXPECT_FALSE(detail::parseJson(deep, 3, doc));

    // A repeated key is refused, also when one spelling uses an escape.
    for (const char* text : {R"({"a": 1, "b": 2, "a": 3})", R"({"a": 1, "\u0061": 2})"}) {
        std::string t = text;
        EXPECT_FALSE(detail::parseJson(t, 8, doc)) << text;
    }

    std::string text = R"({"zeta": 1, "alpha": {"y": 2, "x": 3}, "Mid": 4, "b": 5, "a1": 6,
                          "a0": 7, "c": 8, "d": 9, "e": 10, "f": 11})";
    ASSERT_TRUE(detail::parseJson(text, 8, doc));
    std::vector<std::string> keys;
    for (const detail::JsonMember& m : doc.root()) keys.emplace_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Mid", "a0", "a1", "alpha", "b", "c", "d", "e", "f",
                                              "zeta"}));
    // Look-up works for small objects (scanned) and larger ones (searched).
    ASSERT_NE(doc.root().find("e"), nullptr);
    EXPECT_EQ(doc.root().find("e")->unsignedInteger(), 10u);
    EXPECT_EQ(doc.root().find("zz"), nullptr);
    ASSERT_NE(doc.root().find("alpha"), nullptr);
    EXPECT_EQ(doc.root().find("alpha")->find("x")->unsignedInteger(), 3u);
    // Views into the text survive moving the document.
    detail::JsonDocument moved = std::move(doc);
    EXPECT_EQ(moved.root().begin()->key, "Mid");
}

// Valid JSON the document refuses (here a number that rounds to zero) is read through the full
// parser's canonical form.
TEST(JsonDoc, ValidTextItRefusesStillLoads) {
    Engine engine;
    SceneContent out;
    std::string error;
    ASSERT_TRUE(loadSceneJson(engine, R"({"objects": [{"name": "A", "position": [1e-400, 2, 0]}]})",
                              out, error))
        << error;
    ASSERT_EQ(out.roots.size(), 1u);
    EXPECT_EQ(out.roots[0]->localPosition(), Vec3(0, 2, 0));
}

}  // namespace
}  // namespace jb::test
