// Subtractions of sheets lying in one plane that need no boolean. When no edge of the tools enters
// the inside of a target face, that face's inside lies wholly within the tools or wholly outside
// them, and one point of it tells which: the subtraction then leaves nothing (every face inside the
// tools) or the target as it was (every face outside them), which OCCT's boolean learns only by
// cutting and measuring the common part of the bodies. The question is answered in the plane's own
// coordinates over lines and circular arcs, with every intersection of a tool edge with a target edge
// splitting the tool edge and each piece judged by its middle point. Anything that cannot be judged
// surely (a face off the plane or on any other surface, an edge on any other curve, a tolerance above
// the usual ones, edges meeting near one another's ends but not at them, arcs nearly tangent to the
// edges they meet, a piece that runs near the boundary without lying on it, faces that disagree) is
// left undecided, and the boolean runs as it does without this. Unions of such sheets, and the
// subtractions left undecided here, are computed in the plane as a whole (PlanarSheetUnion and
// PlanarSheetSubtraction below). Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <vector>

#include <BRepTools_History.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

namespace kivu::pk::ops {

enum class PlanarSubtraction {
  Undecided,  // the boolean decides
  Empty,      // every target face lies inside the tools: nothing is left
  Unchanged,  // every target face lies outside the tools, touching them at most
};

// How the target's faces lie with respect to the tools: one entry a target face, in the order the
// faces are explored, each +1 inside the tools, -1 outside them; empty when some tool edge enters a
// target face or the question cannot be answered surely.
std::vector<int> PlanarFacesAgainstTools(const TopoDS_Shape& target, const TopTools_ListOfShape& tools);

// The subtraction of the tools from the target, sheets whose faces all lie on one plane, when it
// needs no boolean: Empty or Unchanged when every face lies inside, or every one outside, the tools.
PlanarSubtraction PlanarSubtractionWithoutCrossing(const TopoDS_Shape& target, const TopTools_ListOfShape& tools);

// Switch of the road above, on by default; tests turn it off to compare with OCCT's boolean.
bool& PlanarSheetBooleans();
// Whether every subtraction the road decides is also carried out by OCCT's boolean, and any
// difference of their verdicts reported on the standard error: the boolean's result is then the one
// written. Off unless the environment sets KIVU_PLANAR_BOOLEAN_VERIFY (to anything but 0).
bool& PlanarSheetBooleanVerify();
// Whether the target and the tools are sheets whose faces all lie on one plane (OCCT planes, parallel
// within an angle of 1e-12 and apart by no more than 1e-7). OCCT's boolean then finds no curve where
// two faces meet (they lie on one surface) and may skip that stage: its gluing option (GlueShift)
// does no more, and leaves the intersections of edges and vertices to be found as without it.
bool SheetsInOnePlane(const TopoDS_Shape& target, const TopTools_ListOfShape& tools);
// Switch of the gluing option for sheets in one plane, on by default; tests turn it off to compare.
bool& PlanarSheetGlue();
// Whether every boolean that takes the gluing option is also built without it and the two results
// compared shape for shape, any difference told on the standard error (the result without it is then
// the one kept). Off unless the environment sets KIVU_PLANAR_GLUE_VERIFY (to anything but 0).
bool& PlanarSheetGlueVerify();

// The union of sheets whose faces all lie on one plane and are bounded by lines, circular arcs and
// other curves of the plane (B-curves, read through their samples: PlanarSheetFreeCurve.h, crossing
// other edges where OCCT's intersection of edges finds them, and then only when the result is one
// face), computed in the plane (PlanarArrangement.h) instead of by OCCT's boolean and the merging of
// redundant topology after it: the same region with the same boundary, each face of the union one
// face (its edges merged where they run on one line or circle through a vertex nothing else
// touches), the faces and edges possibly in another order. An input face that is a face of the
// union as it was is handed back itself; every other face of the union is new, and the history
// records which input faces went into it. False when the union cannot be decided surely, or when
// the budget ran out (`budget.Fired()` then tells), and OCCT's boolean runs instead.
struct PlanarUnion {
  TopoDS_Shape shape;  // the union's faces, in a compound
  Handle(BRepTools_History) history;
  // Whether the union's boundary lies along the target's edges: the tools lie inside the target.
  bool tools_inside = false;
};
class OperationBudget;
bool PlanarSheetUnion(const TopoDS_Shape& target, const TopTools_ListOfShape& tools, OperationBudget& budget,
                      PlanarUnion& out);
// Switch of the road above, on by default; tests turn it off to compare with OCCT's boolean.
bool& PlanarSheetUnions();
// Whether every union the road computes is also carried out by OCCT's boolean, and the two results
// compared by area, faces, loops, edges and boundary length, any difference told on the standard
// error: the boolean's result is then the one written. Off unless the environment sets
// KIVU_PLANAR_UNION_VERIFY (to anything but 0).
bool& PlanarSheetUnionVerify();
// How many unions the road has computed in this process.
long PlanarSheetUnionsRun();

// The subtraction of the tools from the target, sheets as for the union above, computed in the
// plane: the target's faces less the tools, each face of the result made of target faces alone and
// new unless it is a target face that nothing touches, the target faces that went wholly recorded as
// removed. The result's faces that share no edge are the pieces. False when it cannot be decided
// surely or the budget ran out, and OCCT's boolean runs instead.
bool PlanarSheetSubtraction(const TopoDS_Shape& target, const TopTools_ListOfShape& tools, OperationBudget& budget,
                            PlanarUnion& out);
// Switch of the road above, on by default; tests turn it off to compare with OCCT's boolean.
bool& PlanarSheetSubtractions();
// Whether every subtraction the road computes is also carried out by OCCT's boolean and the results
// compared as the unions' are, the boolean's result then written. Off unless the environment sets
// KIVU_PLANAR_SUBTRACT_VERIFY (to anything but 0).
bool& PlanarSheetSubtractionVerify();
// How many subtractions the road has computed in this process.
long PlanarSheetSubtractionsRun();

// How many subtractions the road has decided in this process.
long PlanarSheetBooleansRun();
void CountPlanarSheetBoolean();

}  // namespace kivu::pk::ops
