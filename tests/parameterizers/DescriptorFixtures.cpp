/*
 * Builds solid test parts by subtracting a tool body from a 20 x 10 x 20 block, and keeps the tool
 * as the volume of removed material. Profiles lie in x and z and are extruded along y, so a pocket
 * opens at y = 0 and gets deeper as y grows. Each pocket or slot maker prepares a tool, names its
 * floor and blend faces, and hands them to Cut, which pairs volume faces with part faces.
 * MakeFaceSet then turns such a result into the chains of a feature face set. Face tags have to be
 * final before Cut runs, since it stores them as they are.
 */
#include "DescriptorFixtures.h"

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <gtest/gtest.h>

#include <cmath>

#include "../MIL/para/MDL/MilFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "geometry/QVBox.h"
#include "geometry/QVTransf.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace descrtest {

namespace {

using miltest::Arc;
using miltest::Line;

QVTagList BodyFaces(int body) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    return faces;
}

// Compares the two extreme corners with a tolerance of 1e-6, since faces rebuilt by the
// subtraction need not have bit-identical coordinates.
bool SameBox(const QVBox& a, const QVBox& b) {
    return (a.low() - b.low()).len() < 1e-6 && (a.high() - b.high()).len() < 1e-6;
}

// The part face whose box is the volume face's, or 0.
int PartFaceOn(int part, int face) {
    // The match rests on the box alone and the first hit wins, so a fixture must not give the part
    // two different faces with equal boxes.
    const QVTagList faces = BodyFaces(part);
    const QVBox box = QVFace(face).GetBox();
    for (int i = 0; i < faces.num_entry(); ++i)
        if (SameBox(QVFace(faces[i]).GetBox(), box))
            return faces[i];
    return 0;
}

// Sorts the volume faces into roles by their place: caps by the y of their planes, floors and
// blends by the lists the caller marked.
CutFeature Cut(int volume, double depth, bool through, const std::vector<int>& floorFaces,
               const std::vector<int>& cornerFaces, const std::vector<int>& floorBlendFaces) {
    // The depth is read only for through cuts, where it locates the bottom cap; for blind ones it
    // has no effect on the sorting.
    CutFeature f;
    f.through = through;
    QVBody block(miltest::MakePrism({Line(0, 0), Line(20, 0), Line(20, 20), Line(0, 20)}, 10.0, true).body);
    // The subtraction works on a copy, so that the caller's volume and its face tags remain usable
    // for the sorting below.
    QVBody tool = QVBody(volume).Copy();
    QVTagList pieces;
    EXPECT_EQ(block.Subtract(tool, pieces), 1);
    f.part = block.GetTag();
    f.volume = volume;
    auto listed = [](const std::vector<int>& l, int x) {
        for (int v : l)
            if (v == x)
                return true;
        return false;
    };
    const QVTagList faces = BodyFaces(volume);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const int v = faces[i];
        const QVBox box = QVFace(v).GetBox();
        // Caps are flat in y (their boxes tell them also on B-spline copies).
        const bool cap = box.high().y() - box.low().y() < 1e-6;
        // Marked faces are skipped here and added by the loops below, otherwise a floor would also
        // end up among the walls.
        if (listed(floorFaces, v) || listed(cornerFaces, v) || listed(floorBlendFaces, v))
            continue;
        if (cap && std::fabs(box.high().y()) < 1e-6) {
            f.top = v;
        } else if (through && cap && std::fabs(box.low().y() - depth) < 1e-6) {
            f.bottom = v;
        } else {
            // Both lists grow together, so index i names the same wall in each. A wall without a
            // matching part face gets a 0 instead of being left out, which keeps the indices
            // aligned.
            f.walls.push_back(v);
            f.wallParts.push_back(PartFaceOn(f.part, v));
        }
    }
    // Floors keep the caller's order and not the order of the body's faces, so floors[0] is the
    // first face the caller listed.
    for (int v : floorFaces) {
        f.floors.push_back(v);
        f.floorParts.push_back(PartFaceOn(f.part, v));
    }
    for (int v : cornerFaces) {
        f.cornerBlends.push_back(v);
        f.cornerBlendParts.push_back(PartFaceOn(f.part, v));
    }
    for (int v : floorBlendFaces) {
        f.floorBlends.push_back(v);
        f.floorBlendParts.push_back(PartFaceOn(f.part, v));
    }
    return f;
}

