// Sketch entities, sketches over kernel curves, and the curve relations they rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/QVCurveUtil.h"
#include "featuremodel/QVSketch.h"
#include "featuremodel/QVSketchUtils.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include <vector>
#include "FeatureModelFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

using fmtest::StartKernel;

PK_VECTOR_t Vec(double x, double y, double z) {
    PK_VECTOR_t v;
    v.coord[0] = x;
    v.coord[1] = y;
    v.coord[2] = z;
    return v;
}

// Passes both directions on as they are, so the caller has to supply an axis and a reference
// direction at right angles to it.
PK_AXIS2_sf_t Frame(const QVPosition& c, const QVVector& axis, const QVVector& ref) {
    PK_AXIS2_sf_t f;
    f.location = Vec(c.x(), c.y(), c.z());
    f.axis = Vec(axis.x(), axis.y(), axis.z());
    f.ref_direction = Vec(ref.x(), ref.y(), ref.z());
    return f;
}

// Starts the kernel itself, because some tests build their tables of curves without starting it
// first.
QVCurve Line(const QVPosition& p, const QVVector& d) {
    StartKernel();
    PK_LINE_sf_t sf;
    sf.basis_set.location = Vec(p.x(), p.y(), p.z());
    sf.basis_set.axis = Vec(d.x(), d.y(), d.z());
    PK_LINE_t line = 0;
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void. After a failure the
    // test goes on with a handle made from whatever tag is there, 0 if none was written.
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    return QVCurve(line);
}

QVCurve Circle(const QVPosition& c, const QVVector& axis, double r) {
    StartKernel();
    PK_CIRCLE_sf_t sf;
    // The reference starts as x, or as y when the axis has a large x component, since a reference
    // along the axis would shrink to zero below. The axis (0, 0, 1) takes x, the axis (1, 0, 1)
    // takes y.
    const QVVector ref = std::fabs(axis.x()) < 0.9 ? QVVector(1, 0, 0) : QVVector(0, 1, 0);
    // Subtracts the part of the reference that lies along the axis and normalises the rest, which
    // leaves a unit vector in the plane of the circle.
    sf.basis_set = Frame(c, axis, normalise(ref - (ref % normalise(axis)) * QVVector(normalise(axis))));
    sf.radius = r;
    PK_CIRCLE_t circle = 0;
    EXPECT_EQ(PK_CIRCLE_create(&sf, &circle), PK_ERROR_no_errors);
    return QVCurve(circle);
}

// The frame is fixed, so the ellipse lies in a plane of constant z, with r1 along x and r2 along
// y.
QVCurve Ellipse(const QVPosition& c, double r1, double r2) {
    StartKernel();
    PK_ELLIPSE_sf_t sf;
    sf.basis_set = Frame(c, QVVector(0, 0, 1), QVVector(1, 0, 0));
    sf.R1 = r1;
    sf.R2 = r2;
    PK_ELLIPSE_t ellipse = 0;
    EXPECT_EQ(PK_ELLIPSE_create(&sf, &ellipse), PK_ERROR_no_errors);
    return QVCurve(ellipse);
}

// Gives false for a tag whose entity has been deleted, which is how the tests below see that a
// curve went with its owner.
bool IsEntity(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_ENTITY_is(tag, &is);
    return is == PK_LOGICAL_true;
}

}  // namespace

TEST(SketchEntityTest, ValueSemanticsOfEachEntityKind) {
    QVSketchLine line(QVPosition(1, 2, 3), QVPosition(4, 5, 6));
    EXPECT_EQ(line.GetStartPos(), QVPosition(1, 2, 3));
    EXPECT_EQ(line.GetEndPos(), QVPosition(4, 5, 6));
    line.SetCurveTag(77);  // names no kernel curve; the copy must not carry it
    std::unique_ptr<QVSketchEntity> lineClone(line.Clone());
    EXPECT_EQ(lineClone->GetType(), 2);
    EXPECT_EQ(lineClone->GetCurveTag(), 0);
    EXPECT_EQ(lineClone->GetSketch(), nullptr);
    // Takes the made-up tag off again, so that the line is not destroyed while it claims a kernel
    // curve that does not exist.
    line.SetCurveTag(0);

    // Given just the centre and the two axis ends, the ellipse is a full one: it starts and ends
    // at the major end, and its mid position is the minor end, a quarter turn on.
    QVSketchEllipse full(QVPosition(0, 0, 0), QVPosition(3, 0, 0), QVPosition(0, 1, 0));
    QVPosition c, major, minor, s, e, m;
    full.GetDefinition(c, major, minor, s, e, m);
    EXPECT_EQ(s, QVPosition(3, 0, 0));
    EXPECT_EQ(e, QVPosition(3, 0, 0));
    EXPECT_EQ(m, QVPosition(0, 1, 0));

    QVSketchPoint point(QVPosition(1, 1, 1));
    EXPECT_EQ(point.GetStartPos(), QVPosition());  // a point leaves the base positions alone

    const int header[4] = {4, 3, 3, 0};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    // Four values to a vertex, the weight last and the coordinates already multiplied by it: the
    // middle vertex 0.7, 0.7, 0, 0.7 is the point (1, 1, 0) with weight 0.7.
    const double vertices[12] = {1, 0, 0, 1, 0.7, 0.7, 0, 0.7, 0, 1, 0, 1};
    QVSketchSpline spline(header, knots, vertices, QVPosition(1, 0, 0), QVPosition(0, 1, 0));
    EXPECT_EQ(spline.GetKnotCount(), 6);
    EXPECT_EQ(spline.GetVertexValueCount(), 12);
    QVSketchSpline other;
    other = spline;
    QVSketchSpline& same = other;  // an alias, so that the compiler takes the self-assignment as meant
    other = same;                   // self-assignment keeps the data
    std::unique_ptr<QVSketchEntity> splineClone(other.Clone());
    int h[4];
    double k[6], v[12];
    // GetData fills the caller's arrays and returns the number of vertex values, so the arrays
    // must be large enough beforehand: 4, 6 and 12 here.
    ASSERT_EQ(static_cast<QVSketchSpline*>(splineClone.get())->GetData(h, k, v), 12);
    EXPECT_EQ(h[0], 4);
    EXPECT_EQ(k[3], 1);
    EXPECT_EQ(v[5], 0.7);

    const QVPosition pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    QVSketchUnknown polyline(3, pts);
    QVSketchUnknown copy;
    copy = polyline;
    double xyz[9];
    ASSERT_EQ(copy.GetPointCount(), 3);
    // The points come out as consecutive x, y, z triples, so index 7 = 3 * 2 + 1 is the y of the
    // third point.
    copy.GetPoints(xyz);
    EXPECT_EQ(xyz[7], 1);
    EXPECT_EQ(copy.GetType(), 0);
}

