// The milling parameterizer on milling features filled by hand from small parts: minimum fillet
// radii and the hooks of the feature getters, machining type and extrusion, the parameters of
// closed features, open slots with islands, reversal and the end-face relation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "FeatureModelFixtures.h"
#include "OcctPocketParts.h"
#include "ParameterizerFixtures.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/MillingParameterHooks.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/MillingParameterizerRegistration.h"
#include "parameterizers/UndercutWallSegment.h"
#include "pk/api/pk.h"

namespace {

// Keeps the order of the vector, so tests can write face and edge lists inline in braces; an empty
// vector gives an empty list.
AQVList<int> Tags(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

// A blend record as the chamfer and fillet recognizer leaves it: kind 1 constant, 2 variable
// (x, y, z, r per point), 3 vertex fillet, 4 chamfer; angle type 1 concave, 2 convex.
CMfgFilletFeature* Blend(int kind, int angleType, std::vector<double> values, int type = 1) {
    // The type argument goes straight into the record and is independent of kind, so a chamfer
    // case has to pass both kind 4 and type 2. In these cases concave constant radii are stored
    // negative, such as -2.0, and convex ones positive, while the parameterizer reports the
    // magnitude. The returned feature belongs to the caller.
    auto* blend = new CflFeature(type, 1, nullptr, paramtest::MakeBlendGeom(kind, angleType, values));
    auto* f = new CMfgFilletFeature;
    f->SetCflFeature(blend);
    return f;
}

// A list that owns its blends for the length of a test (the feature lists do not delete them).
struct Blends {
    // The same pointers sit in both members: owned deletes them and list merely borrows them. A
    // feature that was given the list must therefore not use it once this object is gone.
    std::vector<std::unique_ptr<CMfgFilletFeature>> owned;
    CMfgPtrList list;
    // Takes ownership of the raw pointers as they come from Blend, so a blend must not be passed
    // to two of these objects.
    Blends(std::initializer_list<CMfgFilletFeature*> items) {
        for (CMfgFilletFeature* f : items) {
            owned.emplace_back(f);
            list.AddTail(f);
        }
    }
};

// Sets the machining direction that GetDirection reads back. Closed features take their axis
// through SetTeeGrooveAxis instead.
void SetDirection(CMfgMillingFeature& f, double x, double y, double z) {
    const double d[3] = {x, y, z};
    f.SetAxis(d);
}

}  // namespace

// The side radius tells two empty answers apart: 0 for a sharp concave corner found among the
// walls, -1 for no usable side blend at all. The bottom and top radii have no such second value
// and fall back to 0.
TEST(MillingFilletRadii, SharpCornersAndTheSmallestMatchingBlend) {
    const paramtest::BlindPocketPart sharp = paramtest::MakeBlindPocket(false);
    const paramtest::BlindPocketPart rounded = paramtest::MakeBlindPocket(true);
    ASSERT_EQ(sharp.walls.size(), 4u);
    ASSERT_EQ(rounded.corners.size(), 4u);
    ASSERT_NE(sharp.floor, 0);
    ASSERT_NE(sharp.top, 0);

    struct Case {
        const char* what;
        const paramtest::BlindPocketPart* part;
        // Factories rather than ready objects, because Blends holds unique pointers and cannot be
        // copied into the table. Each call hands over a new object, which the loop wraps in a
        // unique_ptr.
        std::function<Blends*()> side, bottom, top;
        bool withEnds;  // the floor and the opening face take part in the corner tests
        // Worked values for the variable fillet: its points carry the radii 4.0, 1.5 and 2.0, so
        // the expected bottom radius is 1.5. In the same case the side blends 0.0 and -3.0 give
        // 3.0, as the zero is not allowed to win as the smallest.
        double expectedSide, expectedBottom, expectedTop;
    } cases[] = {
        {"sharp pocket: concave walls and floor, convex opening give 0 whatever the blends", &sharp,
         [] { return new Blends{Blend(1, 1, {-2.0, 0})}; }, [] { return new Blends{Blend(1, 1, {-1.0, 0})}; },
         [] { return new Blends{Blend(1, 2, {1.0, 0})}; }, true, 0.0, 0.0, 0.0},
        {"rounded corners: the smallest concave radius", &rounded,
         [] { return new Blends{Blend(1, 1, {-2.0, 0}), Blend(1, 1, {-0.5, 0})}; },
         [] { return new Blends{}; }, [] { return new Blends{}; }, false, 0.5, 0.0, 0.0},
        {"no side fillets at all: -1", &rounded, [] { return new Blends{}; }, [] { return new Blends{}; },
         [] { return new Blends{}; }, false, -1.0, 0.0, 0.0},
        {"a zero radius counts as nothing taken; a variable fillet gives its smallest point radius", &rounded,
         [] { return new Blends{Blend(1, 1, {0.0, 0}), Blend(1, 1, {-3.0, 0})}; },
         [] { return new Blends{Blend(2, 1, {0, 0, 0, 4.0, 1, 0, 0, 1.5, 2, 0, 0, 2.0})}; },
         [] { return new Blends{Blend(3, 2, {2.5})}; }, false, 3.0, 1.5, 2.5},
        {"chamfers and blends of the other convexity are passed over", &rounded,
         [] { return new Blends{Blend(4, 1, {1.0, 0.7, 0.7}, 2), Blend(1, 1, {-4.0, 0})}; },
         [] { return new Blends{Blend(1, 2, {0.2, 0}), Blend(1, 1, {-1.0, 0})}; },
         [] { return new Blends{Blend(1, 1, {-0.1, 0}), Blend(1, 2, {0.8, 0})}; }, false, 4.0, 1.0, 0.8},
    };
    CMfgMillingFeatureParameterizer p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMfgPocketFeature f;
        f.SetCSFs(Tags(c.part->walls));
        f.SetSFFs(Tags(c.part->corners));
        // With the floor and opening face left out, no sharp edge towards them can force a 0, and
        // the bottom and top results come from the blend lists alone.
        if (c.withEnds) {
            f.SetCEFs(Tags({c.part->floor}));
            f.SetSEFs(Tags({c.part->top}));
        }
        std::unique_ptr<Blends> side(c.side()), bottom(c.bottom()), top(c.top());
        f.SetSideFilletFeatures(side->list);
        f.SetBottomFilletFeatures(bottom->list);
        f.SetTopFilletFeatures(top->list);
        EXPECT_DOUBLE_EQ(p.GetMinSideFilletRadius(&f), c.expectedSide);
        EXPECT_DOUBLE_EQ(p.GetMinBottomFilletRadius(&f), c.expectedBottom);
        EXPECT_DOUBLE_EQ(p.GetMinTopFilletRadius(&f), c.expectedTop);
        // The blends were declared after f and are destroyed before it, so the lists are emptied
        // here to keep f from holding pointers to deleted blends.
        f.SetSideFilletFeatures(CMfgPtrList());
        f.SetBottomFilletFeatures(CMfgPtrList());
        f.SetTopFilletFeatures(CMfgPtrList());
    }
    // A null feature gives the same 0 as a feature without bottom or top blends.
    EXPECT_DOUBLE_EQ(p.GetMinBottomFilletRadius(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(p.GetMinTopFilletRadius(nullptr), 0.0);
}

TEST(MillingFilletRadii, FeatureGettersUseTheRegisteredParameterizer) {
    const paramtest::BlindPocketPart sharp = paramtest::MakeBlindPocket(false);
    Blends side{Blend(1, 1, {-2.0, 0})};
    // Builds a new feature for each call, so a change in the result can come only from the hooks
    // installed at that moment. The radius is read before the blend list is emptied.
    auto run = [&] {
        CMfgPocketFeature f;
        f.SetCSFs(Tags(sharp.walls));
        f.SetSideFilletFeatures(side.list);
        const double r = f.GetMinSideFilletRadius();
        f.SetSideFilletFeatures(CMfgPtrList());
        return r;
    };
    // The hooks are shared by the whole process, so default ones are installed first; otherwise
    // the result would depend on which tests ran earlier.
    SetMillingParameterHooks(CMfgMillingParameterHooks());
    EXPECT_DOUBLE_EQ(run(), -1.0);  // the plain fallback passes over the negative stored radius
    // Registered twice on purpose: a repeated registration must leave the getters working just as
    // a single one does.
    RegisterMillingParameterizer();
    RegisterMillingParameterizer();
    EXPECT_DOUBLE_EQ(run(), 0.0);  // the sharp corners between the walls
    // Puts the default hooks back so that later tests do not run with the registered
    // parameterizer.
    SetMillingParameterHooks(CMfgMillingParameterHooks());
}

TEST(MillingMachiningType, WallsLeaningOverTheToolMakeMultiAxisWork) {
    struct Case {
        const char* what;
        double lean;  // degrees the boss's side leans outward
        int volumeType, draftType;
        // An undercut clears the extrusion flag and gives machining type 2 together. Volume type 4
        // is decided before the walls count: the same lean of 0.01 degrees that undercuts volume
        // type 2 still gives extrusion 1 and machining type 0.
        int extrusion, machiningType;
    } cases[] = {
        {"vertical walls", 0.0, 2, 0, 1, 1},
        {"0.01 degrees past vertical undercuts a protrusion", 0.01, 2, 0, 0, 2},
        {"the same walls as a depression: the tool comes the other way", 0.01, 1, 0, 1, 1},
        {"drafted without undercut keeps its machining type", 0.0, 2, 1, 1, 3},
        {"volume type 4 is always 2.5-axis", 0.01, 4, 0, 1, 0},
    };
    CMfgMillingFeatureParameterizer p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const paramtest::PlateWithBoss part = paramtest::MakePlateWithBoss(c.lean);
        ASSERT_EQ(part.bossWalls.size(), 4u);
        CMfgPocketFeature f;
        SetDirection(f, 0, 0, 1);
        f.SetCSFs(Tags(part.bossWalls));
        f.SetVolumeType(c.volumeType);
        f.SetDraftType(c.draftType);
        // A starting value that the computation assigns in none of these cases, so a 3 afterwards
        // shows that the call left the machining type alone, as it does for a draft without
        // undercut.
        f.SetMachiningType(3);
        p.SetExtrusionFromWalls(&f);
        EXPECT_EQ(f.GetExtrusion(), c.extrusion);
        EXPECT_EQ(f.GetMachiningType(), c.machiningType);
    }
}

TEST(MillingMachiningType, BlindFloorsAndDraftDecideBeforeTheWalls) {
    const paramtest::BlindPocketPart pocket = paramtest::MakeBlindPocket(false);
    const paramtest::BlindPocketPart rounded = paramtest::MakeBlindPocket(true);
    struct Case {
        const char* what;
        std::vector<int> floors;
        // The draft is compared with a tolerance between 0.00005 and 0.001. Below it the walls
        // decide, and since a draft type is set and the walls do not undercut, the starting
        // machining type 3 survives; above it the answer is 2 whatever the walls are.
        double draft;
        int machiningType;
    } cases[] = {
        {"planar floor along the axis, no draft", {pocket.floor}, 0.0, 1},
        {"a draft below the tolerance goes on to the walls", {pocket.floor}, 0.00005, 3},
        {"a uniform draft of 0.001", {pocket.floor}, 0.001, 2},
        {"a floor across the axis", {pocket.walls[0]}, 0.0, 2},
        {"a floor that is not planar", {pocket.floor, rounded.corners[0]}, 0.0, 2},
    };
    CMfgMillingFeatureParameterizer p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMfgPocketFeature f;
        // The pocket opens along y, so its floor is square to this direction. A side wall used as
        // a floor in the fourth case is parallel to the direction and fails the floor test.
        SetDirection(f, 0, 1, 0);
        f.SetEndType(1);
        f.SetVolumeType(1);
        f.SetCSFs(Tags(pocket.walls));
        f.SetCEFs(Tags(c.floors));
        // The draft type follows from the angle, so the tiny draft of 0.00005 still counts as a
        // drafted feature even though its angle is ignored.
        f.SetDraftType(c.draft > 0 ? 1 : 0);
        f.SetDraftAngle(c.draft);
        f.SetMachiningType(3);
        p.ComputeMachiningType(&f);
        EXPECT_EQ(f.GetMachiningType(), c.machiningType);
        // Extrusion and machining type must stay in step: multi-axis work, type 2, clears the
        // extrusion flag, and the other results here leave it set.
        EXPECT_EQ(f.GetExtrusion(), c.machiningType == 2 ? 0 : 1);
    }
}

