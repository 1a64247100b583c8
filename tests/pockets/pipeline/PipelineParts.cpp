/*
 * Builds small solids with OCCT boolean operations, passes them through ToBody into the kernel
 * session and sorts the resulting faces by their bounding boxes into top, floors and walls. The
 * blind pocket makers differ only in the boxes they give to MakePart, while the boss block does
 * its own sorting and the drilled block and the cylinder give back just a body tag. A failed step
 * leaves the body at 0 with no pockets listed, so a caller checks the tag before it indexes the
 * pockets.
 */
#include "PipelineParts.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "pk/api/pk_session.h"

namespace pipelinetest {

namespace {

struct Box3 {
    double x0, y0, z0, x1, y1, z1;
};

bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

using pockettest::ToBody;

// Cuts the pockets from the block and sorts the faces by their boxes: a pocket's floor lies flat at
// its bottom height within its square, its walls stand on the square's sides between its two
// heights.
BlindPocketPart MakePart(const std::vector<Box3>& cuts, bool bsurfaces) {
    BlindPocketPart part;
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    for (const Box3& c : cuts) {
        BRepAlgoAPI_Cut cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(c.x0, c.y0, c.z0), gp_Pnt(c.x1, c.y1, c.z1)).Shape());
        EXPECT_TRUE(cut.IsDone());
        // EXPECT_TRUE records a failure but does not stop the function, so the return is needed
        // here; the caller gets body 0.
        if (!cut.IsDone())
            return part;
        shape = cut.Shape();
    }
    part.body = ToBody(shape, bsurfaces);
    if (!part.body)
        return part;
    part.faces = miltest::FacesOf(part.body);
    // Sized before the sorting, so pockets[i] belongs to cuts[i] even when no face is found for
    // it.
    part.pockets.resize(cuts.size());
    for (int f : part.faces) {
        const QVBox box = QVFace(f).GetBox();
        const QVPosition lo = box.low();
        const QVPosition hi = box.high();
        // The block's sides start at z = 0 and fail the height test; the x test keeps out flat
        // faces at z = 10 that do not reach the block's edge.
        if (Near(lo.z(), 10.0) && Near(hi.z(), 10.0) && Near(lo.x(), 0.0))
            part.top = f;
        for (size_t i = 0; i < cuts.size(); ++i) {
            const Box3& c = cuts[i];
            // A cutting box may stand out above the block: with z1 = 12 the walls still end at 10,
            // while the inner nested box with z1 = 6 keeps 6.
            const double top = std::fmin(c.z1, 10.0);
            const bool inside = lo.x() > c.x0 - 1e-6 && hi.x() < c.x1 + 1e-6 && lo.y() > c.y0 - 1e-6 &&
                                hi.y() < c.y1 + 1e-6;
            if (!inside)
                continue;
            // The heights part the nested pockets: the inner walls lie inside the outer square
            // too, but run from 3 to 6 and not from 6 to 10.
            if (Near(lo.z(), c.z0) && Near(hi.z(), c.z0))
                part.pockets[i].floor = f;
            else if (Near(lo.z(), c.z0) && Near(hi.z(), top) && (Near(lo.x(), hi.x()) || Near(lo.y(), hi.y())))
                part.pockets[i].walls.push_back(f);
        }
    }
    for (const BlindPocketFaces& p : part.pockets) {
        EXPECT_NE(p.floor, 0);
        EXPECT_EQ(p.walls.size(), 4u);
    }
    return part;
}

} // namespace

BlindPocketPart MakeBlindPocketBlock(bool bsurfaces) {
    return MakePart({{5, 5, 5, 15, 15, 12}}, bsurfaces);
}

BlindPocketPart MakeNestedPocketBlock(bool bsurfaces) {
    return MakePart({{4, 4, 6, 16, 16, 12}, {8, 8, 3, 12, 12, 6}}, bsurfaces);
}

int MakeDrilledPocketBlock(bool bsurfaces) {
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    BRepAlgoAPI_Cut pocket(shape, BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 15, 12)).Shape());
    EXPECT_TRUE(pocket.IsDone());
    // The drill runs from z = -1 to 11, past both ends of the block, and spans 15.5 to 18.5 in x
    // and y, clear of the pocket's side at 15 and the block's at 20.
    const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(17, 17, -1), gp_Dir(0, 0, 1)), 1.5, 12).Shape();
    BRepAlgoAPI_Cut hole(pocket.Shape(), drill);
    EXPECT_TRUE(hole.IsDone());
    return hole.IsDone() ? ToBody(hole.Shape(), bsurfaces) : 0;
}

BlindPocketPart MakeBossBlock(bool bsurfaces) {
    BlindPocketPart part;
    BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape(),
                          BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 10), gp_Pnt(15, 15, 14)).Shape());
    EXPECT_TRUE(fuse.IsDone());
    if (!fuse.IsDone())
        return part;
    part.body = ToBody(fuse.Shape(), bsurfaces);
    if (!part.body)
        return part;
    part.faces = miltest::FacesOf(part.body);
    part.pockets.resize(1);
    for (int f : part.faces) {
        const QVBox box = QVFace(f).GetBox();
        if (box.low().z() > 10.0 - 1e-6 && Near(box.high().z(), 14.0)) {
            // The boss's top goes into the floor field and its sides into the walls; part.top
            // stays 0.
            if (Near(box.low().z(), 14.0))
                part.pockets[0].floor = f;
            else
                part.pockets[0].walls.push_back(f);
        }
    }
    EXPECT_NE(part.pockets[0].floor, 0);
    EXPECT_EQ(part.pockets[0].walls.size(), 4u);
    return part;
}

int MakeSlantedCylinder() {
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5, 30).Shape();
    gp_Trsf tilt;
    // The negative angle about +y lifts the +x side: the cut lies at z = 12.5 for x = 5 and at 7.5
    // for x = -5.
    tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 10), gp_Dir(0, 1, 0)), -std::atan(0.5));
    const TopoDS_Shape above =
        BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(gp_Pnt(-50, -50, 10), gp_Pnt(50, 50, 60)).Shape(), tilt).Shape();
    BRepAlgoAPI_Cut cut(cylinder, above);
    EXPECT_TRUE(cut.IsDone());
    return cut.IsDone() ? ToBody(cut.Shape(), false) : 0;
}

int PartCount() {
    int parts = 0;
    PK_SESSION_ask_parts(&parts, nullptr);
    return parts;
}

double VolumeOf(int body) {
    double volume = -1.0;
    // A failed call gives -1 whatever it may have written to the variable.
    if (!QVBody(body).GetVolume(volume))
        return -1.0;
    return volume;
}

} // namespace pipelinetest