TEST(SketchTest, OwnsItsEntitiesAndTheirCurveCopies) {
    const QVCurve source = Line(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    int copyTag = 0;
    int deepCopyTag = 0;
    {
        // Both sketches die at the end of this scope. The tags are kept outside it, so that the
        // checks afterwards can ask the kernel what is left.
        QVSketch sketch;
        // The normal follows the order of the points: (1, 0, 0) x (0, 1, 0) gives +z, and
        // exchanging the last two would turn it round.
        sketch.SetPlaneFromPoints(QVPosition(0, 0, 0), QVPosition(1, 0, 0), QVPosition(0, 1, 0));
        EXPECT_NEAR(sketch.GetNormal().z(), 1, 1e-12);
        ASSERT_EQ(sketch.AddCurve(source, QVPosition(0, 0, 0), QVPosition(2, 0, 0), QVPosition(1, 0, 0), nullptr), 1);
        EXPECT_EQ(sketch.AddEntity(nullptr), 0);
        AQVList<QVSketchEntity*> entities;
        sketch.GetEntities(entities);
        ASSERT_EQ(entities.GetCount(), 1);
        QVSketchEntity* line = entities[0];
        EXPECT_EQ(sketch.AddEntity(line), 1);  // already held: not appended twice
        EXPECT_EQ(sketch.GetEntityCount(), 1);
        EXPECT_EQ(line->GetSketch(), &sketch);
        // The entity holds its own copy of the curve, under a tag that differs from the source's.
        // That is why the sketch can delete it while the source lives on.
        copyTag = line->GetCurveTag();
        EXPECT_NE(copyTag, 0);
        EXPECT_NE(copyTag, source.GetTag());
        EXPECT_EQ(line->GetMidPos(), QVPosition(1, 0, 0));

        QVSketch copy(sketch);
        AQVList<QVSketchEntity*> copied;
        copy.GetEntities(copied);
        ASSERT_EQ(copied.GetCount(), 1);
        // A copied sketch copies the kernel curves too. If both sketches shared one tag, clearing
        // the first would take the curve away from the second.
        deepCopyTag = copied[0]->GetCurveTag();
        EXPECT_NE(deepCopyTag, copyTag);
        EXPECT_TRUE(IsEntity(deepCopyTag));
        EXPECT_EQ(copied[0]->GetSketch(), &copy);
        EXPECT_EQ(copied[0]->GetEndPos(), QVPosition(2, 0, 0));
        EXPECT_EQ(copied[0]->GetMidPos(), QVPosition());  // mids are not carried over
        // Equal although the copied line has lost its mid position: the mid does not count when
        // lines are compared.
        EXPECT_EQ(copy.IsEqual(sketch), 1);

        auto* spare = new QVSketchPoint(QVPosition(5, 5, 5));
        EXPECT_EQ(copy.AddEntity(spare), 1);
        EXPECT_EQ(copy.RemoveEntity(spare), 1);
        EXPECT_EQ(copy.GetEntityCount(), 1);
        // Removing null reports 1, whereas adding null reports 0.
        EXPECT_EQ(copy.RemoveEntity(nullptr), 1);

        // Clear takes the curve copies along and resets the plane, so the normal has length 0
        // afterwards. The pointers fetched from this sketch must not be used from here on.
        sketch.Clear();
        EXPECT_EQ(sketch.GetEntityCount(), 0);
        EXPECT_FALSE(IsEntity(copyTag));
        EXPECT_EQ(sketch.GetNormal().len(), 0);
    }
    EXPECT_FALSE(IsEntity(deepCopyTag));
    EXPECT_TRUE(IsEntity(source.GetTag()));
}

TEST(SketchTest, AddCurveMakesTheEntityOfTheCurveKind) {
    QVSketch sketch;
    const QVCurve circle = Circle(QVPosition(1, 1, 0), QVVector(0, 0, 1), 2);
    const QVCurve ellipse = Ellipse(QVPosition(0, 0, 0), 3, 1);
    // A null curve is refused and leaves nothing behind; the count of 3 further down would show a
    // stray entity.
    EXPECT_EQ(sketch.AddCurve(QVCurve(), QVPosition(), QVPosition(), QVPosition(), nullptr), 0);
    // The upper half of the circle: the centre is (1, 1, 0) and the radius 2, so it runs from x =
    // 3 to x = -1 through (1, 3, 0).
    ASSERT_EQ(sketch.AddCurve(circle, QVPosition(3, 1, 0), QVPosition(-1, 1, 0), QVPosition(1, 3, 0), nullptr), 1);
    ASSERT_EQ(sketch.AddCurve(ellipse, QVPosition(3, 0, 0), QVPosition(3, 0, 0), QVPosition(0, 1, 0), nullptr), 1);
    // Turns the piece of the circle between the parameters 0 and 1.5 into a B-curve, the source of
    // a spline entity.
    const QVCurve bcurve(circle.MakeBCurve(0.0, 1.5).GetTag());
    ASSERT_FALSE(bcurve.IsNull());
    QVPosition b0, b1;
    QVUnitVector tangent;
    // The ends are evaluated on the B-curve itself, so they lie on it whatever its form. The start
    // also serves as the mid position, which is not checked for the spline.
    bcurve.EvalAtParam(0.0, b0, tangent);
    bcurve.EvalAtParam(1.5, b1, tangent);
    ASSERT_EQ(sketch.AddCurve(bcurve, b0, b1, b0, nullptr), 1);

    AQVList<QVSketchEntity*> entities;
    sketch.GetEntities(entities);
    ASSERT_EQ(entities.GetCount(), 3);
    EXPECT_EQ(entities[0]->GetType(), 3);
    QVPosition c, s, e, m;
    static_cast<QVSketchCircle*>(entities[0])->GetDefinition(c, s, e, m);
    EXPECT_NEAR(c.distance(QVPosition(1, 1, 0)), 0, 1e-9);
    EXPECT_EQ(entities[1]->GetType(), 4);
    QVPosition major, minor;
    static_cast<QVSketchEllipse*>(entities[1])->GetDefinition(c, major, minor, s, e, m);
    // The ends are positions, not vectors or lengths: the centre plus 3 along x and the centre
    // plus 1 along y.
    EXPECT_NEAR(major.distance(QVPosition(3, 0, 0)), 0, 1e-9);
    EXPECT_NEAR(minor.distance(QVPosition(0, 1, 0)), 0, 1e-9);
    EXPECT_EQ(entities[2]->GetType(), 5);
    EXPECT_GT(static_cast<QVSketchSpline*>(entities[2])->GetKnotCount(), 0);

    EXPECT_EQ(sketch.IsCurveOnCircle(circle, entities[0]), 1);
    // The centre and the plane agree and just the radius differs, 2.5 against 2, so the radius
    // alone must be enough to reject the curve.
    EXPECT_EQ(sketch.IsCurveOnCircle(Circle(QVPosition(1, 1, 0), QVVector(0, 0, 1), 2.5), entities[0]), 0);
    EXPECT_EQ(sketch.IsCurveOnCircle(circle, entities[1]), 1);  // not a circle entity: no objection
    EXPECT_EQ(sketch.IsCurveOnEllipse(ellipse, entities[1]), 1);

    QVSketchEntity* fitted = nullptr;
    // The positions still come from the ellipse above, so just the type and the tag are checked.
    // The new entity belongs to the caller, carries no curve copy and is in no sketch, hence the
    // delete.
    EXPECT_EQ(sketch.MakeEntityFromCurve(circle, s, e, m, fitted), 1);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->GetType(), 3);
    EXPECT_EQ(fitted->GetCurveTag(), 0);
    delete fitted;
}

