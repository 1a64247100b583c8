// Simplified-geometry records and texts, the cache on edges and faces, the fitting tolerances, the
// point fits, the edge curve builder and the root solvers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "MilFixtures.h"
#include "geometry/SimGeomCache.h"
#include "pk/api/pk.h"

namespace {

// Takes ownership of a text allocated with new[]: the characters are copied into a string before
// the array is deleted, so the caller's pointer must not be used afterwards. A null text gives an
// empty string, so tests that care about null compare the pointer itself first.
std::string Take(char* text) {
    std::string s = text ? text : "";
    delete[] text;
    return s;
}

// The pointer starts null and the check does not stop the test, so a writer that fails without
// setting it yields an empty string here instead of a read through a wild pointer.
std::string SurfaceText(const CSimGeomSurface& s, bool route) {
    char* text = nullptr;
    EXPECT_EQ(s.WriteText(&text, route), 1);
    return Take(text);
}

// Same ownership path as SurfaceText. Curve texts have no route variant, so there is no flag to
// pass.
std::string CurveText(const CSimGeomCurve& c) {
    char* text = nullptr;
    EXPECT_EQ(c.WriteText(&text), 1);
    return Take(text);
}

// Restores the default tolerance and comparison mode after a test that changes them.
struct ToleranceGuard {
    // The tolerance and the comparison mode are global to the process. Doing the reset in a
    // destructor covers a test that returns early on a failed ASSERT, which would otherwise leak
    // its settings into the tests run after it.
    ~ToleranceGuard() {
        // Unforced, 0.001 is below the 0.01 cut and is kept as given; the angular tolerance
        // follows it as one tenth, 0.0001.
        SetSimGeomFitTolerance(0.001, 0);
        SetSimGeomCompareMode(1);
    }
};

}  // namespace

TEST(SimGeomTextTest, SurfaceTextsAreWrittenByteForByte) {
    const QVPosition o;
    const QVUnitVector z(0, 0, 1);
    struct Case {
        // The pointer makes a Case movable but not copyable. The table is therefore a plain array
        // built in place, and the loop below takes each row by reference.
        std::unique_ptr<CSimGeomSurface> record;
        // The route flag adds 100 to the kind number and leaves the values alone: the same plane
        // starts with 1 without it and with 101 with it.
        bool route;
        const char* text;
    };
    Case cases[] = {
        {std::make_unique<CSimGeomPlanarSurface>(o, z), false,
         "1 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 "
         "1.0000000000000000"},
        {std::make_unique<CSimGeomPlanarSurface>(o, z), true,
         "101 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 "
         "1.0000000000000000"},
        // A cylinder writes the real 0 in the half-angle place; a flag other than 1 is written as 0.
        {std::make_unique<CSimGeomCylindricalSurface>(QVPosition(1, 2, 3), QVVector(0, 2.5, 0), z, 2), false,
         "2 1.0000000000000000 2.0000000000000000 3.0000000000000000 0.0000000000000000 0.0000000000000000 "
         "1.0000000000000000 2.5000000000000000 0.0000000000000000 0"},
        // A negative sine still gives a positive half-angle.
        {std::make_unique<CSimGeomConicalSurface>(o, QVVector(1, 0, 0), z, -0.5, std::sqrt(0.75), 1), true,
         "103 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 "
         "1.0000000000000000 1.0000000000000000 0.5235987755982989 1"},
        {std::make_unique<CSimGeomToroidalSurface>(o, z, 5.0, -1.25, -1), false,
         "4 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 "
         "1.0000000000000000 5.0000000000000000 -1.2500000000000000 0"},
        {std::make_unique<CSimGeomSphericalSurface>(QVPosition(0, 0, -1), 3.0, 1), true,
         "105 0.0000000000000000 0.0000000000000000 -1.0000000000000000 3.0000000000000000 1"},
        {std::make_unique<CSimGeomExtrudeSurface>(z, 0.25), false,
         "6 0.0000000000000000 0.0000000000000000 1.0000000000000000 0.2500000000000000"},
        // The revolved record takes the axis first but writes the point first.
        {std::make_unique<CSimGeomRevolvedSurface>(z, QVPosition(7, 8, 9)), false,
         "7 7.0000000000000000 8.0000000000000000 9.0000000000000000 0.0000000000000000 0.0000000000000000 "
         "1.0000000000000000"},
    };
    // The comparison is on the whole string, so the number of decimals, the single spaces and the
    // absence of a trailing blank are all fixed. Radii are written as lengths: the radius vector
    // (0, 2.5, 0) comes out as 2.5.
    for (const Case& c : cases) EXPECT_EQ(SurfaceText(*c.record, c.route), c.text);

    // One pointer serves both writers. Take has already freed the first text when the second
    // writer overwrites the pointer, so nothing leaks.
    char* none = nullptr;
    WriteNoSimGeomSurfaceText(&none, true);
    // With the route flag even the text for no surface gets the 100 added: 0 becomes 100. The
    // curve counterpart stays a plain 0.
    EXPECT_EQ(Take(none), "100");
    WriteNoSimGeomCurveText(&none);
    EXPECT_EQ(Take(none), "0");
}

TEST(SimGeomTextTest, CurveTextsAndKinds) {
    // The circle's text carries the distance from the centre to the start, not the radius vector.
    const CSimGeomCircularCurve circle(QVPosition(), QVVector(3, 0, 0), QVUnitVector(0, 0, 1), QVPosition(0, 2, 0),
                                       QVPosition(), QVPosition());
    // The radius vector has length 3, but the start point (0, 2, 0) lies 2 from the centre, and 2
    // is what the last value shows.
    EXPECT_EQ(CurveText(circle),
              "2 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 0.0000000000000000 "
              "1.0000000000000000 2.0000000000000000");
    const CSimGeomParabolicCurve parabola(QVPosition(), QVPosition(), QVUnitVector(0, 0, 1), QVPosition(),
                                          QVPosition());
    // A parabola's text is its kind number alone, with none of the record's points or its
    // direction, so the geometry cannot be restored from it.
    EXPECT_EQ(CurveText(parabola), "4");
    EXPECT_EQ(parabola.IsType(4), 1);
    EXPECT_EQ(parabola.IsType(0), 0);

    // The ellipse text holds the normal before the semi-axis; the reader gives each back in place.
    const CSimGeomEllipticalCurve ellipse(QVPosition(1, 1, 1), QVVector(4, 0, 0), QVUnitVector(0, 0, 1), 0.5,
                                          QVPosition(), QVPosition(), QVPosition());
    const std::string text = CurveText(ellipse);
    QVPosition centre;
    QVVector semiAxis, normal;
    double ratio = 0.0;
    // The outputs are passed as centre, semi-axis, normal, while the text runs centre, normal,
    // semi-axis, ratio. Both vectors are checked below because swapping them would still parse.
    ASSERT_EQ(ReadEllipticalCurveText(text.c_str(), centre, semiAxis, normal, ratio), 1);
    EXPECT_TRUE(centre == QVPosition(1, 1, 1));
    EXPECT_TRUE(semiAxis == QVVector(4, 0, 0));
    EXPECT_TRUE(normal == QVVector(0, 0, 1));
    EXPECT_DOUBLE_EQ(ratio, 0.5);
}

