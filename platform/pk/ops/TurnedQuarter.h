// The part of a body turned about a line that lies between two half-planes from the line, made in
// closed form: every face of the body a whole ring about the line (bounded by full circles about it),
// so that its part between the half-planes is the face's own surface over the angle between them, and
// the faces on the half-planes are the body's profile there. Internal to the kernel layer: includes
// OCCT headers.
#pragma once

#include <BRepTools_History.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Lin.hxx>

namespace kivu::pk::ops {

// The half-planes: `first` holds the line and runs from it along `from` (square to the line); the
// second is `first` turned about the line's direction by `angle` (radians, 0 < |angle| < pi). The faces
// made on the half-planes lie on `firstPlane` and `secondPlane`, facing away from the piece.
struct TurnedWedge {
  gp_Lin line;
  gp_Dir from;
  double angle = 0.0;
  Handle(Geom_Plane) firstPlane, secondPlane;
};

// How the piece's faces are joined: from edges made once and shared by the faces on either side
// (kShared: false where a face is closed across its rings, as a whole torus is), each face made on its
// own and the faces sewn (kSewn), or shared where the faces allow it and sewn elsewhere.
enum class WedgeJoin { kShared, kSewn, kSharedOrSewn };

// The piece of the solid inside the wedge, as one solid whose faces on the body's faces lie on those
// faces' surfaces, with `history` taking each face of the solid to its face in the piece. False, with
// nothing made, unless the shape is one solid of one shell whose every face is a whole ring about the
// line: a plane square to it bounded by one or two circles about it, or a cylinder, cone, sphere or
// torus about it whose edges are full circles about it (seams and degenerate edges aside); also
// false where a profile edge or a circle's radius lies under `shortest`, or the piece made does not
// hold the body's volume times the wedge's share of a turn.
bool TurnedWedgePiece(const TopoDS_Shape& solid, const TurnedWedge& wedge, double shortest, TopoDS_Shape& piece,
                      Handle(BRepTools_History)& history, WedgeJoin join = WedgeJoin::kSharedOrSewn);

}  // namespace kivu::pk::ops
