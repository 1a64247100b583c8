// The surface wrapper: kinds and defining data, evaluation under global mode switch 3, parameters of
// positions, curvature, parameter box, periodicity, copy and deletion.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDL.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

namespace {

using namespace mdltest;

// Compares component by component and does not stop the calling test when one differs.
void ExpectSame(const QVVector& a, const QVVector& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

TEST(MDLSurfaceType, KindsAndTheirDefiningData) {
    const QVPosition o(1, 2, 3);
    const QVVector z(0, 0, 1);
    const MDLSurface plane(MakePlane(o, z));
    const MDLSurface cylinder(MakeCylinder(o, z, 2.0));
    const MDLSurface cone(MakeCone(o, z, 2.0, 0.25));
    const MDLSurface sphere(MakeSphere(o, 3.0));
    const MDLSurface torus(MakeTorus(o, z, 5.0, 1.0));

    const struct {
        MDLSurface surface;
        // Cylinder and cone share one type value; they can be told apart only by the half angle,
        // which is 0 for the cylinder.
        int type;
    } kinds[] = {{plane, MIL_SURFACE_PLANE}, {cylinder, MIL_SURFACE_CONE}, {cone, MIL_SURFACE_CONE},
                 {sphere, MIL_SURFACE_SPHERE}, {torus, MIL_SURFACE_TORUS}};
    for (const auto& k : kinds) {
        int type = -1;
        EXPECT_EQ(k.surface.GetType(&type).GetValue(), 1);
        EXPECT_EQ(type, k.type);
    }

    QVPosition p;
    QVUnitVector axis;
    // The half angle starts at -1 so that the cylinder's 0 is known to have been written.
    double radius = 0.0, halfAngle = -1.0, minor = 0.0;
    ASSERT_EQ(cylinder.GetConeParams(p, radius, halfAngle, axis).GetValue(), 1);
    EXPECT_EQ(p, o);
    EXPECT_EQ(radius, 2.0);
    EXPECT_EQ(halfAngle, 0.0);
    ExpectSame(axis, z);
    ASSERT_EQ(cone.GetConeParams(p, radius, halfAngle, axis).GetValue(), 1);
    EXPECT_NEAR(halfAngle, 0.25, 1e-12);
    ASSERT_EQ(sphere.GetSphereParams(p, radius).GetValue(), 1);
    EXPECT_EQ(radius, 3.0);
    ASSERT_EQ(torus.GetTorusParams(p, radius, minor, axis).GetValue(), 1);
    EXPECT_EQ(radius, 5.0);
    EXPECT_EQ(minor, 1.0);
    ASSERT_EQ(plane.GetPlaneParams(p, axis).GetValue(), 1);
    ExpectSame(axis, z);

    // A query of another kind: status 3, outputs untouched, no text.
    FailureRecorder recorder;
    const QVPosition untouched(7, 7, 7);
    // The same p goes into the plane, cone, torus and sphere queries, so the one comparison after
    // them covers all four.
    p = untouched;
    EXPECT_EQ(cylinder.GetPlaneParams(p, axis).GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_EQ(plane.GetConeParams(p, radius, halfAngle, axis).GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_EQ(plane.GetTorusParams(p, radius, minor, axis).GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_EQ(cone.GetSphereParams(p, radius).GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_EQ(p, untouched);
    EXPECT_TRUE(recorder.Texts().empty());

    // A dead handle leaves the type as it was; a live entity that is no surface is of no known type.
    const struct {
        int tag;
        int status, type;
    } refusals[] = {{mdltest::kDeadTag, MIL_NOT_AN_ENTITY, -1}, {0, MIL_NOT_AN_ENTITY, -1},
                    {MakeLine(o, z), MIL_KERNEL_FAILED, MIL_SURFACE_UNKNOWN}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.tag);
        // Set again in each round to tell "not written" from "written as unknown". The line entity
        // sets the type and still returns a failing status, so a changed type is no sign of
        // success.
        int type = -1;
        EXPECT_EQ(MDLSurface(r.tag).GetType(&type).GetStatus(), r.status);
        EXPECT_EQ(type, r.type);
    }
}

TEST(MDLSurfaceEvaluation, GlobalModeThreeNegatesNormalsAndFirstDerivatives) {
    const MDLSurface plane(MakePlane(QVPosition(0, 0, 0), QVVector(0, 0, 1)));
    const MDLSurface cylinder(MakeCylinder(QVPosition(0, 0, 0), QVVector(0, 0, 1), 2.0));
    QVPosition p;
    QVUnitVector forward, reversed, axis;
    {
        // The guard lives in its own block so that its mode ends at the closing brace and does not
        // reach the evaluations that follow.
        OrientationModeGuard mode(1);
        ASSERT_EQ(plane.Evaluate(0.3, 0.4, p, forward).GetValue(), 1);
    }
    QVVector du, dv, duForward, dvForward;
    QVUnitVector n;
    // Evaluated outside both guarded blocks; the comparisons below take these derivatives as the
    // forward ones.
    cylinder.Evaluate(0.5, 1.0, duForward, dvForward, p, n);
    {
        OrientationModeGuard mode(0);
        ASSERT_EQ(plane.Evaluate(0.3, 0.4, p, reversed).GetValue(), 1);
        double radius = 0.0, half = 0.0;
        cylinder.GetConeParams(p, radius, half, axis);
        cylinder.Evaluate(0.5, 1.0, du, dv, p, n);
    }
    ExpectSame(forward, QVVector(0, 0, 1));
    // Negating both tangents leaves their cross product unchanged, so a reversed normal cannot
    // simply be recomputed from the reversed derivatives: it needs a negation of its own.
    ExpectSame(reversed, QVVector(0, 0, -1));
    ExpectSame(axis, QVVector(0, 0, 1));  // axes are never negated
    ExpectSame(du, -duForward);
    ExpectSame(dv, -dvForward);

    // The derivative array: entry 0 the position; only the first partial derivatives follow the
    // switch, and entries beyond the array asked for are never written.
    QVVector all[4], allReversed[4];
    QVVector normal;
    cylinder.Evaluate(0.5, 1.0, 1, 1, p, all, &normal);
    {
        OrientationModeGuard mode(0);
        // The normal is optional; passing null asks for the derivatives alone.
        cylinder.Evaluate(0.5, 1.0, 1, 1, p, allReversed, nullptr);
    }
    ExpectSame(allReversed[0], all[0]);
    ExpectSame(allReversed[1], -all[1]);
    ExpectSame(allReversed[2], -all[2]);
    ExpectSame(allReversed[3], all[3]);
    // With the forward mode the normal is the unit cross product of the u tangent and the v
    // tangent, in that order.
    ExpectSame(normal, (all[1] * all[2]).normalize());

    // Order 1 in u and 0 in v fills two entries, the position and the u tangent. The third slot is
    // spare and holds a sentinel that must survive.
    QVVector onlyU[3];
    const QVVector sentinel(11, 12, 13);
    onlyU[2] = sentinel;
    {
        OrientationModeGuard mode(0);
        ASSERT_EQ(cylinder.Evaluate(0.5, 1.0, 1, 0, p, onlyU, nullptr).GetValue(), 1);
    }
    ExpectSame(onlyU[1], -all[1]);
    EXPECT_EQ(onlyU[2], sentinel);
}

TEST(MDLSurfaceParams, PositionsOnAndOffTheSurface) {
    // Whether a position counts as on the surface depends on tolerances, so they are set first;
    // the distance of 1e-3 below must be judged as off.
    SetDefaultQVTolerances();
    const MDLSurface plane(MakePlane(QVPosition(0, 0, 0), QVVector(0, 0, 1)));
    // Preset to 5 because a position off the surface must still set both parameters to 0. The
    // status stays MIL_OK: being off is an answer, given by the value 0, and not a failure.
    double uv[2] = {5.0, 5.0};
    const MILResult<int> off = plane.GetParam(QVPosition(1, 2, 1e-3), uv);
    EXPECT_EQ(off.GetStatus(), MIL_OK);
    EXPECT_EQ(off.GetValue(), 0);
    EXPECT_EQ(uv[0], 0.0);
    EXPECT_EQ(uv[1], 0.0);

    const QVPosition on(1, 2, 0);
    ASSERT_EQ(plane.GetParam(on, uv).GetValue(), 1);
    QVPosition back;
    QVUnitVector normal;
    // Going back through Evaluate checks the parameters without assuming how the plane is
    // parametrised.
    plane.Evaluate(uv[0], uv[1], back, normal);
    EXPECT_EQ(back, on);
    QVPosition closest;
    ASSERT_EQ(plane.GetClosestPoint(QVPosition(1, 2, 4), closest).GetValue(), 1);
    // The nearest point on z = 0 to (1, 2, 4) is straight below it.
    EXPECT_EQ(closest, on);

    // Curvature of a sphere at a position on it, and nothing for a position off it.
    const MDLSurface sphere(MakeSphere(QVPosition(0, 0, 0), 2.0));
    QVVector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    ASSERT_EQ(sphere.EvalAtPoint(QVPosition(2, 0, 0), d1, k1, d2, k2, normal).GetValue(), 1);
    // Both curvatures of a sphere of radius 2 are 1 / 2 in size; the sign is left open.
    EXPECT_NEAR(std::fabs(k1), 0.5, 1e-9);
    EXPECT_NEAR(std::fabs(k2), 0.5, 1e-9);
    ExpectSame(normal, QVVector(1, 0, 0));
    // This position is a full unit outside the sphere, so the value is 0 while the status remains
    // MIL_OK.
    const MILResult<int> notOn = sphere.EvalAtPoint(QVPosition(3, 0, 0), d1, k1, d2, k2, normal);
    EXPECT_EQ(notOn.GetStatus(), MIL_OK);
    EXPECT_EQ(notOn.GetValue(), 0);
}

TEST(MDLSurfaceParams, BoxPeriodicityCopyAndDeletion) {
    MDLSurface cylinder(MakeCylinder(QVPosition(0, 0, 0), QVVector(0, 0, 1), 2.0));
    QVParBox box;
    ASSERT_EQ(cylinder.GetUVRange(box).GetValue(), 1);
    PK_UVBOX_t kernel;
    PK_SURF_ask_uvbox(cylinder.GetTag(), &kernel);
    // The kernel box is ordered u low, v low, u high, v high, so the u range is entries 0 and 2
    // and the v range entries 1 and 3.
    EXPECT_EQ(box.u_range().low(), kernel.param[0]);
    EXPECT_EQ(box.u_range().high(), kernel.param[2]);
    EXPECT_EQ(box.v_range().low(), kernel.param[1]);
    EXPECT_EQ(box.v_range().high(), kernel.param[3]);
    // u runs round the cylinder and closes on itself; v runs along the axis and does not.
    EXPECT_EQ(cylinder.IsPeriodic_U(), 1);
    EXPECT_EQ(cylinder.IsPeriodic_V(), 0);

    const MDLSurface copy = cylinder.Copy().GetValue();
    ASSERT_FALSE(copy.IsNull());
    // The copy is an entity of its own. This has to be compared before the deletion, which resets
    // the handle of the original.
    EXPECT_NE(copy, cylinder);
    ASSERT_EQ(cylinder.DeleteSurf().GetValue(), 1);
    EXPECT_TRUE(cylinder.IsNull());

    FailureRecorder recorder;
    // This query returns a bare number, so a dead handle looks like "not periodic"; only the
    // recorded text reveals the failure.
    EXPECT_EQ(MDLSurface(kDeadTag).IsPeriodic_U(), 0);
    EXPECT_EQ(recorder.LastMessage(), "Not an Entity");
    // The flags start at 5 to show that the failing call resets them to 0. The single i and the
    // single knots pointer serve several outputs at once, so their values afterwards mean nothing.
    int uPeriodic = 5, vPeriodic = 5, i = 0;
    double* knots = nullptr;
    QVPosition* poles = nullptr;
    EXPECT_EQ(MDLSurface(kDeadTag)
                  .GetBSurfParams(i, i, i, i, uPeriodic, vPeriodic, i, i, knots, i, knots, i, poles, knots)
                  .GetStatus(),
              MIL_NOT_AN_ENTITY);
    EXPECT_EQ(uPeriodic, 0);
    EXPECT_EQ(vPeriodic, 0);
}

// A B-surface lofted through two B-curves made from the given curves.
int Lofted(int first, int second, double t1) {
    // Both sections are converted over the same range, 0 to t1.
    const int sections[2] = {MDLCurve(first).MakeBCurve(0.0, t1).GetTag(), MDLCurve(second).MakeBCurve(0.0, t1).GetTag()};
    PK_BCURVE_make_bsurf_lofted_o_t options;
    // The options must be initialised by this macro before the kernel reads them.
    PK_BCURVE_make_bsurf_lofted_o_m(options);
    PK_BSURF_t bsurf = 0;
    // A function that returns a value cannot use ASSERT, so a failed loft is reported here and the
    // 0 it returns is caught by the caller.
    EXPECT_EQ(PK_BCURVE_make_bsurf_lofted(2, sections, &options, &bsurf), 0);
    return bsurf;
}

TEST(MDLSurfaceBSurface, DataOfRationalAndNonRationalSurfaces) {
    // Straight sections give a surface without weights, while circular arcs need them, so the two
    // tags are meant to take one branch each below.
    const int flat = Lofted(MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0)),
                            MakeLine(QVPosition(0, 1, 0), QVVector(1, 0, 0)), 2.0);
    const int round = Lofted(MakeCircle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 1.0),
                             MakeCircle(QVPosition(0, 0, 1), QVVector(0, 0, 1), 2.0), 1.5);
    int rational = 0, plain = 0;
    for (const int tag : {flat, round}) {
        ASSERT_NE(tag, 0);
        SCOPED_TRACE(tag);
        int type = -1;
        MDLSurface(tag).GetType(&type);
        EXPECT_EQ(type, MIL_SURFACE_OTHER);

        // The kernel's own description of the surface is the reference for each value the wrapper
        // returns.
        PK_BSURF_sf_t sf;
        ASSERT_EQ(PK_BSURF_ask(tag, &sf), 0);
        // The flags start at 9 because 0 is a valid answer for them.
        int uOrder = 0, vOrder = 0, nu = 0, nv = 0, uPeriodic = 9, vPeriodic = 9, dim = 0, nuKnots = 0, nvKnots = 0,
            nPoles = 0;
        double* uKnots = nullptr;
        double* vKnots = nullptr;
        double* weights = nullptr;
        QVPosition* poles = nullptr;
        const MILResult<int> data = MDLSurface(tag).GetBSurfParams(uOrder, vOrder, nu, nv, uPeriodic, vPeriodic, dim,
                                                                   nuKnots, uKnots, nvKnots, vKnots, nPoles, poles,
                                                                   weights);
        EXPECT_EQ(data.GetStatus(), MIL_OK);
        // The wrapper reports orders and the kernel degrees: degree 3 is order 4.
        EXPECT_EQ(uOrder, sf.u_degree + 1);
        EXPECT_EQ(vOrder, sf.v_degree + 1);
        EXPECT_EQ(nu, sf.n_u_vertices);
        EXPECT_EQ(nv, sf.n_v_vertices);
        EXPECT_EQ(uPeriodic, sf.is_u_periodic ? 1 : 0);
        EXPECT_EQ(dim, sf.vertex_dim);
        // Knots are counted with their repetitions, so 4 poles of order 4 have 8 knots.
        EXPECT_EQ(nuKnots, nu + uOrder);
        EXPECT_EQ(nPoles, nu * nv);
        // Four numbers per vertex mean a rational surface. Only then are the arrays handed out and
        // the value 1; otherwise the counts are filled, the status is MIL_OK and every array stays
        // null.
        if (sf.vertex_dim == 4) {
            ++rational;
            EXPECT_EQ(data.GetValue(), 1);
            ASSERT_NE(poles, nullptr);
            int k = 0;
            // The kernel keeps each distinct knot once with its multiplicity, and the wrapper
            // writes them out. Knots {0, 1} with multiplicities {4, 4} become four zeros and then
            // four ones, with k running on from one knot to the next.
            for (int i = 0; i < sf.n_u_knots; ++i)
                for (int m = 0; m < sf.u_knot_mult[i]; ++m) EXPECT_EQ(uKnots[k++], sf.u_knot[i]);
            for (int i = 0; i < nPoles; ++i) {
                // The kernel's vertices are already multiplied by their weight, which comes
                // fourth. The entry (2, 0, 4, 2) means weight 2 and the pole (1, 0, 2).
                const double* h = sf.vertex + 4 * i;
                EXPECT_EQ(weights[i], h[3]);
                EXPECT_NEAR(poles[i].x(), h[0] / h[3], 1e-12);
                EXPECT_NEAR(poles[i].z(), h[2] / h[3], 1e-12);
            }
        } else {
            ++plain;
            EXPECT_EQ(data.GetValue(), 0);
            EXPECT_EQ(uKnots, nullptr);
            EXPECT_EQ(vKnots, nullptr);
            EXPECT_EQ(poles, nullptr);
            EXPECT_EQ(weights, nullptr);
        }
        // The caller owns the four arrays. In the non-rational case they are null, which delete[]
        // accepts, so both branches share this cleanup.
        delete[] uKnots;
        delete[] vKnots;
        delete[] poles;
        delete[] weights;
        // These arrays were allocated by the kernel and have to go back through its own function,
        // not delete[].
        PK_MEMORY_free(sf.vertex);
        PK_MEMORY_free(sf.u_knot);
        PK_MEMORY_free(sf.v_knot);
        PK_MEMORY_free(sf.u_knot_mult);
        PK_MEMORY_free(sf.v_knot_mult);
    }
    // Makes sure that each branch ran exactly once; two surfaces of the same sort would otherwise
    // leave one branch untested without notice.
    EXPECT_EQ(rational, 1);
    EXPECT_EQ(plain, 1);
}

}  // namespace