TEST(SimGeomTextTest, ReadersAndKindCodes) {
    // A null text answers 0, the same number as the kind of a text that says no geometry, while a
    // text that exists but has no readable number answers -1.
    EXPECT_EQ(ReadSimGeomSurfaceKind(nullptr), 0);
    EXPECT_EQ(ReadSimGeomSurfaceKind(""), -1);
    EXPECT_EQ(ReadSimGeomSurfaceKind("abc 1"), -1);
    // The kind is returned as written: 100 is not reduced to 0, so a caller has to deal with the
    // route form itself.
    EXPECT_EQ(ReadSimGeomSurfaceKind("100"), 100);
    // Leading blanks are skipped and reading stops after the first number.
    EXPECT_EQ(ReadSimGeomCurveKind("  2 1.0"), 2);
    // A number too large for an int is refused as -1 instead of being wrapped or clamped to some
    // other kind.
    EXPECT_EQ(ReadSimGeomSurfaceKind("99999999999999999999"), -1);

    // A null text or one without the line's values is refused and touches nothing.
    QVPosition point(9, 9, 9);
    QVUnitVector direction(QVVector(1, 0, 0));
    EXPECT_EQ(ReadLinearCurveText(nullptr, point, direction), 0);
    // The text 0 is well formed but names no curve, so the line reader has to refuse it like a
    // null one.
    EXPECT_EQ(ReadLinearCurveText("0", point, direction), 0);
    EXPECT_TRUE(point == QVPosition(9, 9, 9));
    EXPECT_TRUE(direction == QVVector(1, 0, 0));

    // A cylinder's text reads back through the cone reader with half-angle 0.
    const CSimGeomCylindricalSurface cyl(QVPosition(1, 0, 0), QVVector(0, 0, 2), QVUnitVector(0, 1, 0), 1);
    const std::string text = SurfaceText(cyl, false);
    QVPosition axisPoint;
    double axis[3] = {0, 0, 0};
    // The start values 7 and 5 differ from the expected results, so the checks below can tell a
    // value that was written from one left alone.
    double radius = 0.0, half = 7.0;
    int flag = 5;
    // The cone reader accepts kind 2 because both kinds share one layout: point, axis, radius,
    // half-angle, flag. The radius vector (0, 0, 2) was written as its length and returns as the
    // number 2.
    ASSERT_EQ(ReadConicalSurfaceText(text.c_str(), axisPoint, axis, radius, half, flag), 1);
    EXPECT_DOUBLE_EQ(radius, 2.0);
    EXPECT_DOUBLE_EQ(half, 0.0);
    EXPECT_EQ(flag, 1);
    EXPECT_DOUBLE_EQ(axis[1], 1.0);
    // A final integer other than 1 reads as 0.
    double centreRadius = 0.0;
    QVPosition centre;
    // The route form 105 is accepted like 5. The flag still holds 1 from the cone read above, so
    // the 0 checked next proves that the reader wrote it.
    ASSERT_EQ(ReadSphericalSurfaceText("105 0 0 0 2.5 7", centre, centreRadius, flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_DOUBLE_EQ(centreRadius, 2.5);
}

TEST(SimGeomTextTest, OnlyAxisRecordsAnswerTheirAxis) {
    QVUnitVector dir(QVVector(9, 9, 9));
    QVPosition point(9, 9, 9);
    const CSimGeomRevolvedSurface revolved(QVUnitVector(0, 0, 1), QVPosition(1, 2, 3));
    // The revolved record does hold an axis, yet it answers 0 and leaves the outputs alone. A
    // caller must test the result before it uses the direction or the point.
    EXPECT_EQ(revolved.GetAxis(dir, point), 0);
    EXPECT_TRUE(point == QVPosition(9, 9, 9));
    const CSimGeomToroidalSurface torus(QVPosition(1, 2, 3), QVUnitVector(0, 0, 1), 5, 1, 1);
    EXPECT_EQ(torus.GetAxis(dir, point), 1);
    EXPECT_TRUE(point == QVPosition(1, 2, 3));
    EXPECT_TRUE(dir == QVVector(0, 0, 1));
}

TEST(SimGeomToleranceTest, FitToleranceIsCutUnlessForced) {
    ToleranceGuard guard;
    // The request is paired with a force flag. Unforced, 0.05 is cut to 0.01; forced, it stays
    // 0.05; 0.005 is under the cut and passes either way. The angular tolerance is a tenth of what
    // was kept, so 0.001, 0.005 and 0.0005.
    struct Case {
        double tolerance;
        int force;
        double fit, angular;
    } cases[] = {{0.05, 0, 0.01, 0.001}, {0.05, 1, 0.05, 0.005}, {0.005, 0, 0.005, 0.0005}};
    for (const Case& c : cases) {
        // The answer is 1 even when the tolerance was cut, so the return value does not tell a
        // caller that less than the request was set.
        EXPECT_EQ(SetSimGeomFitTolerance(c.tolerance, c.force), 1);
        EXPECT_DOUBLE_EQ(GetSimGeomFitTolerance(), c.fit);
        EXPECT_DOUBLE_EQ(GetSimGeomAngularTolerance(), c.angular);
    }
}

TEST(SimGeomToleranceTest, ComparisonsFollowTheMode) {
    ToleranceGuard guard;
    // Tolerance and mode are both set explicitly, since the bounds checked below are derived from
    // them and an earlier test may have left others.
    SetSimGeomFitTolerance(0.001, 0);
    SetSimGeomCompareMode(1);
    // In mode 1 lengths compare with the fit tolerance: the difference 0.0005 is within 0.001.
    EXPECT_EQ(SimGeomLengthsEqual(1.0005, 1.0), 1);
    // Signed values are compared, not magnitudes: 1 and -1 differ by 2.
    EXPECT_EQ(SimGeomLengthsEqual(1.0, -1.0), 0);
    // Angles use the angular tolerance, 0.0001 here, and the bound itself still counts as zero;
    // 0.00011 is just outside. The length test includes its bound in the same way.
    EXPECT_EQ(SimGeomIsZeroAngle(0.0001), 1);
    EXPECT_EQ(SimGeomIsZeroAngle(0.00011), 0);
    EXPECT_EQ(SimGeomIsZeroLength(0.001), 1);
    // A NaN is within no bound.
    EXPECT_EQ(SimGeomIsZeroLength(NAN), 0);
    EXPECT_EQ(SimGeomIsZeroAngle(NAN), 0);
    EXPECT_EQ(SimGeomLengthsEqual(NAN, 1.0), 0);
    EXPECT_EQ(SimGeomLengthsEqual(1.0, NAN), 0);
    EXPECT_EQ(SimGeomAnglesEqual(NAN, 1.0), 0);
    EXPECT_EQ(SimGeomLengthWithin(NAN, 1.0), 0);
    EXPECT_EQ(SimGeomLengthWithin(1.0, NAN), 0);
    // Mode 0 replaces the fit tolerances by a much tighter bound: 1.0005 no longer equals 1, and
    // 0.0001 is no longer a zero angle.
    SetSimGeomCompareMode(0);
    EXPECT_EQ(SimGeomIsZeroLength(NAN), 0);
    EXPECT_EQ(SimGeomLengthsEqual(NAN, 1.0), 0);
    EXPECT_EQ(SimGeomLengthsEqual(1.0005, 1.0), 0);
    EXPECT_EQ(SimGeomLengthsEqual(1.0, 1.0), 1);
    EXPECT_EQ(SimGeomIsZeroAngle(0.0001), 0);
    EXPECT_EQ(SimGeomIsZeroLength(2e-8), 0);
    // The bound test is the same in both modes.
    EXPECT_EQ(SimGeomLengthWithin(5e-9, 0), 1);
    // The first value may exceed the bound by a tiny slack: against a bound of 0, 5e-9 passes and
    // 2e-8 does not.
    EXPECT_EQ(SimGeomLengthWithin(2e-8, 0), 0);
    EXPECT_EQ(SimGeomLengthWithin(0.5, 0.5), 1);
}

TEST(SimGeomCacheTest, EntriesAreStoredFetchedAndDeleted) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    // Faces and edges are handed over as plain entities, so the cache functions cannot tell from
    // the type which one they got.
    const MILEntity face(prism.sides[0]);
    const MILEntity edge(prism.bottomEdges[0]);
    // A face without an entry gives null, not an empty text, which is why the pointer is checked
    // and Take is not used.
    EXPECT_EQ(GetFaceSimGeomText(face), nullptr);
    SetFaceSimGeomText("1 0 0 0 0 0 1", face);
    // A second store on the same face does not replace the first: the fetch below still returns
    // the plane's text. To change an entry, delete it before storing again.
    SetFaceSimGeomText("5 0 0 0 1 1", face);
    SetEdgeSimGeomText("0", edge);
    // The fetched text belongs to the caller, who frees it with delete[]; Take does that here.
    EXPECT_EQ(Take(GetFaceSimGeomText(face)), "1 0 0 0 0 0 1");
    EXPECT_EQ(Take(GetEdgeSimGeomText(edge)), "0");
    // The face's entries and the edge's live under different definitions.
    EXPECT_EQ(GetEdgeSimGeomText(face), nullptr);

    // Released definitions are found again by name, with the entries stored before.
    ReleaseSimGeomCacheAttribDefs();
    // The getter hands out what is held now and creates nothing, so it answers null after a
    // release. The fetch on the next line does look the definitions up again.
    EXPECT_EQ(GetSimGeomCurveAttribDef(), nullptr);
    EXPECT_EQ(Take(GetFaceSimGeomText(face)), "1 0 0 0 0 0 1");

    // Two texts were stored on this face, yet one delete leaves nothing to fetch, and the second
    // delete answers 0 because no entry is left.
    EXPECT_EQ(DeleteFaceSimGeomText(face), 1);
    EXPECT_EQ(GetFaceSimGeomText(face), nullptr);
    EXPECT_EQ(DeleteFaceSimGeomText(face), 0);
    // A tag that names no entity is answered with 0, and the store on the next line has to return
    // quietly as well.
    EXPECT_EQ(DeleteFaceSimGeomText(MILEntity(987654321)), 0);
    SetFaceSimGeomText("1 0 0 0 0 0 1", MILEntity(987654321));

    // Clearing the body removes every face and edge entry.
    SetFaceSimGeomText("0", MILEntity(prism.cap0));
    // The cap has a fresh entry and the edge still has the one from the start, so a single clear
    // is seen to cover both faces and edges.
    ClearBodySimGeomCache(MILBody(prism.body));
    EXPECT_EQ(GetFaceSimGeomText(MILEntity(prism.cap0)), nullptr);
    EXPECT_EQ(GetEdgeSimGeomText(edge), nullptr);
}

// Preparing a body makes both definitions, once: a second preparation keeps the same objects, and
// definitions released in between come back under the same kernel definitions.
TEST(SimGeomCacheTest, PreparingABodyMakesBothDefinitionsOnce) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    // An earlier test may have left definitions behind. Releasing them first makes sure that the
    // preparation below is what creates the objects.
    ReleaseSimGeomCacheAttribDefs();
    ASSERT_EQ(GetSimGeomCurveAttribDef(), nullptr);
    ASSERT_EQ(GetSimGeomSurfaceAttribDef(), nullptr);
    PrepareSimGeomAttribDefs(MILBody(prism.body));
    MDLAttribDef* curve = GetSimGeomCurveAttribDef();
    MDLAttribDef* surface = GetSimGeomSurfaceAttribDef();
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(surface, nullptr);
    // The tags are copied now because the release further down gives up the objects behind these
    // two pointers. After it only the numbers are compared.
    const int curveTag = curve->GetTag();
    const int surfaceTag = surface->GetTag();
    EXPECT_NE(curveTag, 0);
    EXPECT_NE(surfaceTag, curveTag);
    PrepareSimGeomAttribDefs(MILBody(prism.body));
    // Pointer equality shows that the second preparation reused the held objects; matching tags
    // alone would not rule out new objects around the same kernel definitions.
    EXPECT_EQ(GetSimGeomCurveAttribDef(), curve);
    EXPECT_EQ(GetSimGeomSurfaceAttribDef(), surface);
    ReleaseSimGeomCacheAttribDefs();
    // A null body is enough to bring the definitions back, so they do not depend on the body
    // passed in. The tags match the earlier ones because the kernel kept its definitions through
    // the release.
    PrepareSimGeomAttribDefs(MILBody(0));
    ASSERT_NE(GetSimGeomCurveAttribDef(), nullptr);
    EXPECT_EQ(GetSimGeomCurveAttribDef()->GetTag(), curveTag);
    EXPECT_EQ(GetSimGeomSurfaceAttribDef()->GetTag(), surfaceTag);
}