TEST(SketchTest, SimplifiedCurvesBecomeEntitiesWithoutCurves) {
    QVSketch sketch;
    // The normal is turned to -z on purpose: the circle and the ellipse below have the axis +z, so
    // the sketch sees them from behind.
    sketch.SetPlane(QVPosition(), QVUnitVector(0, 0, -1));
    const CSimGeomLinearCurve line(QVPosition(), QVUnitVector(1, 0, 0), QVPosition(0, 0, 0), QVPosition(4, 0, 0),
                                   QVPosition(2, 0, 0));
    const CSimGeomCircularCurve circle(QVPosition(), QVVector(1, 0, 0), QVUnitVector(0, 0, 1), QVPosition(1, 0, 0),
                                       QVPosition(-1, 0, 0), QVPosition(0, 1, 0));
    const CSimGeomEllipticalCurve ellipse(QVPosition(), QVVector(2, 0, 0), QVUnitVector(0, 0, 1), 0.5,
                                          QVPosition(2, 0, 0), QVPosition(0, 1, 0), QVPosition(1.4, 0.7, 0));
    // Null is refused without an entity, as the count of 3 below confirms.
    EXPECT_EQ(sketch.AddSimplifiedCurve(nullptr), 0);
    EXPECT_EQ(sketch.AddSimplifiedCurve(&line), 1);
    EXPECT_EQ(sketch.AddSimplifiedCurve(&circle), 1);
    EXPECT_EQ(sketch.AddSimplifiedCurve(&ellipse), 1);
    AQVList<QVSketchEntity*> entities;
    sketch.GetEntities(entities);
    ASSERT_EQ(entities.GetCount(), 3);
    // A simplified curve is a description and not a kernel entity, so there is no tag to copy and
    // it stays 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(entities[i]->GetCurveTag(), 0);
    QVPosition c, major, minor, s, e, m;
    static_cast<QVSketchEllipse*>(entities[2])->GetDefinition(c, major, minor, s, e, m);
    EXPECT_EQ(major, QVPosition(2, 0, 0));
    // Here n is the ellipse's own axis, not the sketch normal: (1, 0, 0) x (0, 0, 1) = (0, -1, 0),
    // with the length 2 * 0.5 = 1. The sketch normal would give +y.
    EXPECT_NEAR(minor.distance(QVPosition(0, -1, 0)), 0, 1e-12);  // unit(m) x n, half the major radius
    // The sketch normal opposes the ellipse axis: start and end are exchanged.
    EXPECT_EQ(s, QVPosition(0, 1, 0));
    EXPECT_EQ(e, QVPosition(2, 0, 0));
}