namespace {

// A closed feature standing on the plate: shown axis +z, the plate's top and bottom as its CSFs.
void MakeClosedFeature(CMfgMillingFeature& f, const paramtest::PlateWithBoss& part) {
    const double axis[3] = {0, 0, 1};
    f.SetTeeGrooveAxis(axis);
    f.SetEndType(6);
    // The bottom is listed before the top, so a search that simply took the first face would
    // return the wrong one for the direction along the axis.
    f.SetCSFs(Tags({part.plateBottom, part.plateTop}));
}

// The geometry tolerances are global. The destructor resets them even when an assertion leaves the
// scope early, and it sets the factor 1.0 rather than the previous one, so nested scopes would not
// restore the outer scale.
struct ToleranceScale {
    explicit ToleranceScale(double factor) { ComputeQVTolerances(factor); }
    ~ToleranceScale() { ComputeQVTolerances(1.0); }
};

}  // namespace

// Walks a closed feature through the calls in the order they depend on each other. The two end
// faces must be stored in the parameterizer before the taper is computed, and the taper must be
// stored in the feature before the machining type is derived from it.
TEST(ClosedMillingFeature, FacesTaperMachiningTypeHeightAndCentroid) {
    const paramtest::PlateWithBoss part = paramtest::MakePlateWithBoss(0.0);
    ASSERT_NE(part.plateTop, 0);
    CMfgPocketFeature f;
    MakeClosedFeature(f, part);
    CMfgMillingFeatureParameterizer p;
    QVFace along, against;
    p.FindCsfAlongAxis(along, &f);
    p.FindCsfAgainstAxis(against, &f);
    EXPECT_EQ(along.GetTag(), part.plateTop);
    EXPECT_EQ(against.GetTag(), part.plateBottom);
    // The finders only report a face; the later steps work on the faces stored here in the
    // parameterizer, so leaving out these calls would make the taper come out as 0.
    p.SetAlongAxisFace(along);
    p.SetAgainstAxisFace(against);
    // The boss walls stand upright on the plate, which gives one common angle of 90 degrees, and
    // that in turn gives machining type 0 in the next step.
    p.ComputeTaperAngle(&f);
    EXPECT_NEAR(f.GetTaperAngle(), 90.0, 1e-6);
    p.ComputeClosedMachiningType(&f);
    EXPECT_EQ(f.GetMachiningType(), 0);
    // The height is the distance between the two stored faces, here the plate's thickness of 2.
    p.ComputeHeight(&f);
    EXPECT_NEAR(f.GetTeeHeight(), 2.0, 1e-6);
    p.ComputeProfileSketchAndCentroid(&f);
    QVSketch sketch;
    f.GetProfileCurve(sketch);
    EXPECT_EQ(sketch.GetEntityCount(), 4);
    double c[3] = {0, 0, 0};
    f.GetProfileCurveCentroid(c);
    EXPECT_NEAR(c[0], 15.0, 1e-6);
    EXPECT_NEAR(c[1], 12.0, 1e-6);
    EXPECT_NEAR(c[2], 0.0, 1e-6);

    // Without an against-axis face: no taper and multi-axis.
    CMfgPocketFeature lone;
    MakeClosedFeature(lone, part);
    // A second parameterizer is needed because p still holds the against-axis face from the steps
    // above.
    CMfgMillingFeatureParameterizer q;
    q.SetAlongAxisFace(along);
    q.ComputeTaperAngle(&lone);
    q.ComputeClosedMachiningType(&lone);
    // Taper 0 stands for no usable angle and is what leads the next check to machining type 2.
    EXPECT_EQ(lone.GetTaperAngle(), 0.0);
    EXPECT_EQ(lone.GetMachiningType(), 2);
}

