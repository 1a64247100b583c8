// The profile entities of a planar profile sheet: direction letters, the classification of edges
// and vertices and their answers to template constraints.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "ProfileSheets.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "millturn/grooves/AaqvConstraint.h"
#include "millturn/grooves/AaqvEntity.h"

namespace {

using groovetest::Corner;
using groovetest::MakeSheet;

// The chain's text from the vertex at (x, y): each vertex's convexity, then each edge's
// convexity and letter, as "V1 E1G V0 ...", once round.
std::string ChainText(const AaqvProfile& profile, double x, double y) {
    AaqvEntity* start = profile.GetFirst();
    for (AaqvEntity* e = start; e;) {
        const auto* v = dynamic_cast<const AaqvVertex*>(e);
        if (v && v->GetPosition().distance(QVPosition(x, y, 0.0)) < 1e-6) {
            start = e;
            break;
        }
        e = e->next;
        if (e == profile.GetFirst()) break;
    }
    std::string text;
    AaqvEntity* e = start;
    do {
        if (!text.empty()) text += ' ';
        if (const auto* edge = dynamic_cast<const AaqvEdge*>(e))
            text += "E" + std::to_string(edge->convexity) + edge->directionCode;
        else
            text += "V" + std::to_string(e->convexity);
        e = e->next;
    } while (e && e != start);
    return text;
}

TEST(AaqvDirectionCode, LettersTheEightDirectionsWithinTheAngleTolerance) {
    struct Case {
        double angle;
        char letter;
    };
    const Case cases[] = {{-0.00005, 'A'}, {-0.0002, 'H'}, {0.0, 'A'},      {M_PI / 2, 'C'}, {M_PI, 'E'},
                          {-M_PI / 2, 'G'}, {0.3, 'B'},     {M_PI - 0.3, 'D'}, {-M_PI + 0.3, 'F'}, {-0.3, 'H'}};
    for (const Case& c : cases) EXPECT_EQ(AaqvDirectionCode(QVVector(std::cos(c.angle), std::sin(c.angle), 0.0)), c.letter) << c.angle;
    EXPECT_EQ(AaqvDirectionCode(QVVector(0.0, 1.0, 0.0)), 'C');
    EXPECT_EQ(AaqvDirectionCode(QVVector(-1.0, -1.0, 0.0)), 'F');
}

TEST(AaqvProfile, AnOutsideSquareGrooveReadsAsItsTemplate) {
    mdltest::StartKernel();
    // Half profile of a shaft along X with a groove 5 wide and 2 deep in its top, counter-clockwise.
    QVBody sheet = MakeSheet({{0, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 8}, {15, 8}, {15, 10}, {0, 10}});
    ASSERT_FALSE(sheet.IsNull());
    AaqvProfile profile(sheet.GetFirstFace());
    EXPECT_EQ(profile.GetEntityCount(), 16);
    profile.ClassifyAll();
    EXPECT_EQ(ChainText(profile, 20, 10), "V1 E1G V0 E1E V0 E1C V1 E1E V1 E1G V1 E1A V1 E1C V1 E1E");
    sheet.DeleteBody();
}

TEST(AaqvProfile, AnArcDippingIntoTheTopIsAConcaveClockwiseEdge) {
    mdltest::StartKernel();
    // A minor arc about (17, 14) of radius 5 from (20, 10) down through (17, 9) to (14, 10).
    QVBody sheet = MakeSheet({{0, 0}, {30, 0}, {30, 10}, {20, 10, true, 17, 14, 5}, {14, 10}, {0, 10}});
    ASSERT_FALSE(sheet.IsNull());
    AaqvProfile profile(sheet.GetFirstFace());
    profile.ClassifyAll();
    // The arc starts below and right of its centre ("H") and turns clockwise: "W".
    EXPECT_EQ(ChainText(profile, 20, 10), "V1 E0W V1 E1E V1 E1G V1 E1A V1 E1C V1 E1E");
    // The arc's own fields.
    AaqvEntity* e = profile.GetFirst();
    const AaqvArc* arc = nullptr;
    for (int i = 0; i < profile.GetEntityCount() && !arc; ++i, e = e->next) arc = dynamic_cast<const AaqvArc*>(e);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->radius, 5.0, 1e-9);
    EXPECT_NEAR(arc->centre.distance(QVPosition(17, 14, 0)), 0.0, 1e-9);
    EXPECT_LT(arc->turnNormal.z(), -0.99);
    EXPECT_EQ(arc->GetKind(), 4);
    EXPECT_EQ(arc->IsKind(1), 1);
    EXPECT_EQ(arc->IsKind(4), 0);
    sheet.DeleteBody();
}

