// The hole faces of the block profile, found once per shape: a copy of a turned part, moved or not,
// is answered from the search on the part, with the same faces in the same places; a body of
// another shape or size, another choice of faces or other tolerances is searched again, and every
// answer is the one a fresh search gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "TurnedFixtures.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "holes/grooves/BlockProfileHoleFaces.h"
#include "millturn/profile/axis/BodyShapeRecord.h"

namespace {

const turntest::Fixture& FixtureNamed(const std::string& name) {
    for (const turntest::Fixture& f : turntest::Fixtures())
        if (f.name == name) return f;
    ADD_FAILURE() << "no fixture " << name;
    return turntest::Fixtures().front();
}

AQVList<int> FacesOf(int body) {
    QVTagList tags;
    QVBody(body).GetAllFaces(tags);
    AQVList<int> faces;
    for (int i = 0; i < tags.GetCount(); ++i) faces.Append(tags[i]);
    return faces;
}

// The places in the body's face list of the hole faces found among the faces, in the order found.
std::vector<int> HolePlaces(int body, const AQVList<int>& faces) {
    AQVList<int> excluded;
    EXPECT_EQ(FindBlockProfileHoleFaces(faces, excluded), 1);
    const AQVList<int> all = FacesOf(body);
    std::vector<int> places;
    for (int i = 0; i < excluded.GetCount(); ++i) {
        int at = -1;
        for (int k = 0; k < all.GetCount(); ++k)
            if (all[k] == excluded[i]) at = k;
        places.push_back(at);
    }
    return places;
}

// The fixture with its profile scaled about the origin.
turntest::Fixture Larger(const turntest::Fixture& fixture, double scale) {
    turntest::Fixture larger = fixture;
    for (turntest::ProfilePoint& p : larger.profile) {
        p.r *= scale;
        p.z *= scale;
        p.midR *= scale;
        p.midZ *= scale;
    }
    return larger;
}

// A copy of the body, moved by the transform.
int MovedCopy(int body, const QVTransf& move) {
    QVBody copy = QVBody(body).Copy();
    EXPECT_FALSE(copy.IsNull());
    if (!copy.IsNull()) {
        EXPECT_EQ(copy.MILBody::Transform(move).GetValue(), 1);
    }
    return copy.GetTag();
}

struct Case {
    const char* fixture;
    bool bsurface;
    bool holes;  // whether the search finds hole faces on the part
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"CrossHoleAndKeyway", false, true}, {"CrossHoleAndKeyway", true, true},
        {"BoredBushing", false, true},       {"BoredBushing", true, true},
        {"OringGroove", false, false},       {"OringGroove", true, false},
        {"FaceGroove", false, true},
    };
    return cases;
}

TEST(BlockProfileHoleFaces, CopiesAreAnsweredFromTheSearchOnThePart) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(std::string(c.fixture) + (c.bsurface ? " B-surface" : " analytic"));
        ForgetBlockProfileHoleAnswers();
        const int part = turntest::MakeFixtureBody(FixtureNamed(c.fixture), c.bsurface);
        ASSERT_NE(part, 0);
        int searches = BlockProfileHoleSearchCount();
        const std::vector<int> onPart = HolePlaces(part, FacesOf(part));
        EXPECT_EQ(BlockProfileHoleSearchCount(), searches + 1);
        EXPECT_EQ(!onPart.empty(), c.holes);
        for (int place : onPart) EXPECT_GE(place, 0);

        // The part asked again, a plain copy and copies turned and shifted: no search.
        const std::vector<QVTransf> moves = {
            GetTranslateTransf(QVVector(0, 0, 0)),
            GetRotateTransf(3.14159265358979, QVPosition(0, 0, 0), QVUnitVector(1, 0, 0)),
            GetTranslateTransf(QVVector(0.03, -0.01, 0.2)) *
                GetRotateTransf(0.7, QVPosition(0.01, 0, 0), QVUnitVector(0.6, 0, 0.8)),
        };
        std::vector<int> copies;
        searches = BlockProfileHoleSearchCount();
        EXPECT_EQ(HolePlaces(part, FacesOf(part)), onPart);
        for (const QVTransf& move : moves) {
            const int copy = MovedCopy(part, move);
            copies.push_back(copy);
            EXPECT_EQ(HolePlaces(copy, FacesOf(copy)), onPart);
        }
        EXPECT_EQ(BlockProfileHoleSearchCount(), searches);

        // What was handed on is what a search of the moved copy finds.
        ForgetBlockProfileHoleAnswers();
        EXPECT_EQ(HolePlaces(copies.back(), FacesOf(copies.back())), onPart);
        EXPECT_EQ(BlockProfileHoleSearchCount(), searches + 1);
        for (int copy : copies) turntest::DeleteBody(copy);
        turntest::DeleteBody(part);
    }
}

