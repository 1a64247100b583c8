/*
 * Builds small test solids from boxes and cylinders, turns them into kernel bodies and sorts the
 * faces of each body into named roles. A shape function gives the solid, ShapeToBody converts it,
 * optionally to B-surfaces, and the part function recognizes faces by their bounding boxes. The
 * dimensions therefore stand both in the shape and in its role tests and must change together. A
 * failed step gives a null shape, then body 0, then a part without roles. ChainRun holds a
 * recognizer's chains and frees them.
 */
#include "GenerMillFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "genmill/GenerMillRecognizer.h"
#include "geometry/QVBox.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace gmtest {

namespace {

// Boxes of B-surface faces may be a little wider than the face; roles are told apart by margins
// far larger than that.
constexpr double kTol = 0.05;

bool Near(double a, double b) { return std::fabs(a - b) < kTol; }

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

TopoDS_Shape ZCylinder(double radius, double z0, double z1) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, z0), gp_Dir(0, 0, 1)), radius, z1 - z0).Shape();
}

// The sector of the cylinder about the z axis from the angle `from` (radians from +x) through `angle`.
TopoDS_Shape ZSector(double radius, double z0, double z1, double from, double angle) {
    // The third direction is where the angle is counted from: with `from` equal to pi it is -x, so
    // the sector covers the half with negative y.
    const gp_Ax2 axis(gp_Pnt(0, 0, z0), gp_Dir(0, 0, 1), gp_Dir(std::cos(from), std::sin(from), 0));
    return BRepPrimAPI_MakeCylinder(axis, radius, z1 - z0, angle).Shape();
}

// On failure the shape is left as it was, and the false result stops the || chains of the callers.
bool Cut(TopoDS_Shape& shape, const TopoDS_Shape& tool) {
    BRepAlgoAPI_Cut cut(shape, tool);
    if (!cut.IsDone()) return false;
    shape = cut.Shape();
    return true;
}

bool Fuse(TopoDS_Shape& shape, const TopoDS_Shape& tool) {
    BRepAlgoAPI_Fuse fuse(shape, tool);
    if (!fuse.IsDone()) return false;
    // Merges faces and edges that the union leaves split on the same surface, so that one role
    // does not fall to several pieces.
    fuse.SimplifyResult();
    shape = fuse.Shape();
    return true;
}

// Hands each face of the body with its box to the role picker.
template <class Sort>
void SortFaces(int body, Sort sort) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVBox box = QVFace(faces[i]).GetBox();
        sort(faces[i], box.low(), box.high());
    }
}

// True for a face lying in a plane across the axis: both ends of its box sit at the same
// coordinate.
bool Flat(double lo, double hi, double at) { return Near(lo, at) && Near(hi, at); }

}  // namespace

// Deleting the chains deletes their features too, so pointers from Features and Holding are valid
// only while the run lives.
ChainRun::~ChainRun() { chains.DeleteAll(); }

std::vector<GenerMillFeature*> ChainRun::Features() const {
    std::vector<GenerMillFeature*> out;
    for (int c = 0; c < chains.GetCount(); ++c)
        for (int m = 0; m < chains[c]->m_features.GetCount(); ++m) out.push_back(chains[c]->m_features[m]);
    return out;
}

// One feature can have as its bottom a face that another has in its CSFs; the first in chain order
// wins. SSFs and SFFs are not searched.
GenerMillFeature* ChainRun::Holding(int face) const {
    for (GenerMillFeature* f : Features())
        if (f->CSFs.Find(face) || f->BottomFaces.Find(face) || f->TopFaces.Find(face)) return f;
    return nullptr;
}

AQVList<int> AllFaces(int body) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    AQVList<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) out.Add(faces[i]);
    return out;
}

// The kernel is started before the null check, so it is running even when 0 is returned. Zero
// stands for each failure: a null shape, a failed conversion or a failed bridge call.
int ShapeToBody(TopoDS_Shape shape, bool bsurfaces) {
    mdltest::StartKernel();
    if (shape.IsNull()) return 0;
    if (bsurfaces) {
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        if (!convert.IsDone()) return 0;
        shape = convert.Shape();
    }
    kivu::pk::bridge::FromShapeOptions options;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status st = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, options, body);
    return st.ok() ? static_cast<int>(body) : 0;
}