TEST(ClosedMillingFeature, TaperAnglesAreComparedAsAnglesWhateverTheUnit) {
    struct Case {
        const char* what;
        double lean;
        // Scales the length tolerance, which is 0.0001 at factor 1: factor 1000 gives 0.1 and
        // factor 0.001 gives 1e-7. A difference of 0.05 degrees would pass as equal under the
        // first and one of 0.00001 would fail under the second if angles were compared with the
        // length tolerance.
        double unitFactor;
        double taper;
    } cases[] = {
        {"walls at 90 and 90.05 degrees", 0.05, 1.0, 0.0},
        {"the same walls in a model whose length tolerance is 0.1", 0.05, 1000.0, 0.0},
        {"walls at 90 and 90.00001 degrees are one angle", 0.00001, 1.0, 90.0},
        {"also when the length tolerance is 1e-7", 0.00001, 0.001, 90.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const paramtest::PlateWithBoss part = paramtest::MakePlateWithBoss(c.lean);
        CMfgPocketFeature f;
        MakeClosedFeature(f, part);
        CMfgMillingFeatureParameterizer p;
        p.SetAlongAxisFace(QVFace(part.plateTop));
        p.SetAgainstAxisFace(QVFace(part.plateBottom));
        {
            // The part is built before the scale changes and the block ends right after the
            // computation, so only the angle comparison runs under the scaled tolerance.
            ToleranceScale scale(c.unitFactor);
            p.ComputeTaperAngle(&f);
        }
        // The margin accepts 90.00001 as 90 yet keeps a clear distance from the 0 that stands for
        // walls with differing angles.
        EXPECT_NEAR(f.GetTaperAngle(), c.taper, 1e-3);
    }
}

// A closed chamber under a neck, around a core, taken through the mapper's sequence: faces, taper,
// machining type, both undercut widths (the distance from the core to the chamber's walls, a
// fillet at the core's foot adding its radius to the shorter rays), height and the profile of the
// core's foot with its centroid. B-spline copies give the same values; a chamber whose walls lie
// at different distances from the core has no width.
TEST(ClosedMillingFeature, ChamberAroundACoreThroughTheMapperSequence) {
    struct Case {
        const char* what;
        bool fillets, nurbs;
        double low;
        // The return value expected from both width calls: 1 when a common width was found and
        // stored, 0 when the distances around the core differ.
        int widths;
    } cases[] = {
        {"sharp core foot", false, false, 5.0, 1},
        {"filleted core foot", true, false, 5.0, 1},
        {"sharp core foot, B-spline faces", false, true, 5.0, 1},
        {"filleted core foot, B-spline faces", true, true, 5.0, 1},
        {"walls at 5 and 8 from the core", false, false, 4.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const paramtest::OcctClosedChamber part = paramtest::MakeClosedChamber(c.fillets, c.nurbs, c.low);
        ASSERT_NE(part.floor, 0);
        ASSERT_NE(part.ceiling, 0);
        ASSERT_EQ(part.walls.size(), 4u);
        ASSERT_EQ(part.coreWalls.size(), 4u);
        CMfgPocketFeature f;
        const double axis[3] = {0, 0, 1};
        f.SetTeeGrooveAxis(axis);
        f.SetEndType(6);
        f.SetCSFs(Tags({part.ceiling, part.floor}));
        f.SetSSFs(Tags(part.walls));
        // The foot blends follow the core walls in the side faces and are listed again as tool
        // fillet faces. The width measurement needs to know them as blends to add their radius to
        // the rays they shorten.
        std::vector<int> sides = part.coreWalls;
        sides.insert(sides.end(), part.footBlends.begin(), part.footBlends.end());
        f.SetSFFs(Tags(sides));
        f.SetToolFFs(Tags(part.footBlends));
        CMfgMillingFeatureParameterizer p;
        QVFace along, against;
        p.FindCsfAlongAxis(along, &f);
        p.FindCsfAgainstAxis(against, &f);
        // The chamber's floor looks up into the cavity, so it is the face along +z, and the
        // ceiling looks down against it. On a plate with a boss the along-axis face is the plate's
        // top instead.
        EXPECT_EQ(along.GetTag(), part.floor);
        EXPECT_EQ(against.GetTag(), part.ceiling);
        p.SetAlongAxisFace(along);
        p.SetAgainstAxisFace(against);
        p.ComputeTaperAngle(&f);
        EXPECT_NEAR(f.GetTaperAngle(), 90.0, 1e-6);
        p.ComputeClosedMachiningType(&f);
        EXPECT_EQ(f.GetMachiningType(), 0);
        // Both calls run before either result is checked, since they need the end faces set above
        // and each writes its own width into the feature.
        const int w1 = p.ComputeUnderCutWidth1(&f);
        const int w2 = p.ComputeUnderCutWidth2(&f);
        EXPECT_EQ(w1, c.widths);
        EXPECT_EQ(w2, c.widths);
        // Without a common distance there is no stored width to compare, so the case ends here,
        // after the faces, taper and machining type have been checked.
        if (!c.widths) continue;
        // The sharp and the filleted foot must give the same 7. A ray that stops at the fillet is
        // too short by the blend's radius, and the result matches only when that radius is added
        // back.
        EXPECT_NEAR(f.GetUndercutWidth1(), 7.0, 1e-6);
        EXPECT_NEAR(f.GetUndercutWidth2(), 7.0, 1e-6);
        p.ComputeHeight(&f);
        EXPECT_NEAR(f.GetTeeHeight(), 5.0, 1e-6);
        p.ComputeProfileSketchAndCentroid(&f);
        QVSketch sketch;
        f.GetProfileCurve(sketch);
        EXPECT_GE(sketch.GetEntityCount(), 4);
        double centroid[3] = {0, 0, 0};
        f.GetProfileCurveCentroid(centroid);
        EXPECT_NEAR(centroid[0], 20.0, 1e-6);
        EXPECT_NEAR(centroid[1], 15.0, 1e-6);
        EXPECT_NEAR(centroid[2], 5.0, 1e-6);
    }
}

// The pieces of the width measurement: periodic parameters moved into a window, the equality of
// the per-coedge distances, blend sizes and the offset of a chamfer by the side its coedge meets;
// and a convex inner-loop edge, which gives no angle.
TEST(ClosedMillingFeature, WidthPiecesAndConvexInnerLoops) {
    const double L = 6.28318530717958;
    // A value is shifted by whole periods only if that brings it into the window. With a period of
    // about 6.283, 7.0 becomes about 0.717 and -1.0 becomes about 5.283. For 3.0 in a window from
    // 0 to 1 no shift fits, so it stays. A period of 0 means no shifting, and -1e-12 counts as
    // already on the lower end, so it does not jump to the upper one.
    struct Periodic {
        double x, a, b, period, expected;
    } periodic[] = {
        {7.0, 0.0, L, L, 7.0 - L},  {-1.0, 0.0, L, L, L - 1.0}, {3.0, 0.0, 1.0, L, 3.0},
        {0.5, 0.0, 1.0, L, 0.5},    {9.0, 0.0, 1.0, 0.0, 9.0},  {-1e-12, 0.0, L, L, -1e-12},
    };
    for (const Periodic& c : periodic)
        EXPECT_NEAR(NormaliseIntoInterval(c.x, c.a, c.b, c.period), c.expected, 1e-12) << c.x << " in " << c.b;

    // No distances at all count as not equal, so a feature without any measured ray gets no width
    // instead of an undefined one.
    EXPECT_EQ(AllDistancesEqual({}), 0);
    // Rounding differences of 5e-9 around 1.0 are accepted, while a difference of 2e-8 already
    // makes two distances.
    EXPECT_EQ(AllDistancesEqual({1.0, 1.0 + 5e-9, 1.0 - 5e-9}), 1);
    EXPECT_EQ(AllDistancesEqual({1.0, 1.0 + 2e-8}), 0);

    CflFeature fillet(1, 1, nullptr, new CflConstEdgeFillet(1.5, 0.0));
    CflFeature corner(1, 2, nullptr, new CflVertexFillet(2.5));
    CflFeature variable(1, 1, nullptr, paramtest::MakeBlendGeom(2, 2, {0, 0, 0, 1, 1, 0, 0, 2}));
    // The output starts at -1, so a -1 coming back shows that the function left it untouched. That
    // happens for a variable fillet, which has no single size, and for a null blend.
    auto size = [](CflFeature* blend) {
        double s = -1.0;
        GetBlendSize(blend, s);
        return s;
    };
    EXPECT_EQ(size(&fillet), 1.5);
    EXPECT_EQ(size(&corner), 2.5);
    EXPECT_EQ(size(&variable), -1.0);
    EXPECT_EQ(size(nullptr), -1.0);

    const int top = paramtest::PlateWithHoleTop();
    QVTagList outer;
    GetFaceLoopEdges(QVFace(top), &outer, nullptr);
    // Two entries are needed: the first is the coedge under test, the second supplies a tag for
    // the case in which the face across is not listed.
    ASSERT_GT(outer.num_entry(), 1);
    const QVCoEdge c(outer[0]), other(outer[1]);
    const QVFace across = c.GetPartner().GetFace();
    const double sixty = 60.0 * 3.14159265358979 / 180.0;
    // A chamfer of size 2.0 with angles of 60 degrees and 0.3 radians. The partner on side 1 takes
    // the first angle, 2.0 * cos(60 degrees) = 1.0; on side 2 it takes the second, 2.0 * cos(0.3),
    // about 1.911. On neither side the size is used unprojected. If the face across is not in the
    // list, the offset keeps its starting -1.
    struct Chamfer {
        const char* what;
        int side1, side2;  // the partner coedge listed on side 1 / side 2
        bool listedFace;
        double offset;
    } chamfers[] = {
        {"the partner on side 1", 1, 0, true, 1.0},
        {"the partner on side 2", 0, 1, true, 2.0 * std::cos(0.3)},
        {"the partner on neither side", 0, 0, true, 2.0},
        {"the face across not listed", 1, 0, false, -1.0},
    };
    for (const Chamfer& k : chamfers) {
        SCOPED_TRACE(k.what);
        auto* data = new CflFeatureData;
        // The partner's tag is recorded, not that of c itself, because the lookup goes by the
        // coedge on the far side of the shared edge.
        if (k.side1) data->GetSide1Edges().Append(c.GetPartner().GetTag());
        if (k.side2) data->GetSide2Edges().Append(c.GetPartner().GetTag());
        CflFeature chamfer(2, 1, data, new CflEdgeChamfer(sixty, 0.3, 2.0));
        AQVList<int> faces;
        // The large increment gives a number that is meant to match no tag of the face across, so
        // the list is filled but does not contain that face.
        faces.Append(k.listedFace ? across.GetTag() : other.GetTag() + 100000);
        double offset = -1.0;
        GetBlendOffset(&chamfer, faces, c, across, offset);
        EXPECT_NEAR(offset, k.offset, 1e-9);
    }

    // The hole's rim is convex on the plate's top: no angle, taper 0, multi-axis.
    CMfgPocketFeature f;
    const double axis[3] = {0, 0, 1};
    f.SetTeeGrooveAxis(axis);
    f.SetEndType(6);
    CMfgMillingFeatureParameterizer p;
    p.SetAlongAxisFace(QVFace(top));
    p.SetAgainstAxisFace(QVFace(top));
    // A nonzero start shows that a failed computation resets the taper to 0 and does not merely
    // leave the old value in place, which would mislead the machining type that follows.
    f.SetTaperAngle(45.0);
    p.ComputeTaperAngle(&f);
    EXPECT_EQ(f.GetTaperAngle(), 0.0);
    p.ComputeClosedMachiningType(&f);
    EXPECT_EQ(f.GetMachiningType(), 2);
    // No wall faces around it: no width.
    EXPECT_EQ(p.ComputeUnderCutWidth1(&f), 0);
    // A null feature is answered like one without a width.
    EXPECT_EQ(p.ComputeUnderCutWidth2(nullptr), 0);
}

namespace {

// An open slot with islands in the blind pocket: floor at y = 4 (normal -y), direction +y, its
// FaceIds6 the block's face at y = 0.
void MakeOpenSlot(CMfgMillingFeature& s, const paramtest::BlindPocketPart& part, double depth) {
    SetDirection(s, 0, 1, 0);
    s.SetOpenSlotWithIslands(1);
    s.SetCEFs(Tags({part.floor}));
    s.SetFaceIds6(Tags({part.top}));
    // Callers start from a depth of 1.0, which differs from the real distance of 4 between y = 4
    // and y = 0, so a measured depth can be told from an untouched one.
    s.SetMaxDepth(depth);
}

}  // namespace

TEST(OpenSlotsWithIslands, DepthsOfEveryQualifyingSlot) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    CMfgSlotFeature twoFloors, measured, notMarked;
    MakeOpenSlot(twoFloors, part, 1.0);
    // A second floor disqualifies the slot, as the depth is measured from a single floor face.
    // This slot is put first in the list so that a pass that stopped at it would leave the next
    // one unmeasured.
    twoFloors.SetCEFs(Tags({part.floor, part.walls[0]}));
    MakeOpenSlot(measured, part, 1.0);
    MakeOpenSlot(notMarked, part, 1.0);
    notMarked.SetOpenSlotWithIslands(0);
    CMfgPtrList list;
    for (CMfgFeature* f : {static_cast<CMfgFeature*>(&twoFloors), static_cast<CMfgFeature*>(&measured),
                           static_cast<CMfgFeature*>(&notMarked)})
        list.AddTail(f);
    // A temporary parameterizer is enough, since this pass depends on no faces stored beforehand.
    CMfgMillingFeatureParameterizer().ComputeOpenSlotDepths(list);
    EXPECT_DOUBLE_EQ(twoFloors.GetMaxDepth(), 1.0);
    // A slot that does not qualify does not end the pass for the slots after it.
    EXPECT_NEAR(measured.GetMaxDepth(), 4.0, 1e-6);
    EXPECT_DOUBLE_EQ(notMarked.GetMaxDepth(), 1.0);
}

TEST(OpenSlotsWithIslands, ExtensionMovesTheTopSheetWithTheDepth) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    CMfgMillingFeatureParameterizer p;

    // The sheets of the floor at both ends, the bottom one mapped edge by edge to the walls.
    CMfgSlotFeature s;
    MakeOpenSlot(s, part, 1.0);
    // Two separate copies of the floor are made: the top sheet is moved during the extension while
    // the bottom one stays, and each has edges with tags of its own.
    const QVBody bottom = CreateFaceSheetBody(QVFace(part.floor));
    QVBody top = CreateFaceSheetBody(QVFace(part.floor));
    QVTagList bottomEdges;
    bottom.GetAllEdges(bottomEdges);
    AQVOrderedMap<int, int> bottomMap;
    // The values from 100 upwards are markers, not real faces. Finding them later in the top map
    // shows that its entries were carried over from the matching bottom edges.
    for (int i = 0; i < bottomEdges.num_entry(); ++i) bottomMap[bottomEdges[i]] = 100 + i;
    s.SetBottomProfileSheet(bottom.GetTag());
    s.SetBottomEdgeFaceMap(bottomMap);
    s.SetTopProfileSheet(top.GetTag());
    CMfgPtrList list;
    list.AddTail(&s);
    p.ExtendOpenSlotsWithIslands(list, 1);
    // The depth grows from 1 to 4. The top sheet must move by the change of 3 and not by the whole
    // depth, which takes it from y = 4 to y = 1.
    EXPECT_NEAR(s.GetMaxDepth(), 4.0, 1e-6);
    AQVList<int> ends;
    s.GetFaceIds6(ends);
    ASSERT_EQ(ends.GetCount(), 1);
    EXPECT_EQ(ends[0], part.top);
    // Moved by the depth change against the direction: from y = 4 to y = 1.
    QVBody moved(s.GetTopProfileSheet());
    EXPECT_NEAR(moved.GetBox().low().y(), 1.0, 1e-6);
    AQVOrderedMap<int, int> topMap;
    s.GetTopProfile(topMap);
    QVTagList topEdges;
    moved.GetAllEdges(topEdges);
    ASSERT_EQ(topEdges.num_entry(), bottomEdges.num_entry());
    // After the move every edge of the top sheet must have an entry. The starting 0 would fail the
    // second check if the lookup left the value alone.
    for (int i = 0; i < topEdges.num_entry(); ++i) {
        int face = 0;
        EXPECT_TRUE(topMap.Lookup(topEdges[i], face));
        EXPECT_GE(face, 100);
    }

    // A top sheet that cannot be moved leaves depth, end faces and sheet as they were.
    CMfgSlotFeature stuck;
    MakeOpenSlot(stuck, part, 1.0);
    // The extension changes the feature only as a whole: when the sheet cannot be moved, a new
    // depth without a matching sheet would leave the two out of step.
    stuck.SetTopProfileSheet(part.walls[0]);  // a face, not a body
    CMfgPtrList one;
    one.AddTail(&stuck);
    p.ExtendOpenSlotsWithIslands(one, 1);
    EXPECT_DOUBLE_EQ(stuck.GetMaxDepth(), 1.0);
    EXPECT_EQ(stuck.GetTopProfileSheet(), part.walls[0]);

    // A boss island with a negative draft stops the extension.
    CMfgSlotFeature held;
    MakeOpenSlot(held, part, 1.0);
    CMfgBossFeature island;
    island.SetDraftAngle(-0.1);
    held.AddIsland(&island);
    CMfgPtrList third;
    third.AddTail(&held);
    p.ExtendOpenSlotsWithIslands(third, 1);
    EXPECT_DOUBLE_EQ(held.GetMaxDepth(), 1.0);
    // The slot only borrows its island, and the island is destroyed before the slot, so it is
    // taken out first.
    held.RemoveIsland(&island);
}

