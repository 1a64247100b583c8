// Sketch vertices and segments: equality within the resolution, comparison, reversal, chaining
// and cloning; and the same-surface test of two faces.
#include <gtest/gtest.h>

#include <memory>

#include "KernelFixtures.h"
#include "ProcessFixtures.h"
#include "geometry/QVTolerance.h"
#include "profiles/sketch/SketchSegments.h"

namespace {

AQVVertex At(double x, double y, double z = 0.0) {
    return AQVVertex(x, y, z);
}

TEST(SketchVertex, EqualWithinResolutionPerCoordinate) {
    // Each coordinate is held against the resolution by itself, not the distance between the
    // points. In the last case both differ by 0.9 of it, a distance of about 1.27, and the
    // vertices still count as equal.
    const struct {
        double dx, dy;
        bool equal;
    } cases[] = {{0.5 * QV_RESABS, 0.0, true},
                 {1.5 * QV_RESABS, 0.0, false},
                 {0.0, -0.5 * QV_RESABS, true},
                 {0.0, 1.5 * QV_RESABS, false},
                 {0.9 * QV_RESABS, 0.9 * QV_RESABS, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(At(1, 2).IsEqual(At(1 + c.dx, 2 + c.dy)), c.equal) << c.dx << " " << c.dy;
    }
}

TEST(SketchVertex, CopiesTakeCoordinatesButNoLinks) {
    // Serves as a link target that is not null; its own ends do not matter here.
    AQVLine line(At(0, 0), At(1, 0));
    AQVSketchVertex linked(1.0, 2.0, 3.0);
    linked.SetNextSegment(&line);
    linked.SetPrevSegment(&line);
    const AQVSketchVertex copied(linked);
    EXPECT_EQ(copied.GetNextSegment(), nullptr);
    EXPECT_EQ(copied.GetPrevSegment(), nullptr);
    EXPECT_DOUBLE_EQ(copied.GetCoordinate(2), 3.0);
    AQVSketchVertex assigned;
    // The target gets a link of its own first, so the null found after the assignment proves that
    // assigning drops the old links as well as ignoring those of the source.
    assigned.SetNextSegment(&line);
    assigned = linked;
    EXPECT_EQ(assigned.GetNextSegment(), nullptr);
    EXPECT_DOUBLE_EQ(assigned.GetY(), 2.0);
    // The same must hold when the value takes the detour through EAQVVertex: coordinates pass,
    // links do not.
    const EAQVVertex plain = linked;
    assigned = plain;
    EXPECT_EQ(assigned.GetPrevSegment(), nullptr);
    AQVVertex moved;
    moved = QVPosition(4, 5, 6);
    EXPECT_DOUBLE_EQ(moved.GetX(), 4.0);
}

TEST(SketchSegment, RecordsWithoutVerticesGiveTheOrigin) {
    const EAQVLine line;
    const EAQVArc arc;
    // The type codes the segments are told apart by: 0 for a line, 1 for an arc and, as the clone
    // test shows, 2 for a circle.
    EXPECT_EQ(line.GetType(), 0);
    EXPECT_EQ(arc.GetType(), 1);
    EXPECT_TRUE(AQVVertex(line.GetStartVertex()).IsEqual(At(0, 0)));
    EXPECT_TRUE(AQVVertex(arc.GetCentre()).IsEqual(At(0, 0)));
    // The record part of a sketch segment holds the centre, not the ends.
    const AQVArc sketchArc(At(1, 0), At(0, 0, 5), At(0, 1));
    // The result depends on the type the object is seen through: for this one arc GetStartVertex
    // gives (0, 0) through EAQVArc and (1, 0) through AQVArc. Code that holds just a record
    // reference cannot read the ends this way. The centre at z = 5 keeps it distinct from the
    // origin given for a missing vertex.
    const EAQVArc& record = sketchArc;
    EXPECT_TRUE(AQVVertex(record.GetStartVertex()).IsEqual(At(0, 0)));
    EXPECT_TRUE(AQVVertex(record.GetCentre()).IsEqual(At(0, 0, 5)));
    EXPECT_TRUE(sketchArc.GetStartVertex().IsEqual(At(1, 0)));
}

TEST(SketchSegment, SameAndReversedCompareTypeAndEnds) {
    const AQVLine line(At(0, 0), At(1, 0));
    const AQVLine same(At(0, 0), At(1, 0));
    const AQVLine reversed(At(1, 0), At(0, 0));
    // Shares both ends with the line, so the type alone has to tell them apart.
    const AQVArc arc(At(0, 0), At(0.5, 0.5), At(1, 0));
    const AQVCircle circle(At(1, 0), At(0, 0), At(1, 0), 1.0);
    const struct {
        const char* name;
        const AQVSegment* other;
        bool same, reversedToo;
    } cases[] = {{"same line", &same, true, false},
                 {"reversed line", &reversed, false, true},
                 {"arc with the same ends", &arc, false, false},
                 {"circle", &circle, false, false},
                 {"none", nullptr, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(line.IsSame(c.other), c.same) << c.name;
        EXPECT_EQ(line.IsReversed(c.other), c.reversedToo) << c.name;
    }
    // Seen through the record of its kind the other segment still shows its own ends.
    const EAQVLine& record = reversed;
    // A comparison that took both ends of the record for the origin would return false here.
    EXPECT_TRUE(line.IsReversed(&record));
}

TEST(SketchSegment, EndsAreFoundInTheirOrder) {
    const AQVLine line(At(0, 0), At(1, 0));
    const struct {
        const char* name;
        AQVLine other;
        // An end is given as 0 for the start and 1 for the end; 2 means that none was found.
        int thisEnd, otherEnd;
        bool found;
    } cases[] = {{"start at start", AQVLine(At(0, 0), At(0, 1)), 0, 0, true},
                 {"end at start", AQVLine(At(1, 0), At(2, 0)), 1, 0, true},
                 {"start at end", AQVLine(At(0, 1), At(0, 0)), 0, 1, true},
                 {"end at end", AQVLine(At(2, 0), At(1, 0)), 1, 1, true},
                 // Both ends shared: the start-start pair comes first.
                 {"same line", AQVLine(At(0, 0), At(1, 0)), 0, 0, true},
                 {"apart", AQVLine(At(5, 5), At(6, 5)), 2, 2, false}};
    for (const auto& c : cases) {
        // -1 is not one of the codes, so an output left unwritten is noticed, also when nothing is
        // shared and both must become 2.
        int a = -1, b = -1;
        EXPECT_EQ(line.FindSharedEnds(&c.other, a, b), c.found) << c.name;
        EXPECT_EQ(a, c.thisEnd) << c.name;
        EXPECT_EQ(b, c.otherEnd) << c.name;
    }
    int a = -1, b = -1;
    EXPECT_FALSE(line.FindSharedEnds(nullptr, a, b));
    int end = -1;
    EXPECT_TRUE(line.WhichEnd(At(1, 0), end));
    EXPECT_EQ(end, 1);
    // The failed search overwrites the 1 left by the call before, so the code must not be read as
    // an end without looking at the result.
    EXPECT_FALSE(line.WhichEnd(At(3, 0), end));
    EXPECT_EQ(end, 2);
}

TEST(SketchSegment, ConnectingReversesAnOtherThatMeetsWithTheWrongEnd) {
    AQVLine first(At(0, 0), At(1, 0));
    AQVLine ahead(At(1, 0), At(1, 1));
    AQVLine backwards(At(2, 1), At(1, 0));
    AQVLine apart(At(5, 5), At(6, 5));

    // ahead already starts at (1, 0), where first ends, so it is linked as it stands.
    EXPECT_TRUE(first.ConnectAtEnd(&ahead));
    EXPECT_EQ(first.GetNextSegment(), &ahead);
    EXPECT_TRUE(ahead.GetStartVertex().IsEqual(At(1, 0)));

    // A fresh line is used so that first keeps its link to ahead for the checks further down.
    AQVLine second(At(0, 0), At(1, 0));
    // backwards runs from (2, 1) to (1, 0) and meets with its end, so the call turns the caller's
    // object round in place to run from (1, 0) to (2, 1), then links it.
    EXPECT_TRUE(second.ConnectAtEnd(&backwards));
    EXPECT_TRUE(backwards.GetStartVertex().IsEqual(At(1, 0)));
    EXPECT_TRUE(backwards.GetEndVertex().IsEqual(At(2, 1)));
    EXPECT_EQ(second.GetNextSegment(), &backwards);

    // A refused connection changes neither side: first keeps ahead as its next segment and apart
    // is not reversed.
    EXPECT_FALSE(first.ConnectAtEnd(&apart));
    EXPECT_FALSE(first.ConnectAtEnd(nullptr));
    EXPECT_EQ(first.GetNextSegment(), &ahead);
    EXPECT_TRUE(apart.GetStartVertex().IsEqual(At(5, 5)));

    // At the start the other must end there; one that starts there is reversed.
    AQVLine before(At(0, 0), At(-1, 0));
    // before runs from (0, 0) to (-1, 0), so it has to be turned to end at (0, 0) where first
    // starts.
    EXPECT_TRUE(first.ConnectAtStart(&before));
    EXPECT_TRUE(before.GetEndVertex().IsEqual(At(0, 0)));
    EXPECT_EQ(first.GetPrevSegment(), &before);
    EXPECT_FALSE(first.ConnectAtStart(&apart));

    // A reversal carries each vertex with its links.
    EXPECT_TRUE(first.Reverse());
    // ahead hung on the vertex at (1, 0) as next and before on the one at (0, 0) as previous. The
    // vertices have now changed places, so the new end holds no next link and the new start no
    // previous one: both neighbours must be linked again after a reversal.
    EXPECT_EQ(first.GetNextSegment(), nullptr);
    EXPECT_EQ(first.GetPrevSegment(), nullptr);
    EXPECT_TRUE(first.GetStartVertex().IsEqual(At(1, 0)));
    // Null is refused, so this setter does not serve to clear a link.
    EXPECT_FALSE(first.SetNextSegment(nullptr));
    // Setting a link directly does not compare the ends: first now ends at (0, 0) while ahead
    // starts at (1, 0), and it is still accepted. ConnectAtEnd is the call that checks they meet.
    EXPECT_TRUE(first.SetNextSegment(&ahead));
    EXPECT_EQ(first.GetNextSegment(), &ahead);
}

TEST(SketchSegment, ClonesAreUnlinkedValueCopies) {
    AQVLine next(At(2, 0), At(3, 0));
    AQVCircle circle(At(2, 0), At(1, 0), At(2, 0), 1.0);
    // The mark and the link are set so that the 0 and the null found on the clone show that
    // neither was carried over.
    circle.SetMark(7);
    ASSERT_TRUE(circle.ConnectAtEnd(&next));
    // The clone is a new object owned by the caller, hence the unique_ptr.
    const std::unique_ptr<AQVSegment> clone(circle.Clone());
    const auto* copy = dynamic_cast<const AQVCircle*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), 2);
    EXPECT_TRUE(copy->IsSame(&circle));
    // The centre and the radius are checked one by one, since the match tested by IsSame is about
    // type and ends.
    EXPECT_TRUE(copy->GetCentre().IsEqual(At(1, 0)));
    EXPECT_DOUBLE_EQ(copy->GetRadius(), 1.0);
    EXPECT_EQ(copy->GetNextSegment(), nullptr);
    EXPECT_EQ(copy->GetMark(), 0);

    const AQVArc arc(At(1, 0), At(0, 0), At(0, 1));
    const std::unique_ptr<AQVSegment> arcClone(arc.Clone());
    EXPECT_EQ(arcClone->GetType(), 1);
    EXPECT_TRUE(arcClone->IsSame(&arc));
    EXPECT_TRUE(dynamic_cast<const AQVArc*>(arcClone.get())->GetCentre().IsEqual(At(0, 0)));
}

TEST(SketchFaceSet, DirectionPointAndValueStartAtZero) {
    GenericMillSketchFaceSet set;
    // The pointers are valid before anything is set; the test stops here if not, because they are
    // indexed below.
    ASSERT_NE(set.GetDirection(), nullptr);
    ASSERT_NE(set.GetPoint(), nullptr);
    EXPECT_EQ(set.GetDirection()[2], 0.0);
    EXPECT_EQ(set.GetValue(), 0.0);
    set.SetDirection(QVVector(0, 0, 1));
    set.SetPoint(QVPosition(1, 2, 3));
    set.SetValue(2.5);
    EXPECT_EQ(set.GetDirection()[2], 1.0);
    EXPECT_EQ(set.GetPoint()[1], 2.0);
    EXPECT_EQ(set.GetValue(), 2.5);
    // The lists keep each face once, also when a list is set from itself.
    set.SetList2(processtest::List({4, 5, 4}));
    AQVList<int> l2;
    set.GetList2(l2);
    // The list just read from the set is written back. This must neither empty it nor double its
    // entries: 4, 5, 4 became 4, 5 and has to stay so.
    set.SetList2(l2);
    set.GetList2(l2);
    EXPECT_EQ(processtest::Items(l2), (std::vector<int>{4, 5}));
    // A list number that the set does not have empties the output, which held 4 and 5 until now.
    set.GetList(9, l2);
    EXPECT_EQ(l2.GetCount(), 0);
}

TEST(SketchFaceSet, FacesShareSurfaceOnOneCylinder) {
    mdltest::StartKernel();
    const int split = processtest::MakeCylinder();
    // The body is split in place, so the same tag is used for the faces afterwards.
    processtest::SplitCylinderSide(split);
    std::vector<int> sides;
    for (int face : processtest::Faces(split)) {
        // The two flat ends are recognised by their normals; what remains is the side, which must
        // be exactly two faces for the indexing below.
        if (face != processtest::FaceWithNormal(split, 0, 0, 1) &&
            face != processtest::FaceWithNormal(split, 0, 0, -1))
            sides.push_back(face);
    }
    ASSERT_EQ(sides.size(), 2u);
    // The halves are different faces lying on one cylinder, which gives 1; a half and the flat top
    // lie on different surfaces and give 0.
    EXPECT_EQ(FacesShareSurface(QVFace(sides[0]), QVFace(sides[1])), 1);
    EXPECT_EQ(FacesShareSurface(QVFace(sides[0]), QVFace(processtest::FaceWithNormal(split, 0, 0, 1))), 0);
}

} // namespace