TEST(SketchTest, EqualityComparesDefiningPositionsByType) {
    // Builds the same line and circle each time. shift moves the end of the line, and nz sets the
    // normal: 1 gives +z, -1 gives -z and 0 gives +y.
    auto make = [](double shift, double nz) {
        auto sketch = std::make_unique<QVSketch>();
        sketch->SetPlane(QVPosition(), normalise(QVVector(0, 1 - std::fabs(nz), nz)));
        sketch->AddEntity(new QVSketchLine(QVPosition(0, 0, 0), QVPosition(1 + shift, 0, 0)));
        sketch->AddEntity(new QVSketchCircle(QVPosition(), QVPosition(1, 0, 0), QVPosition(-1, 0, 0), QVPosition(0, 1, 0)));
        return sketch;
    };
    // Opposite normals still count as equal, but a plane at right angles does not. A shift of 1e-9
    // is tolerated and one of 1e-6 is not, so the tolerance lies between the two.
    struct Case {
        double shift, nz;
        int expected;
    } cases[] = {{0, 1, 1}, {0, -1, 1}, {1e-9, 1, 1}, {1e-6, 1, 0}, {0, 0, 0}};
    const auto reference = make(0, 1);
    for (const Case& k : cases) {
        // Packs both values into one number for the failure message: -10 is the opposite normal, 0
        // the plane at right angles.
        SCOPED_TRACE(k.shift + 10 * k.nz);
        EXPECT_EQ(reference->IsEqual(*make(k.shift, k.nz)), k.expected);
    }
    auto fewer = make(0, 1);
    AQVList<QVSketchEntity*> entities;
    fewer->GetEntities(entities);
    // Leaves the circle alone against a line and a circle, so the sketches differ in their count
    // although what remains has its equal.
    fewer->RemoveEntity(entities[0]);
    EXPECT_EQ(reference->IsEqual(*fewer), 0);
}

