// The attribute set-up and clean-up around the hole steps, and the volume bodies of hole chains.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HoleFixtures.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "featuremodel/QVHoleRecords.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "holes/HoleStepAttributes.h"
#include "pk/api/pk.h"

namespace {

constexpr double kPiStep = 3.14159265358979323846;

// Bodies count as parts, so comparing this number before and after a step shows whether it left a
// body behind. The kernel allocates the array, and the caller has to free it.
int SessionPartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    PK_MEMORY_free(parts);
    return n;
}

// Counts only the attributes of the given definition, so attributes of other kinds on the entity
// do not disturb the result.
int AttributeCount(int entity, int attdef) {
    int n = 0;
    PK_ATTRIB_t* attribs = nullptr;
    PK_ENTITY_ask_attribs(entity, attdef, &n, &attribs);
    PK_MEMORY_free(attribs);
    return n;
}

// The tags are copied before the kernel's array is freed, so the result stays valid on its own.
std::vector<int> BodyEdges(int body) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    PK_BODY_ask_edges(body, &n, &edges);
    std::vector<int> out(edges, edges + n);
    PK_MEMORY_free(edges);
    return out;
}

// The second creation must return the same two definitions and not make new ones, and the second
// deletion must find nothing to do. The unchanged part count shows that creating the definitions
// leaves no part in the session.
TEST(HoleAttributeDefinitions, CreateAndDeleteAreHarmlessWhenRepeated) {
    ASSERT_NE(holefixtures::MakeHoleFixture(holefixtures::HoleFixture::ThroughHole), 0);  // a running session
    const int parts = SessionPartCount();
    CreateHoleAttributeDefinitions();
    MOD_ATTRIB_DEF* hole = GetHoleAttributeDef();
    MOD_ATTRIB_DEF* face = GetHoleFeatureFaceAttribDef();
    EXPECT_NE(hole, nullptr);
    EXPECT_NE(face, nullptr);
    CreateHoleAttributeDefinitions();
    EXPECT_EQ(GetHoleAttributeDef(), hole);
    EXPECT_EQ(GetHoleFeatureFaceAttribDef(), face);
    EXPECT_EQ(SessionPartCount(), parts);
    DeleteHoleAttributeDefinitions();
    DeleteHoleAttributeDefinitions();
    EXPECT_EQ(GetHoleAttributeDef(), nullptr);
    EXPECT_EQ(GetHoleFeatureFaceAttribDef(), nullptr);
}

TEST(UtilAttributes, AttachPutsOneOnEveryEntityAndRemoveTakesThemAndTheDefinitionsAway) {
    const int body = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::Counterbore);
    ASSERT_NE(body, 0);
    const std::vector<int> faces = holefixtures::HoleFixtureFaces(body);
    const std::vector<int> edges = BodyEdges(body);
    AttachUtilAttributes(body);
    AttachUtilAttributes(body);  // a second attach adds nothing
    ASSERT_NE(GetUtilEdgeAttribDef(), nullptr);
    ASSERT_NE(GetUtilFaceAttribDef(), nullptr);
    // The definition tags are read now because the getters return null after the removal, while
    // the counts below still need them.
    const int edgeDef = GetUtilEdgeAttribDef()->GetTag();
    const int faceDef = GetUtilFaceAttribDef()->GetTag();
    for (int e : edges) EXPECT_EQ(AttributeCount(e, edgeDef), 1);
    for (int f : faces) EXPECT_EQ(AttributeCount(f, faceDef), 1);

    RemoveUtilAttributes(body);
    for (int e : edges) EXPECT_EQ(AttributeCount(e, edgeDef), 0);
    for (int f : faces) EXPECT_EQ(AttributeCount(f, faceDef), 0);
    EXPECT_EQ(GetUtilEdgeAttribDef(), nullptr);
    EXPECT_EQ(GetUtilFaceAttribDef(), nullptr);
    RemoveUtilAttributes(body);  // without an attach: nothing to do
}