// The height of an island over a slot floor is the spread along the floor's normal of the floor's
// outer loops and of the island's co-edges that rise above the floor: a post standing 6 over the
// floor measures 6, and a post whose foot lies 5 below the floor in a ring groove measures the 2 it
// rises over it, its foot rim being left out.
class IslandHeight : public ::testing::TestWithParam<bool> {};

TEST_P(IslandHeight, MeasuredFromTheFloorOverTheCoEdgesAboveIt) {
    // Expected heights are 6 for the post on the floor and 2 for the recessed one. Counting the
    // foot 5 below the floor would give the second 5 + 2 = 7 instead.
    struct Case {
        paramtest::OcctPocket (*make)(bool);
        double height;
    };
    for (const Case& c : {Case{paramtest::MakeRoundPost, 6.0}, Case{paramtest::MakeRecessedPost, 2.0}}) {
        // The parameter goes to the part builder, so both posts are measured with the flag off and
        // on and must give the same height.
        const paramtest::OcctPocket part = c.make(GetParam());
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.floors.size(), 1u);
        ASSERT_EQ(part.walls.size(), 1u);
        ASSERT_NE(part.top, 0);
        CMfgSlotFeature slot;
        slot.SetCEFs(Tags({part.floors[0]}));
        CMfgBossFeature island;
        island.SetCEFs(Tags({part.top}));
        island.SetCSFs(Tags({part.walls[0]}));
        CMfgMillingFeatureParameterizer p;
        double height = -1.0;
        ASSERT_EQ(p.ComputeIslandHeight(&slot, &island, height), 1);
        EXPECT_NEAR(height, c.height, 1e-6);

        // The highest island of the slot gives its height and its floor faces.
        slot.AddIsland(&island);
        double highest = 0.0;
        AQVList<int> faces;
        // The search returns the island's own end faces next to the height, so the face list holds
        // the top of the post and not the slot's floor.
        EXPECT_EQ(p.FindHighestIsland(&slot, highest, faces), 1);
        EXPECT_NEAR(highest, c.height, 1e-6);
        ASSERT_EQ(faces.GetCount(), 1);
        EXPECT_EQ(faces[0], part.top);
        // The island was declared after the slot and is destroyed before it, so the slot must let
        // go of it first.
        slot.RemoveIsland(&island);
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, IslandHeight, ::testing::Bool());