TopoDS_Shape MakePlateShape() {
    // The boss starts at 15, inside the plate, and the tools run 1 past the faces they open, so no
    // tool face coincides with a plate face there. The slot runs out at both ends and splits the
    // top at z 20 into two faces.
    TopoDS_Shape shape = Box(0, 0, 0, 100, 60, 20);
    if (!Fuse(shape, Box(10, 10, 15, 25, 25, 30)) || !Cut(shape, Box(35, 10, 10, 55, 30, 21)) ||
        !Cut(shape, Box(65, 10, -1, 85, 30, 21)) || !Cut(shape, Box(-1, 40, 12, 101, 50, 21)))
        return TopoDS_Shape();
    return shape;
}

TopoDS_Shape MakeShaftShape() {
    TopoDS_Shape shape = ZCylinder(20, 0, 100);
    if (!Cut(shape, Box(-3, 15, 20, 3, 25, 50)) || !Cut(shape, Box(-25, -25, 60, 25, -16, 80)) ||
        !Fuse(shape, Box(-26, -4, 20, -15, 4, 35)))
        return TopoDS_Shape();
    // Taking the radius 16 cylinder out of the box leaves a tool with a curved inner side, so the
    // pocket's floor is concentric with the shaft.
    TopoDS_Shape pocket = Box(15, -4, 60, 25, 4, 80);
    if (!Cut(pocket, ZCylinder(16, 59, 81)) || !Cut(shape, pocket)) return TopoDS_Shape();
    return shape;
}

TopoDS_Shape MakeGrooveShape(bool split) {
    constexpr double kPi = 3.14159265358979323846;
    TopoDS_Shape shape = ZCylinder(20, 0, 60);
    const int pieces = split ? 2 : 1;
    for (int i = 0; i < pieces; ++i) {
        // The split variant cuts two half rings, from 0 and from pi, that together make the same
        // groove. Cut does not merge faces as Fuse does.
        TopoDS_Shape ring = split ? ZSector(21, 25, 35, i * kPi, kPi) : ZCylinder(21, 25, 35);
        if (!Cut(ring, ZCylinder(14, 24, 36)) || !Cut(shape, ring)) return TopoDS_Shape();
    }
    return shape;
}

PlatePart MakePlatePart(bool bsurfaces) {
    PlatePart part;
    part.body = ShapeToBody(MakePlateShape(), bsurfaces);
    if (part.body == 0) return part;
    SortFaces(part.body, [&part](int face, const QVPosition& lo, const QVPosition& hi) {
        const bool vertical = Near(lo.x(), hi.x()) || Near(lo.y(), hi.y());
        const auto within = [&](double x0, double y0, double x1, double y1) {
            return lo.x() > x0 - kTol && hi.x() < x1 + kTol && lo.y() > y0 - kTol && hi.y() < y1 + kTol;
        };
        // Two faces lie at this height: the one up to y 40 is the top, the one from 50 to 60 the
        // back top. The long sides at y 0 and 60 match no branch and get no role.
        if (Flat(lo.z(), hi.z(), 20)) {
            if (hi.y() < 40 + kTol) part.top = face;
            else part.backTop = face;
        } else if (Flat(lo.z(), hi.z(), 0)) {
            part.bottom = face;
        } else if (Flat(lo.z(), hi.z(), 30)) {
            part.bossTop = face;
        } else if (Flat(lo.z(), hi.z(), 10)) {
            part.blindFloor = face;
        } else if (Flat(lo.z(), hi.z(), 12)) {
            part.slotFloor = face;
        } else if (vertical && Near(lo.z(), 20) && Near(hi.z(), 30)) {
            part.bossWalls.push_back(face);
        } else if (vertical && within(35, 10, 55, 30) && Near(lo.z(), 10) && Near(hi.z(), 20)) {
            // The height tells these walls from the boss walls (20 to 30) and the through walls (0
            // to 20).
            part.blindWalls.push_back(face);
        } else if (vertical && within(65, 10, 85, 30) && Near(lo.z(), 0) && Near(hi.z(), 20)) {
            part.throughWalls.push_back(face);
        } else if ((Flat(lo.y(), hi.y(), 40) || Flat(lo.y(), hi.y(), 50)) && Near(lo.z(), 12)) {
            part.slotWalls.push_back(face);
        } else if (Flat(lo.x(), hi.x(), 0) || Flat(lo.x(), hi.x(), 100)) {
            part.ends.push_back(face);
        }
    });
    return part;
}