// An entry without text is no cached answer: a fetch sees nothing and a delete answers 0 and
// leaves the attribute where it is.
TEST(SimGeomCacheTest, AnEntryWithoutTextIsNeitherFetchedNorDeleted) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    const MILEntity face(prism.sides[1]);
    // The definition must exist before its tag can be read; without this call the getter on the
    // next line could return null.
    EnsureSimGeomAttribDefs();
    const int definition = GetSimGeomSurfaceAttribDef()->GetTag();
    PK_ATTRIB_t attrib = PK_ENTITY_null;
    // The attribute is created directly through the kernel, since the cache's own store function
    // would give it a text.
    ASSERT_EQ(PK_ATTRIB_create_empty(face.GetTag(), definition, &attrib), PK_ERROR_no_errors);
    EXPECT_EQ(GetFaceSimGeomText(face), nullptr);
    // Answering 0 goes with leaving the attribute in place; the count of 1 asked from the kernel
    // below confirms it.
    EXPECT_EQ(DeleteFaceSimGeomText(face), 0);
    int n = 0;
    PK_ATTRIB_t* attribs = nullptr;
    ASSERT_EQ(PK_ENTITY_ask_attribs(face.GetTag(), definition, &n, &attribs), PK_ERROR_no_errors);
    // The array was allocated by the kernel and goes back through the kernel's own free function.
    // The count is a separate variable and stays valid.
    PK_MEMORY_free(attribs);
    EXPECT_EQ(n, 1);
    // Clearing a body without entries changes nothing either.
    const miltest::Prism other = miltest::MakeBlockPrism();
    ClearBodySimGeomCache(MILBody(other.body));
    EXPECT_EQ(GetFaceSimGeomText(MILEntity(other.sides[0])), nullptr);
}

TEST(SimGeomCacheTest, DefinitionsOfAStoppedSessionAreMadeAgain) {
    const miltest::Prism before = miltest::MakeBlockPrism();
    // Storing an entry makes the cache hold definitions of the running session, which is the stale
    // state the rest of the test needs.
    SetFaceSimGeomText("0", MILEntity(before.sides[0]));
    ASSERT_NE(GetSimGeomSurfaceAttribDef(), nullptr);
    // A new kernel session knows none of the definitions made in the old one.
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    // The session's parts are deleted before it is stopped, and the kernel's array is freed while
    // its session is still running.
    if (n > 0) PK_ENTITY_delete(n, parts);
    PK_MEMORY_free(parts);
    ASSERT_EQ(PK_SESSION_stop(), PK_ERROR_no_errors);
    // The cache's static objects outlive the stopped session, while the tags in them mean nothing
    // to the new one.
    miltest::StartKernel();
    const miltest::Prism after = miltest::MakeBlockPrism();
    // This store has to notice that the held definitions are stale and make new ones. Using the
    // old tags would attach the text to nothing, and the fetch below would not return it.
    SetFaceSimGeomText("5 0 0 0 1 1", MILEntity(after.sides[0]));
    EXPECT_EQ(Take(GetFaceSimGeomText(MILEntity(after.sides[0]))), "5 0 0 0 1 1");
}

