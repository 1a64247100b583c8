// The steps of the imprint (Imprint.cpp) and what they hand one another: what an imprint added, the
// faces near the tools, the tool edges handed to OCCT's splitter, the splitter run on only some faces,
// and exact projections onto plane bodies. The direct roads that add to the store without the
// splitter have headers of their own: inside one face (ImprintOutlineSteps.h) and across one face
// (ImprintPathSteps.h). Internal to the module: includes OCCT headers.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/OcctCache.h"
#include "pk/ops/Budget.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/ops/FlatBSurface.h"
#include "pk/ops/GuardedCall.h"
#include "pk/ops/ImprintPaths.h"
#include "pk/ops/ImprintSections.h"
#include "pk/ops/PlanarFaceSplit.h"
#include "pk/ops/PlanarFuse.h"
#include "pk/ops/PlaneFaceClass.h"
#include "pk/ops/PlaneProjectedCurve.h"
#include "pk/store/PartOps.h"
#include "pk/xt/FaultGuard.h"
#include "pk/xt/JobPool.h"

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools_History.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <Bnd_Box.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

// The deleting layer's lists of tags, bodies and faces, which the steps share.
using namespace deleting;

// How many section curves the face imprints have worked out with OCCT (ImprintSectionRuns), and how
// many imprints the splitter has made on only some faces (ImprintsSplitLocally).
extern std::atomic<long> g_section_runs;
extern std::atomic<long> g_local_splits;

// What an imprint added to one body.
struct Added {
  TagList edges, faces, vertices;
  TagList pieces;  // faces with a new tag: the pieces split off
};

// Splits `faces` (of the body in `map`, all its faces when empty) along the edges of `section`, each
// edge on the face it was found on, and brings the result back into the body.
PK_ERROR_code_t SplitAlong(const char* fn, Tag body, const bridge::ShapeMap& map, const TopTools_MapOfShape& faces,
                           const std::vector<std::pair<TopoDS_Edge, TopoDS_Face>>& cuts, Added& added);

// The section edges of `target` (faces of the body in `map`) with `tool`, each with its face.
PK_ERROR_code_t SectionCuts(const char* fn, Tag body, const TopoDS_Shape& target, const TopoDS_Shape& tool,
                            std::vector<std::pair<TopoDS_Edge, TopoDS_Face>>& cuts);

// The boxes of faces and of their wires as BRepBndLib makes them of the exact geometry, each made
// once: within one imprint the direct paths and the lying edges' test ask about the same faces
// again and again.
class FaceBoxes {
 public:
  const Bnd_Box& Of(const TopoDS_Shape& shape) {
    if (const Bnd_Box* known = boxes_.Seek(shape)) return *known;
    Bnd_Box box;
    BRepBndLib::Add(shape, box, false);
    return *boxes_.Bound(shape, box);
  }

  // The exact classifier of a planar face bounded by lines and arcs, made once per face; null for a
  // face on any other surface or with any other edge.
  const PlaneFaceClassifier* PlaneClassifierOf(const TopoDS_Face& face);

 private:
  NCollection_DataMap<TopoDS_Shape, Bnd_Box, TopTools_ShapeMapHasher> boxes_;
  NCollection_DataMap<TopoDS_Shape, std::shared_ptr<PlaneFaceClassifier>, TopTools_ShapeMapHasher> classifiers_;
};

// The state of `p` (at `uv` in the planar face's parameters) in the face, within `margin`, as
// BRepTopAdaptor_FClass2d gives it, classified against the loops near the point only.
TopAbs_State ClassifyNearLoops(const TopoDS_Face& face, const gp_Pnt& p, double margin, const gp_Pnt2d& uv,
                               FaceBoxes& boxes);

