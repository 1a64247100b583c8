// The library's templates laid over the entity chains of profile sheets: each entity answers the
// constraint at its place; an edge at a relaxed edge constraint answers each alternative in turn.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "ProfileSheets.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "containers/AQVLinList.h"
#include "millturn/grooves/AaqvConstraint.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"

namespace {

using groovetest::Corner;
using groovetest::MakeSheet;

// An edge (kind 1) meeting a constraint of type 6 is tested against the alternatives, and one that
// matches is enough, so an empty list of alternatives satisfies nothing. In every other case, a
// non-edge at such a constraint included, the entity's own match decides.
bool Satisfies(const AaqvEntity* entity, const AaqvConstraint* constraint) {
    if (constraint->GetType() != 6 || !entity->IsKind(1)) return entity->Matches(constraint) != 0;
    const auto& alternatives = static_cast<const AaqvEdgeRelaxedConstraint*>(constraint)->GetAlternatives();
    for (int i = 0; i < alternatives.GetCount(); ++i)
        if (entity->Matches(alternatives[i])) return true;
    return false;
}

// The names of the templates that hold from some vertex of the chain on.
std::set<std::string> MatchedNames(const AaqvProfile& profile, AQV_Lin_List& templates) {
    std::set<std::string> names;
    for (int t = 0; t < templates.num_entry(); ++t) {
        const auto* signature = static_cast<const aaqv::AaqvSignature*>(templates[t]);
        const auto& constraints = signature->GetConstraints();
        AaqvEntity* start = profile.GetFirst();
        // Vertices and edges alternate in the chain, so steps of two keep the start on a vertex:
        // the plain shaft's 4 corners make 8 entities and 4 starts.
        for (int s = 0; s < profile.GetEntityCount(); s += 2, start = start->next->next) {
            const AaqvEntity* e = start;
            bool all = true;
            // The chain is closed, so a template begun near its end runs on past the first entity.
            // The walk stops at the first constraint that fails.
            for (int k = 0; k < constraints.GetCount() && all; ++k, e = e->next) all = Satisfies(e, constraints[k]);
            if (all) names.insert(signature->GetName());
        }
    }
    return names;
}

TEST(GrooveTemplateMatch, ProfilesMatchTheTemplatesNamedForThem) {
    mdltest::StartKernel();
    AQV_Lin_List templates;
    for (int code : {0, 1, 3, 2, 5}) aaqv::aqv_groove_template_library(code, &templates);
    struct Case {
        const char* what;
        std::vector<Corner> corners;
        std::set<std::string> names;
    };
    // The sets are compared whole, so a name too many fails as well as one missing. The arc's ends
    // (20, 10) and (14, 10) lie 3 across and 4 below its centre (17, 14), which gives the radius
    // 5; its lowest point is at y = 14 - 5 = 9, a groove 1 deep.
    const std::vector<Case> cases = {
        {"square groove in the top",
         {{0, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 8}, {15, 8}, {15, 10}, {0, 10}},
         {"OD Square Groove", "OD Contour Groove"}},
        {"shallow arc groove in the top",
         {{0, 0}, {30, 0}, {30, 10}, {20, 10, true, 17, 14, 5}, {14, 10}, {0, 10}},
         {"OD Radius Groove"}},
        {"plain shaft", {{0, 0}, {30, 0}, {30, 10}, {0, 10}}, {}},
    };
    for (const Case& c : cases) {
        QVBody sheet = MakeSheet(c.corners);
        ASSERT_FALSE(sheet.IsNull()) << c.what;
        AaqvProfile profile(sheet.GetFirstFace());
        profile.ClassifyAll();
        EXPECT_EQ(MatchedNames(profile, templates), c.names) << c.what;
        sheet.DeleteBody();
    }
    aaqv::aqv_groove_template_library(4, &templates);
}

}  // namespace
