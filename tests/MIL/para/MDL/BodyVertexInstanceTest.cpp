// The body, vertex and assembly instance wrappers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KernelFixtures.h"
#include "NurbsFaceFixtures.h"
#include "MIL/para/MDL/MDL.h"
#include "MIL/para/MDL/MDLAssemblyInstance.h"
#include "pk/api/pk.h"

namespace {

using namespace mdltest;

TEST(MDLBodyQueries, FacesEdgesAndVerticesAreAppendedInKernelOrder) {
    // The expected numbers and tags come from helpers run on the same tag, so they follow the part
    // file and need no literals here.
    const int tag = ReceiveBody("xt/ring.x_t");
    const MDLBody body(tag);
    const std::vector<int> faces = FacesOf(tag);
    EXPECT_EQ(body.GetNumFaces().GetValue(), static_cast<int>(faces.size()));
    EXPECT_EQ(body.GetFirstFace().GetValue().GetTag(), faces.front());

    // Two entries go in first, so the test can tell appending from replacing. With n faces the
    // call must return n, not n + 2, and face i must land at index i + 2.
    AqvLinkList<int> list;
    list.push(-1);
    list.push(-2);
    EXPECT_EQ(body.GetAllFaces(list).GetValue(), static_cast<int>(faces.size()));
    ASSERT_EQ(list.num_entry(), static_cast<int>(faces.size()) + 2);
    EXPECT_EQ(list[0], -1);
    for (std::size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(list[static_cast<int>(i) + 2], faces[i]);

    AqvLinkList<int> edges;
    EXPECT_EQ(body.GetAllEdges(edges).GetValue(), static_cast<int>(EdgesOf(tag).size()));
    EXPECT_EQ(body.GetFirstEdge().GetValue().GetTag(), EdgesOf(tag).front());
    AqvLinkList<int> vertices;
    EXPECT_GT(body.GetAllVertices(vertices).GetValue(), 0);

    // A body without vertices appends nothing.
    const MDLBody nut(ReceiveBody("xt/nut.x_t"));
    // Having nothing to append counts as success with value 0, and the entry already in the list
    // has to survive.
    AqvLinkList<int> none;
    none.push(5);
    const MILResult<int> noVertices = nut.GetAllVertices(none);
    EXPECT_EQ(noVertices.GetStatus(), MIL_OK);
    EXPECT_EQ(noVertices.GetValue(), 0);
    EXPECT_EQ(none.num_entry(), 1);
}

TEST(MDLBodyQueries, BoxAndExtremePoint) {
    const int tag = ReceiveBody("xt/ring.x_t");
    const MDLBody body(tag);
    const QVBox box = body.GetBox().GetValue();
    ASSERT_FALSE(box.empty());
    for (int face : FacesOf(tag)) EXPECT_TRUE(box >> MDLFace(face).GetBox().GetValue());

    QVPosition extreme;
    // The z direction is passed first, so the point found must reach the top of the box. What the
    // y and x directions then select is left unchecked.
    ASSERT_EQ(body.FindExtreme(&extreme, QVVector(0, 0, 1), QVVector(0, 1, 0), QVVector(1, 0, 0)).GetValue(), 1);
    EXPECT_NEAR(extreme.z(), box.high().z(), 1e-6);
}

TEST(MDLBodyQueries, CopyAndDelete) {
    const MDLBody original(ReceiveBody("xt/nut.x_t"));
    // The wrapper can't be const, because a successful DeleteBody also resets the wrapper to null.
    MDLBody copy = original.Copy().GetValue();
    ASSERT_FALSE(copy.IsNull());
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy.GetNumFaces().GetValue(), original.GetNumFaces().GetValue());

    ASSERT_EQ(copy.DeleteBody().GetValue(), 1);
    EXPECT_TRUE(copy.IsNull());
    FailureRecorder recorder;
    MDLBody again = original.Copy().GetValue();
    // The tag is saved before the deletion clears it. A second wrapper built from it then stands
    // for a body that is gone, which the emptied wrapper can't do.
    const int deadTag = again.GetTag();
    again.DeleteBody();
    MDLBody stale(deadTag);
    EXPECT_EQ(stale.DeleteBody().GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_EQ(recorder.LastMessage(), "Not an Entity");
    // A failed deletion leaves the tag in place, while a successful one nulls it.
    EXPECT_EQ(stale.GetTag(), deadTag);
}

TEST(MDLVertex, PositionAndTheEdgesThatMeetThere) {
    const int body = ReceiveBody("xt/ring.x_t");
    // A straight edge is needed because it has two end vertices to ask for. A circular edge closed
    // on itself, like those of the nut, may have none.
    const int edge = FirstOf(EdgesOf(body), [](int e) { return EdgeCurveClass(e) == PK_CLASS_line; });
    PK_VERTEX_t ends[2];
    PK_EDGE_ask_vertices(edge, ends);
    const MDLVertex vertex(ends[0]);

    QVPosition start;
    // Null skips the outputs that aren't wanted. The start point is compared exactly with the
    // kernel's first vertex, so no tolerance hides a swapped end.
    MDLEdge(edge).GetStartEndParamsPos(nullptr, nullptr, &start, nullptr);
    EXPECT_EQ(vertex.GetPoint().GetValue(), start);

    AqvLinkList<int> edges;
    edges.push(7);
    const MILResult<int> meeting = vertex.GetAllEdges(edges);
    EXPECT_EQ(meeting.GetValue(), 3);  // a corner of the plate
    ASSERT_EQ(edges.num_entry(), 4);
    // Only membership is checked, since the order of the edges around the vertex is no part of
    // this test.
    EXPECT_NE(edges.List().find(AqvLinkList<int>::ToItem(edge), nullptr), 0);

    FailureRecorder recorder;
    AqvLinkList<int> untouched;
    // A tag that names no entity gives the error status together with a default value, here the
    // origin. Callers must therefore look at the status, as the origin is also a legal position.
    const MILResult<QVPosition> dead = MDLVertex(kDeadTag).GetPoint();
    EXPECT_EQ(dead.GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_EQ(dead.GetValue(), QVPosition(0, 0, 0));
    EXPECT_EQ(MDLVertex(kDeadTag).GetAllEdges(untouched).GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_EQ(untouched.num_entry(), 0);
}

// Copies the kernel's array into a vector and then frees it, because arrays returned by the kernel
// belong to the caller. With no instances, n stays 0 and the copied range is empty.
std::vector<int> InstancesOf(int assembly) {
    int n = 0;
    PK_INSTANCE_t* instances = nullptr;
    PK_ASSEMBLY_ask_instances(assembly, &n, &instances);
    std::vector<int> out(instances, instances + n);
    PK_MEMORY_free(instances);
    return out;
}

TEST(MDLAssemblyInstance, OwnerPartAndTransformOfAReceivedAssembly) {
    const int assembly = ReceiveBody("xt/blockhole_M.x_t");
    // The received part is an assembly here, whatever the helper's name suggests. The assert stops
    // the test before the kernel is asked for the instances of something else.
    ASSERT_EQ(ClassOf(assembly), PK_CLASS_assembly);
    for (int tag : InstancesOf(assembly)) {
        const MDLAssemblyInstance instance(tag);
        PK_INSTANCE_sf_t sf;
        // The kernel's own record of the instance supplies the expected part and transform,
        // bypassing the wrapper under test.
        PK_INSTANCE_ask(tag, &sf);
        EXPECT_EQ(instance.GetOwnerAssembly().GetValue().GetTag(), assembly);
        EXPECT_EQ(instance.GetPart().GetValue().GetTag(), sf.part);

        QVTransf transform;
        ASSERT_EQ(instance.GetTransforms(transform).GetValue(), 1);
        PK_TRANSF_sf_t m;
        PK_TRANSF_ask(sf.transf, &m);
        // The kernel keeps the translation in the fourth column, and the wrapper's affine part is
        // the transpose of the kernel's 3 x 3 block. For example, matrix[0][1] must appear as
        // element(1, 0) and matrix[0][3] as translation()[0].
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(transform.translation()[i], m.matrix[i][3]);
            for (int j = 0; j < 3; ++j) EXPECT_EQ(transform.affine().element(j, i), m.matrix[i][j]);
        }
        // The scale is handed over as the corner element itself, with no reciprocal taken. The
        // rotate() value is expected to be 0 for each instance, without regard to its affine part.
        EXPECT_EQ(transform.GetScalingMatrix(), m.matrix[3][3]);
        EXPECT_EQ(transform.rotate(), 0);

        // An instance of a body has no instances below it.
        AqvLinkList<int> children;
        children.push(3);
        const MILResult<int> none = instance.GetChildInstances(children);
        EXPECT_EQ(none.GetStatus(), MIL_OK);
        EXPECT_EQ(none.GetValue(), 0);
        EXPECT_EQ(children.num_entry(), 1);
    }
}

// Builds two levels: the outer assembly holds one instance of the inner one, which holds three
// instances of the nut. Asking the outer instance for children must look into the part it places
// and list those three in creation order.
TEST(MDLAssemblyInstance, AnInstanceOfAnAssemblyListsItsInstances) {
    const int body = ReceiveBody("xt/nut.x_t");
    PK_ASSEMBLY_t inner = 0, outer = 0;
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&inner), 0);
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&outer), 0);
    std::vector<int> made;
    for (int i = 0; i < 3; ++i) {
        // The fields are the owning assembly, the transform and the placed part. The 0 leaves the
        // instance without a transform, which the identity check further down relies on.
        PK_INSTANCE_sf_t sf{inner, 0, body};
        PK_INSTANCE_t instance = 0;
        ASSERT_EQ(PK_INSTANCE_create(&sf, &instance), 0);
        made.push_back(instance);
    }
    PK_INSTANCE_sf_t sf{outer, 0, inner};
    PK_INSTANCE_t ofAssembly = 0;
    ASSERT_EQ(PK_INSTANCE_create(&sf, &ofAssembly), 0);

    AqvLinkList<int> children;
    EXPECT_EQ(MDLAssemblyInstance(ofAssembly).GetChildInstances(children).GetValue(), 3);
    ASSERT_EQ(children.num_entry(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(children[i], made[i]);

    // An instance placed without a transform is placed by the identity.
    QVTransf transform = GetTranslateTransf(QVVector(1, 2, 3));
    // The variable starts as a translation by (1, 2, 3), so the identity can only be there if the
    // call wrote it. A default start value would hide a call that wrote nothing.
    const MILResult<int> identity = MDLAssemblyInstance(made[0]).GetTransforms(transform);
    EXPECT_EQ(identity.GetStatus(), MIL_OK);
    EXPECT_EQ(identity.GetValue(), 1);
    EXPECT_EQ(transform == QVTransf(), 1);

    FailureRecorder recorder;
    // On failure the caller's transform must keep its old value. The translation by (4, 5, 6)
    // differs from the identity, so a reset would show.
    const QVTransf before = GetTranslateTransf(QVVector(4, 5, 6));
    transform = before;
    EXPECT_EQ(MDLAssemblyInstance(kDeadTag).GetTransforms(transform).GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_EQ(transform == before, 1);
}

TEST(MDLBodyQueries, MassPropertiesOfARing) {
    const MDLBody body(ReceiveBody("xt/nut.x_t"));
    // The nut is a thick washer: two coaxial cylinders between two planes.
    double outer = 0.0, inner = 1e9, height = 0.0;
    for (int f : FacesOf(body.GetTag())) {
        PK_SURF_t s = 0;
        PK_FACE_ask_surf(f, &s);
        QVPosition p;
        double radius = 0.0, half = 0.0;
        QVUnitVector axis;
        // Both cylinders are expected to answer 1 here, and the planes are passed over. The start
        // values 0 and 1e9 make the first radius found replace both limits.
        if (MDLSurface(s).GetConeParams(p, radius, half, axis).GetValue() == 1) {
            outer = std::max(outer, radius);
            inner = std::min(inner, radius);
        }
    }
    const QVBox box = body.GetBox().GetValue();
    // The axis is parallel to x, so the x extent of the box is the thickness of the washer.
    height = box.high().x() - box.low().x();
    // If only one radius had been found, both values would be equal and the expected volume 0, so
    // the test stops here.
    ASSERT_GT(outer, inner);

    QVPosition centre;
    // The products of inertia start at 1.0 because a value near 0 is expected; starting at 0 would
    // let an unwritten output pass.
    double volume = 0.0, area = 0.0, mass = 0.0, ixx = 0.0, iyy = 0.0, izz = 0.0, ixy = 1.0, ixz = 1.0, iyz = 1.0;
    ASSERT_EQ(body.GetMassProperties(&centre, &volume, &area, &mass, &ixx, &iyy, &izz, &ixy, &ixz, &iyz).GetValue(), 1);
    // The volume is that of the ring times its height. Radii 5 and 3 with height 2 would give 16
    // pi * 2 = 32 pi.
    const double expectedVolume = M_PI * (outer * outer - inner * inner) * height;
    EXPECT_NEAR(volume, expectedVolume, 1e-3 * expectedVolume);
    // Mass equal to volume means that a density of 1 is used.
    EXPECT_NEAR(mass, volume, 1e-12);
    // Two flat rings plus the outer and inner walls. Radii 5 and 3 with height 2 would give 32 pi
    // for the rings and 32 pi for the walls.
    const double expectedArea = 2.0 * M_PI * (outer * outer - inner * inner) + 2.0 * M_PI * (outer + inner) * height;
    EXPECT_NEAR(area, expectedArea, 1e-3 * expectedArea);
    EXPECT_LT(centre.distance(box.mid()), 1e-6);
    EXPECT_GT(ixx, 0.0);
    EXPECT_NEAR(iyy, izz, 1e-3 * iyy);  // the axis runs along x
    EXPECT_NEAR(ixy, 0.0, 1e-3 * ixx);

    // Each output is optional: with all of them null the call still succeeds.
    EXPECT_EQ(body.GetMassProperties(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr)
                  .GetValue(),
              1);
    EXPECT_EQ(QVBody(body.GetTag()).GetMassProperties(nullptr, &volume, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr),
              1);
}

// A body's mass properties asked without the periphery are the ones asked with it: a solid, the
// sheet of a planar face bounded by circles, and a sheet on a B-surface plane (all its edges
// B-curves, each measured for the periphery).
TEST(MDLBodyQueries, MassPropertiesWithoutThePeripheryAreTheSame) {
    const MDLBody nut(ReceiveBody("xt/nut.x_t"));
    int annulus = 0;
    // The loop keeps the last planar face it meets; either flat side of the nut serves as the
    // annulus.
    for (int f : FacesOf(nut.GetTag())) {
        PK_SURF_t s = 0;
        PK_CLASS_t cls = 0;
        if (PK_FACE_ask_surf(f, &s) == PK_ERROR_no_errors && PK_ENTITY_ask_class(s, &cls) == PK_ERROR_no_errors &&
            cls == PK_CLASS_plane)
            annulus = f;
    }
    ASSERT_NE(annulus, 0);
    const MDLBody ring = MDLFace(annulus).CreateSheetBody().GetValue();
    const MDLBody patch = MDLFace(miltest::MakeNurbsPlaneFace()).GetBody().GetValue();
    struct Case {
        const char* name;
        MDLBody body;
    };
    for (const Case& c : {Case{"solid", nut}, Case{"annulus sheet", ring}, Case{"B-surface plane sheet", patch}}) {
        SCOPED_TRACE(c.name);
        QVPosition centre, bare;
        // Slot 0 takes the volume, 1 the mass, 2 to 4 the moments and 5 to 7 the products of
        // inertia. The periphery is held apart because only the first call asks for it.
        double w[9] = {}, v[9] = {};
        double periphery = 0.0;
        ASSERT_EQ(c.body.GetMassProperties(&centre, &w[0], &periphery, &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7])
                      .GetValue(),
                  1);
        ASSERT_EQ(c.body.GetMassProperties(&bare, &v[0], nullptr, &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7])
                      .GetValue(),
                  1);
        // This amount must be positive for the two sheets as well, although they enclose no
        // volume.
        EXPECT_GT(w[0], 0.0);
        EXPECT_GT(periphery, 0.0);
        // The tolerance grows with the size of the value: about 1e-9 at 1000, but still 1e-12 near
        // 0, where a purely relative one would vanish.
        EXPECT_LT(centre.distance(bare), 1e-12 * (1.0 + centre.distance(QVPosition(0, 0, 0))));
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(v[i], w[i], 1e-12 * (1.0 + std::fabs(w[i]))) << i;
    }
}

TEST(MDLBodyQueries, ValidityCheck) {
    const MDLBody body(ReceiveBody("xt/ring.x_t"));
    int valid = -1;
    const MILResult<int> checked = body.MILCheck(&valid);
    EXPECT_EQ(checked.GetStatus(), MIL_OK);
    EXPECT_EQ(checked.GetValue(), 1);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(body.CheckValid().GetValue(), 1);

    MDLBody gone = body.Copy().GetValue();
    const MDLBody stale(gone.GetTag());
    gone.DeleteBody();
    FailureRecorder recorder;
    valid = 5;
    EXPECT_EQ(stale.MILCheck(&valid).GetStatus(), MIL_NOT_AN_ENTITY);
    // The start value 5 shows that the output is overwritten with 0 even when the call fails.
    EXPECT_EQ(valid, 0);
    // CheckValid treats a deleted body as an answer, not as an error: the status is MIL_OK and the
    // value 0. MILCheck reports the same body through its status.
    const MILResult<int> deleted = stale.CheckValid();
    EXPECT_EQ(deleted.GetStatus(), MIL_OK);
    EXPECT_EQ(deleted.GetValue(), 0);
    EXPECT_EQ(recorder.LastMessage(), "Not an Entity");
}

}  // namespace