TEST(AaqvProfile, ALineTangentIntoAnArcRunsStraightThroughAConcaveVertex) {
    mdltest::StartKernel();
    // A wall going down -Y from (20, 10) to (20, 5), then a clockwise quarter arc about (17, 5) to
    // (17, 2), then a line back up: the wall runs into the arc without a corner.
    QVBody sheet = MakeSheet({{0, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 5, true, 17, 5, 3}, {17, 2}, {14, 10}, {0, 10}});
    ASSERT_FALSE(sheet.IsNull());
    AaqvProfile profile(sheet.GetFirstFace());
    profile.ClassifyAll();
    AaqvVertex* tangent = nullptr;
    AaqvEntity* e = profile.GetFirst();
    for (int i = 0; i < profile.GetEntityCount(); ++i, e = e->next) {
        auto* v = dynamic_cast<AaqvVertex*>(e);
        if (v && v->GetPosition().distance(QVPosition(20, 5, 0)) < 1e-6) tangent = v;
    }
    ASSERT_NE(tangent, nullptr);
    EXPECT_NEAR(tangent->GetAngle(), 180.0, 1e-6);
    EXPECT_EQ(tangent->convexity, 0);
    AaqvVertexConstraint straight(0);
    straight.SetStraightOnly(1);
    EXPECT_EQ(tangent->Matches(&straight), 1);
    // The corner at (20, 10) is a right angle: not straight.
    auto* corner = static_cast<AaqvVertex*>(tangent->prev->prev);
    EXPECT_NEAR(corner->GetAngle(), 90.0, 1e-6);
    EXPECT_EQ(corner->Matches(&straight), 0);
    sheet.DeleteBody();
}

TEST(AaqvConstraint, EntitiesAnswerConstraintsByValueLetterAndBlend) {
    mdltest::StartKernel();
    QVBody sheet = MakeSheet({{0, 0}, {30, 0}, {30, 10}, {0, 10}});
    ASSERT_FALSE(sheet.IsNull());
    AaqvProfile profile(sheet.GetFirstFace());
    profile.ClassifyAll();
    auto* edge = static_cast<AaqvEdge*>(profile.GetFirst()->next);
    ASSERT_EQ(edge->GetKind(), 3);
    const char letter = edge->directionCode;
    AaqvEdgeConstraint same(1, letter), other(1, letter == 'A' ? 'C' : 'A'), any(1, 'Z'), concave(0, 'Z');
    AaqvVertexConstraint vertex1(1);
    AaqvEdgeRelaxedConstraint relaxed;
    AaqvConstraint plain(1);
    EXPECT_EQ(edge->Matches(&same), 1);
    EXPECT_EQ(edge->Matches(&other), 0);
    EXPECT_EQ(edge->Matches(&any), 1);
    EXPECT_EQ(edge->Matches(&concave), 0);  // a line is never concave
    EXPECT_EQ(edge->Matches(&vertex1), 0);  // an ordinary edge does not stand for a corner
    EXPECT_EQ(edge->Matches(&relaxed), 1);
    EXPECT_EQ(edge->Matches(&plain), 1);
    EXPECT_EQ(edge->Matches(nullptr), 0);
    // A corner blend stands where a vertex is expected.
    AaqvLine blend(*static_cast<AaqvLine*>(edge));
    blend.isCornerBlend = 1;
    EXPECT_EQ(blend.Matches(&vertex1), 1);
    // A copy keeps links and lists but not the model face.
    edge->SetModelFace(QVFace(sheet.GetFirstFace().GetTag()));
    edge->faceTags.Append(7);
    AaqvEdge copy(*edge);
    EXPECT_EQ(copy.next, edge->next);
    EXPECT_EQ(copy.prev, edge->prev);
    EXPECT_EQ(copy.GetFaceTags().GetCount(), 1);
    EXPECT_TRUE(copy.GetModelFace().IsNull());
    // A sheet's edges are laminar: no linked part face, no same-surface faces.
    EXPECT_TRUE(edge->GetLinkedPartFace().IsNull());
    EXPECT_EQ(edge->sameSurfaceFaces.num_entry(), 0);
    sheet.DeleteBody();
}