// One segment of a chain along +Z: end 2 at z2, end 1 at z1, radius r (mm, built in metres).
QVHoleFeature* ChainSegment(int shape, double z2, double z1, double r, bool end2Bottom) {
    const double m = 0.001;
    auto* hole = new QVHoleFeature;
    hole->SetShape(shape);
    auto* param = new QVHoleConeParam(hole);
    param->SetAxis(0, 0, 1);
    param->SetAxisPoint(QVPosition(0, 0, z2 * m));
    param->SetEnd2AxisPoint(QVPosition(0, 0, z2 * m));
    param->SetEnd1AxisPoint(QVPosition(0, 0, z1 * m));
    param->SetEnd1Extreme(QVPosition(r * m, 0, z1 * m));
    param->SetEnd2Extreme(QVPosition(r * m, 0, z2 * m));
    param->SetRadius(r * m);
    param->SetEnd1Radius(r * m);
    param->SetEnd2Radius(r * m);
    // The depth is signed, so z1 must lie above z2, in keeping with the axis along +Z.
    param->SetDepth((z1 - z2) * m);
    hole->SetHoleParam(param);
    // In the counterbore case this is the wide segment, whose end 2 at z = 15 has the step down to
    // the narrow one as its bottom.
    if (end2Bottom) hole->end2BottomFaces.Append(1);
    return hole;
}

// The volume is in cubic metres, as the bodies are built in metres.
double BodyVolume(int body) {
    double volume = 0;
    QVBody(body).GetVolume(volume);
    return volume;
}

// The expected volumes are sums of cylinders. For the counterbore that is pi * (6.25 * 15 + 25 *
// 5) = pi * 218.75, about 687.2 cubic millimetres; the factor 1e-9 turns this into cubic metres,
// and the tolerance is one part in a million.
TEST(HoleChainVolumes, SolidsOfRevolutionFillTheChains) {
    struct Case {
        const char* name;
        // The holes are allocated while the case table is built and are released in the loop, each
        // case's own holes at its end.
        std::vector<QVHoleFeature*> holes;
        double volumeMm3;  // 0: no volume body
    };
    ASSERT_NE(holefixtures::MakeHoleFixture(holefixtures::HoleFixture::ThroughHole), 0);  // a running session
    std::vector<Case> cases = {
        {"through cylinder", {ChainSegment(1, 0, 20, 4, false)}, kPiStep * 16 * 20},
        {"counterbore", {ChainSegment(1, 0, 15, 2.5, false), ChainSegment(1, 15, 20, 5, true)},
         kPiStep * (2.5 * 2.5 * 15 + 25 * 5)},
        {"unknown shape", {ChainSegment(9, 0, 20, 4, false)}, 0.0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* chain = new QVHoleChain;
        chain->SetDirection(0, 0, 1);
        chain->SetOrigin(QVPosition(0, 0, 0));
        for (QVHoleFeature* h : c.holes) chain->GetHoles().Append(h);
        AQVList<QVHoleChain*> chains;
        chains.Append(chain).Append(nullptr);
        // Counted just before the build, so that a difference of one afterwards is the volume body
        // and nothing else.
        const int parts = SessionPartCount();
        QVHoleChainVolumeBuilder builder;
        // The result is 2 for the unknown shape as well, so it does not tell whether a body was
        // made; GetVolumeBody does. The null entry in the list must not stop the build.
        EXPECT_EQ(builder.BuildChainVolumes(chains), 2);
        if (c.volumeMm3 > 0) {
            ASSERT_NE(chain->GetVolumeBody(), 0);
            EXPECT_NEAR(BodyVolume(chain->GetVolumeBody()), c.volumeMm3 * 1e-9, c.volumeMm3 * 1e-9 * 1e-6);
            EXPECT_EQ(SessionPartCount(), parts + 1);  // the profile sheet and the slab are gone
        } else {
            EXPECT_EQ(chain->GetVolumeBody(), 0);
            EXPECT_EQ(SessionPartCount(), parts);
        }
        // The hole list is copied first because the original goes with the chain. The holes
        // outlive the chain and are released from this copy.
        AQVList<QVHoleFeature*> holes(chain->GetHoles());
        aqv_delete_hole_chains(chains);
        EXPECT_EQ(SessionPartCount(), parts);  // the chain took its volume body along
        aqv_delete_hole_features(holes);
    }
}

}  // namespace