TEST(CurveUtilTest, ParallelCurves) {
    QVCurveUtil util;
    // A distance of -1 means that the value is not checked. The lines are sqrt(3 * 3 + 4 * 4) = 5
    // apart. For coplanar circles the radii decide, 5 - 2 = 3, although the centres are 1 apart.
    // The last two rows answer 0 and yet report a distance, so the answer has to be read along
    // with it.
    struct Case {
        const char* name;
        QVCurve a, b;
        int expected;
        double distance;
    } cases[] = {
        {"parallel lines", Line({0, 0, 0}, {1, 0, 0}), Line({0, 3, 4}, {-2, 0, 0}), 1, 5},
        {"skew lines", Line({0, 0, 0}, {1, 0, 0}), Line({0, 3, 0}, {1, 1, 0}), 0, -1},
        {"coplanar circles, other centres", Circle({0, 0, 0}, {0, 0, 1}, 2), Circle({1, 0, 0}, {0, 0, -1}, 5), 1, 3},
        {"circles in two planes", Circle({0, 0, 0}, {0, 0, 1}, 2), Circle({0, 0, 1}, {0, 0, 1}, 5), 0, -1},
        {"coincident ellipses", Ellipse({0, 0, 0}, 3, 1), Ellipse({0, 0, 0}, 3, 1), 0, 0},
        {"circle in an ellipse", Circle({0, 0, 0}, {0, 0, 1}, 2), Ellipse({0, 0, 0}, 4, 1), 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Reset for each case, so that a distance from the case before cannot pass for a new one.
        double distance = -1;
        EXPECT_EQ(util.AreCurvesParallel(k.a, k.b, distance, 0.01), k.expected);
        if (k.distance >= 0) {
            EXPECT_NEAR(distance, k.distance, 1e-9);
        }
    }
    double untouched = -7;
    // With a null curve the call answers 0 and leaves the caller's distance as it was.
    EXPECT_EQ(util.AreCurvesParallel(QVCurve(), Line({0, 0, 0}, {1, 0, 0}), untouched, 0.01), 0);
    EXPECT_EQ(untouched, -7);
}

TEST(CurveUtilTest, CoincidenceClosureAndCurveLists) {
    const QVCurve line = Line({1, 2, 3}, {0, 1, 0});
    QVCurve reversed(line.Reverse().GetTag());
    struct Case {
        const char* name;
        QVCurve a, b;
        int expected;
    } cases[] = {
        {"same line", line, Line({1, 2, 3}, {0, 1, 0}), 1},
        {"reversed line", line, reversed, 1},
        {"shifted base point on the line", line, Line({1, 7, 3}, {0, 1, 0}), 1},
        {"parallel line beside", line, Line({2, 2, 3}, {0, 1, 0}), 0},
        {"same circle", Circle({0, 0, 0}, {0, 0, 1}, 2), Circle({0, 0, 0}, {0, 0, -1}, 2), 1},
        {"other radius", Circle({0, 0, 0}, {0, 0, 1}, 2), Circle({0, 0, 0}, {0, 0, 1}, 2.1), 0},
        {"same ellipse", Ellipse({0, 0, 0}, 3, 1), Ellipse({0, 0, 0}, 3, 1), 1},
        {"line and circle", line, Circle({0, 0, 0}, {0, 0, 1}, 2), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(QVCurveUtil::AreCurvesCoincident(k.a, k.b), k.expected);
    }

    EXPECT_EQ(QVCurveUtil::IsCurveClosed(Circle({0, 0, 0}, {0, 0, 1}, 2)), 1);
    // The piece of the circle up to the parameter 2.0 stops short of a full turn, so its ends do
    // not meet.
    const QVCurve arc(QVCurve(Circle({0, 0, 0}, {0, 0, 1}, 2)).MakeBCurve(0.0, 2.0).GetTag());
    EXPECT_EQ(QVCurveUtil::IsCurveClosed(arc), 0);

    QVTagList curves;
    // Copies go into the list, because the list's curves are deleted below and the line itself is
    // needed again for the polyline.
    curves.push(QVCurve(line.Copy()).GetTag());
    curves.push(QVCurve(line.Copy()).GetTag());
    // The tag has to be read before the deletion, which empties the list.
    const int first = curves[0];
    DeleteCurveList(curves);
    EXPECT_EQ(curves.num_entry(), 0);
    EXPECT_FALSE(IsEntity(first));

    // The given ends lie off the line x = 1, z = 3: the start by 4 in x, the end by 6 in z. The
    // polyline begins and ends at their closest points on the line. The caller owns the result.
    std::unique_ptr<QVSketchUnknown> polyline(
        MakeSketchPolylineFromCurve(line, QVPosition(5, 2, 3), QVPosition(1, 6, 9), 9, nullptr));
    ASSERT_EQ(polyline->GetPointCount(), 9);
    EXPECT_NEAR(polyline->GetStartPos().distance(QVPosition(1, 2, 3)), 0, 1e-9);  // closest points
    EXPECT_NEAR(polyline->GetEndPos().distance(QVPosition(1, 6, 3)), 0, 1e-9);
    double xyz[27];
    polyline->GetPoints(xyz);
    // Nine points make eight equal steps from y = 2 to y = 6, so point 4 is the middle, with y =
    // 4; the + 1 picks its y.
    EXPECT_NEAR(xyz[3 * 4 + 1], 4, 1e-9);
}

namespace {

// A sketch of kernel line segments through the points, each segment its own entity.
void AddSegment(QVSketch& sketch, const QVPosition& a, const QVPosition& b) {
    // The direction comes from the difference of the points, so a and b must not coincide.
    const QVCurve line = Line(a, b - a);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(sketch.AddCurve(line, a, b, a + (b - a) * 0.5, nullptr), 1);
    // The sketch has taken its own copy of the curve, so the helper's curve can go. The second
    // handle is there because the first is const.
    QVCurve spent = line;
    DeleteCurveEntity(spent);
}

// Returns the entities in the order of the sketch. The pointers are borrowed: the sketch goes on
// owning them, and they are good just as long as it holds them.
std::vector<QVSketchEntity*> EntitiesOf(const QVSketch& sketch) {
    AQVList<QVSketchEntity*> list;
    sketch.GetEntities(list);
    std::vector<QVSketchEntity*> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

}  // namespace

TEST(SketchCopyTest, TranslationMovesPositionsCurvesAndSplineVertices) {
    QVSketch source;
    source.SetPlane(QVPosition(1, 1, 1), QVUnitVector(0, 0, 1));
    AddSegment(source, QVPosition(0, 0, 0), QVPosition(2, 0, 0));
    const int header[4] = {4, 3, 3, 0};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    const double w = 0.5;
    // The weight 0.5 makes stored values differ from real ones: the middle vertex is the point (1,
    // 1, 0), kept as 0.5, 0.5, 0, 0.5.
    const double vertices[12] = {1, 0, 0, 1, w * 1, w * 1, 0, w, 0, 1, 0, 1};
    source.AddEntity(new QVSketchSpline(header, knots, vertices, QVPosition(1, 0, 0), QVPosition(0, 1, 0)));

    QVSketch target;
    const QVVector shift(0, 0, 5);
    QVCurveUtil::TransformSketch(GetTranslateTransf(shift), source, target);
    // The origin is a position and moves by the shift, from z = 1 to z = 6, whereas the normal is
    // a direction and stays.
    EXPECT_EQ(target.GetOrigin(), QVPosition(1, 1, 6));
    EXPECT_EQ(target.GetNormal(), source.GetNormal());
    const auto moved = EntitiesOf(target);
    ASSERT_EQ(moved.size(), 2u);
    QVPosition s, e;
    static_cast<QVSketchLine*>(moved[0])->GetEnds(s, e);
    EXPECT_EQ(s, QVPosition(0, 0, 5));
    EXPECT_EQ(e, QVPosition(2, 0, 5));
    ASSERT_NE(moved[0]->GetCurveTag(), 0);
    QVPosition p;
    QVVector d;
    // Looks at the kernel curve itself: moving the stored ends alone would leave the curve behind
    // at z = 0.
    QVCurve(moved[0]->GetCurveTag()).GetLineParams(p, d);
    EXPECT_NEAR(p.z(), 5, 1e-12);
    // The spline was added without a kernel curve, so its moved copy has none either.
    EXPECT_EQ(moved[1]->GetCurveTag(), 0);
    int h[4];
    double k[6], v[12];
    static_cast<QVSketchSpline*>(moved[1])->GetData(h, k, v);
    EXPECT_EQ(v[7], w);                 // the weight is kept
    // In weighted form a shift of 5 adds 0.5 * 5 = 2.5. Adding the plain 5 would put the point at
    // z = 10.
    EXPECT_NEAR(v[6], w * 5, 1e-12);    // the weighted z follows the moved point
    EXPECT_NEAR(v[4], w * 1, 1e-12);
    EXPECT_EQ(moved[1]->GetEndPos(), QVPosition(0, 1, 5));

    // The plane is y = -3 with its normal along y, so the end (2, 0, 5) keeps x and z and lands on
    // (2, -3, 5).
    QVSketch projected;
    QVCurveUtil::ProjectSketchOnPlane(target, QVUnitVector(0, 1, 0), QVPosition(0, -3, 0), projected);
    const auto flat = EntitiesOf(projected);
    ASSERT_EQ(flat.size(), 2u);
    static_cast<QVSketchLine*>(flat[0])->GetEnds(s, e);
    EXPECT_EQ(e, QVPosition(2, -3, 5));
    // The projected line is positions alone, without a curve copy. The spline still yields an
    // entity, but its start is the default position and not a projected one.
    EXPECT_EQ(flat[0]->GetCurveTag(), 0);
    EXPECT_EQ(flat[1]->GetStartPos(), QVPosition());

    QVSketch difference;
    // The first sketch is reduced by the third: the two calls here differ just in that argument,
    // and with the sketch itself there the line disappears.
    QVCurveUtil::SubtractSketch(target, source, target, difference);
    // Lines, circles and ellipses find their equals; splines never match and stay.
    const auto kept = EntitiesOf(difference);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->GetType(), 5);
    EXPECT_EQ(difference.GetOrigin(), target.GetOrigin());
    QVSketch rest;
    QVCurveUtil::SubtractSketch(target, source, source, rest);
    EXPECT_EQ(rest.GetEntityCount(), 2);  // the moved line has no equal in the source
}

TEST(SketchMergeTest, ChainsOfContinuingEntitiesBecomeOne) {
    struct Case {
        const char* name;
        std::vector<QVPosition> points;  // consecutive segments
        // The number of entities expected after merging. The collinear lines have different
        // lengths, so merging must not depend on equal steps.
        size_t entities;
    } cases[] = {
        {"three collinear lines", {{0, 0, 0}, {1, 0, 0}, {2.5, 0, 0}, {4, 0, 0}}, 1},
        {"a corner", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 2},
    };
    QVSketchUtils utils;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVSketch source;
        // n points give n - 1 segments, each running from one point to the next, so that an end
        // meets the following start.
        for (size_t i = 0; i + 1 < c.points.size(); ++i) AddSegment(source, c.points[i], c.points[i + 1]);
        QVSketch merged;
        // The last argument switches the merging on; with 0, as further down, the result is a
        // plain copy equal to the source.
        utils.MergeSketch(source, merged, 1);
        const auto out = EntitiesOf(merged);
        ASSERT_EQ(out.size(), c.entities);
        QVPosition s, e;
        static_cast<QVSketchLine*>(out[0])->GetEnds(s, e);
        EXPECT_EQ(s, c.points.front());
        // With a corner the first line stops at the middle point, so the last point can be asked
        // for just where a single line remains.
        if (c.entities == 1) {
            EXPECT_EQ(e, c.points.back());
            // The merged line has a kernel curve of its own and not just new ends.
            EXPECT_NE(out[0]->GetCurveTag(), 0);
        }
        // Merging writes to the second sketch and leaves the source with its segments.
        EXPECT_EQ(source.GetEntityCount(), static_cast<int>(c.points.size() - 1));
    }

    // Lines that only touch start to start are not adjacent.
    QVSketch apart;
    // Both lines lie on the x axis and touch at the origin, so collinearity and contact alone
    // would merge them; what is missing is an end that meets a start.
    AddSegment(apart, QVPosition(0, 0, 0), QVPosition(1, 0, 0));
    AddSegment(apart, QVPosition(0, 0, 0), QVPosition(-1, 0, 0));
    QVSketch stays;
    utils.MergeSketch(apart, stays, 1);
    EXPECT_EQ(stays.GetEntityCount(), 2);

    QVSketch copy;
    // Equality also compares the normals, so the source gets a definite plane before it is copied.
    apart.SetPlane(QVPosition(), QVUnitVector(0, 0, 1));
    utils.MergeSketch(apart, copy, 0);
    EXPECT_EQ(copy.IsEqual(apart), 1);
}

TEST(SketchMergeTest, AdjacentArcsOfOneCircleMergeWithTheirMidPoint) {
    const QVCurve circle = Circle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 1);
    QVSketch source;
    // The mid positions lie at 45 and 135 degrees on the unit circle, where x and y have the size
    // sqrt(0.5).
    const double r = std::sqrt(0.5);
    ASSERT_EQ(source.AddCurve(circle, QVPosition(1, 0, 0), QVPosition(0, 1, 0), QVPosition(r, r, 0), nullptr), 1);
    ASSERT_EQ(source.AddCurve(circle, QVPosition(0, 1, 0), QVPosition(-1, 0, 0), QVPosition(-r, r, 0), nullptr), 1);
    QVSketchUtils utils;
    QVSketch merged;
    utils.MergeSketch(source, merged, 1);
    const auto out = EntitiesOf(merged);
    ASSERT_EQ(out.size(), 1u);
    QVPosition c, s, e, m;
    static_cast<QVSketchCircle*>(out[0])->GetDefinition(c, s, e, m);
    EXPECT_EQ(s, QVPosition(1, 0, 0));
    EXPECT_EQ(e, QVPosition(-1, 0, 0));
    // The mid position has to be worked out anew: the half circle from (1, 0, 0) to (-1, 0, 0) has
    // its middle at (0, 1, 0), where the arcs met, and neither old mid fits.
    EXPECT_NEAR(m.distance(QVPosition(0, 1, 0)), 0, 1e-9);
    EXPECT_EQ(utils.IsFullCircle(out[0]), 0);
    // Starts away from the origin, so that the centre found there must have been written by the
    // call.
    QVPosition centre(9, 9, 9);
    EXPECT_EQ(utils.GetCircleCentre(out[0], centre), 1);
    EXPECT_EQ(centre, QVPosition());
    EXPECT_EQ(utils.GetCircleCentre(nullptr, centre), 0);
}