// Opposite ends are filled with different values and, where possible, different counts, so a swap
// that was left out or done twice shows up after the first flip. The second flip must then undo
// the first completely.
TEST(MillingFeatureReversal, FlippingTwiceRestoresEveryEnd) {
    CMfgPocketFeature f;
    SetDirection(f, 0, 0, 1);
    f.SetTopProfileSheet(11);
    f.SetBottomProfileSheet(12);
    AQVOrderedMap<int, int> topFaces, bottomEdges;
    topFaces[1] = 2;
    bottomEdges[3] = 4;
    f.SetTopEdgeFaceMap(topFaces);
    f.SetBottomEdgeEdgeMap(bottomEdges);
    f.SetTFFs(Tags({21}));
    // Two bottom faces against one top face make the exchange visible by count alone: after one
    // flip the top list has two.
    f.SetBFFs(Tags({22, 23}));
    f.SetFaceIds5(Tags({31}));
    f.SetFaceIds6(Tags({32}));
    Blends top{Blend(1, 1, {-1.0, 0})};
    f.SetTopFilletFeatures(top.list);

    CMfgMillingFeatureParameterizer p;
    p.FlipMillingFeature(&f);
    double d[3];
    f.GetDirection(d);
    EXPECT_EQ(d[2], -1.0);
    EXPECT_EQ(f.GetTopProfileSheet(), 12);
    EXPECT_EQ(f.GetBottomProfileSheet(), 11);
    AQVOrderedMap<int, int> m;
    // This is the former top map from edges to faces, now read at the bottom end; the edge-to-edge
    // map goes the other way, from bottom to top.
    f.GetBottomProfile(m);
    EXPECT_EQ(m.GetCount(), 1);
    f.GetTopEdgeEdgeMap(m);
    EXPECT_EQ(m.GetCount(), 1);
    AQVList<int> l;
    f.GetTFFs(l);
    EXPECT_EQ(l.GetCount(), 2);
    CMfgPtrList blends;
    // The getter returns the number of blends, so 1 means that the fillet given to the top has
    // moved to the bottom list.
    EXPECT_EQ(f.GetBottomFilletFeatures(blends), 1);

    p.FlipMillingFeature(&f);
    f.GetDirection(d);
    EXPECT_EQ(d[2], 1.0);
    EXPECT_EQ(f.GetTopProfileSheet(), 11);
    AQVList<int> ends5, ends6;
    f.GetFaceIds5(ends5);
    f.GetFaceIds6(ends6);
    EXPECT_EQ(ends5[0], 31);
    EXPECT_EQ(ends6[0], 32);
    CMfgPtrList back;
    EXPECT_EQ(f.GetTopFilletFeatures(back), 1);
    // After two flips the blend is back in the top list, so emptying that one is enough. It has to
    // happen here because the blends are destroyed before f.
    f.SetTopFilletFeatures(CMfgPtrList());
    // A null feature must be accepted without effect.
    p.FlipMillingFeature(nullptr);
}