// The edges of `tool` that lie in a face of `target` along their whole length (five points along
// each within ten times the face's tolerance, inside or on the face). A tool lying in the plane of
// the target, as a profile sheet moved onto a bottom sheet does, meets it in no section curve: its
// outline is imprinted through these edges instead. False when the budget ran out.
//
// Each target face is prepared once per call: its box (grown by its tolerance, made for the first
// point that reaches the face in the order below) rejects far points at once, a planar face answers
// distance and parameters from its plane, and its boundary is classified in its own parameters by
// one classifier built on first use. Projection sheets that
// collect many coplanar pieces are imprinted this way over and over, so the per-point cost matters.
bool EdgesLyingOn(const TopoDS_Shape& target, const TopoDS_Shape& tool, FaceBoxes& boxes,
                  std::vector<TopoDS_Edge>& edges);

// True when every face of both shapes lies on one plane (within the faces' tolerances): two such
// shapes meet in no section curve, so the section is not worked out for them.
bool AllFacesOnOnePlane(const TopoDS_Shape& a, const TopoDS_Shape& b);

// The plane a B-surface face lies on exactly (its poles in the plane within the modelling resolution),
// with the normal the B-surface has at the middle of the face's parameters, so that the face keeps
// its orientation on it. False for any other face.
bool ExactPlaneOfBSurfaceFace(const TopoDS_Face& face, gp_Pln& plane);

// When every face of both shapes lies in one plane, some of them on B-surfaces that lie exactly in
// it (as every face of a part converted to B-surfaces does), `a_plane` and `b_plane` get the shapes
// again as compounds of their faces with each such face standing on that plane instead: the same
// edges, so that edges found on the stand-ins are the shapes' own. OCCT then answers distances and
// parameters from the plane rather than by projecting points onto the B-surfaces; `originals`, when
// given, gets each stand-in's face. False, and the outputs untouched, otherwise.
bool PlaneStandIns(const TopoDS_Shape& a, const TopoDS_Shape& b, TopoDS_Shape& a_plane, TopoDS_Shape& b_plane,
                   TopTools_DataMapOfShapeShape* originals = nullptr);

// The edges of a shape, each once as the explorer first meets it and in its order, gathered when
// first asked for: the tests of a target's edges below share them.
class EdgesOnce {
 public:
  explicit EdgesOnce(const TopoDS_Shape& shape) : shape_(shape) {}
  const std::vector<TopoDS_Edge>& operator()() {
    if (!edges_) {
      edges_.emplace();
      TopTools_MapOfShape seen;
      for (TopExp_Explorer ex(shape_, TopAbs_EDGE); ex.More(); ex.Next())
        if (seen.Add(ex.Current())) edges_->push_back(TopoDS::Edge(ex.Current()));
    }
    return *edges_;
  }

 private:
  TopoDS_Shape shape_;
  std::optional<std::vector<TopoDS_Edge>> edges_;
};

// The edges of `lying` less those the target has already: a segment of a line, or an arc of a circle
// short of a whole turn, that is one (SameLineOrArc) with an edge of the target. The splitter finds
// such an edge on the target's own and leaves that as it is, so that imprinting it again only costs
// the splitter the search.
std::vector<TopoDS_Edge> WithoutPresentEdges(EdgesOnce& target, const std::vector<TopoDS_Edge>& lying);

// `edges` with each line segment or arc that is one (SameLineOrArc) with an edge before it left out,
// and each B-curve edge that is the same curve over the same range as one before it; every other
// edge kept, in their order. Outlines of neighbouring faces share the edges between them.
std::vector<TopoDS_Edge> WithoutRepeats(const std::vector<TopoDS_Edge>& edges);

// `lying` (tool edges lying in the target's faces) without the lines that run wholly along a row of
// the target's line edges end to end: from a vertex of the target to another, every edge of the row
// and the vertices between on the tool's line (within `kRowDistance`). The splitter finds each piece
// of such a line on the target's own edge and leaves that edge as it is, so that a tool outline
// along part of a face's boundary imprints as the rest of it, a path between two of the face's
// vertices. A line is kept where the splitter could change the row: the line's tolerance exceeds an
// edge's of the row, or the vertex the splitter merges at an end of it moves off the target's by
// more than 1e-12 or needs a much larger tolerance (the import would not keep the target's vertex).
// The same edges when none runs so.
std::vector<TopoDS_Edge> WithoutRowsAlongEdges(EdgesOnce& target, const std::vector<TopoDS_Edge>& lying);