TEST(SimGeomPointFitTest, LinesAndCircles) {
    QVPosition line[20];
    // Twenty samples along the direction (1, 0, 0.5), evenly spaced.
    for (int i = 0; i < 20; ++i) line[i] = QVPosition(1.0 + i, 2.0, 0.5 * i);
    QVPosition point;
    QVUnitVector direction;
    ASSERT_EQ(FitLineToPoints(line, 20, point, direction), 1);
    // The fit does not start from the end points: for 20 points it takes the samples at 6 and 13,
    // one third and two thirds of the count rounded down, and gives the first of them as the
    // line's point.
    EXPECT_TRUE(point == line[6]);
    EXPECT_TRUE(direction == normalise(line[13] - line[6]));
    // The last point is not tested.
    QVPosition bent[20];
    for (int i = 0; i < 20; ++i) bent[i] = line[i];
    bent[19] = QVPosition(0, 50, 0);
    EXPECT_EQ(FitLineToPoints(bent, 20, point, direction), 1);
    // Index 18 is the last sample that counts. Moving it far off the line makes the fit fail,
    // where the same move at index 19 went unnoticed.
    bent[18] = QVPosition(0, 50, 0);
    EXPECT_EQ(FitLineToPoints(bent, 20, point, direction), 0);
    // Two points only 0.00005 apart are too close to give a direction.
    const QVPosition close[2] = {QVPosition(), QVPosition(0.00005, 0, 0)};
    EXPECT_EQ(FitLineToPoints(close, 2, point, direction), 0);

    // A closed circle: the first and last samples coincide.
    QVPosition circle[20];
    for (int i = 0; i < 20; ++i) {
        // Dividing by 19 and not 20 makes the last angle a full turn, so sample 19 falls on sample
        // 0. A fit that used those two as separate points would have no chord between them.
        const double t = 2.0 * M_PI * i / 19.0;
        circle[i] = QVPosition(5.0 + 3.0 * std::cos(t), -1.0 + 3.0 * std::sin(t), 2.0);
    }
    EXPECT_EQ(FitLineToPoints(circle, 20, point, direction), 0);
    QVPosition centre;
    QVVector radiusVector;
    QVUnitVector normal;
    ASSERT_EQ(FitCircleToPoints(circle, 20, centre, radiusVector, normal), 1);
    EXPECT_NEAR(centre.distance(QVPosition(5, -1, 2)), 0.0, 1e-9);
    // The radius vector runs from the centre to the first sample, so it carries the start of the
    // arc as well as the radius.
    EXPECT_TRUE(radiusVector == circle[0] - centre);
    // The normal may point either way along z, as it depends on the order of the points used. That
    // is why the sign is dropped.
    EXPECT_EQ(std::abs(parallel(normal, QVVector(0, 0, 1))), 1);

    QVPosition huge[20];
    for (int i = 0; i < 20; ++i) {
        // These samples are clearly not straight: the arc spans 0.019 radians at radius 2e6, so
        // its middle stands about 90 off the chord. The circle fit still refuses a radius this
        // large.
        const double t = 0.001 * i;
        huge[i] = QVPosition(2e6 * std::cos(t), 2e6 * std::sin(t), 0);
    }
    EXPECT_EQ(FitCircleToPoints(huge, 20, centre, radiusVector, normal), 0);

    // Collinear or coincident points span neither a circle nor a plane.
    const QVPosition three[3] = {QVPosition(), QVPosition(1, 1, 1), QVPosition(2, 2, 2)};
    EXPECT_EQ(FitCircleToPoints(three, 3, centre, radiusVector, normal), 0);
    QVPosition planePoint(7, 7, 7);
    EXPECT_EQ(FitPlaneToPoints(three, 3, planePoint, normal), 0);
    EXPECT_TRUE(planePoint == QVPosition(7, 7, 7));
    const QVPosition same[4] = {QVPosition(1, 2, 3), QVPosition(1, 2, 3), QVPosition(1, 2, 3), QVPosition(1, 2, 3)};
    EXPECT_EQ(FitPlaneToPoints(same, 4, planePoint, normal), 0);
    // A count below three is refused before any plane can be formed.
    EXPECT_EQ(FitPlaneToPoints(three, 2, planePoint, normal), 0);
    // A tilted square with its centre: the plane through point 0 with the square's normal.
    const QVPosition square[5] = {QVPosition(0, 0, 0), QVPosition(2, 0, 2), QVPosition(2, 3, 2), QVPosition(0, 3, 0),
                                  QVPosition(1, 1.5, 1)};
    ASSERT_EQ(FitPlaneToPoints(square, 5, planePoint, normal), 1);
    EXPECT_TRUE(planePoint == square[0]);
    EXPECT_EQ(std::abs(parallel(normal, QVVector(1, 0, -1))), 1);
    // Raising the fourth corner by 0.1 in z puts it about 0.07 away from the plane x = z of the
    // other three, far more than the fit accepts.
    const QVPosition bentSquare[4] = {square[0], square[1], square[2], QVPosition(0, 3, 0.1)};
    EXPECT_EQ(FitPlaneToPoints(bentSquare, 4, planePoint, normal), 0);

    QVPosition untouched(4, 4, 4);
    // The two directions are opposite and so parallel. No single closest point exists, and the
    // function answers 0 without writing the output.
    EXPECT_EQ(ClosestPointOnSecondLine(QVPosition(), QVPosition(0, 1, 0), QVVector(1, 0, 0), QVVector(-1, 0, 0),
                                       untouched),
              0);
    EXPECT_TRUE(untouched == QVPosition(4, 4, 4));
}

TEST(SimGeomPointFitTest, EdgeCurveBuilderTypesLinesAndArcs) {
    // Other tests change the global tolerance, so it is set before the builder uses it.
    SetSimGeomFitTolerance(0.001, 0);
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    CSimGeomCurve* record = nullptr;
    // The lateral edge at the first profile point is a line along y.
    EXPECT_EQ(BuildSimGeomCurve(MILEdge(prism.lateralEdges[0]), 1, &record), 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), 1);
    delete record;
    // The fillet's bottom edge is a quarter circle of radius 2 about (8, 0, 8).
    EXPECT_EQ(BuildSimGeomCurve(MILEdge(prism.bottomEdges[2]), 1, &record), 2);
    // The cast checks that the record matches the returned code; the ASSERT stops before GetParams
    // would be called through a null pointer.
    auto* arc = dynamic_cast<CSimGeomCircularCurve*>(record);
    ASSERT_NE(arc, nullptr);
    QVPosition centre, start, end, middle;
    QVVector radiusVector;
    QVUnitVector normal;
    arc->GetParams(centre, radiusVector, normal, start, end, middle);
    EXPECT_NEAR(centre.distance(QVPosition(8, 0, 8)), 0.0, 1e-6);
    EXPECT_NEAR(radiusVector.len(), 2.0, 1e-6);
    // The start (10, 0, 8) is the centre (8, 0, 8) plus the radius 2 along x, so the record keeps
    // the edge's own start as well as its circle.
    EXPECT_TRUE(start == QVPosition(10, 0, 8));
    delete record;
    // Any other mode only classifies.
    CSimGeomParabolicCurve dummy(QVPosition(), QVPosition(), QVUnitVector(0, 0, 1), QVPosition(), QVPosition());
    record = &dummy;
    EXPECT_EQ(BuildSimGeomCurve(MILEdge(prism.bottomEdges[2]), 0, &record), 2);
    EXPECT_EQ(record, nullptr);
    // A tag that names no edge answers 0, the same code as an edge whose curve cannot be typed.
    EXPECT_EQ(BuildSimGeomCurve(MILEdge(987654321), 1, &record), 0);
}