TEST(BlockProfileHoleFaces, OtherShapesAndOtherFacesAreSearched) {
    ForgetBlockProfileHoleAnswers();
    const int part = turntest::MakeFixtureBody(FixtureNamed("CrossHoleAndKeyway"), false);
    ASSERT_NE(part, 0);
    const AQVList<int> all = FacesOf(part);
    const std::vector<int> onPart = HolePlaces(part, all);
    ASSERT_FALSE(onPart.empty());

    struct Other {
        const char* name;
        int body;
        AQVList<int> faces;
    };
    AQVList<int> fewer(all);
    fewer.remove(fewer.GetCount() - 1);
    AQVList<int> reordered;
    for (int i = all.GetCount() - 1; i >= 0; --i) reordered.Append(all[i]);
    const int plain = turntest::MakeFixtureBody(FixtureNamed("StepShaft"), false);
    const int larger = turntest::MakeFixtureBody(Larger(FixtureNamed("StepShaft"), 1.5), false);
    ASSERT_NE(plain, 0);
    ASSERT_NE(larger, 0);
    const std::vector<Other> others = {
        {"fewer faces", part, fewer},
        {"faces in another order", part, reordered},
        {"another part", plain, FacesOf(plain)},
        {"the other part larger", larger, FacesOf(larger)},
    };
    for (const Other& other : others) {
        SCOPED_TRACE(other.name);
        const int searches = BlockProfileHoleSearchCount();
        const std::vector<int> kept = HolePlaces(other.body, other.faces);
        EXPECT_EQ(BlockProfileHoleSearchCount(), searches + 1);
        ForgetBlockProfileHoleAnswers();
        EXPECT_EQ(HolePlaces(other.body, other.faces), kept);
        // The part's answer is kept again; the larger part comes after the other part, whose
        // answer is then kept too.
        HolePlaces(part, all);
    }
    // The part itself under other tolerances (those of a part read in other units).
    {
        SCOPED_TRACE("scaled tolerances");
        ComputeQVTolerances(10.0);
        const int searches = BlockProfileHoleSearchCount();
        HolePlaces(part, all);
        EXPECT_EQ(BlockProfileHoleSearchCount(), searches + 1);
        ComputeQVTolerances(1.0);
        EXPECT_EQ(HolePlaces(part, all), onPart);
        EXPECT_EQ(BlockProfileHoleSearchCount(), searches + 1);
    }
    turntest::DeleteBody(larger);
    turntest::DeleteBody(plain);
    turntest::DeleteBody(part);
}

// A turned copy has the record of the part moved; a mirrored copy, which no turn and shift make of
// the part, has not, nor a part of the same topology a millionth larger.
TEST(BlockProfileHoleFaces, ShapeRecordsOfMovedAndMirroredCopies) {
    const int part = turntest::MakeFixtureBody(FixtureNamed("CrossHoleAndKeyway"), true);
    ASSERT_NE(part, 0);
    BodyShapeRecord a, b;
    ASSERT_TRUE(RecordBodyShape(part, a));
    const int turned = MovedCopy(part, GetRotateTransf(1.0, QVPosition(0.002, 0, 0), QVUnitVector(0, 1, 0)));
    ASSERT_TRUE(RecordBodyShape(turned, b));
    EXPECT_TRUE(SameShapeMoved(a, b));
    EXPECT_TRUE(SameShapeMoved(b, a));
    const int mirrored = MovedCopy(part, GetReflectTransf(QVPosition(0.005, 0, 0), QVUnitVector(1, 0, 0)));
    BodyShapeRecord m;
    ASSERT_TRUE(RecordBodyShape(mirrored, m));
    EXPECT_FALSE(SameShapeMoved(a, m));
    const int larger = turntest::MakeFixtureBody(Larger(FixtureNamed("CrossHoleAndKeyway"), 1.0 + 1e-6), true);
    BodyShapeRecord l;
    ASSERT_TRUE(RecordBodyShape(larger, l));
    EXPECT_EQ(l.exact, a.exact);
    EXPECT_FALSE(SameShapeMoved(a, l));
    turntest::DeleteBody(larger);
    EXPECT_FALSE(RecordBodyShape(0, m));
    turntest::DeleteBody(mirrored);
    turntest::DeleteBody(turned);
    turntest::DeleteBody(part);
}

}  // namespace
