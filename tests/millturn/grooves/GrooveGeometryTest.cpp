// Groove records of template matches on the profiles of grooved turned parts: the roles of their
// edges, the direction they open to, their shoulders and closing point, and their measures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GrooveFixtures.h"
#include "KernelFixtures.h"
#include "millturn/grooves/AaqvConstraint.h"
#include "millturn/grooves/AaqvContourRim.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"

namespace {

using namespace groovetest;

// One nanometre for lengths in metres; the same bound serves for the components of unit vectors.
constexpr double kTol = 1e-9;

void ExpectNear(const QVVector& a, const QVVector& b, const std::string& what) {
    EXPECT_NEAR(a.x(), b.x(), kTol) << what;
    EXPECT_NEAR(a.y(), b.y(), kTol) << what;
    EXPECT_NEAR(a.z(), b.z(), kTol) << what;
}

// Both points are taken relative to the same position, which cancels out in the comparison, so the
// vector overload can do the work.
void ExpectNear(const QVPosition& a, const QVPosition& b, const std::string& what) {
    ExpectNear(a - QVPosition(), b - QVPosition(), what);
}

// Expected lengths in metres. A value of -1.0 is what the record reports for a measure that the
// groove does not have, such as the wall distance between curved walls. The two depths differ
// where the shoulders lie at different radii.
struct Measures {
    double width, bottomWidth, wallDistance, minDepth, maxDepth, bottomRadius;
};

// One row of the table: the fixture, the run to take from its chain and what the record must
// report. Wall and bottom indices count the run's edges alone, not its vertices. The fixture is a
// plain function pointer, so a lambda used here must not capture anything.
struct GrooveCase {
    const char* what;
    std::vector<ProfileCorner> (*fixture)();
    const char* name;
    double x, y;  // the run's first vertex
    int edges;
    int virtualSide;
    QVUnitVector opening;
    int firstWall, bottom, lastWall;
    int separateWalls, closingClass;
    QVPosition closing;
    Measures measures;
};

TEST(GrooveRecord, TemplateMatchesOnGroovedPartsGetTheirGeometryAndMeasures) {
    const QVUnitVector up(0, 1, 0), down(0, -1, 0), right(1, 0, 0);
    const std::vector<GrooveCase> cases = {
        {"O-ring groove", ORingGrooveShaft, "OD Square Groove", 0.0196, 0.010, 3, -1, up, 0, 1, 2, 0, 0,
         QVPosition(), {0.0036, 0.0036, 0.0036, 0.0015, 0.0015, 0.0085}},
        {"retaining-ring groove", RetainingRingGrooveShaft, "OD Square Groove", 0.034, 0.008, 3, -1, up, 0, 1, 2, 0, 0,
         QVPosition(), {0.0012, 0.0012, 0.0012, 0.0006, 0.0006, 0.0074}},
        // At a shoulder: the groove's low side stands for the missing wall; it closes at its own end.
        {"undercut at a shoulder", UndercutShaft, "OD Square Groove", 0.020, 0.012, 3, 2, up, 0, 1, 2, 1, 0,
         QVPosition(0.0175, 0.010, 0), {0.0025, 0.0025, 0.0025, 0.0008, 0.0028, 0.0092}},
        // Without a virtual side the closing segment runs to the axis and cuts the groove's bottom.
        {"wide undercut without a virtual side", [] {
             // The bottom at 0.0092 lies 0.0028 under the right shoulder and 0.0008 under the left
             // one, which gives the two depths. The closing point expected for this row, (0, 0,
             // 10), lies outside the plane z = 0 of the profile, so it is not a point of the
             // contour.
             return std::vector<ProfileCorner>{{0, 0},          {0.04, 0},       {0.04, 0.012},  {0.020, 0.012},
                                               {0.020, 0.0092}, {0.014, 0.0092}, {0.014, 0.010}, {0, 0.010}};
         },
         "OD Square Groove", 0.020, 0.012, 3, -1, up, 0, 1, 2, 1, 0, QVPosition(0, 0, 10),
         {0.006, 0.006, 0.006, 0.0008, 0.0028, 0.0092}},
        // A round bottom: it gives the opening direction and the depth, but no bottom radius.
        {"undercut with a round bottom", [] {
             // The bottom is a half circle of radius 0.001 about (0.019, 0.009). It is deepest at
             // y = 0.008, so the depth is 0.002 although the straight walls are only 0.001 high.
             return std::vector<ProfileCorner>{{0, 0},         {0.04, 0},
                                               {0.04, 0.010},  {0.020, 0.010},
                                               {0.020, 0.009}, {0.018, 0.009, true, 0.019, 0.008},
                                               {0.018, 0.010}, {0, 0.010}};
         },
         "OD Obround Groove", 0.020, 0.010, 3, -1, up, 0, 1, 2, 0, 0, QVPosition(),
         {0.002, 0.002, 0.002, 0.002, 0.002, -1.0}},
        {"face groove", FaceGrooveShaft, "RF Square Groove", 0.04, 0.004, 3, -1, right, 0, 1, 2, 0, 1, QVPosition(),
         {0.002, 0.002, 0.002, 0.004, 0.004, -1.0}},
        {"bore groove", BoreGrooveBushing, "ID Square Groove", 0.010, 0.005, 3, -1, down, 0, 1, 2, 0, 0, QVPosition(),
         {0.005, 0.005, 0.005, 0.0015, 0.0015, 0.0065}},
        // Quarter arcs from the rim into the groove: no wall distance between curved walls.
        {"contour groove", [] {
             // The arcs have radius 0.002 and centres (0.018, 0.010) and (0.016, 0.010). The width
             // counts from rim to rim, 0.020 - 0.014 = 0.006, the bottom width only along the flat
             // piece, 0.018 - 0.016 = 0.002.
             return std::vector<ProfileCorner>{{0, 0},
                                               {0.04, 0},
                                               {0.04, 0.010},
                                               {0.020, 0.010},
                                               {0.018, 0.008, true, 0.018 + 0.002 * M_SQRT1_2, 0.010 - 0.002 * M_SQRT1_2},
                                               {0.016, 0.008},
                                               {0.014, 0.010, true, 0.016 - 0.002 * M_SQRT1_2, 0.010 - 0.002 * M_SQRT1_2},
                                               {0, 0.010}};
         },
         "OD Contour Groove", 0.020, 0.010, 3, -1, up, 0, 1, 2, 0, 0, QVPosition(),
         {0.006, 0.002, -1.0, 0.002, 0.002, 0.008}},
    };
    for (const GrooveCase& c : cases) {
        // The part lives for one pass, so its body is deleted before the next row builds another.
        // The record is declared later and is therefore destroyed before the chain it was built
        // from.
        auto part = MakeProfilePart(c.fixture());
        // Fatal, because the profile is dereferenced next. The checks on the measures are EXPECTs,
        // so one wrong value does not hide the remaining ones or the remaining rows.
        ASSERT_TRUE(part->profile) << c.what;
        AaqvVertex* start = VertexAt(*part->profile, c.x, c.y);
        ASSERT_TRUE(start) << c.what;
        // Confirms that the library template really matches at this vertex, since MakeGrooveRecord
        // takes the name on trust. On failure the message shows the run as text, 7 entities for 3
        // edges.
        EXPECT_TRUE(TemplateHoldsAt(c.name, start)) << c.what << ": " << ChainText(start, 2 * c.edges + 1);
        auto record = MakeGrooveRecord(c.name, start, c.edges, c.virtualSide);
        EXPECT_EQ(record->GetEdgeCount(), c.edges) << c.what;
        EXPECT_EQ(record->GetVertexCount(), c.edges + 1) << c.what;
        EXPECT_EQ(record->GetFirstWallIndex(), c.firstWall) << c.what;
        EXPECT_EQ(record->GetBottomIndex(), c.bottom) << c.what;
        EXPECT_EQ(record->GetLastWallIndex(), c.lastWall) << c.what;
        ExpectNear(record->GetOpeningDirection(), c.opening, std::string(c.what) + " opening");
        EXPECT_EQ(record->HasSeparateWalls(), c.separateWalls) << c.what;
        EXPECT_EQ(record->ClassifyOrientation(), c.closingClass) << c.what;
        ExpectNear(record->GetClosingPoint(), c.closing, std::string(c.what) + " closing point");
        // Holds for the undercut row too, which passes 2 in: its virtual side is expected to be
        // gone once the record is computed. The open generic groove tested further down keeps its
        // index.
        EXPECT_EQ(record->GetVirtualSideIndex(), -1) << c.what;
        EXPECT_NEAR(record->GetWidth(), c.measures.width, kTol) << c.what;
        EXPECT_NEAR(record->GetBottomWidth(), c.measures.bottomWidth, kTol) << c.what;
        EXPECT_NEAR(record->GetWallDistance(), c.measures.wallDistance, kTol) << c.what;
        EXPECT_NEAR(record->GetMinDepth(), c.measures.minDepth, kTol) << c.what;
        EXPECT_NEAR(record->GetMaxDepth(), c.measures.maxDepth, kTol) << c.what;
        EXPECT_NEAR(record->GetBottomRadius(), c.measures.bottomRadius, kTol) << c.what;
        EXPECT_EQ(record->GetTrimStart(), 0) << c.what;
        EXPECT_EQ(record->GetTrimEnd(), 0) << c.what;
    }
}

// On B-surfaces the groove still opens along its bottom face's normal, its shoulders still lie on
// one surface; its profile edges are B-curves that run on lines, read as lines, so that every
// measure is the one of the analytic part.
TEST(GrooveRecord, AGrooveOnBSurfacesKeepsItsMeasures) {
    for (bool bsurface : {false, true}) {
        // Both passes are held to the figures of the O-ring row above with the same tolerance, so
        // the conversion to B-surfaces may not shift any of them by more than a nanometre.
        auto part = MakeProfilePart(ORingGrooveShaft(), bsurface);
        ASSERT_TRUE(part->profile) << bsurface;
        AaqvVertex* start = VertexAt(*part->profile, 0.0196, 0.010);
        ASSERT_TRUE(start) << bsurface;
        auto record = MakeGrooveRecord("OD Square Groove", start, 3);
        EXPECT_EQ(record->GetEdge(1)->GetCurveType(), 0) << bsurface;
        EXPECT_EQ(record->GetBottomIndex(), 1) << bsurface;
        ExpectNear(record->GetOpeningDirection(), QVUnitVector(0, 1, 0), bsurface ? "b-surface opening" : "opening");
        EXPECT_EQ(record->HasSeparateWalls(), 0) << bsurface;
        EXPECT_EQ(record->ClassifyOrientation(), 0) << bsurface;
        EXPECT_NEAR(record->GetWidth(), 0.0036, kTol) << bsurface;
        EXPECT_NEAR(record->GetBottomWidth(), 0.0036, kTol) << bsurface;
        EXPECT_NEAR(record->GetMinDepth(), 0.0015, kTol) << bsurface;
        EXPECT_NEAR(record->GetMaxDepth(), 0.0015, kTol) << bsurface;
        EXPECT_NEAR(record->GetWallDistance(), 0.0036, kTol) << bsurface;
        EXPECT_NEAR(record->GetBottomRadius(), 0.0085, kTol) << bsurface;
    }
}

// A step whose low side is cut by an undercut: read as an open generic groove whose last wall
// stands for the missing side, the groove closes where its shoulder line meets that wall.
TEST(GrooveRecord, AnOpenGenericGrooveClosesOnItsVirtualSideAlongItsShoulder) {
    // The left wall climbs to 0.014, past the right shoulder at 0.012. The shoulder line y = 0.012
    // therefore hits the wall at x = 0.0175 partway up, and that is the closing point expected
    // below.
    auto part = MakeProfilePart({{0, 0},
                                 {0.04, 0},
                                 {0.04, 0.012},
                                 {0.020, 0.012},
                                 {0.020, 0.0092},
                                 {0.0175, 0.0092},
                                 {0.0175, 0.014},
                                 {0, 0.014}});
    ASSERT_TRUE(part->profile);
    AaqvVertex* start = VertexAt(*part->profile, 0.020, 0.012);
    ASSERT_TRUE(start);
    // Built by hand, since MakeGrooveRecord sets no subtype and does not hand back the result of
    // ComputeOpeningDirection. The order is the same as there: entities, settings, wall indices,
    // opening direction, closing point.
    auto record = std::make_unique<AaqvFeature>("Generic Groove");
    AaqvEntity* e = start;
    // The links are followed without a null check; 7 entities fit easily into the chain of a
    // profile with 8 corners.
    for (int i = 0; i < 7; ++i, e = e->next) record->AddEntity(e, 0);
    record->SetSubType(1);
    record->SetVirtualSideIndex(2);
    record->AssignWallIndices();
    ASSERT_EQ(record->ComputeOpeningDirection(), 1);
    EXPECT_EQ(record->HasSeparateWalls(), 1);
    EXPECT_EQ(record->ClassifyShoulders(), 2);
    EXPECT_EQ(record->ClassifyOrientation(), 2);
    QVPosition closing;
    record->ComputeClosingPoint(closing);
    ExpectNear(closing, QVPosition(0.0175, 0.012, 0), "closing point");
    EXPECT_EQ(record->GetVirtualSideIndex(), 2);
    EXPECT_EQ(record->GetTrimStart() + record->GetTrimEnd(), 0);
    EXPECT_NEAR(record->GetWidth(), 0.0025, kTol);
    // Both depths count from the closing line at 0.012 down to the bottom at 0.0092, not from the
    // top of the left wall, which would give 0.0048.
    EXPECT_NEAR(record->GetMinDepth(), 0.0028, kTol);
    EXPECT_NEAR(record->GetMaxDepth(), 0.0028, kTol);
    EXPECT_NEAR(record->GetBottomRadius(), 0.0092, kTol);
}

TEST(GrooveRecord, TheContourGroovesEndArcsRiseToRimPointsAtTheirHighEnds) {
    auto part = MakeProfilePart({{0, 0},
                                 {0.04, 0},
                                 {0.04, 0.010},
                                 {0.020, 0.010},
                                 {0.018, 0.008, true, 0.018 + 0.002 * M_SQRT1_2, 0.010 - 0.002 * M_SQRT1_2},
                                 {0.016, 0.008},
                                 {0.014, 0.010, true, 0.016 - 0.002 * M_SQRT1_2, 0.010 - 0.002 * M_SQRT1_2},
                                 {0, 0.010}});
    ASSERT_TRUE(part->profile);
    auto record = MakeGrooveRecord("OD Contour Groove", VertexAt(*part->profile, 0.020, 0.010), 3);
    QVPosition first, last;
    // Quarter circles from the floor up: their highest points are their rim ends.
    ASSERT_EQ(GetContourRimPoint(record.get(), record->GetEdge(0), first), 1);
    ASSERT_EQ(GetContourRimPoint(record.get(), record->GetEdge(2), last), 1);
    ExpectNear(first, QVPosition(0.020, 0.010, 0), "first rim");
    ExpectNear(last, QVPosition(0.014, 0.010, 0), "last rim");
    // Both rims lie at y = 0.010, so for an outside groove the ends agree. They are also end
    // points of their arcs and not apexes, so the apex flag stays 0.
    EXPECT_EQ(record->ContourEndsCheck(), 0);
    EXPECT_EQ(record->GetRimOnArcApex(), 0);
    // Read as a right-face groove, the same run ends at two axial positions: the first arc's +X
    // end and the second arc's farthest point in +X, its floor end.
    AaqvFeature face("RF Contour Groove");
    // The second record takes the same entities in the same order; the name alone makes it a
    // right-face groove. Its rims are then compared in x, where 0.020 and 0.016 differ, so the
    // ends check and the separate walls both turn to 1.
    for (int k = 0; k < record->GetEntityCount(); ++k) face.AddEntity(record->GetEntity(k), 0);
    QVPosition faceRim;
    ASSERT_EQ(GetContourRimPoint(&face, face.GetEdge(2), faceRim), 1);
    ExpectNear(faceRim, QVPosition(0.016, 0.008, 0), "right-face rim");
    EXPECT_EQ(face.ContourEndsCheck(), 1);
    EXPECT_EQ(face.HasSeparateWalls(), 1);
    // A line end edge has no rim point of its own.
    QVPosition unchanged(1, 2, 3);
    EXPECT_EQ(GetContourRimPointOD(record.get(), record->GetEdge(1), unchanged), 0);
    // The point was filled with values that no rim has, which shows that a result of 0 leaves the
    // output argument as it was.
    ExpectNear(unchanged, QVPosition(1, 2, 3), "unchanged");
}

// Replaces a line of the chain by a chamfer standing for the corner it cuts, as the chamfer and
// fillet pass of the recognizer does.
std::unique_ptr<AaqvChamfer> ChamferInPlaceOf(AaqvEntity* entity) {
    // A null entity and one that is not a line both end up here as null, which the caller has to
    // check.
    auto* line = dynamic_cast<AaqvLine*>(entity);
    if (!line) return nullptr;
    auto chamfer = std::make_unique<AaqvChamfer>(*line, 1);
    chamfer->Classify();
    // The neighbours now point at the new object and no longer at the line. The caller owns it and
    // must keep it alive as long as the chain is walked.
    chamfer->prev->next = chamfer.get();
    chamfer->next->prev = chamfer.get();
    return chamfer;
}

TEST(GrooveRecord, AGrooveWithChamferedRimsHasItsWallsInsideTheChamfersAndTrimsOversizedOnes) {
    auto part = MakeProfilePart(ChamferedGrooveShaft());
    ASSERT_TRUE(part->profile);
    AaqvVertex* rim = VertexAt(*part->profile, 0.020, 0.010);
    ASSERT_TRUE(rim);
    auto leading = ChamferInPlaceOf(rim->next);
    auto trailing = ChamferInPlaceOf(VertexAt(*part->profile, 0.0155, 0.0095)->next);
    ASSERT_TRUE(leading && trailing);
    // Each chamfer stands where the square groove's template has its convex rim corner.
    const AaqvVertexConstraint convex(1);
    EXPECT_TRUE(leading->Matches(&convex));
    EXPECT_TRUE(trailing->Matches(&convex));
    EXPECT_EQ(leading->GetKind(), 3);
    // The run between the two chamfers: convex vertices (1) at its ends, concave ones (0) at the
    // bottom corners, and the edges with codes G, E and C for leading wall, bottom and trailing
    // wall.
    EXPECT_EQ(ChainText(leading->next, 7), "V1 E1G V0 E1E V0 E1C V1");
    // A chamfer keeps the convexity of its corner when classified again.
    AaqvChamfer concave(*static_cast<AaqvLine*>(rim->next), 0);
    // The second constructor argument was 0 here and 1 for the chamfers in the chain; the
    // convexity must come out of Classify as it went in. This object is a local copy that the test
    // does not link into the chain.
    concave.Classify();
    EXPECT_EQ(concave.convexity, 0);
    EXPECT_EQ(concave.directionCode, 'F');
    EXPECT_EQ(concave.GetBlendKind(), 0);

    // Five edges, because the chamfers count as the run's first and last edge; this moves walls
    // and bottom to 1, 2 and 3. The width is taken between the rims, 0.020 - 0.015 = 0.005, the
    // wall distance inside the chamfers, 0.0195 - 0.0155 = 0.004.
    auto record = MakeGrooveRecord("OD Square Groove", rim, 5);
    EXPECT_EQ(record->GetFirstWallIndex(), 1);
    EXPECT_EQ(record->GetBottomIndex(), 2);
    EXPECT_EQ(record->GetLastWallIndex(), 3);
    ExpectNear(record->GetOpeningDirection(), QVUnitVector(0, 1, 0), "opening");
    EXPECT_EQ(record->HasSeparateWalls(), 0);
    EXPECT_NEAR(record->GetWidth(), 0.005, kTol);
    EXPECT_NEAR(record->GetBottomWidth(), 0.004, kTol);
    EXPECT_NEAR(record->GetWallDistance(), 0.004, kTol);
    EXPECT_NEAR(record->GetMinDepth(), 0.0015, kTol);
    EXPECT_NEAR(record->GetMaxDepth(), 0.0015, kTol);
    EXPECT_NEAR(record->GetBottomRadius(), 0.0085, kTol);

    // Chamfers of 0.5 mm legs (0.71 mm long) belong to a groove 1.5 mm deep ...
    int first = 0, last = 0;
    double factor = 1.0;
    // With factor 1.0 the limit is the full depth of 1.5 mm, well above the chamfers' 0.71 mm, so
    // nothing is cut off.
    record->TrimOversizedEndBlends(first, last, factor);
    EXPECT_EQ(first + last, 0);
    EXPECT_EQ(record->GetEdgeCount(), 5);
    // ... but not to one whose limit is 0.3 of its depth.
    factor = 0.3;
    // Now the limit is 0.3 * 1.5 = 0.45 mm, and both chamfers exceed it. Each takes one edge and
    // one vertex with it, leaving 3 edges and 4 vertices, and the wall and bottom indices move
    // down by one.
    record->TrimOversizedEndBlends(first, last, factor);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(record->GetEdgeCount(), 3);
    EXPECT_EQ(record->GetVertexCount(), 4);
    EXPECT_EQ(record->GetFirstWallIndex(), 0);
    EXPECT_EQ(record->GetBottomIndex(), 1);
    EXPECT_EQ(record->GetLastWallIndex(), 2);
    EXPECT_EQ(record->GetEdge(0)->GetCurveType(), 0);
    EXPECT_EQ(record->GetEdge(0)->directionCode, 'G');
}

TEST(GrooveRecord, AVGroovesShouldersDecideItsClosingClass) {
    struct Case {
        const char* what;
        std::vector<ProfileCorner> corners;
        int separateWalls, closingClass;
        Measures measures;
    };
    // The walls of a V meet in a vertex, so both rows expect bottom width 0 and no wall distance
    // or bottom radius. The second has its tip at 0.009 between shoulders at 0.012 and 0.011,
    // hence depths of 0.003 and 0.002 and separate walls.
    const std::vector<Case> cases = {
        // Both shoulders on one cylinder: collinear, closed at the run's end vertex.
        {"between collinear shoulders",
         {{0, 0}, {0.04, 0}, {0.04, 0.010}, {0.020, 0.010}, {0.018, 0.008}, {0.016, 0.010}, {0, 0.010}},
         0, 3, {0.004, 0.0, -1.0, 0.002, 0.002, -1.0}},
        // At a shoulder: parallel shoulder lines at two radii.
        {"between offset shoulders",
         {{0, 0}, {0.04, 0}, {0.04, 0.012}, {0.021, 0.012}, {0.018, 0.009}, {0.016, 0.011}, {0, 0.011}},
         1, 0, {0.005, 0.0, -1.0, 0.002, 0.003, -1.0}},
    };
    for (const Case& c : cases) {
        auto part = MakeProfilePart(c.corners);
        ASSERT_TRUE(part->profile) << c.what;
        // Corner 3 is the groove's first rim in both profiles, so a new row must keep its groove
        // starting there.
        AaqvVertex* start = VertexAt(*part->profile, c.corners[3].x, c.corners[3].y);
        ASSERT_TRUE(start) << c.what;
        EXPECT_TRUE(TemplateHoldsAt("OD V Groove", start)) << c.what << ": " << ChainText(start, 5);
        auto record = MakeGrooveRecord("OD V Groove", start, 2);
        EXPECT_EQ(record->GetFirstWallIndex(), 0) << c.what;
        EXPECT_EQ(record->GetBottomIndex(), -1) << c.what;
        EXPECT_EQ(record->GetLastWallIndex(), 1) << c.what;
        ExpectNear(record->GetOpeningDirection(), QVUnitVector(0, 1, 0), std::string(c.what) + " opening");
        EXPECT_EQ(record->HasSeparateWalls(), c.separateWalls) << c.what;
        EXPECT_EQ(record->ClassifyVGroove(), c.closingClass) << c.what;
        // For a V groove the general classification has to give the same class as ClassifyVGroove.
        EXPECT_EQ(record->ClassifyOrientation(), c.closingClass) << c.what;
        EXPECT_NEAR(record->GetWidth(), c.measures.width, kTol) << c.what;
        EXPECT_NEAR(record->GetBottomWidth(), c.measures.bottomWidth, kTol) << c.what;
        EXPECT_NEAR(record->GetWallDistance(), c.measures.wallDistance, kTol) << c.what;
        EXPECT_NEAR(record->GetMinDepth(), c.measures.minDepth, kTol) << c.what;
        EXPECT_NEAR(record->GetMaxDepth(), c.measures.maxDepth, kTol) << c.what;
        EXPECT_NEAR(record->GetBottomRadius(), c.measures.bottomRadius, kTol) << c.what;
    }
}

TEST(VertexAngleLimit, AConcaveCornerWiderThanTheLimitPassesForConvex) {
    auto part = MakeProfilePart(ORingGrooveShaft());
    ASSERT_TRUE(part->profile);
    const AaqvVertex* corner = VertexAt(*part->profile, 0.0196, 0.0085);
    ASSERT_TRUE(corner);
    EXPECT_NEAR(corner->GetAngle(), 270.0, 1e-9);
    const AaqvVertexConstraint convex(1), concave(0);
    EXPECT_FALSE(corner->Matches(&convex));
    const int on = 1, off = 0;
    double limit = 200.0;
    // The limit applies to vertex matching in general, not to one corner. At 270 degrees the
    // corner exceeds 200 and passes for convex, yet it still matches the concave constraint as
    // well.
    aaqv::SetVertexAngleLimit(&on, &limit);
    EXPECT_TRUE(corner->Matches(&convex));
    EXPECT_TRUE(corner->Matches(&concave));
    limit = 300.0;
    // 270 lies under the new limit of 300, so the corner is no longer taken for convex.
    aaqv::SetVertexAngleLimit(nullptr, &limit);
    EXPECT_FALSE(corner->Matches(&convex));
    limit = 0.0;
    // With a limit of 0 any angle would be too wide, so the mismatch shows that the switch is off.
    // Leaving it off also keeps the setting from affecting tests that run later.
    aaqv::SetVertexAngleLimit(&off, &limit);
    EXPECT_FALSE(corner->Matches(&convex));
}

TEST(GrooveNames, TheSideInTheNamePicksTheRimPointOfAnEndArc) {
    mdltest::StartKernel();
    // A semicircular bump about (0.0175, 0.010) in the top of the profile.
    auto part = MakeProfilePart(
        {{0, 0}, {0.04, 0}, {0.04, 0.010}, {0.020, 0.010}, {0.015, 0.010, true, 0.0175, 0.0125}, {0, 0.010}});
    ASSERT_TRUE(part->profile);
    AaqvVertex* start = VertexAt(*part->profile, 0.020, 0.010);
    ASSERT_TRUE(start);
    const auto* arc = static_cast<const AaqvEdge*>(start->next);
    ASSERT_EQ(arc->GetKind(), 4);
    struct Case {
        const char* name;
        QVPosition rim;
    };
    // The arc spans x from 0.015 to 0.020 and peaks at (0.0175, 0.0125). The outside name picks
    // the peak, the right face the end farthest in +X, the left face the one farthest in -X; the
    // generic name gives that same left end.
    const Case cases[] = {{"OD Contour Groove", QVPosition(0.0175, 0.0125, 0)},
                          {"RF Contour Groove", QVPosition(0.020, 0.010, 0)},
                          {"LF Contour Groove", QVPosition(0.015, 0.010, 0)},
                          {"Generic Groove", QVPosition(0.015, 0.010, 0)}};
    for (const Case& c : cases) {
        // The record holds no entities, so the name and the arc alone decide the rim point.
        AaqvFeature record(c.name);
        QVPosition rim;
        ASSERT_EQ(GetContourRimPoint(&record, arc, rim), 1) << c.name;
        ExpectNear(rim, c.rim, c.name);
    }
    // Only outside and inside diameter contour grooves can have their rim on an arc's apex.
    AaqvFeature od("OD Contour Groove"), rf("RF Contour Groove");
    // The two heights equal the arc's peak of 0.0125, so the outside groove reports an apex and
    // keeps it as a flag. The face groove refuses the same heights, and 0.010 is merely the level
    // of the arc's ends.
    EXPECT_EQ(CheckContourRimApex(&od, arc, arc, 0.0125, 0.0125), 1);
    EXPECT_EQ(od.GetRimOnArcApex(), 1);
    EXPECT_EQ(CheckContourRimApex(&rf, arc, arc, 0.0125, 0.0125), 0);
    EXPECT_EQ(CheckContourRimApex(&od, arc, arc, 0.010, 0.010), 0);
}

TEST(GrooveNames, NameTestsAnswerForExactlyTheirNames) {
    struct Case {
        const char* name;
        int v, radius, tangent, dovetail, inclined, contour;
    };
    // The tests overlap in one place: a tangent radius groove is a radius groove too. The
    // lower-case row shows that case matters, and the square groove answers to none of them.
    const Case cases[] = {
        {"OD V Groove", 1, 0, 0, 0, 0, 0},
        {"ID V Groove", 1, 0, 0, 0, 0, 0},
        {"RF Radius Groove", 0, 1, 0, 0, 0, 0},
        {"ID Tangent Radius Groove", 0, 1, 1, 0, 0, 0},
        {"OD Chamfer DoveTail Groove", 0, 0, 0, 1, 0, 0},
        {"OD Virtual Inclined Groove - Type 3", 0, 0, 0, 0, 1, 0},
        {"LF Contour Groove", 0, 0, 0, 0, 0, 1},
        {"OD Square Groove", 0, 0, 0, 0, 0, 0},
        {"od v groove", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const AaqvFeature f(c.name);
        EXPECT_EQ(f.IsVGroove(), c.v) << c.name;
        EXPECT_EQ(f.IsRadiusGroove(), c.radius) << c.name;
        EXPECT_EQ(f.IsTangentRadiusGroove(), c.tangent) << c.name;
        EXPECT_EQ(f.IsDoveTailGroove(), c.dovetail) << c.name;
        EXPECT_EQ(f.IsVirtualInclinedGroove(), c.inclined) << c.name;
        EXPECT_EQ(f.IsContourGroove(), c.contour) << c.name;
    }
    // The name alone does not make a generic groove open; the subtype has to be set as well.
    AaqvFeature generic("Generic Groove");
    EXPECT_EQ(generic.IsOpenGenericGroove(), 0);
    generic.SetSubType(2);
    EXPECT_EQ(generic.IsOpenGenericGroove(), 1);
    EXPECT_STREQ(AaqvFeature().GetName(), "DUMMY");
}

}  // namespace