TEST(AaqvConstraint, TypesNamesAndRelaxedAlternatives) {
    AaqvConstraint plain(1);
    AaqvEdgeConstraint edge(0, 'X');
    AaqvVertexConstraint vertex(1);
    AaqvEdgeRelaxedConstraint relaxed;
    EXPECT_EQ(plain.GetType(), 0);
    EXPECT_EQ(edge.GetType(), 2);
    EXPECT_EQ(vertex.GetType(), 1);
    EXPECT_EQ(relaxed.GetType(), 6);
    EXPECT_STREQ(edge.GetClassName(), "AaqvEdgeConstraint");
    EXPECT_STREQ(vertex.GetClassName(), "AaqvVertexConstraint");
    EXPECT_STREQ(relaxed.GetClassName(), "AaqvConstraint");
    EXPECT_STREQ(relaxed.GetRelaxedClassName(), "AaqvEdgeRelaxedConstraint");
    EXPECT_EQ(relaxed.GetValue(), 1);
    EXPECT_EQ(vertex.GetStraightOnly(), 0);
    const AaqvEdgeAlternative pairs[] = {{0, 'W'}, {0, 'X'}};
    relaxed.AddAlternatives(pairs, 2);
    ASSERT_EQ(relaxed.GetAlternatives().GetCount(), 2);
    EXPECT_EQ(relaxed.GetAlternatives()[1]->GetCode(), 'X');
    EXPECT_EQ(relaxed.GetAlternatives()[1]->GetValue(), 0);
}

}  // namespace

namespace {

// Edges whose curves are trimmed curves are typed and measured by their basis curves.
TEST(AaqvProfile, EdgesOnTrimmedCurvesAreClassifiedByTheirBasis) {
    mdltest::StartKernel();
    const int bottom = mdltest::MakeTrimmed(mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0)), -1.0, 11.0);
    const int right = mdltest::MakeTrimmed(mdltest::MakeLine(QVPosition(10, 0, 0), QVVector(0, 1, 0)), -1.0, 6.0);
    const int top = mdltest::MakeTrimmed(mdltest::MakeCircle(QVPosition(5, 5, 0), QVVector(0, 0, 1), 5.0), -1.0, 4.2);
    const int left = mdltest::MakeTrimmed(mdltest::MakeLine(QVPosition(0, 5, 0), QVVector(0, -1, 0)), -1.0, 6.0);
    const int curves[4] = {bottom, right, top, left};
    const double corners[12] = {0, 0, 0, 10, 0, 0, 10, 5, 0, 0, 5, 0};
    QVModelOps ops;
    QVBody sheet = ops.MakeSheetFromCurves(4, curves, corners, QVUnitVector(0, 0, 1), nullptr, 0.0);
    ASSERT_FALSE(sheet.IsNull());
    int trimmedEdges = 0;
    for (int edge : mdltest::EdgesOf(sheet.GetTag())) trimmedEdges += mdltest::EdgeCurveClass(edge) == 3009 ? 1 : 0;
    EXPECT_EQ(trimmedEdges, 4);
    AaqvProfile profile(sheet.GetFirstFace());
    profile.ClassifyAll();
    EXPECT_EQ(ChainText(profile, 10, 5), "V1 E1I V1 E1G V1 E1A V1 E1C") << trimmedEdges << " trimmed edges";
    const AaqvEntity* e = profile.GetFirst();
    const AaqvArc* arc = nullptr;
    for (int i = 0; i < profile.GetEntityCount(); ++i, e = e->next)
        if (e->GetKind() == 4) arc = static_cast<const AaqvArc*>(e);
    ASSERT_TRUE(arc);
    EXPECT_NEAR(arc->radius, 5.0, 1e-9);
    EXPECT_NEAR(arc->centre.x(), 5.0, 1e-9);
    sheet.DeleteBody();
}

}  // namespace