TEST(MillingFeatureRelations, CompareEndFaces) {
    struct Case {
        const char* what;
        std::vector<int> floorsOfG, wallsOfG;
        // Three results in order of precedence: 1 when an end face of F is a floor of G, 0 when
        // only a wall of G matches, -1 when nothing does. F holds the faces 5 and 6, so floors {5}
        // with walls {6} match both ways and still give 1.
        int expected;
    } cases[] = {
        {"a floor of G is an end face of F", {5}, {}, 1},
        {"a floor and a wall: the floor decides", {5}, {6}, 1},
        {"only a wall", {9}, {6}, 0},
        {"neither", {9}, {8}, -1},
    };
    CMfgMillingFeatureParameterizer p;
    CMfgPocketFeature F;
    F.SetSEFs(Tags({5, 6}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMfgPocketFeature G;
        G.SetCEFs(Tags(c.floorsOfG));
        G.SetCSFs(Tags(c.wallsOfG));
        EXPECT_EQ(p.CompareEndFaces(&F, &G), c.expected);
    }
    // A missing feature is answered as no relation.
    EXPECT_EQ(p.CompareEndFaces(nullptr, &F), -1);
}

namespace {

// The disc floor of a blind round hole of radius 1 and depth 1 in the top of a 10 x 6 x 2 plate.
int BlindRoundFloor() {
    // The kernel must be running before the first PK call below.
    fmtest::StartKernel();
    const PK_AXIS2_sf_t frame = fmtest::ZFrame();
    PK_BODY_t block = PK_ENTITY_null, pin = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(10.0, 6.0, 2.0, &frame, &block), PK_ERROR_no_errors);
    PK_AXIS2_sf_t raised = frame;
    // The cylinder starts at z = 1 and is 4 high, so it ends at z = 5, well above the plate's top
    // at z = 2. That leaves a floor at half the thickness and avoids coincident faces at the top.
    raised.location.coord[2] = 1.0;
    EXPECT_EQ(PK_BODY_create_solid_cyl(1.0, 4.0, &raised, &pin), PK_ERROR_no_errors);
    QVBody plate(block), tool(pin);
    QVTagList pieces;
    plate.Subtract(tool, pieces);
    QVTagList faces;
    plate.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace f(faces[i]);
        // The plate's top also looks up, so the height decides: the floor's box ends at z = 1 and
        // the top's at z = 2.
        if (f.GetPlaneNormal().z() > 0.5 && std::fabs(f.GetBox().high().z() - 1.0) < 1e-6) return faces[i];
    }
    // The 0 makes the caller's check stop the test when the subtraction did not leave the expected
    // floor.
    return 0;
}

}  // namespace

TEST(MillingEdgeContour, TheOpeningOfBlindPocketsAndSlots) {
    const paramtest::BlindPocketPart pocket = paramtest::MakeBlindPocket(false);
    const int disc = BlindRoundFloor();
    ASSERT_NE(disc, 0);
    struct Case {
        const char* what;
        int type, endType;
        std::vector<int> floors;
        // A pocket needs the extension here to get a contour when it has no supported blend,
        // whereas the slot gets its four edges with the extension off.
        int extend;
        int expected;  // edges in the contour; -1: the list is left as it was
    } cases[] = {
        {"a floor of four sides", 4, 1, {pocket.floor}, 1, 4},
        {"a disc floor bounded by one circular edge", 4, 1, {disc}, 1, 1},
        {"a slot's floor", 6, 1, {pocket.floor}, 0, 4},
        {"without extension and no supported blend", 4, 1, {pocket.floor}, 0, -1},
        {"a through pocket", 4, 3, {pocket.floor}, 1, -1},
        {"a pocket with two floors", 4, 1, {pocket.floor, disc}, 1, -1},
    };
    CMfgMillingFeatureParameterizer p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CMfgMillingFeature> f;
        if (c.type == 4)
            f = std::make_unique<CMfgPocketFeature>();
        else
            f = std::make_unique<CMfgSlotFeature>();
        f->SetEndType(c.endType);
        f->SetCEFs(Tags(c.floors));
        // The walls belong to the block with the four-sided floor and would not touch the disc, so
        // the disc is tested without walls.
        if (c.floors[0] == pocket.floor) f->SetCSFs(Tags(pocket.walls));
        AQVList<int> edges;
        // A marker value. If no contour is found it must still be there; if one is found it must
        // be gone, because a list that was added to and not replaced would hold 5 edges instead of
        // 4.
        edges.Append(-5);
        p.ComputeEdgeContour(f.get(), edges, nullptr, c.extend);
        if (c.expected < 0) {
            ASSERT_EQ(edges.GetCount(), 1);
            EXPECT_EQ(edges[0], -5);
        } else {
            EXPECT_EQ(edges.GetCount(), c.expected);
        }
    }
}