// Relies on GetPlaneNormal giving the null vector for a face that is not planar.
std::vector<int> NonPlanar(const std::vector<int>& faces) {
    std::vector<int> out;
    for (int f : faces)
        if (QVFace(f).GetPlaneNormal() == QVNullVector)
            out.push_back(f);
    return out;
}

// A copy of the body whose faces are all B-spline surfaces (as real exports carry them), with the
// listed faces replaced by their copies; the original body is deleted. 0 when the conversion fails.
int NurbsCopy(int body, std::vector<std::vector<int>*> lists) {
    namespace bridge = kivu::pk::bridge;
    // This map links each original face tag to its shape and is needed again after the conversion
    // to find the replacement faces.
    bridge::ShapeMap from;
    if (!bridge::BodyToShape(kivu::pk::store::TheSession(), body, from).ok())
        return 0;
    const TopoDS_Shape shape = from.shape;
    BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
    if (!convert.IsDone())
        return 0;
    bridge::FromShapeOptions options;
    // Merging could join neighbouring faces into one, and the listed faces would then lose their
    // one-to-one replacements.
    options.merge_faces = false;
    bridge::ShapeMap to;
    kivu::pk::store::Tag copy = 0;
    if (!bridge::ShapeToBody(kivu::pk::store::TheSession(), convert.Shape(), options, copy, &to).ok())
        return 0;
    // Each tag is rewritten in place along the chain old tag, old shape, converted shape, new tag.
    // The failure returns above come before this, so they leave the lists and the body untouched.
    for (std::vector<int>* list : lists)
        for (int& face : *list)
            face = static_cast<int>(to.TagOf(convert.ModifiedShape(from.ShapeOf(face))));
    QVBody(body).DeleteBody();
    return static_cast<int>(copy);
}

} // namespace