namespace {

QVPosition EndOfEdge(const AaqvEdge* edge) { return static_cast<const AaqvVertex*>(edge->next)->GetPosition(); }

TEST(AaqvProfile, BeginsAtTheLowestRightPointAndStartsAtTheEdgeIntoTheLeftmost) {
    mdltest::StartKernel();
    // A stepped shaft with a groove; the right end face runs from (30, 0) to (30, 8).
    QVBody sheet = MakeSheet({{0, 10}, {0, 0}, {30, 0}, {30, 8}, {20, 8}, {20, 10}});
    ASSERT_FALSE(sheet.IsNull());
    AaqvProfile profile(sheet.GetFirstFace());
    ASSERT_EQ(profile.Update(), 1);
    ASSERT_EQ(profile.GetEntityCount(), 12);
    EXPECT_EQ(profile.GetCoEdgeTags().num_entry(), 6);
    EXPECT_LT(profile.GetFirst()->GetPosition().distance(QVPosition(30, 0, 0)), 1e-9);
    ASSERT_NE(profile.GetStartEdge(), nullptr);
    EXPECT_LT(EndOfEdge(profile.GetStartEdge()).distance(QVPosition(0, 0, 0)), 1e-9);
    EXPECT_NEAR(profile.GetLongestEdgeLength(), 30.0, 1e-9);
    // The chain closes: six edges round from the start edge.
    AaqvEntity* e = profile.GetStartEdge();
    for (int i = 0; i < 6; ++i) e = e->next->next;
    EXPECT_EQ(e, profile.GetStartEdge());
    // Every vertex sits at its outgoing edge's coedge start.
    for (int i = 0; i < profile.GetEntityCount(); i += 2) {
        auto* v = static_cast<AaqvVertex*>(profile.GetEntity(i));
        auto* out = static_cast<AaqvEdge*>(v->next);
        EXPECT_LT(v->GetPosition().distance(out->GetCoEdge().GetStartPos().GetValue()), 1e-9);
    }
    EXPECT_EQ(profile.GetEntity(-1), nullptr);
    EXPECT_EQ(profile.GetEntity(12), nullptr);

    // Resetting finds the edge into the leftmost, lowest vertex; removing the start edge moves the
    // start along.
    AaqvEdge* start = profile.GetStartEdge();
    profile.ResetStartEdge();
    EXPECT_EQ(profile.GetStartEdge(), start);
    AaqvEntity* after = start->next->next;
    EXPECT_EQ(profile.Remove(start), 1);
    EXPECT_EQ(profile.GetStartEdge(), after);
    EXPECT_EQ(profile.GetStartMoved(), 1);
    EXPECT_EQ(profile.Remove(start), 0);
    profile.InsertBefore(start, profile.GetFirst());
    EXPECT_EQ(profile.GetEntity(profile.GetEntityCount() - 1), start);
    sheet.DeleteBody();
}

TEST(AaqvProfile, AFaceWithoutALoopGivesAnEmptyProfile) {
    AaqvProfile profile{QVFace()};
    EXPECT_EQ(profile.Update(), 0);
    EXPECT_EQ(profile.GetFirst(), nullptr);
    EXPECT_EQ(profile.GetStartEdge(), nullptr);
    EXPECT_EQ(profile.GetLongestEdgeLength(), 0.0);
}

}  // namespace