namespace {

std::vector<int> EdgesOfBody(int body) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    PK_BODY_ask_edges(body, &n, &edges);
    // The kernel allocates the array, so the tags are copied out before PK_MEMORY_free gives it
    // back. The edges themselves stay with the body.
    std::vector<int> out(edges, edges + n);
    PK_MEMORY_free(edges);
    return out;
}

using fmtest::ZFrame;

TEST(CurveUtilTest, IsoParameterDirectionOfCurvesOnACylinder) {
    StartKernel();
    const PK_AXIS2_sf_t frame = ZFrame();
    PK_BODY_t cylinder = 0;
    ASSERT_EQ(PK_BODY_create_solid_cyl(2.0, 5.0, &frame, &cylinder), PK_ERROR_no_errors);
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(cylinder, &n, &faces);
    QVFace side;
    for (int i = 0; i < n; ++i) {
        int type = 7, cached = 0;
        MILFace(faces[i]).GetSurfaceType(type, cached);
        // Keeps the face that reports type 1. If there is none, the handle stays null and the
        // assertion after the loop stops the test.
        if (type == 1) side = QVFace(faces[i]);
    }
    // Frees the array of tags alone; the face kept in side lives as long as the cylinder.
    PK_MEMORY_free(faces);
    ASSERT_NE(side.GetTag(), 0);

    QVCurveUtil util;
    struct Case {
        const char* name;
        QVCurve curve;
        int expected;
    };
    // The first circle has the radius of the cylinder and lies on it at height 1. The tilted one
    // changes in height and in angle, so it follows neither parameter.
    const Case cases[] = {
        {"circle round the axis: constant height", Circle(QVPosition(0, 0, 1), QVVector(0, 0, 1), 2.0), 1},
        {"tilted circle: neither", Circle(QVPosition(0, 0, 2), QVVector(1, 0, 1), 1.0), 9},
    };
    for (const Case& c : cases) {
        // Starts at 9, so the 1 of the first case has to come from the call; for the tilted circle
        // the value must be 9 at the end as well.
        int direction = 9;
        double uv[2] = {-1, -1};
        util.GetIsoParameterDirection(side, c.curve, direction, uv);
        EXPECT_EQ(direction, c.expected) << c.name;
        // PK_ENTITY_delete wants the address of a tag, hence the local copy.
        PK_ENTITY_t tag = c.curve.GetTag();
        PK_ENTITY_delete(1, &tag);
    }
    PK_ENTITY_delete(1, &cylinder);
}

}  // namespace

