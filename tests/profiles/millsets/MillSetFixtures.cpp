/*
 * Builds the solids for the milling face set tests and finds their faces by position. Open CASCADE
 * cuts a tool out of a common block, the result is optionally converted to B-splines, and the
 * bridge turns it into a kernel body. Face tags are not known beforehand, so each face is
 * recognised by its bounding box. The list helpers convert between tag vectors and kernel lists
 * and sort them, so that tests can compare without regard to order.
 */
#include "MillSetFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "pk/bridge/Bridge.h"

namespace millsettest {
namespace {

// The shape is taken by value because the B-spline copy replaces it. A failed transfer is recorded
// as a test failure and gives tag 0.
int MillBodyOf(TopoDS_Shape shape, bool nurbs) {
    mdltest::StartKernel();
    if (nurbs) {
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        EXPECT_TRUE(convert.IsDone());
        shape = convert.Shape();
    }
    kivu::pk::bridge::FromShapeOptions options;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status status =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, options, body);
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

TopoDS_Shape MillBlock() {
    return BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, 0), 10.0, 10.0, 10.0).Shape();
}

QVBox MillBoxOf(int face) {
    return QVFace(face).GetBox();
}

// The tolerance absorbs small box errors and stays far below the gaps of 3 or more between the
// coordinates told apart here.
bool MillNear(double a, double b) {
    return std::fabs(a - b) < 1e-4;
}

} // namespace

PocketBlock MakePocketBlock(bool nurbs) {
    // The tool runs from z = 5 to 11, one unit past the block's top, so the cut opens the top
    // cleanly. It removes 4 * 4 * 5 = 80.
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(-2, -2, 5), 4.0, 4.0, 6.0).Shape();
    PocketBlock pocket;
    pocket.body = MillBodyOf(BRepAlgoAPI_Cut(MillBlock(), tool).Shape(), nurbs);
    // Walls that are not found stay 0, which tests can check for.
    pocket.walls.assign(4, 0);
    for (int face : mdltest::FacesOf(pocket.body)) {
        const QVBox box = MillBoxOf(face);
        const QVPosition lo = box.low(), hi = box.high();
        if (MillNear(lo.z(), 5) && MillNear(hi.z(), 5))
            pocket.floor = face;
        if (MillNear(lo.z(), 10) && MillNear(hi.z(), 10))
            pocket.top = face;
        // The block's outer sides start at z = 0 and drop out here, leaving the pocket walls.
        // Walls 0 and 1 face each other across x, 2 and 3 across y.
        if (!MillNear(lo.z(), 5) || !MillNear(hi.z(), 10))
            continue;
        if (MillNear(lo.x(), -2) && MillNear(hi.x(), -2))
            pocket.walls[0] = face;
        if (MillNear(lo.x(), 2) && MillNear(hi.x(), 2))
            pocket.walls[1] = face;
        if (MillNear(lo.y(), -2) && MillNear(hi.y(), -2))
            pocket.walls[2] = face;
        if (MillNear(lo.y(), 2) && MillNear(hi.y(), 2))
            pocket.walls[3] = face;
    }
    return pocket;
}

BlindHoleBlock MakeBlindHoleBlock(bool nurbs) {
    const gp_Ax2 axis(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1));
    const TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(axis, 2.0, 6.0).Shape();
    BlindHoleBlock hole;
    hole.body = MillBodyOf(BRepAlgoAPI_Cut(MillBlock(), tool).Shape(), nurbs);
    for (int face : mdltest::FacesOf(hole.body)) {
        const QVBox box = MillBoxOf(face);
        const QVPosition lo = box.low(), hi = box.high();
        if (MillNear(lo.z(), 5) && MillNear(hi.z(), 5))
            hole.floor = face;
        if (MillNear(lo.z(), 10) && MillNear(hi.z(), 10))
            hole.top = face;
        // The upper x limit equals the tool radius, 2.
        if (MillNear(lo.z(), 5) && MillNear(hi.z(), 10) && MillNear(hi.x(), 2))
            hole.wall = face;
    }
    return hole;
}

AQVList<int> ListOf(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags)
        list.Add(t);
    return list;
}

std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> tags;
    for (int i = 0; i < list.GetCount(); ++i)
        tags.push_back(list[i]);
    return Sorted(tags);
}

// Works on its own copy, so the caller's order is kept; duplicates remain and still count in a
// comparison.
std::vector<int> Sorted(std::vector<int> tags) {
    std::sort(tags.begin(), tags.end());
    return tags;
}

} // namespace millsettest
