// The built-in groove template library: its families, their order, names and shapes, and release.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "containers/AQVLinList.h"
#include "millturn/grooves/AaqvConstraint.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"

namespace {

using aaqv::AaqvSignature;

// The list holds untyped pointers, so the cast is right only for lists filled by the template
// library.
const AaqvSignature* At(AQV_Lin_List& list, int i) { return static_cast<AaqvSignature*>(list[i]); }

// The template as text: V1, V0, V0* and E1G for edges; a relaxed edge as R followed by its
// alternatives (R1G1F).
std::string Text(const AaqvSignature& t) {
    std::string out;
    const auto& constraints = t.GetConstraints();
    for (int i = 0; i < constraints.GetCount(); ++i) {
        const AaqvConstraint* c = constraints[i];
        if (!out.empty()) out += ' ';
        // The type number decides which class the constraint is cast to: 1 is a vertex, 2 a plain
        // edge and 6 a relaxed edge.
        if (c->GetType() == 1) {
            out += "V" + std::to_string(c->GetValue());
            if (static_cast<const AaqvVertexConstraint*>(c)->GetStraightOnly()) out += '*';
        } else if (c->GetType() == 2) {
            // The code is a character value, and the cast makes it a letter: value 1 with code 71
            // reads E1G.
            out += "E" + std::to_string(c->GetValue()) + static_cast<char>(static_cast<const AaqvEdgeConstraint*>(c)->GetCode());
        } else if (c->GetType() == 6) {
            out += 'R';
            const auto& alternatives = static_cast<const AaqvEdgeRelaxedConstraint*>(c)->GetAlternatives();
            for (int k = 0; k < alternatives.GetCount(); ++k)
                out += std::to_string(alternatives[k]->GetValue()) + static_cast<char>(alternatives[k]->GetCode());
        }
    }
    return out;
}

TEST(GrooveTemplateLibrary, TheBasicFamilyHoldsTwentyFourTemplatesInOrder) {
    AQV_Lin_List list;
    EXPECT_EQ(aaqv::aqv_groove_template_library(0, &list), 1);
    ASSERT_EQ(list.num_entry(), 24);
    EXPECT_STREQ(At(list, 0)->GetName(), "OD Square Groove");
    EXPECT_EQ(Text(*At(list, 0)), "V1 E1G V0 E1E V0 E1C V1");
    EXPECT_EQ(At(list, 0)->GetVertexCount(), 4);
    EXPECT_EQ(At(list, 0)->GetEdgeCount(), 3);
    EXPECT_STREQ(At(list, 6)->GetName(), "OD Obround Groove");
    EXPECT_EQ(Text(*At(list, 6)), "V1 E1G V0 E0X V0 E1C V1");
    EXPECT_STREQ(At(list, 14)->GetName(), "OD Virtual Inclined Groove - Type 3");
    EXPECT_EQ(Text(*At(list, 14)), "V1 R1F1D1H1B V0 R1E1D1F1B V0 R1F1D1H1B V1");
    EXPECT_STREQ(At(list, 23)->GetName(), "ID Inclined Groove - Type 5");
    // Request 4 is the release: it deletes the templates and empties the list. Each test that
    // fills a list ends with it.
    aaqv::aqv_groove_template_library(4, &list);
    EXPECT_EQ(list.num_entry(), 0);
}

TEST(GrooveTemplateLibrary, AllFamiliesGiveFortyTwoTemplatesUnderThirtyEightNames) {
    AQV_Lin_List list;
    // Each request appends to the list, so this order fixes the indices used below: the basic
    // family takes 0 to 23, the V grooves start at 24, the contour grooves at 26 and the radius
    // grooves at 30. Changing the order moves them.
    for (int code : {0, 1, 3, 2, 5}) EXPECT_EQ(aaqv::aqv_groove_template_library(code, &list), 1);
    ASSERT_EQ(list.num_entry(), 42);
    std::map<std::string, int> names;
    int straightOnly = 0;
    for (int i = 0; i < list.num_entry(); ++i) {
        const AaqvSignature& t = *At(list, i);
        ++names[t.GetName()];
        const auto& constraints = t.GetConstraints();
        const int n = constraints.GetCount();
        // A chain that starts and ends with a vertex has one vertex more than it has edges, so its
        // length is odd.
        EXPECT_EQ(n % 2, 1) << t.GetName();
        EXPECT_EQ(Text(t).substr(0, 2), "V1") << t.GetName();
        // This also rules out a straight-only vertex at the end, since its text would end in a
        // star.
        EXPECT_EQ(Text(t).substr(Text(t).size() - 2), "V1") << t.GetName();
        for (int k = 0; k < n; ++k) {
            // Vertices stand at the even positions and edges, plain or relaxed, at the odd ones.
            EXPECT_EQ(constraints[k]->GetType() == 1, k % 2 == 0) << t.GetName() << " " << k;
            if (constraints[k]->GetType() == 1 && static_cast<const AaqvVertexConstraint*>(constraints[k])->GetStraightOnly()) {
                ++straightOnly;
                EXPECT_NE(std::string(t.GetName()).find("Tangent Radius"), std::string::npos);
            }
        }
    }
    // Two names are used three times each, which takes four off the 42 templates and leaves 38
    // names.
    EXPECT_EQ(names.size(), 38u);
    EXPECT_EQ(names["OD Tangent Radius Groove"], 3);
    EXPECT_EQ(names["ID Tangent Radius Groove"], 3);
    EXPECT_EQ(straightOnly, 2 + 2 + 4);
    // Families in request order: V grooves after the basic family, then contour, radius, dovetail.
    EXPECT_STREQ(At(list, 24)->GetName(), "OD V Groove");
    EXPECT_STREQ(At(list, 26)->GetName(), "OD Contour Groove");
    EXPECT_STREQ(At(list, 30)->GetName(), "OD Radius Groove");
    EXPECT_EQ(Text(*At(list, 30)), "V1 R0W0X V1");
    EXPECT_STREQ(At(list, 40)->GetName(), "OD Chamfer DoveTail Groove");
    EXPECT_EQ(Text(*At(list, 40)), "V1 E1F V1 E1H V0 E1E V0 E1B V1 E1D V1");
    // Six vertices and five edges.
    EXPECT_EQ(At(list, 40)->GetConstraints().GetCount(), 11);
    // The contour lists stand as given: 14, 11, 14 alternatives, and 13 at the ends of LF.
    const auto alternatives = [&](int i, int k) {
        // The index k is a position among the constraints, so the three edges are at 1, 3 and 5.
        // The cast is not checked and needs a relaxed edge there.
        return static_cast<const AaqvEdgeRelaxedConstraint*>(At(list, i)->GetConstraints()[k])->GetAlternatives().GetCount();
    };
    EXPECT_EQ(alternatives(26, 1), 14);
    EXPECT_EQ(alternatives(26, 3), 11);
    EXPECT_EQ(alternatives(26, 5), 14);
    EXPECT_STREQ(At(list, 29)->GetName(), "LF Contour Groove");
    EXPECT_EQ(alternatives(29, 1), 13);
    EXPECT_EQ(alternatives(29, 5), 13);
    EXPECT_EQ(aaqv::aqv_groove_template_library(4, &list), 1);
    EXPECT_EQ(list.num_entry(), 0);
    // Releasing a list that is already empty is allowed and gives the same answer.
    EXPECT_EQ(aaqv::aqv_groove_template_library(4, &list), 1);
    EXPECT_EQ(list.num_entry(), 0);
}

TEST(GrooveTemplateLibrary, OtherCodesAndANullListChangeNothing) {
    AQV_Lin_List list;
    aaqv::aqv_groove_template_library(1, &list);
    for (int code : {-1, 6, 12, 16, 17, 18, 19, 20, 21, 26}) {
        // The answer is 1 for handled and ignored codes alike, so only the count, still the two V
        // groove templates, shows that nothing happened.
        EXPECT_EQ(aaqv::aqv_groove_template_library(code, &list), 1) << code;
        EXPECT_EQ(list.num_entry(), 2) << code;
    }
    // The null list is tried with the release request as well as with the families.
    for (int code = 0; code <= 5; ++code) EXPECT_EQ(aaqv::aqv_groove_template_library(code, nullptr), 1);
    // Asking twice appends twice; the turn callback's own release deletes these templates too.
    aaqv::aqv_groove_template_library(1, &list);
    EXPECT_EQ(list.num_entry(), 4);
    // The leading colons pick the function outside the aaqv namespace. It has to accept templates
    // that the library inside that namespace created.
    EXPECT_EQ(::aqv_groove_template_library(4, &list), 1);
    EXPECT_EQ(list.num_entry(), 0);
}

}  // namespace
