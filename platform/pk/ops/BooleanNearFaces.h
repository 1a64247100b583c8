// A union of a large sheet with small ones given only the faces of the large sheet that the small ones
// can reach. OCCT's boolean meets the target with a tool only where their boxes, widened by their
// tolerances, overlap, and never intersects the faces of one argument with one another: a target face
// whose box meets no tool face's box comes out of the union as it went in, with its edges and vertices.
// The union of the faces that can be reached, with every other face put back beside its result, is then
// the union of the whole target, as long as the faces put back share nothing with the reached ones that
// the union changed: every edge and vertex where the two sets meet must come back as it was, or the
// whole target is united instead. Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <vector>

#include <BRepAlgoAPI_BooleanOperation.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Shape.hxx>

namespace kivu::pk::ops {

// The target parted for a union with the tools: `near` the target with only the faces whose boxes
// meet a tool face's (its shells and compounds kept around them), `kept` every other face in the
// order the target's faces are explored, `faces` all the target's faces in that order, and `joints`
// the edges and vertices that a near face and a kept face share.
struct NearFacesUnion {
  TopoDS_Shape near;
  std::vector<TopoDS_Shape> kept;
  TopTools_MapOfShape joints;
  std::vector<TopoDS_Shape> faces;
};

// Parts the target; false, with `out` untouched, when no face could be left out, when every face
// would be, or when the target holds anything but faces in shells and compounds.
bool PartForUnion(const TopoDS_Shape& target, const TopTools_ListOfShape& tools, NearFacesUnion& out);

// Whether the union built of the near part gave back every joint as it was: neither deleted nor
// modified by it, and still in its result.
bool JointsKept(BRepAlgoAPI_BooleanOperation& op, const NearFacesUnion& part);

// The union's result with the kept faces put back: each target face's images in the target face's
// place (the kept face itself for a kept face), the faces made of the tools alone after them.
TopoDS_Shape WithKeptFaces(BRepAlgoAPI_BooleanOperation& op, const NearFacesUnion& part);

// Switch of the road, on by default; tests turn it off to compare with the whole union.
bool& NearFaceUnions();
// How many unions the road has computed in this process (those that fell back to the whole
// target not counted).
long NearFaceUnionsRun();
void CountNearFaceUnion();

}  // namespace kivu::pk::ops
