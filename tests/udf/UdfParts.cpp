/*
 * Builds test solids with OCCT cuts, has pockettest::ToBody turn them into kernel bodies, and then
 * finds the faces of interest again by their bounding boxes. The limits in those box tests repeat
 * the dimensions of the solids, so a change of size or position must be made in both places. A
 * body of 0 means that no part was made, and the face lists then stay empty.
 */
#include "UdfParts.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"

namespace udftest {

std::vector<int> FacesOf(int body) {
    QVTagList tags;
    QVBody(body).MDLBody::GetAllFaces(tags);
    std::vector<int> out;
    for (int i = 0; i < tags.GetCount(); ++i) out.push_back(tags[i]);
    return out;
}

std::vector<int> EdgesOf(int body) {
    QVTagList tags;
    QVBody(body).MDLBody::GetAllEdges(tags);
    std::vector<int> out;
    for (int i = 0; i < tags.GetCount(); ++i) out.push_back(tags[i]);
    return out;
}

DovetailPlate MakeDovetailPlate(bool bsurfaces) {
    DovetailPlate part;
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(60, 30, 10)).Shape();
    const double centres[] = {10, 30, 50};
    // Each cut works on the result of the one before, so the plate gathers all three slots.
    for (double cx : centres) {
        // The trapezoid in the plane y = -1, run along +y past the plate's far side.
        BRepBuilderAPI_MakePolygon outline(gp_Pnt(cx - 3, -1, 6), gp_Pnt(cx + 3, -1, 6), gp_Pnt(cx + 2, -1, 10),
                                           gp_Pnt(cx - 2, -1, 10), Standard_True);
        const TopoDS_Face section = BRepBuilderAPI_MakeFace(outline.Wire(), Standard_True).Face();
        // From y = -1 the tool runs 32 to y = 31, one unit past the plate at both ends, so its end
        // faces do not coincide with the plate's.
        const TopoDS_Shape tool = BRepPrimAPI_MakePrism(section, gp_Vec(0, 32, 0)).Shape();
        plate = BRepAlgoAPI_Cut(plate, tool).Shape();
    }
    part.body = pockettest::ToBody(plate, bsurfaces);
    // The caller has to check the body before indexing slots, which is empty here.
    if (part.body == 0) return part;
    part.faces = FacesOf(part.body);
    // A slot face lies between the slot's top corners and its floor, within 3 of its centre in x.
    for (double cx : centres) {
        std::vector<int> slot;
        for (int face : part.faces) {
            const QVBox box = MILFace(face).MDLFace::GetBox().GetValue();
            const double x0 = box.x_range().low(), x1 = box.x_range().high();
            const double z0 = box.z_range().low(), z1 = box.z_range().high();
            // For the centre 30 the floor spans x 27 to 33 at z = 6 and the walls 27 to 28 and 32
            // to 33 up to z = 10. All pass with the 0.01 margin, while the top strip from 12 to 28
            // starts too far left.
            const bool inSlot = x0 > cx - 3.01 && x1 < cx + 3.01 && z1 < 10.01 && z0 > 5.99;
            const bool spansY = box.y_range().low() < 0.01 && box.y_range().high() > 29.99;
            if (inSlot && spansY && !(z0 > 9.99)) slot.push_back(face);
        }
        // The floor first, then the walls from left to right.
        std::sort(slot.begin(), slot.end(), [](int a, int b) {
            const QVBox ba = MILFace(a).MDLFace::GetBox().GetValue(), bb = MILFace(b).MDLFace::GetBox().GetValue();
            const bool fa = ba.z_range().high() < 6.01, fb = bb.z_range().high() < 6.01;
            // The floor must be told apart by height first: its low x equals that of the left wall
            // (27 for the centre 30), so x alone could not order them.
            if (fa != fb) return fa;
            return ba.x_range().low() < bb.x_range().low();
        });
        // Added even when faces were not found, so that the index of a slot stays that of its
        // centre.
        part.slots.push_back(slot);
    }
    return part;
}

PocketPlate MakePocketPlate(bool bsurfaces) {
    PocketPlate part;
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 30, 10)).Shape();
    // The tool reaches z = 12, above the block's top at 10, so the pocket is open and the two top
    // faces do not coincide.
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(10, 10, 6), gp_Pnt(30, 20, 12)).Shape();
    part.body = pockettest::ToBody(BRepAlgoAPI_Cut(block, tool).Shape(), bsurfaces);
    for (int face : part.body ? FacesOf(part.body) : std::vector<int>()) {
        const QVBox box = MILFace(face).MDLFace::GetBox().GetValue();
        // Only the top lies wholly at z = 10 and is 40 wide; the side faces start at z = 0 and the
        // pocket's faces at z = 6.
        if (box.z_range().low() > 9.99 && box.x_range().high() - box.x_range().low() > 39.9) part.top = face;
        // The floor and walls lie within x 10 to 30 and y 10 to 20. They are kept in the body's
        // order, not sorted as the slot faces are.
        if (box.x_range().low() > 9.99 && box.x_range().high() < 30.01 && box.y_range().low() > 9.99 &&
            box.y_range().high() < 20.01 && box.z_range().low() > 5.99)
            part.pocket.push_back(face);
    }
    return part;
}

}  // namespace udftest