TEST(CurveUtilTest, ParallelEdgesOfSolids) {
    StartKernel();
    const PK_AXIS2_sf_t frame = ZFrame();
    PK_BODY_t block = 0, cylinder = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(1, 2, 3, &frame, &block), PK_ERROR_no_errors);
    ASSERT_EQ(PK_BODY_create_solid_cyl(2, 5, &frame, &cylinder), PK_ERROR_no_errors);
    QVCurveUtil util;

    // Block edges along z: the pairs at distance 1, 2 and sqrt(5); edges that share a corner never.
    std::vector<QVEdge> vertical, horizontal;
    for (int tag : EdgesOfBody(block)) {
        const QVEdge edge(tag);
        // The z edges are 3 long, while the others run at constant z, so a z difference above 1
        // separates them whichever way the edge points.
        const QVVector d = edge.GetEndPos() - edge.GetStartPos().GetValue();
        (std::fabs(d.z()) > 1 ? vertical : horizontal).push_back(edge);
    }
    ASSERT_EQ(vertical.size(), 4u);
    std::vector<double> distances;
    for (size_t i = 0; i < vertical.size(); ++i)
        for (size_t j = i + 1; j < vertical.size(); ++j) {
            double d = -1;
            EXPECT_EQ(util.AreEdgesParallel(vertical[i], vertical[j], d, 0.01), 1);
            distances.push_back(d);
        }
    // The order of the body's edges is not something to rely on, so the distances are sorted
    // first. Four edges give six pairs: two along each side of the 1 by 2 base and two along its
    // diagonal, sqrt(1 + 4).
    std::sort(distances.begin(), distances.end());
    const double expected[] = {1, 1, 2, 2, std::sqrt(5.0), std::sqrt(5.0)};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(distances[i], expected[i], 1e-9);
    int touching = 0;
    for (const QVEdge& h : horizontal) {
        double d = -1;
        // Either end of one edge may meet either end of the other, so the four combinations are
        // compared.
        if (h.GetStartPos().GetValue() == vertical[0].GetStartPos().GetValue() ||
            h.GetEndPos() == vertical[0].GetStartPos().GetValue() ||
            h.GetStartPos().GetValue() == vertical[0].GetEndPos() || h.GetEndPos() == vertical[0].GetEndPos()) {
            ++touching;
            // These edges stand at right angles to the vertical one and share a corner with it, so
            // the answer must be 0.
            EXPECT_EQ(util.AreEdgesParallel(vertical[0], h, d, 0.01), 0);
        }
    }
    EXPECT_EQ(touching, 4);  // two at each end

    // The two rims of the cylinder: concentric circles one height apart.
    std::vector<QVEdge> rims;
    for (int tag : EdgesOfBody(cylinder)) {
        QVPosition c;
        QVVector axis;
        double r = 0;
        // Just the answer matters here: it is true for a circular edge, and the centre, axis and
        // radius are dropped.
        if (QVEdge(tag).GetCircleParams(c, axis, r)) rims.push_back(QVEdge(tag));
    }
    ASSERT_EQ(rims.size(), 2u);
    double d = -1;
    // The rims have equal radii and differ in height alone, so the distance is the height of the
    // cylinder, 5.
    EXPECT_EQ(util.AreEdgesParallel(rims[0], rims[1], d, 0.01), 1);
    EXPECT_NEAR(d, 5, 1e-9);
    // A null edge is answered with 0.
    EXPECT_EQ(util.AreEdgesParallel(QVEdge(), rims[1], d, 0.01), 0);

    PK_ENTITY_delete(1, &block);
    PK_ENTITY_delete(1, &cylinder);
}