// The OCCT edge of a curve over a record interval.
PK_ERROR_code_t CurveEdge(const char* fn, PK_CURVE_t curve, PK_INTERVAL_t interval, TopoDS_Edge& edge);

using Splitter = PlanarFuse<BRepAlgoAPI_Splitter>;

// The general-fuse splitter of `argument` along `edges`, built under the imprint's budget (without
// p-curves of its own on the argument's faces when they all lie on planes); false when the budget ran
// out before it was done. It runs as a guarded call on the caller's own conversion: given up, it
// keeps the shapes, and the imprint fails without touching them again.
bool BuildSplitter(const TopoDS_Shape& argument, const std::vector<TopoDS_Edge>& edges, double fuzzy,
                   std::shared_ptr<Splitter>& made);

// Whether the splitter surely finds nothing of `edge` on the face, although their boxes meet: the
// face lies on a plane (a B-surface too when it lies exactly in one), the edge lies in that plane
// within its tolerance (a line through its ends, a circle or an ellipse through its centre and
// square to the normal, a B-curve through its poles), no box of the face's edges meets the edge's
// box (`edge_box`; the face's edge boxes in `face_edge_boxes`, all grown as by `grown_box`), and a
// point of the edge lies outside the face. The edge then keeps farther from the face's boundary than
// both tolerances everywhere and its projection onto the plane stays on one side of that boundary,
// outside the face: no vertex, edge or face interference of the splitter's can arise with the face.
// Planar sheets round many outlines have large faces whose boxes reach over the small ones beside
// them, which the splitter would otherwise look at and hand back unchanged.
//
// `outside` tells whether a vertex is one of a tool edge already known to lie outside the face and
// away from its boundary in the same way (its box, grown by its vertices' tolerances, misses the
// face's box or every box of its edges). An edge at such a vertex that keeps away from the boundary
// too is outside without being classified: the two edges' ends lie within the vertex's tolerance of
// it, which both boxes keep from the boundary, so the two edges lie on one side of it. An outline's
// edges run on from one another, and the classifier of a face round many outlines is costly.
bool SurelyApartInPlane(const TopoDS_Face& face, const std::vector<Bnd_Box>& face_edge_boxes,
                        const TopoDS_Edge& edge, const Bnd_Box& edge_box,
                        const std::function<bool(const TopoDS_Shape&)>& outside);

// Whether `shape` or a shape anywhere inside it (a face's wires, edges and vertices) is one of
// `shapes`, walked child by child: the faces left out of a local split are all looked through.
// `held` holds the shapes' TShapes: only a shape on one of those can be one of them, so the map,
// which hashes each shape's location too, is asked about those alone.
bool HoldsAny(const TopoDS_Shape& shape, const TopTools_MapOfShape& shapes,
              const std::unordered_set<const TopoDS_TShape*>& held);

// Brings the result of an imprint on the body (converted as `map`; `history` from its shapes to the
// result's) back into the store, with what it added.
PK_ERROR_code_t BringBack(const char* fn, Tag body, const bridge::ShapeMap& map, const TopoDS_Shape& result,
                          BRepTools_History* history, Added& added);

// Edges imprinted on the body (converted as `map`) by the general-fuse splitter: the faces they lie
// on are split, and where they close a loop on a face the face is split into the part inside and the
// rest. Ends of edges within `fuzzy` of each other or of an edge of the face meet there (0: the
// shapes' own tolerances). Where it can (SplitSomeFaces), the splitter works only on the faces near
// the edges; otherwise on the whole body.
PK_ERROR_code_t ImprintEdges(const char* fn, Tag body, const bridge::ShapeMap& map, const std::vector<TopoDS_Edge>& edges,
                             double fuzzy, Added& added);