TEST(SimGeomPointFitTest, AnEdgeWithoutACurveIsNotFittedAndNoFailureIsReported) {
    // A tolerant edge of the sample part: its ends come from its fin, but it has no curve of its own
    // to evaluate, so neither the builder nor the co-edge's curve kind fits it.
    const int body = mdltest::ReceiveBody("xt/rci_std.x_t");
    const int tag = mdltest::FirstOf(mdltest::EdgesOf(body), [](int e) { return mdltest::EdgeCurveClass(e) == 0; });
    // FirstOf answers 0 when no edge matches, so this stops the test if the sample part holds no
    // such edge.
    ASSERT_NE(tag, 0);
    // The ends of the edge can be had, so the refusals below come from the missing curve and not
    // from an unusable edge.
    ASSERT_EQ(MILEdge(tag).GetStartEndParamsPos(nullptr, nullptr, nullptr, nullptr).GetStatus(), MIL_OK);
    SetSimGeomFitTolerance(0.001, 0);
    // The recorder must exist before the calls it watches. The last check then shows that none of
    // them reported a failure: an edge without a curve is an ordinary answer here.
    const mdltest::FailureRecorder recorder;
    CSimGeomCurve* record = nullptr;
    EXPECT_EQ(BuildSimGeomCurve(MILEdge(tag), 1, &record), 0);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(QVCoEdge(mdltest::FinsOf(tag).at(0)).GetSimpleCurveKind(nullptr, nullptr), MIL_CURVE_OTHER);
    // Nor has it a curve type or line parameters.
    int type = MIL_CURVE_LINE;
    EXPECT_EQ(MILEdge(tag).GetCurveType(type, 1).GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_EQ(type, MIL_CURVE_OTHER);
    QVPosition point;
    QVVector direction;
    EXPECT_NE(MILEdge(tag).GetLineParams(point, direction).GetStatus(), MIL_OK);
    EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
}

TEST(SimGeomRootsTest, QuadraticAndCubicRoots) {
    // The solvers write into the caller's array and return how many slots are valid; slots past
    // that count are not to be read.
    double roots[5];
    struct Quadratic {
        // Coefficients run from the constant upwards: {2, -3, 1} is x^2 - 3x + 2, whose roots are
        // returned larger first, 2 and then 1.
        double c[3];
        int n;
        double r0, r1;
    } quadratics[] = {{{2, -3, 1}, 2, 2, 1},     {{1, -2, 1}, 1, 1, 0},     {{1.0005, -2, 1}, 1, 1, 0},
                      {{2, 0, 1}, 0, 0, 0},      {{1.002, -2, 1}, 0, 0, 0}};
    // The tolerant solver treats a slightly negative discriminant as zero. For {1.0005, -2, 1} it
    // is 4 - 4.002 = -0.002 and gives the single root 1; for {1.002, -2, 1} it is -0.008 and gives
    // none.
    for (const Quadratic& q : quadratics) {
        ASSERT_EQ(SolveQuadraticTolerant(q.c, roots), q.n) << q.c[0];
        if (q.n > 0) {
            EXPECT_NEAR(roots[0], q.r0, 1e-12);
        }
        if (q.n > 1) {
            EXPECT_NEAR(roots[1], q.r1, 1e-12);
        }
    }
    // This is (x - 1)(x - 2)(x - 3), with the roots again expected in descending order.
    const double three[4] = {-6, 11, -6, 1};
    ASSERT_EQ(SolveCubicTolerant(three, roots), 3);
    EXPECT_NEAR(roots[0], 3, 1e-9);
    EXPECT_NEAR(roots[1], 2, 1e-9);
    EXPECT_NEAR(roots[2], 1, 1e-9);
    const double zero[4] = {0, 0, 0, 1};
    // A triple root is reported once, not three times.
    ASSERT_EQ(SolveCubicTolerant(zero, roots), 1);
    EXPECT_NEAR(roots[0], 0, 1e-12);
    // A double root puts the pair first.
    const double doubled[4] = {-2, 5, -4, 1};
    const int n = SolveCubicTolerant(doubled, roots);
    ASSERT_GE(n, 3);
    // The bound is wider than for distinct roots because rounding in the coefficients moves a
    // double root much further than a simple one.
    EXPECT_NEAR(roots[0], 2, 1e-6);
    EXPECT_NEAR(roots[1], 1, 1e-6);
    EXPECT_DOUBLE_EQ(CubeRoot(27), 3);
    // A negative argument has a real cube root, which a plain power with exponent 1/3 would turn
    // into NaN.
    EXPECT_DOUBLE_EQ(CubeRoot(-8), -2);
    // The bound is exclusive and applies to the magnitude: 0.001 is not near zero, -0.000999 is.
    EXPECT_EQ(IsNearZeroE3(0.001), 0);
    EXPECT_EQ(IsNearZeroE3(-0.000999), 1);
}

// Texts come from attributes of part files: whatever is not exactly a text of the reader's kind is
// refused, and the outputs keep what the caller put there.
TEST(SimGeomTextTest, MalformedTextsAreRefusedAndTouchNothing) {
    struct Case {
        const char* why;
        // Two rows guard number conversion. 4294967297 is 2^32 + 1 and would become the plane's
        // kind 1 if cut to 32 bits; 1e999 overflows a double to infinity.
        const char* text;
    } planes[] = {
        {"no values", "1"},
        {"short", "1 0 0 0 0 0"},
        {"letters among the values", "1 0 0 0 0 x 1"},
        {"trailing garbage", "1 0 0 0 0 0 1 junk"},
        {"one value too many", "1 0 0 0 0 0 1 5"},
        {"not a number", "1 0 0 nan 0 0 1"},
        {"infinite", "1 0 0 0 0 0 inf"},
        {"another kind", "7 0 0 0 0 0 1"},
        {"unknown kind", "9 0 0 0 0 0 1"},
        {"no kind", "abc"},
        {"kind beyond an int", "4294967297 0 0 0 0 0 1"},
        {"real beyond a double", "1 0 0 1e999 0 0 1"},
        {"empty", ""},
    };
    for (const Case& c : planes) {
        // Outputs are created anew in each round with values that appear in none of the texts, so
        // one partial write cannot hide behind an earlier one.
        QVPosition point(9, 9, 9);
        QVUnitVector normal(QVVector(1, 0, 0));
        EXPECT_EQ(ReadPlanarSurfaceText(c.text, point, normal), 0) << c.why;
        EXPECT_TRUE(point == QVPosition(9, 9, 9)) << c.why;
        EXPECT_TRUE(normal == QVVector(1, 0, 0)) << c.why;
    }
    // Trailing white space and any white space between the values are accepted; so is the route.
    QVPosition point;
    QVUnitVector normal;
    // The kind 101 is read as a plane, and tab, newline, double and trailing blanks all count as
    // separators.
    EXPECT_EQ(ReadPlanarSurfaceText("101\t1 2  3\n0 0 1  ", point, normal), 1);
    EXPECT_TRUE(point == QVPosition(1, 2, 3));

    // Every reader refuses a text one value short of its kind and one of another kind.
    QVPosition p(9, 9, 9);
    QVUnitVector u(QVVector(1, 0, 0));
    // Each output starts with its own value, so a partial write, or one into the wrong argument,
    // shows up in the checks at the end.
    QVVector a(5, 5, 5), b(6, 6, 6);
    double axis[3] = {4, 4, 4};
    double x = 3.0, y = 2.0;
    int flag = 7;
    // A line needs six values after its kind and gets five. The next call has the right number of
    // values but the circle's kind.
    EXPECT_EQ(ReadLinearCurveText("1 0 0 0 0 0", p, u), 0);
    EXPECT_EQ(ReadLinearCurveText("2 0 0 0 0 0 1", p, u), 0);
    EXPECT_EQ(ReadCircularCurveText("2 0 0 0 0 0 1", p, a, x), 0);
    // An ellipse needs ten values: centre, normal, semi-axis and ratio. Here the ratio is missing.
    EXPECT_EQ(ReadEllipticalCurveText("3 0 0 0 0 0 1 1 0 0", p, a, b, x), 0);
    EXPECT_EQ(ReadConicalSurfaceText("3 0 0 0 0 0 1 2 0.5", p, axis, x, y, flag), 0);
    // A torus text has the same count and order of numbers as a cone text, so the kind alone tells
    // them apart and must be checked.
    EXPECT_EQ(ReadConicalSurfaceText("4 0 0 0 0 0 1 2 0.5 1", p, axis, x, y, flag), 0);
    // The flag has to be a whole number. Reading 1.5 as 1 would leave .5 behind as garbage, so the
    // text is refused.
    EXPECT_EQ(ReadConicalSurfaceText("3 0 0 0 0 0 1 2 0.5 1.5", p, axis, x, y, flag), 0);
    EXPECT_EQ(ReadToroidalSurfaceText("4 0 0 0 0 0 1 5 1", p, axis, x, y, flag), 0);
    EXPECT_EQ(ReadSphericalSurfaceText("5 0 0 0 2", p, x, flag), 0);
    EXPECT_EQ(ReadExtrudeSurfaceText("6 0 0 1", u, x), 0);
    EXPECT_EQ(ReadRevolvedSurfaceText("7 0 0 0 0 0", p, u), 0);
    // A plane and a revolved surface both carry a point and a direction; again the kind is the
    // sole difference.
    EXPECT_EQ(ReadRevolvedSurfaceText("1 0 0 0 0 0 1", p, u), 0);
    EXPECT_TRUE(p == QVPosition(9, 9, 9));
    EXPECT_TRUE(u == QVVector(1, 0, 0));
    EXPECT_TRUE(a == QVVector(5, 5, 5));
    EXPECT_TRUE(b == QVVector(6, 6, 6));
    // Exact comparison is right here, since an untouched value has gone through no arithmetic.
    EXPECT_EQ(axis[0], 4.0);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(flag, 7);
}

// A text read back and written again from the values read is the same text, byte for byte.
TEST(SimGeomTextTest, TextsReadBackByteForByte) {
    // -3/7 has no finite decimal form, so writing rounds it. The round trip holds if the value
    // read back rounds to the same digits again.
    const QVPosition c(1.25, -3.0 / 7.0, 1234.5678);
    const QVUnitVector d(1, 2, -2);
    // Both text forms take the same trip. The readers do not report which form they read, so the
    // flag is passed again for the second writing.
    for (bool route : {false, true}) {
        {
            const std::string text = SurfaceText(CSimGeomPlanarSurface(c, d), route);
            QVPosition p;
            QVUnitVector n;
            ASSERT_EQ(ReadPlanarSurfaceText(text.c_str(), p, n), 1);
            EXPECT_EQ(SurfaceText(CSimGeomPlanarSurface(p, n), route), text);
        }
        {
            const double s = std::sin(0.3), k = std::cos(0.3);
            const std::string text =
                SurfaceText(CSimGeomConicalSurface(c, QVVector(0, 0, 2.0 / 3.0), d, s, k, 1), route);
            QVPosition p;
            double axis[3], radius = 0, half = 0;
            int flag = 0;
            ASSERT_EQ(ReadConicalSurfaceText(text.c_str(), p, axis, radius, half, flag), 1);
            // The reader returns the axis as three plain numbers. Making a unit vector from them
            // again must not shift any printed digit.
            const QVUnitVector a(QVVector(axis[0], axis[1], axis[2]));
            // The text holds the length of the radius vector and not its direction, so a vector
            // along x replaces the original one along z without changing the text.
            const QVVector r(radius, 0, 0);
            // The text carries the half-angle, so sine and cosine are recomputed from it, and the
            // angle derived from them has to print the same.
            EXPECT_EQ(SurfaceText(CSimGeomConicalSurface(p, r, a, std::sin(half), std::cos(half), flag), route),
                      text);
        }
        {
            const std::string text = SurfaceText(CSimGeomToroidalSurface(c, d, 6.5, 1.0 / 3.0, 1), route);
            QVPosition p;
            double axis[3], major = 0, minor = 0;
            int flag = 0;
            ASSERT_EQ(ReadToroidalSurfaceText(text.c_str(), p, axis, major, minor, flag), 1);
            const QVUnitVector a(QVVector(axis[0], axis[1], axis[2]));
            EXPECT_EQ(SurfaceText(CSimGeomToroidalSurface(p, a, major, minor, flag), route), text);
        }
        {
            const std::string text = SurfaceText(CSimGeomSphericalSurface(c, 2.0 / 3.0, 0), route);
            QVPosition p;
            double radius = 0;
            // The flag starts at 5 so that the 0 in the text is seen to be read.
            int flag = 5;
            ASSERT_EQ(ReadSphericalSurfaceText(text.c_str(), p, radius, flag), 1);
            EXPECT_EQ(SurfaceText(CSimGeomSphericalSurface(p, radius, flag), route), text);
        }
        {
            const std::string text = SurfaceText(CSimGeomExtrudeSurface(d, 0.1), route);
            QVUnitVector u;
            double half = 0;
            ASSERT_EQ(ReadExtrudeSurfaceText(text.c_str(), u, half), 1);
            EXPECT_EQ(SurfaceText(CSimGeomExtrudeSurface(u, half), route), text);
        }
        {
            const std::string text = SurfaceText(CSimGeomRevolvedSurface(d, c), route);
            QVPosition p;
            QVUnitVector u;
            ASSERT_EQ(ReadRevolvedSurfaceText(text.c_str(), p, u), 1);
            // The record's constructor takes the axis and then the point, while the reader returns
            // them the other way round, so the arguments are swapped here.
            EXPECT_EQ(SurfaceText(CSimGeomRevolvedSurface(u, p), route), text);
        }
    }
    {
        const std::string text = CurveText(CSimGeomLinearCurve(c, d, c, c, c));
        QVPosition p;
        QVUnitVector u;
        ASSERT_EQ(ReadLinearCurveText(text.c_str(), p, u), 1);
        // The line's text holds its point and direction alone; the remaining three positions do
        // not affect it and can be any values.
        EXPECT_EQ(CurveText(CSimGeomLinearCurve(p, u, c, c, c)), text);
    }
    {
        // The start is placed 0.7 from the centre because that distance is what the text stores as
        // the radius.
        const QVPosition start = c + QVVector(0, 0.7, 0);
        const std::string text = CurveText(CSimGeomCircularCurve(c, start - c, d, start, start, start));
        QVPosition p;
        QVVector n;
        double radius = 0;
        ASSERT_EQ(ReadCircularCurveText(text.c_str(), p, n, radius), 1);
        EXPECT_DOUBLE_EQ(radius, 0.7);
        EXPECT_TRUE(p == c);
    }
}

TEST(SimGeomPointFitTest, RepeatedAndDuplicatePointsAreRemoved) {
    const double tol = 0.01;
    // A, B and D are 1 or more apart, a hundred times the tolerance.
    const QVPosition A(0, 0, 0), B(1, 0, 0), D(1, 1, 0);
    // A2 and B2 lie 0.005 from A and B, half the tolerance, so each counts as the same point as
    // its partner.
    const QVPosition A2(0.005, 0, 0), B2(1, 0.005, 0);
    struct Case {
        const char* why;
        std::vector<QVPosition> in;
        // The two functions differ in reach: removing repeats looks at neighbours and at the
        // closing point, while removing duplicates compares points anywhere, so {A, B, A2, B2}
        // shrinks to {A, B}.
        bool duplicates;  // RemoveDuplicatePoints, else RemoveRepeatedPoints
        std::vector<QVPosition> out;
    } cases[] = {
        {"closing point near the first", {A, B, D, A2}, false, {A, B, D}},
        {"two equal points", {A, A}, false, {}},
        {"repeated neighbour", {A, A2, B, B2, D}, false, {A, B, D}},
        // A point exactly one tolerance from its predecessor is dropped; a closing point exactly one
        // tolerance from point 0 is kept.
        {"exactly one tolerance", {A, B, B + QVVector(0, tol, 0), QVPosition(0, tol, 0)}, false,
         {A, B, QVPosition(0, tol, 0)}},
        {"groups keep their first", {A, B, A2, B2}, true, {A, B}},
        {"no duplicates", {A, B, D}, true, {A, B, D}},
    };
    for (const Case& c : cases) {
        // The output has room for as many points as the input, since nothing may be dropped. The
        // filler value would expose a slot that was counted but not written.
        std::vector<QVPosition> out(c.in.size(), QVPosition(9, 9, 9));
        int count = -1;
        const int n = static_cast<int>(c.in.size());
        const int answer = c.duplicates ? RemoveDuplicatePoints(c.in.data(), n, out.data(), count, tol)
                                        : RemoveRepeatedPoints(c.in.data(), n, out.data(), count, tol);
        // An answer of 1 means the input was usable, not that points remain: two equal points
        // succeed with a count of 0.
        ASSERT_EQ(answer, 1) << c.why;
        // The sizes must match before the loop, which indexes both arrays up to the count.
        ASSERT_EQ(count, static_cast<int>(c.out.size())) << c.why;
        for (int i = 0; i < count; ++i) EXPECT_TRUE(out[i] == c.out[i]) << c.why << " point " << i;
    }
    QVPosition out[2];
    int count = -1;
    // A single point is refused, and the count is set to 0 even then, so a caller that loops over
    // it does nothing.
    EXPECT_EQ(RemoveRepeatedPoints(&A, 1, out, count, tol), 0);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(RemoveDuplicatePoints(nullptr, 2, out, count, tol), 0);
    EXPECT_EQ(count, 0);
    const QVPosition two[2] = {A, B};
    EXPECT_EQ(RemoveDuplicatePoints(two, 2, nullptr, count, tol), 0);
}

TEST(SimGeomPointFitTest, AxisFromTriplesOfCirclePoints) {
    // 30 points on the circle about the axis through (1, 2, 3) along z, radius 4, as the torus
    // fitter passes them: points i, i + 10 and i + 20 are spread around it.
    std::vector<QVPosition> triples(30);
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 3; ++k) {
            // The three points of a triple are 2 radians apart: for i = 0 the angles are 0.3, 2.3
            // and 4.3. The largest, for i = 9, is 6.1, still below a full turn, so no two points
            // coincide.
            const double t = 0.3 + 0.2 * i + 2.0 * k;
            triples[k * 10 + i] = QVPosition(1 + 4 * std::cos(t), 2 + 4 * std::sin(t), 3);
        }
    QVPosition axisPoint;
    QVVector radiusVector;
    QVUnitVector axis;
    // The test uses no return value, so success is judged from the outputs alone.
    FitAxisByPointTriples(triples.data(), 30, axisPoint, radiusVector, axis);
    EXPECT_EQ(std::abs(parallel(axis, QVVector(0, 0, 1))), 1);
    EXPECT_NEAR(axisPoint.distance(QVPosition(1, 2, 3)), 0.0, 1e-9);
    EXPECT_NEAR(radiusVector.len(), 4.0, 1e-9);

    // Too few points or a triple on one line: no division by zero, the outputs stay as they were.
    const QVPosition keepPoint(7, 7, 7);
    const QVVector keepRadius(1, 1, 1);
    const QVUnitVector keepAxis(QVVector(0, 1, 0));
    const QVPosition line[3] = {QVPosition(0, 0, 0), QVPosition(1, 0, 0), QVPosition(2, 0, 0)};
    // Counts 0 and 2 do not fill one triple. Count 3 fills exactly one, but its points lie on the
    // x axis and define no circle.
    for (int count : {0, 2, 3}) {
        // The outputs are reset in each round, so a change made for one count cannot be taken for
        // a result of the next.
        axisPoint = keepPoint;
        radiusVector = keepRadius;
        axis = keepAxis;
        FitAxisByPointTriples(line, count, axisPoint, radiusVector, axis);
        EXPECT_TRUE(axisPoint == keepPoint) << count;
        EXPECT_TRUE(radiusVector == keepRadius) << count;
        EXPECT_TRUE(axis == keepAxis) << count;
    }
    // With a null array the count of 30 must not be trusted; the function has to return before it
    // reads a point.
    FitAxisByPointTriples(nullptr, 30, axisPoint, radiusVector, axis);
    EXPECT_TRUE(axisPoint == keepPoint);
}