TEST(CurveUtilTest, ParallelAcrossCrossCurves) {
    StartKernel();
    QVCurveUtil util;
    const QVCurve base = Line({0, 0, 0}, {1, 0, 0});
    // The distance is taken where the cross curves meet both curves. On the spreading lines they
    // cut at x = 1 and x = 5, where the gap is 4 and then 8: not parallel, and the first gap is
    // what is reported. Without cross curves the answer is 1 with distance 0, and a cross curve
    // that misses gives 0. A distance of -1 is not checked.
    struct Case {
        const char* name;
        QVCurve a, b;
        std::vector<QVCurve> cross;
        int expected;
        double distance;
    } cases[] = {
        {"parallel lines", base, Line({0, 3, 0}, {-1, 0, 0}), {Line({1, 0, 0}, {0, 1, 0}), Line({5, 0, 0}, {0, 1, 0})}, 1, 3},
        {"no cross curve", base, Line({0, 3, 0}, {1, 0, 0}), {}, 1, 0},
        {"spreading lines", base, Line({0, 3, 0}, {1, 1, 0}), {Line({1, 0, 0}, {0, 1, 0}), Line({5, 0, 0}, {0, 1, 0})}, 0, 4},
        {"a cross curve that misses", base, Line({0, 3, 0}, {1, 0, 0}), {Line({0, -1, 0}, {1, 0, 0})}, 0, -1},
        {"concentric circles", Circle({0, 0, 0}, {0, 0, 1}, 2), Circle({0, 0, 0}, {0, 0, 1}, 5),
         {Line({0, -9, 0}, {0, 1, 0}), Line({-9, 0, 0}, {1, 0, 0})}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVTagList cross;
        // The list carries the tags of the case's own curves, not copies, so those curves have to
        // stay alive during the call.
        for (const QVCurve& x : c.cross) cross.push(x.GetTag());
        double distance = -1;
        EXPECT_EQ(util.AreCurvesParallelAcross(c.a, c.b, distance, cross, 0.01), c.expected);
        if (c.distance >= 0) {
            EXPECT_NEAR(distance, c.distance, 1e-9);
        }
        // The given curves stay; the working copies are gone.
        EXPECT_TRUE(IsEntity(c.a.GetTag()));
        EXPECT_TRUE(IsEntity(c.b.GetTag()));
    }
    // With a null curve the distance must come back as it went in.
    double untouched = -1;
    EXPECT_EQ(util.AreCurvesParallelAcross(QVCurve(), base, untouched, QVTagList(), 0.01), 0);
    EXPECT_EQ(untouched, -1);
}

TEST(CurveUtilTest, CoEdgeThroughPointAndOffsetAboutAxis) {
    StartKernel();
    const PK_AXIS2_sf_t frame = ZFrame();
    PK_BODY_t block = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(2, 2, 2, &frame, &block), PK_ERROR_no_errors);
    // The block's top face at z = 2 and its four co-edges.
    QVTagList top;
    for (int tag : fmtest::Items(fmtest::FacesOf(block))) {
        const QVFace face(tag);
        QVTagList coedges;
        GetFaceAllLoopEdges(face, &coedges);
        // A face without co-edges must not pass as the top, which the loop alone would let
        // through.
        bool high = coedges.num_entry() > 0;
        for (int i = 0; i < coedges.num_entry(); ++i)
            high = high && std::fabs(QVCoEdge(coedges[i]).GetMidPos().z() - 2) < 1e-9;
        // The top is the face whose co-edges all have their middle at z = 2. A side face also has
        // one there, but its upright edges have their middle at z = 1.
        if (high) top = coedges;
    }
    ASSERT_EQ(top.num_entry(), 4);
    QVCoEdge found;
    // The point lies on the top edge y = 1. Which co-edge is found is not fixed in advance, so the
    // next check measures that its edge really passes through the point.
    ASSERT_EQ(QVCurveUtil::FindCoEdgeThroughPoint(&top, QVPosition(0.5, 1, 2), found), 1);
    QVPosition closest;
    ASSERT_EQ(GetClosestPointOnEdge(found.GetEdge(), QVPosition(0.5, 1, 2), closest, nullptr), 1);
    EXPECT_NEAR(closest.distance(QVPosition(0.5, 1, 2)), 0, 1e-9);
    QVCoEdge none;
    EXPECT_EQ(QVCurveUtil::FindCoEdgeThroughPoint(&top, QVPosition(0.5, 0.5, 2), none), 0);  // inside the face
    EXPECT_EQ(QVCurveUtil::FindCoEdgeThroughPoint(nullptr, QVPosition(0.5, 1, 2), none), 0);
    // The two searches that found nothing have left the handle null.
    EXPECT_TRUE(none.IsNull());
    PK_ENTITY_delete(1, &block);

    // A circle of radius 5 about the z axis moves in to radius 4 or out to 6.
    const QVCurve circle = Circle({0, 0, 1}, {0, 0, 1}, 5);
    // 1 moves the circle towards the axis, 5 - 1 = 4, and 0 away from it, 5 + 1 = 6.
    for (int towards : {1, 0}) {
        SCOPED_TRACE(towards);
        QVCurve offset;
        // The axis has length 2 and its base point lies 4 below the circle. Neither may matter:
        // the step stays 1.0 and the height stays z = 1.
        ASSERT_EQ(QVCurveUtil::OffsetCurveAboutAxis(circle, QVVector(0, 0, 2), QVPosition(0, 0, -3), towards, 1.0, 8,
                                                    offset),
                  1);
        QVInterval range;
        ASSERT_EQ(GetCurveInterval(offset, range), 1);
        for (int i = 0; i <= 8; ++i) {
            // Samples nine parameters over the offset curve's own range, ends included, since the
            // range need not be that of the circle.
            const QVPosition p = EvalCurveAt(offset, range.low() + i * (range.high() - range.low()) / 8);
            EXPECT_NEAR(std::hypot(p.x(), p.y()), towards ? 4.0 : 6.0, 1e-6);
            EXPECT_NEAR(p.z(), 1.0, 1e-9);
        }
        // The offset is a new curve that the caller has to delete; the circle serves again for the
        // next direction.
        DeleteCurveEntity(offset);
    }
    QVCurve untouched;
    EXPECT_EQ(QVCurveUtil::OffsetCurveAboutAxis(QVCurve(), QVVector(0, 0, 1), QVPosition(), 1, 1.0, 8, untouched), 0);
    // Here the curve is good but the count is 0, which is refused too. Both refusals leave the
    // output handle null.
    EXPECT_EQ(QVCurveUtil::OffsetCurveAboutAxis(circle, QVVector(0, 0, 1), QVPosition(), 1, 1.0, 0, untouched), 0);
    EXPECT_TRUE(untouched.IsNull());
}
