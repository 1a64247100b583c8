// The comparison of recognition results that the golden tests rely on: features matched by identity
// (class, faces, edge), not by their place in the list; fields and links compared per matched feature.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenJson.h"

namespace {

using goldentest::Json;

// A failed parse marks the test as failed but does not stop it, and the partly read document is
// returned.
Json Parse(const std::string& text) {
    Json j;
    std::string error;
    EXPECT_TRUE(goldentest::ParseJson(text, j, error)) << error << " in " << text;
    return j;
}

// A result of one body with the given features (each a JSON object's inside, without braces).
std::string Result(const std::vector<std::string>& features, const std::string& extra = "") {
    // The extra text is spliced in before "parts", so it must bring its own trailing comma. The
    // body's "faces" is a number, unlike the "faces" arrays of the features.
    std::string out = R"({"file": "p.x_t", )" + extra + R"("parts": [{"tag": 5, "faces": 9, "features": [)";
    for (size_t i = 0; i < features.size(); ++i) out += (i ? ", {" : "{") + features[i] + "}";
    return out + "]}]}";
}

// Ids and links of the three features fit together: this one is a member of 3, and the pattern
// with id 3 lists 1 as its member.
const std::string kHole =
    R"("id": 1, "class": "CMfgHoleFeature", "faces": [{"tag": 7, "index": 3}], "parameters": {"Radius": 0.01}, "parent": null, "children": [], "member_of": [3])";
// Its faces are listed as 5, then 4, so the expected "faces [4, 5]" in the cases also checks the
// sorting.
const std::string kSlot =
    R"("id": 2, "class": "CMfgSlot", "faces": [{"tag": 8, "index": 5}, {"tag": 9, "index": 4}], "parameters": {"Depth": 0.02}, "parent": null, "children": [])";
const std::string kPattern =
    R"("id": 3, "class": "CMfgPattern", "faces": [], "parameters": {}, "parent": null, "members": [1])";

// Changes the feature's own id and leaves links alone; the caller must renumber those. The old id
// has to be present, as replace throws when given the position of a failed find.
std::string WithId(std::string feature, int from, int to) {
    const std::string a = "\"id\": " + std::to_string(from), b = "\"id\": " + std::to_string(to);
    feature.replace(feature.find(a), a.size(), b);
    return feature;
}

// Replaces the first occurrence. A text that is not found fails the test, so a case cannot quietly
// compare two equal documents.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

struct Case {
    const char* name;
    std::string expected, actual;
    std::vector<std::string> lines;  // each a part of one difference line, in order; empty: no difference
};

TEST(GoldenCompare, FeaturesAreMatchedByIdentityAndTheirFieldsAndLinksCompared) {
    // In the reordered version the pattern goes from id 3 to 1 and the hole from 1 to 3. The
    // hole's member_of changes from [3] to [1], yet both resolve to "CMfgPattern faces []", so no
    // line results.
    const std::string base = Result({kHole, kSlot, kPattern});
    // The same features listed in another order, renumbered, their links renumbered with them.
    const std::string reordered = Result({Replace(WithId(kPattern, 3, 1), "[1]", "[3]"), WithId(kSlot, 2, 2),
                                          Replace(WithId(kHole, 1, 3), "\"member_of\": [3]", "\"member_of\": [1]")});
    // A changed face index alters the identity itself, so that case expects a removed and an added
    // line and no field difference. The tolerance case is off by 1e-10, well within 1e-6.
    const std::vector<Case> cases = {
        {"identical", base, base, {}},
        {"reordered and renumbered", base, reordered, {}},
        {"tags differ", base, Replace(base, "\"tag\": 7", "\"tag\": 70"), {}},
        {"number within tolerance", base, Replace(base, "0.02}", "0.0200000001}"), {}},
        {"number changed", base, Replace(base, "0.02}", "0.03}"), {"CMfgSlot faces [4, 5]", "Depth", "0.02", "0.03"}},
        {"feature removed", base, Result({kHole, kPattern}), {"removed CMfgSlot faces [4, 5]"}},
        {"feature added", Result({kHole, kPattern}), base, {"added CMfgSlot faces [4, 5]"}},
        {"faces changed", base, Replace(base, "\"index\": 4", "\"index\": 6"),
         {"removed CMfgSlot faces [4, 5]", "added CMfgSlot faces [5, 6]"}},
        {"link names another feature", base, Replace(base, "\"parent\": null, \"children\": [], \"member_of\"", "\"parent\": 2, \"children\": [], \"member_of\""),
         {"CMfgHoleFeature faces [3].parent", "none expected", "CMfgSlot faces [4, 5]"}},
        {"document field changed", Result({kHole}, R"("complete": true, )"), Result({kHole}, R"("complete": false, )"),
         {"$.complete", "boolean differs"}},
        {"kind differs", base, Replace(base, "\"parameters\": {\"Radius\": 0.01}", "\"parameters\": []"),
         {"CMfgHoleFeature faces [3].parameters", "object expected, array found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> found = goldentest::CompareResults(Parse(c.expected), Parse(c.actual), 1e-6, {"tag"});
        ASSERT_EQ(found.size(), c.lines.empty() ? 0u : found.size());
        if (c.lines.empty()) continue;
        std::string all;
        for (const std::string& line : found) all += line + "\n";
        // Each part is searched for from the end of the one before, so the parts must appear in
        // the order given, though they may lie on different lines. A missing part leaves the
        // position as it was, and the later ones are still tried.
        size_t at = 0;
        for (const std::string& part : c.lines) {
            const size_t next = all.find(part, at);
            EXPECT_NE(next, std::string::npos) << "\"" << part << "\" not found after offset " << at << " in:\n" << all;
            if (next != std::string::npos) at = next + part.size();
        }
    }
}

TEST(GoldenCompare, FeaturesAlikeInIdentityAreToldApartByTheirOrderAmongThemselves) {
    const std::string edge1 = R"("id": 1, "class": "CMfgEdgeFeature", "faces": [], "edge": {"tag": 4, "index": 0}, "parameters": {})";
    const std::string edge2 = R"("id": 2, "class": "CMfgEdgeFeature", "faces": [], "edge": {"tag": 6, "index": 2}, "parameters": {})";
    // Has the same edge index as edge2 and so the same identity; its key gets the "#2" suffix.
    const std::string twin = R"("id": 3, "class": "CMfgEdgeFeature", "faces": [], "edge": {"tag": 6, "index": 2}, "parameters": {})";
    // Edge features differ by their edge; two of one edge count as two.
    EXPECT_TRUE(goldentest::CompareResults(Parse(Result({edge1, edge2})), Parse(Result({WithId(edge2, 2, 1), WithId(edge1, 1, 2)})), 1e-6, {"tag"}).empty());
    const std::vector<std::string> found =
        goldentest::CompareResults(Parse(Result({edge1, edge2})), Parse(Result({edge1, edge2, twin})), 1e-6, {"tag"});
    // The features' count is not compared by itself, so the extra twin yields its "added" line and
    // no other.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("added CMfgEdgeFeature faces [] edge 2 #2"), std::string::npos) << found[0];
}

TEST(GoldenCompare, BodiesAreComparedByPositionAndTheirCountsReported) {
    const std::string one = Result({kHole});
    std::string two = one;
    // The last "]}" closes the parts array and the document. Putting the second body before a new
    // "]}" therefore adds it to the array and keeps the text valid.
    two.replace(two.rfind("]}"), 2, R"(, {"tag": 6, "faces": 1, "features": []}]})");
    const std::vector<std::string> found = goldentest::CompareResults(Parse(one), Parse(two), 1e-6, {"tag"});
    ASSERT_FALSE(found.empty());
    // The count line comes first because it is written before the bodies are compared and the
    // document's other fields agree.
    EXPECT_NE(found[0].find("1 bodies expected, 2 found"), std::string::npos) << found[0];
    const std::vector<std::string> faces =
        goldentest::CompareResults(Parse(one), Parse(Replace(one, "\"faces\": 9", "\"faces\": 10")), 1e-6, {"tag"});
    // The search text with the 9 matches the body's number and no feature's array, so one line is
    // expected.
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_NE(faces[0].find("body 0.faces"), std::string::npos) << faces[0];
}

}  // namespace
