// The bridge between the B-rep store and OCCT shapes.
//
// BodyToShape turns a body of the store into a TopoDS_Shape that OCCT algorithms accept: ring edges get
// a vertex, faces on closed surfaces get the seam edges OCCT needs (splitting an edge where a seam must
// end inside it), faces that reach a pole or a cone apex get a degenerate edge there, every edge gets
// p-curves on its non-planar faces, isolated (vertex) loops become internal vertices, and face and fin
// senses become OCCT orientations. The ShapeMap it fills says which store entity every OCCT sub-shape
// stands for.
//
// ShapeToBody turns an OCCT shape into a body of the store: seams are removed, degenerate edges become
// apex loops (cone tips) or disappear (smooth poles), vertices that only split an edge on one smooth
// curve are merged away (a closed edge left with a vertex of its own becomes a ring edge), faces on one
// OCCT surface that meet along edges are merged when they do so cleanly, and OCCT geometry becomes the
// store's geometry records. Given the map of the shape an algorithm started from and the algorithm's
// history, every face, edge and vertex that survives or is modified keeps its tag and attributes (a
// face or edge split in two keeps its tag on one of them, faces or edges merged into one keep the tag of
// the oldest of them); only really new entities get new tags.
//
// Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BRepTools_History.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>

#include "pk/api/pk_types.h"
#include "pk/bridge/NameAttDef.h"
#include "pk/bridge/Status.h"
#include "pk/store/Store.h"

namespace kivu::pk::bridge {

using store::Tag;

// Which store entity every OCCT sub-shape of a converted body stands for, and back.
struct ShapeMap {
  Tag body = 0;
  TopoDS_Shape shape;  // the whole body: a solid, a shell, a compound...

  // Regions (solid regions: TopoDS_Solid), shells, faces (oriented so that the OCCT face normal is the
  // store face's normal) and vertices.
  std::unordered_map<Tag, TopoDS_Shape> shapes;
  // The OCCT edges of each store edge, in the edge's direction and each oriented along it: usually one;
  // several where a seam ends inside the edge. An apex edge maps to the degenerate edge at the apex.
  std::unordered_map<Tag, std::vector<TopoDS_Edge>> edges;
  // Every mapped sub-shape (faces, edges, vertices, shells, solids; orientation ignored) to its tag.
  // Seams, degenerate edges at poles and the vertices added for OCCT are not in it.
  TopTools_DataMapOfShapeInteger tags;

  // The store surface or curve an OCCT surface or curve handle was made from, so that geometry which
  // comes back unchanged keeps its record.
  struct GeomUse {
    Tag tag = 0;
    opencascade::handle<Standard_Transient> handle;  // keeps the key alive
    int normal_sign = 1;                             // surfaces: +1 when the record's natural normal is along OCCT's
  };
  std::unordered_map<const Standard_Transient*, GeomUse> geometry;