TEST(SimGeomRootsTest, ExactSolversDeterminantsAndZeroLeadingCoefficients) {
    double roots[5] = {};
    // The exact quadratic takes a near-zero discriminant for a double root.
    const double nearDouble[3] = {1.0000005, -2, 1};
    ASSERT_EQ(SolveQuadratic(nearDouble, roots), 1);
    EXPECT_NEAR(roots[0], 1.0, 1e-12);
    const double none[3] = {2, 0, 1};
    EXPECT_EQ(SolveQuadratic(none, roots), 0);
    const double two[3] = {2, -3, 1};
    ASSERT_EQ(SolveQuadratic(two, roots), 2);
    EXPECT_NEAR(roots[0], 2.0, 1e-12);
    EXPECT_NEAR(roots[1], 1.0, 1e-12);
    const double three[4] = {-6, 11, -6, 1};
    ASSERT_EQ(SolveCubic(three, roots), 3);
    EXPECT_NEAR(roots[0], 3, 1e-9);
    EXPECT_NEAR(roots[1], 2, 1e-9);
    EXPECT_NEAR(roots[2], 1, 1e-9);
    // x^3 - 1 has one real root; its two complex roots are neither counted nor written.
    const double one[4] = {-1, 0, 0, 1};
    ASSERT_EQ(SolveCubic(one, roots), 1);
    EXPECT_NEAR(roots[0], 1, 1e-12);
    // This is (x - 1)^3, and like the tolerant solver the exact one reports a triple root once.
    const double triple[4] = {-1, 3, -3, 1};
    ASSERT_EQ(SolveCubic(triple, roots), 1);
    EXPECT_NEAR(roots[0], 1, 1e-12);

    // A zero leading coefficient leaves the equation of lower degree: finite roots, never NaN.
    struct Degenerate {
        const char* why;
        // The order is again from the constant upwards, so the last entry, 0 in each row, is the
        // one a cubic formula would divide by.
        double c[4];
        int n;
        double r0;
    } degenerate[] = {
        {"cubic that is a quadratic", {2, -3, 1, 0}, 2, 2.0},
        {"cubic that is linear", {-4, 2, 0, 0}, 1, 2.0},
        {"constant", {3, 0, 0, 0}, 0, 0.0},
    };
    for (const Degenerate& d : degenerate) {
        // Both solvers must agree on the same rows, so the handling of lower degrees has to exist
        // in each.
        for (int tolerant = 0; tolerant < 2; ++tolerant) {
            const int n = tolerant ? SolveCubicTolerant(d.c, roots) : SolveCubic(d.c, roots);
            ASSERT_EQ(n, d.n) << d.why << (tolerant ? " tolerant" : "");
            if (n > 0) {
                EXPECT_NEAR(roots[0], d.r0, 1e-12) << d.why;
            }
            for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(roots[i])) << d.why;
        }
        for (int tolerant = 0; tolerant < 2; ++tolerant) {
            // Skipping the constant turns the last three numbers into a quadratic whose leading
            // coefficient is also 0: -3 + x, the constant 2, and all zeros. The count is left open
            // here; whatever is returned must be finite.
            const int n = tolerant ? SolveQuadraticTolerant(d.c + 1, roots) : SolveQuadratic(d.c + 1, roots);
            for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(roots[i])) << d.why;
        }
    }
    // -3 + 1.5x = 0 gives x = 2.
    const double linear[3] = {-3, 1.5, 0};
    ASSERT_EQ(SolveQuadratic(linear, roots), 1);
    EXPECT_DOUBLE_EQ(roots[0], 2.0);
    ASSERT_EQ(SolveQuadraticTolerant(linear, roots), 1);
    EXPECT_DOUBLE_EQ(roots[0], 2.0);

    // Determinants.
    const double m2[4] = {3, 1, 4, 2};
    EXPECT_DOUBLE_EQ(Determinant2x2(m2), 2.0);
    // Expanding the first row gives 2(3*2 - 2*1) + 1(1*1 - 3*1) = 8 - 2 = 6.
    const double m3[9] = {2, 0, 1, 1, 3, 2, 1, 1, 2};
    EXPECT_DOUBLE_EQ(Determinant3x3(m3), 6.0);
    // The leading entry is 0, so elimination needs a row exchange before it can divide, and that
    // exchange has to flip the sign to give -1.
    const double r0[2] = {0, 1}, r1[2] = {1, 0};
    const double* swap[2] = {r0, r1};
    EXPECT_DOUBLE_EQ(DeterminantNxN(swap, 2), -1.0);
    // The same numbers as m3, passed as separate rows, so the general routine is checked against
    // the fixed 3x3 one.
    const double a0[3] = {2, 0, 1}, a1[3] = {1, 3, 2}, a2[3] = {1, 1, 2};
    const double* rows3[3] = {a0, a1, a2};
    EXPECT_NEAR(DeterminantNxN(rows3, 3), Determinant3x3(m3), 1e-12);
    const double z0[3] = {0, 1, 2}, z1[3] = {0, 3, 4}, z2[3] = {0, 5, 7};
    const double* zeroColumn[3] = {z0, z1, z2};
    // A first column of zeros leaves no pivot at all, and the answer must be exactly 0, not a NaN
    // from a division.
    EXPECT_EQ(DeterminantNxN(zeroColumn, 3), 0.0);
    // Rows are read, never changed.
    EXPECT_EQ(r0[0], 0.0);
    EXPECT_EQ(DeterminantNxN(nullptr, 3), 0.0);
    // A null row is answered with 0, like a null table. A caller cannot tell this from a singular
    // matrix.
    const double* withNull[2] = {r0, nullptr};
    EXPECT_EQ(DeterminantNxN(withNull, 2), 0.0);
    EXPECT_EQ(IsNearZeroE6(1e-6), 0);
    EXPECT_EQ(IsNearZeroE30(-1e-31), 1);
}