TEST(MillingEdgeContour, CornerArcsGiveWayToTheirChords) {
    // The prisms below are built by kernel calls, which need a running session.
    miltest::StartKernel();
    using miltest::Arc;
    using miltest::Line;
    // A 10 x 10 floor whose corner at (10, 10) is notched by an arc about that corner, meeting
    // both sides sharply; and the square with that corner filleted (the arc tangent to both).
    const int notched =
        miltest::MakePrism({Line(0, 0), Line(10, 0), Arc(10, 8, 10, 10, false), Line(8, 10), Line(0, 10)}, 2.0, true)
            .cap0;
    const int filleted = miltest::MakeFilletedBlock().cap0;
    struct Case {
        const char* what;
        int floor;
        bool withBodies;
        bool withBottomBlend;
        int chords;
    } cases[] = {
        {"a notch meeting its sides sharply becomes a chord", notched, true, false, 1},
        {"without a list for the chords' bodies nothing is replaced", notched, false, false, 0},
        {"a feature with bottom blends is not extended", notched, true, true, 0},
        {"a fillet tangent to both sides stays", filleted, true, false, 0},
    };
    CMfgMillingFeatureParameterizer p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMfgSlotFeature f;
        f.SetEndType(1);
        f.SetCEFs(Tags({c.floor}));
        // Any entry makes the bottom blend list non-empty, which is what switches the extension
        // off; the floor tag merely fills the place.
        if (c.withBottomBlend) f.SetBFFs(Tags({c.floor}));
        AQVList<int> plain, edges;
        // The contour without extension serves as the reference: comparing it position by position
        // with the extended one shows which edges were replaced and that the order was kept.
        p.ComputeEdgeContour(&f, plain, nullptr, 0);
        QVTagList bodies;
        p.ComputeEdgeContour(&f, edges, c.withBodies ? &bodies : nullptr, 1);
        ASSERT_EQ(plain.GetCount(), 5);
        ASSERT_EQ(edges.GetCount(), 5);
        EXPECT_EQ(bodies.num_entry(), c.chords);
        int differing = 0, at = -1;
        for (int i = 0; i < 5; ++i)
            if (edges[i] != plain[i]) {
                ++differing;
                at = i;
            }
        EXPECT_EQ(differing, c.chords);
        if (c.chords == 1) {
            // The chord takes the arc's place and runs from (10, 8) to (8, 10).
            QVPosition centre;
            double radius = 0.0;
            // Confirms that the edge replaced was the circular one and not a straight side of the
            // floor.
            EXPECT_EQ(GetEdgeFirstCoEdge(QVEdge(plain[at])).GetCircleParams(&centre, &radius), 1);
            QVPosition from, to;
            ASSERT_EQ(GetEdgeEndPoints(QVEdge(edges[at]), &from, &to), 2);
            // The sums of the end coordinates, 10 + 8 and 8 + 10, hold for either direction of the
            // chord, so the test does not fix which end comes first. Together with the length
            // sqrt(2 * 2 + 2 * 2) = sqrt(8) they pin down the chord.
            EXPECT_NEAR(from.x() + to.x(), 18.0, 1e-6);
            EXPECT_NEAR(from.z() + to.z(), 18.0, 1e-6);
            EXPECT_NEAR(from.distance(to), std::sqrt(8.0), 1e-6);
        }
        // The chords are edges of new bodies that the caller receives in this list and has to
        // delete, after the last use of the edges.
        for (int i = 0; i < bodies.num_entry(); ++i) QVBody(bodies[i]).DeleteBody();
    }
}

namespace {

// The face of a one-face sheet given by its body or its face tag.
int OneFaceOf(int tag) {
    // A tag that is not a body yields no faces here and is returned as it came, so a face tag
    // passes through unchanged.
    const QVBody body(tag);
    return body.GetNumFaces() > 0 ? body.GetFirstFace().GetTag() : tag;
}

}  // namespace

TEST(MillingSubType, AnExtrusionIsSweptWhenAWallIsNoneOfTheSimpleKinds) {
    const paramtest::BlindPocketPart rounded = paramtest::MakeBlindPocket(true);
    const int torus = OneFaceOf(miltest::MakeTorusTwin(10.0, 2.0));
    ASSERT_NE(torus, 0);
    struct Case {
        const char* what;
        std::vector<int> sffs;
        int extrusion;
        int subType;
    } cases[] = {
        {"planar and cylindrical walls", rounded.corners, 1, 0},
        {"a torus among the walls", {rounded.corners[0], torus}, 1, 3},
        // Not an extrusion: the sweep guide decides; the planar walls meet in no edge, and a
        // straight edge of a single wall is the guide, which makes the slot's sub-type 0.
        {"not an extrusion: the straight sweep guide decides", {torus}, 0, 0},
    };
    CMfgMillingFeatureParameterizer p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both entry points must agree on the sub-type. Each pass uses a new feature, so the
        // second cannot inherit the result of the first.
        for (int pass = 0; pass < 2; ++pass) {
            CMfgSlotFeature f;
            f.SetCSFs(Tags(rounded.walls));
            f.SetSFFs(Tags(c.sffs));
            // The flag is set directly instead of being derived from the walls, because it selects
            // the rule: an extrusion is judged by its wall surfaces, anything else by its sweep
            // guide.
            f.SetExtrusion(c.extrusion);
            if (pass == 0)
                p.ComputeSweepSubType(&f);
            else
                p.ComputeSubTypeAndSweepPath(&f);
            EXPECT_EQ(f.GetSubType(), c.subType);
        }
    }
}

TEST(MillingBottomBlend, OneRadiusAroundAClosedRing) {
    struct Case {
        const char* what;
        // Radii count as one when they differ from the first by 0.00005 and as different at
        // 0.0002. An empty list passes, as there is nothing to disagree.
        std::vector<double> radii;
        int shareOneRadius;
    } cases[] = {
        {"2.0, 2.00005 and 1.99995 are one radius", {2.0, 2.00005, 1.99995}, 1},
        {"2.0 and 2.0002 are not", {2.0, 2.0002}, 0},
        {"no bottom fillets", {}, 1},
    };
    CMfgMillingFeatureParameterizer p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Blends blends{};
        for (double r : c.radii) {
            // The sign is turned because concave constant fillets are stored with negative radii.
            blends.owned.emplace_back(Blend(1, 1, {-r, 0}));
            blends.list.AddTail(static_cast<CMfgFeature*>(blends.owned.back().get()));
        }
        CMfgSlotFeature f;  // not a pocket: the ring test always passes
        f.SetBottomFilletFeatures(blends.list);
        EXPECT_EQ(p.BottomFilletsShareOneRadius(&f), c.shareOneRadius);
        // This check asks for one radius and a closed ring. For a slot the second part is
        // fulfilled in advance, so both calls must give the same answer.
        EXPECT_EQ(p.HasUniformBottomBlend(&f), c.shareOneRadius);
        f.SetBottomFilletFeatures(CMfgPtrList());
    }

    // A variable fillet anywhere breaks the one radius.
    Blends variable{Blend(1, 1, {-2.0, 0}), Blend(2, 1, {0, 0, 0, 2.0})};
    CMfgSlotFeature f;
    f.SetBottomFilletFeatures(variable.list);
    EXPECT_EQ(p.BottomFilletsShareOneRadius(&f), 0);
    f.SetBottomFilletFeatures(CMfgPtrList());

    // A pocket's corner fillets as its bottom ring: each face touches two others; one alone does not.
    const paramtest::BlindPocketPart rounded = paramtest::MakeBlindPocket(true);
    // Gives each face a blend of its own, so the ring test has to find the neighbours through the
    // topology of the faces and not through a shared blend record.
    auto ringOf = [&](std::vector<int> faces) {
        Blends ring{};
        for (int face : faces) {
            ring.owned.emplace_back(Blend(1, 1, {-2.0, 0}));
            AQVList<int> own = Tags({face});
            ring.owned.back()->SetBlendFaces(own);
            ring.list.AddTail(static_cast<CMfgFeature*>(ring.owned.back().get()));
        }
        CMfgPocketFeature pocket;
        pocket.SetBottomFilletFeatures(ring.list);
        const int formed = p.BottomFilletFacesFormRing(&pocket);
        pocket.SetBottomFilletFeatures(CMfgPtrList());
        return formed;
    };
    // Corners and walls together go once around the pocket: each corner lies between two walls and
    // each wall between two corners. Their order in the list does not matter, since all corners
    // come before the walls here.
    std::vector<int> ring = rounded.corners;
    for (int w : rounded.walls) ring.push_back(w);
    EXPECT_EQ(ringOf(ring), 1);
    EXPECT_EQ(ringOf({rounded.corners[0]}), 0);
}