CutFeature MakeBlindRectangularPocket(bool cornerFillets, bool floorFillets, bool nurbs) {
    miltest::StartKernel();
    const std::vector<miltest::ProfileSpan> sharp = {Line(5, 5), Line(15, 5), Line(15, 15), Line(5, 15)};
    // Each arc has radius 2: the first runs from (13, 5) to (15, 7) about (13, 7).
    const std::vector<miltest::ProfileSpan> rounded = {
        Line(7, 5),   Arc(13, 5, 13, 7, true), Line(15, 7), Arc(15, 13, 13, 13, true),
        Line(13, 15), Arc(7, 15, 7, 13, true), Line(5, 13), Arc(5, 7, 7, 7, true)};
    miltest::Prism tool = miltest::MakePrism(cornerFillets ? rounded : sharp, 4.0, true);
    // Of the eight sides of the rounded profile the four arcs remain as corners. They are picked
    // before any B-spline conversion, while planar and curved sides can still be told apart by
    // their normals.
    std::vector<int> corners = cornerFillets ? NonPlanar(tool.sides) : std::vector<int>{};
    int floor = tool.cap1;
    std::vector<int> blends;
    if (floorFillets) {
        // Blending takes two steps: the edges are first marked with radius 1, then
        // PK_BODY_fix_blends creates the faces.
        PK_EDGE_set_blend_constant_o_t marks;
        PK_EDGE_set_blend_constant_o_init(&marks);
        int n = 0;
        PK_EDGE_t* marked = nullptr;
        EXPECT_EQ(PK_EDGE_set_blend_constant(static_cast<int>(tool.topEdges.size()), tool.topEdges.data(),
                                             1.0, &marks, &n, &marked),
                  PK_ERROR_no_errors);
        PK_MEMORY_free(marked);
        PK_BODY_fix_blends_o_t options;
        PK_BODY_fix_blends_o_init(&options);
        int count = 0;
        PK_FACE_t* made = nullptr;
        PK_blend_fault_t fault = 0;
        PK_EDGE_t faultEdge = PK_ENTITY_null;
        EXPECT_EQ(PK_BODY_fix_blends(tool.body, &options, &count, &made, &fault, &faultEdge),
                  PK_ERROR_no_errors);
        // The tags are copied out before the array that holds them is freed.
        for (int i = 0; i < count; ++i)
            blends.push_back(made[i]);
        PK_MEMORY_free(made);
        // The floor is the planar face left at y = 4.
        const QVTagList faces = BodyFaces(tool.body);
        // The walls drop out because their normals have no y part. For the sharp profile the floor
        // shrinks from 5..15 to 6..14 in x and z, but its height stays at 4.
        for (int i = 0; i < faces.num_entry(); ++i) {
            const QVFace face(faces[i]);
            if (face.GetPlaneNormal().y() > 0.5 && std::fabs(face.GetBox().low().y() - 4.0) < 1e-6)
                floor = faces[i];
        }
    }
    std::vector<int> floors{floor};
    // NurbsCopy replaces the tags inside the three vectors, so they must be passed by address and
    // read by Cut only afterwards.
    const int volume = nurbs ? NurbsCopy(tool.body, {&floors, &corners, &blends}) : tool.body;
    return Cut(volume, 4.0, false, floors, corners, blends);
}

// The arcs have radius 3 about x = 7 and x = 13, so the slot spans 4..16 in x and 7..13 in z. Its
// height of 10 equals the block's thickness, which puts the second cap at the bottom of the part.
CutFeature MakeThroughObroundSlot() {
    miltest::StartKernel();
    miltest::Prism tool = miltest::MakePrism(
        {Line(7, 7), Arc(13, 7, 13, 10, true), Line(13, 13), Arc(7, 13, 7, 10, true)}, 10.0, true);
    return Cut(tool.body, 10.0, true, {}, {}, {});
}

CutFeature MakeDraftedPocket(double degrees, bool nurbs) {
    miltest::StartKernel();
    miltest::Prism tool = miltest::MakePrism({Line(5, 5), Line(15, 5), Line(15, 15), Line(5, 15)}, 4.0, true);
    // Every side needs its own reference entry, and all of them name the floor. The floor outline
    // thus stays 10 x 10 while the opening grows: at 10 degrees each wall moves out by 4 *
    // tan(10°), about 0.71, at y = 0.
    const std::vector<PK_TOPOL_t> refs(tool.sides.size(), tool.cap1);
    PK_FACE_taper_o_t options;
    PK_FACE_taper_o_m(options);
    // The tool's sides face out of the removed material: tapering them inward toward the opening
    // (a negative angle about the floor) widens the pocket there.
    const PK_VECTOR1_t up{{0, -1, 0}};
    EXPECT_EQ(PK_FACE_taper(static_cast<int>(tool.sides.size()), tool.sides.data(), refs.data(), up,
                            -degrees * 3.14159265358979 / 180.0, 1e-6, &options, nullptr, nullptr),
              PK_ERROR_no_errors);
    std::vector<int> floors{tool.cap1};
    const int volume = nurbs ? NurbsCopy(tool.body, {&floors}) : tool.body;
    return Cut(volume, 4.0, false, floors, {}, {});
}

