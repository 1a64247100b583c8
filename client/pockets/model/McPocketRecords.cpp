/*
 * Implements the behaviour of the recognizers' working records: ownership of the boundary fin
 * loop, merged face lists, convexity tables, and the area and region body of a candidate floor
 * face. Areas are worked out on demand and kept in the record, while bodies are deleted here only
 * as long as no pocket has taken them. A free function gathers faces by box overlap.
 */
#include "pockets/model/McPocketRecords.h"
#include "pockets/model/McPocketListUnion.h"

#include <vector>

#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/PlanarLoopSheet.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRunCache.h"
#include "profiles/QVFin.h"

McPocketRecord::~McPocketRecord() {
    // Storing null releases the held loop through the same path as a replacement.
    SetBoundaryFins(nullptr);
}

void McPocketRecord::SetBoundaryFins(AQVList<QVFin*>* fins) {
    // Storing the list already held must not free it, hence the pointer comparison. The fins go
    // first, because DeleteFinLoop needs the list that is deleted after it.
    if (BoundaryFins && BoundaryFins != fins) {
        DeleteFinLoop(*BoundaryFins);
        delete BoundaryFins;
    }
    BoundaryFins = fins;
}

void McPocketRecord::CollectWallAndFloorFaces(AQVList<int>& target) const {
    McPocketListUnion(target, WallFaces, &FloorFaces, nullptr);
}
void McPocketRecord::CollectFaces2And7(AQVList<int>& target) const {
    McPocketListUnion(target, Faces2, &Faces7, nullptr);
}
void McPocketRecord::CollectFaces3And5And6(AQVList<int>& target) const {
    McPocketListUnion(target, Faces3, &Faces5, &Faces6);
}
// Starts from Faces6, whereas CollectFaces3And5And6 takes Faces5 before Faces6.
void McPocketRecord::CollectFaces6And5(AQVList<int>& target) const {
    McPocketListUnion(target, Faces6, &Faces5, nullptr);
}

void McPocketConvexityCodes::Make(McPocketConvexityCodes& table, int normalOrientation) {
    // The preset 1 counts as switched on should the query leave mode unchanged.
    int mode = 1;
    GetQVGlobalMode(3, &mode);
    // With mode 1 and normalOrientation 0, ConvexCodes becomes 1, 3, 6, so IsConvexCode(1) returns
    // 1 and IsConvexCode(0) returns 0.
    const bool swapped = mode == 1 && normalOrientation != 1;
    const int convex[3] = {0, 2, 5};
    const int concave[3] = {1, 3, 6};
    for (int i = 0; i < 3; ++i) {
        table.ConvexCodes[i] = swapped ? concave[i] : convex[i];
        table.ConcaveCodes[i] = swapped ? convex[i] : concave[i];
    }
}

// Not convex does not mean concave: code 4 is in neither table, so both tests return 0 for it.
int McPocketConvexityCodes::IsConvexCode(int code) const {
    return code == ConvexCodes[0] || code == ConvexCodes[1] || code == ConvexCodes[2] ? 1 : 0;
}

int McPocketConvexityCodes::IsConcaveCode(int code) const {
    return code == ConcaveCodes[0] || code == ConcaveCodes[1] || code == ConcaveCodes[2] ? 1 : 0;
}

// The parameters are not in numerical order (value4 and value5 precede value3, value7 precedes
// value6), and being ints, swapped arguments compile unnoticed. The one rank fills both Rank1 and
// Rank2.
McPocketBottomFace::McPocketBottomFace(int face, int value1, int value2, int value4, int value5, int value3,
                                       int value7, const AQVList<int>& faces, int value6, int value8,
                                       int rank)
    : Face(face), Value1(value1), Value2(value2), Rank1(rank), Rank2(rank), Value3(value3), Value4(value4),
      Value5(value5), Value6(value6), Value7(value7), Faces(faces), Value8(value8) {}

double McPocketBottomFace::GetArea() {
    // An area above 1e-8 is final for this record, even if a body is set later. Smaller values are
    // worked out again on the next call.
    if (Area > 1e-8)
        return Area;
    // A body taken by a pocket is that pocket's to delete, so it is no longer read here.
    if (!Body.IsNull() && BodyTaken == 0) {
        Area = Body.GetFirstFace().GetArea(0.1);
        return Area;
    }
    QVTagList outer;
    QVTagList inner;
    GetFaceOuterInnerLoops(Face, &outer, &inner);
    if (inner.num_entry() == 0) {
        Area = McPocketRunCache::GetFaceArea(Face);
        return Area;
    }
    // Returns the stored value, 0 at first, when the surface is not planar, there is not exactly
    // one outer loop, or the sheet was tried before.
    if (GetFaceSurfaceKind(Face) != 0 || outer.num_entry() != 1 || outer[0] == 0 || SheetTried)
        return Area;
    SheetTried = true;
    QVBody sheet;
    // The sheet spans the outer loop with the holes filled: a 100 x 100 face with a 20 x 20 hole
    // gives 10000, not 9600. It serves only this measurement and is deleted at once.
    if (MakeSheetFromFaceLoop(Face, QVLoop(outer[0]), sheet, 0) && !sheet.IsNull()) {
        Area = sheet.GetFirstFace().GetArea(0.1);
        sheet.DeleteBody();
    }
    return Area;
}

void CollectOverlappingFaces(const AQVList<int>& candidates, const AQVList<int>& given,
                             AQVList<int>& result) {
    // Only the given faces supply boxes, so overlap does not spread: a candidate that meets just
    // another added candidate stays out.
    std::vector<QVBox> boxes;
    for (int i = 0; i < given.GetCount(); ++i)
        boxes.push_back(QVFace(given[i]).GetBox());
    for (int i = 0; i < given.GetCount(); ++i)
        result.AddUnique(given[i]);
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const int f = candidates[i];
        // The result is not emptied first, so faces the caller left in it are skipped as well.
        if (result.Find(f))
            continue;
        const QVBox box = QVFace(f).GetBox();
        for (const QVBox& other : boxes) {
            // One overlap is enough. Boxes are a coarse measure, so an added face need not touch a
            // given one.
            if (box && other) {
                result.Add(f);
                break;
            }
        }
    }
}

namespace {

// The plane normal of a planar face (by its sense), else the face normal at its inner point.
QVUnitVector OutwardNormalOf(const QVFace& face) {
    if (face.IsNull())
        return QVUnitVector();
    if (GetFaceSurfaceKind(face) == 0)
        return face.GetPlaneNormal();
    // The normal of a curved face varies, so this one holds at the inner point only.
    return face.GetNormalAtPos(GetFaceInnerPoint(face));
}

} // namespace

void McPocketRecord::SetSecondAxisFromSmallerFace(const QVFace& a, const QVFace& b) {
    // A null face counts as area 0, so against a face of real area it is the smaller one and
    // SecondDirection becomes a default QVUnitVector.
    const double areaA = a.IsNull() ? 0.0 : a.GetArea(0.1);
    const double areaB = b.IsNull() ? 0.0 : b.GetArea(0.1);
    SecondDirection = OutwardNormalOf(areaA > areaB + QV_RESABS ? b : a);
}

void McPocketBottomFace::ReleaseRegionBody() {
    if (MapsSet != 1)
        return;
    if (!Body.IsNull() && BodyTaken == 0)
        Body.DeleteBody();
    // The handle is dropped even when a pocket took the body, and BodyTaken is cleared with it, so
    // a second call finds nothing to delete. Map3, Map4 and the cached area stay.
    Body = QVBody();
    BodyTaken = 0;
    Map1.RemoveAll();
    Map2.RemoveAll();
}
