// The block profile of a body of the very same shape as one profiled before (a copy in the same
// place, about the same axis) takes the candidate faces and face measures of the earlier run: the
// profile is the one a fresh run gives, to the last digit, on stepped, grooved, bored and
// cross-holed fixtures of three sizes, analytic and on B-surfaces, about the Z axis and moved off
// the origin about a slanted axis; a body of another shape, other faces or other tolerances is
// measured again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "TurnedFixtures.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "holes/grooves/BlockProfileHoleFaces.h"
#include "millturn/profile/axis/BlockProfileEntries.h"
#include "millturn/profile/axis/BlockProfileMeasures.h"

namespace measurestest {

const turntest::Fixture& FixtureNamed(const std::string& name) {
    for (const turntest::Fixture& f : turntest::Fixtures())
        if (f.name == name) return f;
    ADD_FAILURE() << "no fixture " << name;
    return turntest::Fixtures().front();
}

turntest::Fixture Scaled(const turntest::Fixture& fixture, double scale) {
    turntest::Fixture out = fixture;
    for (turntest::ProfilePoint& p : out.profile) {
        p.r *= scale;
        p.z *= scale;
        p.midR *= scale;
        p.midZ *= scale;
    }
    return out;
}

AQVList<int> FacesOf(int body) {
    QVTagList tags;
    QVBody(body).GetAllFaces(tags);
    AQVList<int> faces;
    for (int i = 0; i < tags.GetCount(); ++i) faces.Append(tags[i]);
    return faces;
}

int PlaceIn(const AQVList<int>& list, int tag) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] == tag) return i;
    return -1;
}

// What a block profile run answers, without tags: the sheet's edges in order (their end and middle
// points), the edge that the start coedge runs on, each edge's part face and the meridian and step
// faces, all by their places.
struct Profile {
    int ok = 0;
    std::vector<double> points;
    int startEdge = -1;
    std::vector<int> edgeFaces, sideTwo, sideOne;
    bool operator==(const Profile&) const = default;
};

Profile ProfileOf(int body, const AQVList<int>& asked, const QVVector& axis, const QVPosition& point) {
    Profile out;
    AQVList<int> faces(asked);
    int sheet = 0, start = 0;
    AQVOrderedMap<int, int> map;
    AQVList<int> sideTwo, sideOne;
    out.ok = aqv_turn_make_block_profile(faces, axis.get_coords(), point.get_coords(), &sheet, &start, &map,
                                         &sideTwo, &sideOne, 0)
                     .IsOk() &&
                 sheet != 0;
    if (!out.ok) return out;
    const AQVList<int> all = FacesOf(body);
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    AQVList<int> edgeList;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        edgeList.Append(edges[i]);
        for (const QVPosition& p : {QVPosition(edge.GetStartPos().Value()), edge.GetMidPos(), QVPosition(edge.GetEndPos())})
            for (double c : {p.x(), p.y(), p.z()}) out.points.push_back(c);
        int face = 0;
        out.edgeFaces.push_back(map.Lookup(edges[i], face) ? PlaceIn(all, face) : -2);
    }
    if (start) out.startEdge = PlaceIn(edgeList, QVCoEdge(start).GetEdge().GetTag());
    for (int i = 0; i < sideTwo.GetCount(); ++i) out.sideTwo.push_back(PlaceIn(all, sideTwo[i]));
    for (int i = 0; i < sideOne.GetCount(); ++i) out.sideOne.push_back(PlaceIn(all, sideOne[i]));
    QVBody(sheet).DeleteBody();
    return out;
}

int CopyOf(int body) {
    QVBody copy = QVBody(body).Copy();
    EXPECT_FALSE(copy.IsNull());
    return copy.GetTag();
}

struct Frame {
    const char* name;
    QVTransf move;  // from the fixture's place about the Z axis through the origin
};

const std::vector<Frame>& Frames() {
    static const std::vector<Frame> frames = {
        {"about Z through the origin", GetTranslateTransf(QVVector(0, 0, 0))},
        {"moved off the origin about a slanted axis",
         GetTranslateTransf(QVVector(30, -12, 7)) * GetRotateTransf(0.7, QVPosition(0, 0, 0), QVUnitVector(0.6, 0, 0.8))},
    };
    return frames;
}

}  // namespace measurestest