ShaftPart MakeShaftPart(bool bsurfaces) {
    ShaftPart part;
    part.body = ShapeToBody(MakeShaftShape(), bsurfaces);
    if (part.body == 0) return part;
    SortFaces(part.body, [&part](int face, const QVPosition& lo, const QVPosition& hi) {
        // Only the shaft's own cylinder spans the full length, however much is cut from it.
        if (Near(lo.z(), 0) && Near(hi.z(), 100)) {
            part.cylinder = face;
        } else if (Flat(lo.z(), hi.z(), 0) || Flat(lo.z(), hi.z(), 100)) {
            part.caps.push_back(face);
        } else if (Flat(lo.y(), hi.y(), 15)) {
            part.keywayFloor = face;
        } else if (Flat(lo.x(), hi.x(), -3) || Flat(lo.x(), hi.x(), 3)) {
            // The island also has a wall at z 20, but on the -x side around y 0; the y test keeps
            // it out.
            part.keywaySides.push_back(face);
        } else if ((Flat(lo.z(), hi.z(), 20) || Flat(lo.z(), hi.z(), 50)) && lo.y() > 15 - kTol) {
            part.keywayEnds.push_back(face);
        } else if (Flat(lo.y(), hi.y(), -16)) {
            // The pocket has ends at 60 and 80 as well, with y from -4 to 4, so hi.y decides.
            part.flat = face;
        } else if ((Flat(lo.z(), hi.z(), 60) || Flat(lo.z(), hi.z(), 80)) && hi.y() < -16 + kTol) {
            part.flatEnds.push_back(face);
        } else if (Flat(lo.x(), hi.x(), -26)) {
            // The floor bulges to x 16 at y 0 and falls to about 15.5 at y 4, while the walls
            // reach out beyond 19.
            part.islandTop = face;
        } else if (lo.x() > 15 - kTol && Near(lo.z(), 60) && Near(hi.z(), 80) && hi.x() < 16 + kTol) {
            part.pocketFloors.push_back(face);
        } else if (lo.x() > 15 - kTol && (Flat(lo.y(), hi.y(), -4) || Flat(lo.y(), hi.y(), 4) ||
                                          Flat(lo.z(), hi.z(), 60) || Flat(lo.z(), hi.z(), 80))) {
            part.pocketWalls.push_back(face);
        } else if (hi.x() < -15 + kTol &&
                   (Flat(lo.y(), hi.y(), -4) || Flat(lo.y(), hi.y(), 4) || Flat(lo.z(), hi.z(), 20) ||
                    Flat(lo.z(), hi.z(), 35))) {
            part.islandWalls.push_back(face);
        }
    });
    return part;
}

GroovePart MakeGroovePart(bool bsurfaces, bool split) {
    GroovePart part;
    part.body = ShapeToBody(MakeGrooveShape(split), bsurfaces);
    if (part.body == 0) return part;
    SortFaces(part.body, [&part](int face, const QVPosition& lo, const QVPosition& hi) {
        // Caps and walls also reach x 20, so they must be taken before the last branch, which
        // would count them as outer faces.
        if (Flat(lo.z(), hi.z(), 0) || Flat(lo.z(), hi.z(), 60)) {
            part.caps.push_back(face);
        } else if (Flat(lo.z(), hi.z(), 25) || Flat(lo.z(), hi.z(), 35)) {
            // At radius 14 the floor's box ends at x 14, for a full ring and for each half, since
            // both halves touch the x axis.
            part.walls.push_back(face);
        } else if (Near(hi.z() - lo.z(), 10) && hi.x() < 14 + kTol) {
            part.floors.push_back(face);
        } else if (Near(hi.x(), 20)) {
            part.outer.push_back(face);
        }
    });
    return part;
}

}  // namespace gmtest