// A curve imprinted on the body by the general-fuse splitter: faces the curve lies on are split.
PK_ERROR_code_t ImprintEdge(const char* fn, Tag body, const TopoDS_Edge& edge, Added& added);

void HandOutResult(const Added& target, const Added& tool, PK_imprint_r_t* r);

bool OnOneCurve(const TopoDS_Edge& a, const TopoDS_Edge& b, bool one_record, double tol, double angle = 1e-6);

// The plane all the faces of `body` lie on, when they have one (faces on planes of OCCT's, or with
// `bsurfaces` on B-surfaces lying exactly in a plane too, parallel and within their tolerance of the
// first).
bool OnePlaneOf(const TopoDS_Shape& body, bool bsurfaces, gp_Pln& plane);

// True when the edge is an arc of a circle or an ellipse whose plane holds the normal of `plane`, and
// its projection along that normal turns back on itself at a point of the arc within `max_distance`
// of the plane. Such an arc projects onto a segment of the line where the two planes meet, at the
// distance R cos(t - phi) along it from the centre's foot: it turns back where t - phi is a multiple
// of pi inside the arc (a whole circle always does). OCCT's projection of it runs forth and
// back over one path, which the splitter cannot make into a face's loop.
bool FoldsInProjection(const TopoDS_Edge& edge, const gp_Pln& plane, double max_distance);

// Counts the loops of the body's faces made of one fin with no edge (a loop about a vertex).
int VertexLoops(const store::Session& s, Tag body);

// Whether the edge's curve lies in the plane within `within`: a line by its ends, a circle by its
// centre and axis, a B-curve by its poles (the curve lies in their hull); other curves are not
// known to.
bool LiesInPlane(const TopoDS_Edge& edge, const gp_Pln& plane, double within);

// The normal projections of curves onto a body whose faces all lie in one plane, made exactly: a line
// parallel to the plane, or a circle about an axis along its normal, projects onto the curve moved
// along the normal; a leaning line onto the line between its ends' feet; any other curve onto the
// B-curve on its poles' feet. True, with the projected edges appended to `projected`, only when every
// edge is open, within `max_distance` of the plane, projects onto a path that neither closes nor
// folds back, on another curve than the edges it meets (but for the lines in a row below), and its
// projection lies in the faces along its whole length, meeting the body's edges at its ends only;
// otherwise false and `projected` untouched, and OCCT projects with the 3D tolerance `tolerance`.
//
// OCCT keeps a line lying within that tolerance of the plane as it is, and approximates one farther
// off by a B-curve, of degree one over the line's parameters with its poles at the ends' feet. Such
// a B-curve meeting a kept line on one line stays an edge of its own in the store, where two lines
// would be joined: there the line standing off the plane is projected onto that B-curve too.
bool ExactPlanarProjections(const TopoDS_Shape& body, const std::vector<TopoDS_Edge>& edges, double max_distance,
                            double tolerance, std::vector<TopoDS_Edge>& projected);

PK_ERROR_code_t BodyArg(const char* fn, PK_BODY_t body, int arg);

// The target's faces, each once, in the order explored (ImprintPathPlan.cpp).
std::vector<TopoDS_Face> TargetFaces(const TopoDS_Shape& target);

// Imprints target (faces of body a, all when empty) with tool (faces of body b, all when empty), and
// the tool with the target when both_ways. On failure both bodies are left as they were.
PK_ERROR_code_t ImprintBodies(const char* fn, Tag a, const TagList& a_faces, Tag b, const TagList& b_faces,
                              bool target_too, bool both_ways, Added& on_a, Added& on_b);

// How many imprints the direct paths, and the direct road of projected loops, have made (ImprintPaths.cpp).
extern long made_directly;
extern long loops_made_directly;

}  // namespace kivu::pk::ops::imprinting