namespace {

// The co-edge's curve kind as a fit made now gives it, with the circle's centre and radius vector.
struct DirectKind {
    // The kind starts as neither line nor circle; the centre and radius vector have a meaning just
    // when it ends as a circle.
    int kind = MIL_CURVE_OTHER;
    QVPosition centre;
    QVVector radiusVector;
};

// Bypasses the co-edge's kept answer by running the edge curve builder afresh, which makes it the
// reference for the tests below. It leaves the fit tolerance at 0.001.
DirectKind FitNow(int fin) {
    SetSimGeomFitTolerance(0.001, 0);
    CSimGeomCurve* record = nullptr;
    const int code = BuildSimGeomCurve(MILCoEdge(fin).GetEdge(), 1, &record);
    DirectKind out;
    out.kind = code == 1 ? MIL_CURVE_LINE : code == 2 ? MIL_CURVE_CIRCLE : MIL_CURVE_OTHER;
    // Casting a null record gives null, so an edge the builder could not type skips this block,
    // and deleting null afterwards does nothing.
    if (const auto* circle = dynamic_cast<const CSimGeomCircularCurve*>(record)) {
        QVPosition start, end, middle;
        QVUnitVector normal;
        // The values are copied into the result before the record is deleted, so the result does
        // not depend on the record's lifetime.
        circle->GetParams(out.centre, out.radiusVector, normal, start, end, middle);
    }
    delete record;
    return out;
}

// Every fin of the body answers, asked twice, what a fit made now gives; the number of circles.
int ExpectKindsAsFittedNow(int body) {
    int circles = 0;
    for (int edge : mdltest::EdgesOf(body))
        for (int fin : mdltest::FinsOf(edge)) {
            // The reference fit comes first and does not go through the co-edge, so it cannot
            // itself prepare the answer being checked.
            const DirectKind now = FitNow(fin);
            // The second question covers the kept answer: it must return the same kind, centre and
            // radius vector as the first.
            for (int ask = 0; ask < 2; ++ask) {
                QVPosition centre(7.0, 7.0, 7.0);
                QVVector radiusVector(7.0, 7.0, 7.0);
                EXPECT_EQ(QVCoEdge(fin).GetSimpleCurveKind(&centre, &radiusVector), now.kind) << "fin " << fin;
                if (now.kind != MIL_CURVE_CIRCLE) {
                    EXPECT_EQ(centre.distance(QVPosition(7.0, 7.0, 7.0)), 0.0);  // left as given
                    continue;
                }
                // Equality is exact, without a tolerance: a kept circle must be the one a new fit
                // gives now, not merely one close to it.
                EXPECT_EQ(centre.distance(now.centre), 0.0) << "fin " << fin;
                EXPECT_EQ((radiusVector - now.radiusVector).len(), 0.0) << "fin " << fin;
            }
            // Circles are counted per fin, so an edge shared by two faces adds two.
            circles += now.kind == MIL_CURVE_CIRCLE ? 1 : 0;
        }
    return circles;
}

// Changes the body in place under the same tag. The scale must not be 0, because its reciprocal is
// taken.
bool ScaleAboutOrigin(int body, double scale) {
    PK_TRANSF_sf_t sf{};
    for (int i = 0; i < 3; ++i) sf.matrix[i][i] = 1.0;
    // The last diagonal entry divides the coordinates, so it holds the reciprocal: for scale 3 it
    // is 1/3, and a point at 1 moves to 3.
    sf.matrix[3][3] = 1.0 / scale;
    PK_TRANSF_t transf = 0;
    // The transform is applied only if it was created; the second call is skipped otherwise and
    // the result is false.
    return PK_TRANSF_create(&sf, &transf) == PK_ERROR_no_errors &&
           PK_BODY_transform(body, transf, 1e-6, nullptr, nullptr, nullptr) == PK_ERROR_no_errors;
}

// The curve kind of a co-edge is kept between questions: it follows a change of the shapes that
// keeps every tag (the body scaled, at several sizes).
TEST(SimGeomCurveKindTest, KeptKindsFollowAChangeOfTheShapes) {
    for (const char* part : {"xt/nut.x_t", "xt/ring.x_t"}) {
        SCOPED_TRACE(part);
        mdltest::StartKernel();
        const int body = mdltest::ReceiveBody(part);
        ASSERT_NE(body, 0);
        // This first pass also fills the kept kinds at the original size. Without it, nothing
        // stale would exist for the scaling to expose.
        const int circles = ExpectKindsAsFittedNow(body);
        // Guards against an empty test: a part without circles would pass the comparisons without
        // checking a radius.
        EXPECT_GT(circles, 0);
        const int circle = mdltest::FirstOf(mdltest::EdgesOf(body), [](int e) {
            return FitNow(mdltest::FinsOf(e).at(0)).kind == MIL_CURVE_CIRCLE;
        });
        ASSERT_NE(circle, 0);
        const int fin = mdltest::FinsOf(circle).at(0);
        // The original radius is taken from a fresh fit before any scaling, as the measure for the
        // last check.
        const double radius = FitNow(fin).radiusVector.len();
        // The scalings add up: after 3.0 the body is three times its size, and the following 0.1
        // brings it to 0.3 of the original.
        for (const double scale : {3.0, 0.1}) {
            ASSERT_TRUE(ScaleAboutOrigin(body, scale));
            // Scaling evenly turns lines into lines and circles into circles, so the number of
            // circles must stay the same while the centres and radii change.
            EXPECT_EQ(ExpectKindsAsFittedNow(body), circles);
        }
        QVVector radiusVector;
        // The centre is not wanted and is passed as null, which must not stop the radius vector
        // from being filled in.
        ASSERT_EQ(QVCoEdge(fin).GetSimpleCurveKind(nullptr, &radiusVector), MIL_CURVE_CIRCLE);
        // The bound is scaled by the radius, so the check is equally strict for a small and a
        // large part.
        EXPECT_NEAR(radiusVector.len(), 0.3 * radius, 1e-9 * radius);
    }
}

}  // namespace