  // The tag a sub-shape stands for (0 when none).
  Tag TagOf(const TopoDS_Shape& s) const;
  // The entries of `tags` by increasing tag. `tags` hashes shapes by where OCCT allocated them, so its
  // own order changes from run to run; a walk whose result depends on the order (the first of several
  // old shapes to claim a merged one, the first origin of a merged face) goes through this instead.
  std::vector<std::pair<TopoDS_Shape, Tag>> TagsInOrder() const;
  // The shape of a region, shell, face or vertex, or the first OCCT edge of an edge (null when none).
  TopoDS_Shape ShapeOf(Tag t) const;
};

// Converts a body of the store. Errors: PK_ERROR_wrong_entity (not a body), PK_ERROR_missing_geom,
// PK_ERROR_bad_geometry (geometry OCCT cannot hold or a face whose boundary cannot be laid out on its
// surface).
Status BodyToShape(const store::Session& session, Tag body, ShapeMap& map);

// The threads (1 to 4, the caller's included) the conversion's projections of edges onto B-surfaces,
// and its layouts of the loops of faces on closed B-surfaces, may run on; the shapes made are the same
// on any number. Returns the number before.
int SetProjectionThreads(int threads);

// Gives every edge of a planar face of the shape its p-curve on that plane. OCCT's algorithms that
// run without touching their argument (the self-interference test, the healing of face deletion)
// cannot keep these and project them again at every use, most of their time on large planar faces;
// the p-curves made here are the same projections.
void AddPlanePCurves(const TopoDS_Shape& shape);

// OCCT's same-parameter pass over every edge of the shape, as the conversion runs it. A p-curve OCCT
// cannot re-parameterise (its C0 split throws on some approximated p-curves on B-surfaces) stopped the
// whole pass, and the conversion failed: then each edge is taken alone, and an edge whose pass throws
// keeps the p-curves it has, with its same-parameter flag off, as an edge OCCT's algorithms still fix.
// Either way the shape's tolerances are harmonised after (BRepLib::UpdateTolerances).
void SameParameterEdges(const TopoDS_Shape& shape);

// The parameter of vertex v on edge e as BRep_Tool::Parameter(v, e) gives it, where `vertices` (n of
// them) are the vertices of e as an iterator over e finds them (their orientations composed with
// e's): a vertex bounding the edge gives an end of the edge's range, found among these without the
// iterator OCCT sets up at every call; an internal or external vertex, or one of an internal or
// external edge, is left to OCCT, which looks for the vertex's own point on the curve.
double VertexParameter(const TopoDS_Vertex& v, const TopoDS_Edge& e, const TopoDS_Vertex* vertices, size_t n);

// An edge on `curve` over [first, last] with tolerance `tol` and no vertices, as BRep_Builder's
// MakeEdge(edge, curve, tol) followed by Range(edge, first, last) leaves it: one 3D-curve
// representation without a location, over that range. Made directly, without the search of the
// representations those calls make (a dynamic cast at every step) for an edge just made.
TopoDS_Edge CurveEdge(const opencascade::handle<Geom_Curve>& curve, double first, double last, double tol);

struct FromShapeOptions {
  Tag partition = 0;  // the partition of a new body (0 = the current one)
  // Rebuild this body in place: it keeps its tag, its attributes, groups and construction geometry;
  // its topology and boundary geometry are replaced.
  Tag replace = 0;
  // The map of the shape the algorithm started from (normally from BodyToShape of `replace`), and the
  // algorithm's history from that shape to the new one. Without a history, sub-shapes of the old map
  // that occur unchanged in the new shape keep their tags.
  const ShapeMap* old_map = nullptr;
  const BRepTools_History* history = nullptr;
  // Merge faces that lie on one OCCT surface and share edges, when the merged face has clean loops.
  bool merge_faces = true;
  // Merge edges split by vertices that bound nothing else (on one smooth curve), and make closed
  // edges whose vertex bounds nothing else into ring edges. Vertices that keep a tag are kept.
  bool merge_edges = true;
};

// A body rebuilt in place (FromShapeOptions::replace) has its records made in memory first and only
// those that change written, so that the records of untouched faces, edges and vertices stay as they
// were in the store; with `whole` set every record of the body is erased and made again instead. The
// store ends the same either way (tags, records, their order in every list); the setting is there to
// compare the two. Returns the setting before.
bool SetWholeRewrite(bool whole);

// Converts a shape into a body: solids give a solid body (one solid region per solid), shells and
// faces a sheet body, wires and edges a wire body. On failure the store is left as it was.
// Errors: PK_ERROR_bad_value (an empty shape or one mixing dimensions), PK_ERROR_bad_geometry
// (geometry the format cannot hold), PK_ERROR_wrong_entity (replace is not a body).
Status ShapeToBody(store::Session& session, const TopoDS_Shape& shape, const FromShapeOptions& options, Tag& body,
                   ShapeMap* map = nullptr);

}  // namespace kivu::pk::bridge