TEST(MillingFaceWidth, TheNarrowestPlaceOfAFace) {
    miltest::StartKernel();
    using miltest::Line;
    // A 10 by 3 rectangle, whose narrowest place is the 3 between its long sides.
    const int strip = paramtest::PrismCap({Line(0, 0), Line(10, 0), Line(10, 3), Line(0, 3)});
    CMfgMillingFeatureParameterizer p;
    double width = -1.0;
    EXPECT_EQ(p.ComputeMinimumFaceWidth(QVFace(strip), width), 1);
    EXPECT_NEAR(width, 3.0, 1e-6);
    // A disc bounded by one circular coedge has no coedge across from it.
    int disc = 0;
    const AQVList<int> faces = fmtest::FacesOf(fmtest::MakeCylinder(2.0, 1.0));
    for (int i = 0; i < faces.GetCount(); ++i)
        if (QVFace(faces[i]).GetPlaneNormal().len() > 0.5) disc = faces[i];
    ASSERT_NE(disc, 0);
    width = -1.0;
    EXPECT_EQ(p.ComputeMinimumFaceWidth(QVFace(disc), width), 0);
    // On failure the width is set to 0, not left at its starting -1, so callers must look at the
    // return value and not take the 0 as a measured width.
    EXPECT_EQ(width, 0.0);
}

TEST(ProfileEdgeFaces, NearestFaceWithinTheTolerance) {
    miltest::StartKernel();
    using miltest::Line;
    // Two walls of a 10 x 10 block and a sheet edge along each, one 0.00005 off its wall, one 0.0002.
    const miltest::Prism block = miltest::MakePrism({Line(0, 0), Line(10, 0), Line(10, 10), Line(0, 10)}, 4.0, true);
    // The two sheets differ only in the gap of their left edge to the wall at x = 0: 0.00005 lies
    // inside the mapping tolerance and 0.0002 outside. Their other edges reach away from the wall
    // or run at x = 5.
    const int near = paramtest::PrismCap({Line(0.00005, 1), Line(5, 1), Line(5, 2), Line(0.00005, 2)});
    const int far = paramtest::PrismCap({Line(0.0002, 1), Line(5, 1), Line(5, 2), Line(0.0002, 2)});
    int wall = 0;
    for (int side : block.sides) {
        const QVBox box = QVFace(side).GetBox();
        // A face whose box has no extent in x and lies at 0 is the wall the sheets are held
        // against.
        if (std::fabs(box.high().x()) < 1e-3 && std::fabs(box.low().x()) < 1e-3) wall = side;
    }
    ASSERT_NE(wall, 0);
    CMfgMillingFeatureParameterizer p;
    for (const auto& [face, mapped] : {std::pair<int, bool>{near, true}, std::pair<int, bool>{far, false}}) {
        const QVBody sheet = CreateFaceSheetBody(QVFace(face));
        AQVOrderedMap<int, int> map;
        // A second wall is offered as a competitor, picked so that it is never the same face as
        // the first.
        p.MapSheetEdgesToNearestFaces(sheet, Tags({wall, block.sides[0] == wall ? block.sides[1] : block.sides[0]}),
                                      map);
        QVTagList edges;
        sheet.GetAllEdges(edges);
        int hits = 0;
        for (int i = 0; i < edges.num_entry(); ++i) {
            int f = -1;
            // Edges without a face close enough must also get an entry in the map, so a lookup
            // that fails is an error while a value other than the wall is not.
            EXPECT_TRUE(map.Lookup(edges[i], f));
            if (f == wall) ++hits;
        }
        EXPECT_EQ(hits, mapped ? 1 : 0);
    }
}

TEST(MillingSweepPath, StartsAtTheGuideEndNearerTheFirstEndFace) {
    // A straight guide edge of the block between its caps at y = 0 and y = 4.
    const miltest::Prism block = miltest::MakeBlockPrism();
    int guide = 0;
    for (int edge : miltest::EdgesOf(block.body)) {
        QVPosition s, e;
        // Looks for an edge that spans the full 4 between the caps; the edges lying in a cap have
        // no extent in y.
        if (GetEdgeEndPoints(QVEdge(edge), &s, &e) == 2 && std::fabs(std::fabs(e.y() - s.y()) - 4.0) < 1e-9) {
            guide = edge;
            break;
        }
    }
    ASSERT_NE(guide, 0);
    CMfgMillingFeatureParameterizer p;
    for (const auto& [end, startY] : {std::pair<int, double>{block.cap0, 0.0}, std::pair<int, double>{block.cap1, 4.0}}) {
        CMfgSlotFeature f;
        // This end face decides where the path begins: at y = 0 for the first cap and at y = 4 for
        // the second, although the guide edge itself is the same both times.
        f.SetFaceIds6(Tags({end}));
        ASSERT_EQ(p.SetSweepPathFromGuideEdge(&f, QVEdge(guide)), 1);
        QVBody path(f.GetPathWireBody());
        QVPosition s, e;
        ASSERT_EQ(GetEdgeEndPoints(path.GetFirstEdge(), &s, &e), 2);
        EXPECT_NEAR(s.y(), startY, 1e-6);
        // The path covers the whole guide, so its far end is at 4 minus the start.
        EXPECT_NEAR(e.y(), 4.0 - startY, 1e-6);
        // Flipping the feature reverses the path in place.
        p.FlipMillingFeature(&f);
        QVPosition s2, e2;
        // The body is read again from the feature after the flip, and its edge now starts where it
        // ended before.
        ASSERT_EQ(GetEdgeEndPoints(QVBody(f.GetPathWireBody()).GetFirstEdge(), &s2, &e2), 2);
        EXPECT_NEAR(s2.y(), 4.0 - startY, 1e-6);
        // The path is a wire body of its own, and the test deletes it at the end of each round.
        QVBody(f.GetPathWireBody()).DeleteBody();
    }
    CMfgSlotFeature none;
    // Without an end face there is nothing to choose the starting end by, so the call reports 0
    // and the feature gets no path.
    EXPECT_EQ(p.SetSweepPathFromGuideEdge(&none, QVEdge(guide)), 0);
    EXPECT_EQ(none.GetPathWireBody(), 0);
}