namespace {

using namespace measurestest;

// The part moved into the frame: its profile, taken again for a copy from the kept measures without
// measuring, equals the profile of a fresh run on the copy.
void ExpectCopyTakesTheMeasures(int part, const Frame& frame) {
    SCOPED_TRACE(frame.name);
    ForgetBlockProfileMeasures();
    ForgetBlockProfileHoleAnswers();
    ASSERT_EQ(QVBody(part).Transform(frame.move).GetValue(), 1);
    const QVVector axis = QVVector(0, 0, 1) * frame.move;
    const QVPosition point = QVPosition(0, 0, 0) * frame.move;
    int measured = BlockProfileMeasuredRunCount();
    const Profile onPart = ProfileOf(part, FacesOf(part), axis, point);
    ASSERT_EQ(onPart.ok, 1);
    EXPECT_GT(BlockProfileMeasuredRunCount(), measured);

    // A copy in the same place about the same axis: nothing is measured, and the profile is the
    // part's.
    const int copy = CopyOf(part);
    measured = BlockProfileMeasuredRunCount();
    const Profile kept = ProfileOf(copy, FacesOf(copy), axis, point);
    EXPECT_EQ(BlockProfileMeasuredRunCount(), measured);
    EXPECT_TRUE(kept == onPart);

    // A fresh run on the copy gives that profile too.
    ForgetBlockProfileMeasures();
    const Profile fresh = ProfileOf(copy, FacesOf(copy), axis, point);
    EXPECT_GT(BlockProfileMeasuredRunCount(), measured);
    EXPECT_TRUE(fresh == onPart);
    turntest::DeleteBody(copy);
}

TEST(BlockProfileMeasures, CopyInTheSamePlaceTakesTheMeasuresAndGetsTheFreshProfile) {
    InstallBlockProfileHoleFaceFinder();
    for (const char* name : {"StepShaft", "OringGroove", "BoredBushing", "CrossHoleAndKeyway"})
        for (double scale : {0.1, 1.0, 25.0})
            for (bool bsurface : {false, true})
                for (const Frame& frame : Frames()) {
                    SCOPED_TRACE(std::string(name) + " x" + std::to_string(scale) + (bsurface ? " B-surface" : ""));
                    const int part = turntest::MakeFixtureBody(Scaled(FixtureNamed(name), scale), bsurface);
                    ASSERT_NE(part, 0);
                    ExpectCopyTakesTheMeasures(part, frame);
                    turntest::DeleteBody(part);
                }
    // Outlines of planar faces: their face measures make the steps.
    for (const turntest::OutlineFixture& fixture : turntest::OutlineFixtures())
        for (bool bsurface : {false, true})
            for (const Frame& frame : Frames()) {
                SCOPED_TRACE(fixture.name + (bsurface ? " B-surface" : ""));
                const int made = fixture.make();
                ASSERT_NE(made, 0);
                const int part = bsurface ? turntest::BSurfaceCopyOf(made) : made;
                if (bsurface) turntest::DeleteBody(made);
                ASSERT_NE(part, 0);
                ExpectCopyTakesTheMeasures(part, frame);
                turntest::DeleteBody(part);
            }
}

TEST(BlockProfileMeasures, OtherShapesFacesAxesAndTolerancesAreMeasuredAgain) {
    InstallBlockProfileHoleFaceFinder();
    ForgetBlockProfileMeasures();
    const turntest::Fixture& fixture = FixtureNamed("OringGroove");
    const int part = turntest::MakeFixtureBody(fixture, false);
    ASSERT_NE(part, 0);
    const QVVector z(0, 0, 1);
    const QVPosition origin(0, 0, 0);
    const AQVList<int> all = FacesOf(part);
    ProfileOf(part, all, z, origin);

    AQVList<int> fewer(all);
    fewer.remove(0);
    const int larger = turntest::MakeFixtureBody(Scaled(fixture, 1.0 + 1e-9), false);
    const int shifted = CopyOf(part);
    ASSERT_NE(larger, 0);
    ASSERT_EQ(QVBody(shifted).Transform(GetTranslateTransf(QVVector(1e-7, 0, 0))).GetValue(), 1);
    struct Other {
        const char* name;
        int body;
        AQVList<int> faces;
        QVVector axis;
        QVPosition point;
    };
    const std::vector<Other> others = {
        {"fewer faces", part, fewer, z, origin},
        {"a part a billionth larger", larger, FacesOf(larger), z, origin},
        {"a copy moved a ten-millionth", shifted, FacesOf(shifted), QVVector(0, 0, 1), QVPosition(1e-7, 0, 0)},
        {"another axis", part, all, z, QVPosition(2, 0, 0)},
    };
    for (const Other& other : others) {
        SCOPED_TRACE(other.name);
        int measured = BlockProfileMeasuredRunCount();
        const Profile got = ProfileOf(other.body, other.faces, other.axis, other.point);
        EXPECT_GT(BlockProfileMeasuredRunCount(), measured);
        ForgetBlockProfileMeasures();
        EXPECT_TRUE(ProfileOf(other.body, other.faces, other.axis, other.point) == got);
        ProfileOf(part, all, z, origin);
    }
    {
        SCOPED_TRACE("scaled tolerances");
        ComputeQVTolerances(10.0);
        const int measured = BlockProfileMeasuredRunCount();
        ProfileOf(part, all, z, origin);
        EXPECT_GT(BlockProfileMeasuredRunCount(), measured);
        ComputeQVTolerances(1.0);
    }
    turntest::DeleteBody(shifted);
    turntest::DeleteBody(larger);
    turntest::DeleteBody(part);
}

}  // namespace