CutFeature MakeSteppedLPocket() {
    miltest::StartKernel();
    miltest::Prism upper = miltest::MakePrism(
        {Line(4, 4), Line(16, 4), Line(16, 10), Line(10, 10), Line(10, 16), Line(4, 16)}, 2.0, true);
    miltest::Prism lower = miltest::MakePrism(
        {Line(5, 5), Line(9, 5), Line(9, 7), Line(7, 7), Line(7, 9), Line(5, 9)}, 5.0, true);
    // The lower profile lies inside the upper one and both start at y = 0, so the union has one
    // opening, a step at y = 2 and a floor at y = 5.
    QVBody tool(upper.body), low(lower.body);
    EXPECT_EQ(tool.Unite(low), 1);
    int deepest = 0, step = 0;
    const QVTagList faces = BodyFaces(tool.GetTag());
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        // Skips the walls, whose normals have no y part, and the opening, whose normal points to
        // negative y.
        if (face.GetPlaneNormal().y() < 0.5)
            continue;
        if (std::fabs(face.GetBox().low().y() - 5.0) < 1e-6)
            deepest = faces[i];
        if (std::fabs(face.GetBox().low().y() - 2.0) < 1e-6)
            step = faces[i];
    }
    // The deepest floor goes first and so becomes floors[0], with the step after it.
    return Cut(tool.GetTag(), 5.0, false, {deepest, step}, {}, {});
}

// The caller receives ownership of the new set. The set refers to the volume body of f by its tag,
// as no copy is made here.
AQVFeatureFaceSet* MakeFaceSet(const CutFeature& f, int id, int kind) {
    AQVFeatureFaceSet* set = new AQVFeatureFaceSet;
    set->SetId(id);
    set->SetKind(kind);
    set->SetMaterialFlag(0);
    set->SetEndCode(f.through ? 2 : 0);
    set->SetVolumeBody(f.volume);
    // Entries pair a part face with its volume face; the last argument is 0 for walls and corner
    // blends, 1 for floors and floor blends.
    for (std::size_t i = 0; i < f.walls.size(); ++i)
        set->FirstChain().Append(f.wallParts[i], f.walls[i], 0);
    for (std::size_t i = 0; i < f.cornerBlends.size(); ++i)
        set->FirstChain().Append(f.cornerBlendParts[i], f.cornerBlends[i], 0);
    for (std::size_t i = 0; i < f.floors.size(); ++i)
        set->FirstChain().Append(f.floorParts[i], f.floors[i], 1);
    for (std::size_t i = 0; i < f.floorBlends.size(); ++i)
        set->FirstChain().Append(f.floorBlendParts[i], f.floorBlends[i], 1);
    // The open ends have no face on the part, hence the 0 in the first place. The top gets 4 in a
    // through cut but 5 in a blind one, where it is the single entry.
    if (f.through) {
        set->SecondChain().Append(0, f.top, 4);
        set->SecondChain().Append(0, f.bottom, 5);
    } else {
        set->SecondChain().Append(0, f.top, 5);
    }
    // Blend faces are entered a second time here, in addition to their place in the first chain.
    for (std::size_t i = 0; i < f.cornerBlends.size(); ++i)
        set->BlendChain().Append(f.cornerBlendParts[i], f.cornerBlends[i], 0);
    for (std::size_t i = 0; i < f.floorBlends.size(); ++i)
        set->BlendChain().Append(f.floorBlendParts[i], f.floorBlends[i], 1);
    return set;
}

} // namespace descrtest

namespace descrtest {

int MakeBlock(double x0, double y0, double z0, double x1, double y1, double z1) {
    miltest::StartKernel();
    miltest::Prism p =
        miltest::MakePrism({Line(x0, z0), Line(x1, z0), Line(x1, z1), Line(x0, z1)}, y1 - y0, true);
    QVBody body(p.body);
    // The prism starts at y = 0, so it is moved up to y0 afterwards. For y0 = 1 and y1 = 3 it is
    // built over 0..2 and ends up over 1..3.
    QVTransf shift = GetTranslateTransf(QVVector(0, y0, 0));
    body.Transform(shift);
    return body.GetTag();
}

} // namespace descrtest
