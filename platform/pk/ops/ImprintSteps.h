// The steps of the imprint (Imprint.cpp) and what they hand one another: what an imprint added, the
// faces near the tools, the tool edges handed to OCCT's splitter, the splitter run on only some faces,
// exact projections onto plane bodies, and the direct roads that add outlines inside one face and paths
// across one face to the store without the splitter. Internal to the module: includes OCCT headers.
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

 private:
  NCollection_DataMap<TopoDS_Shape, Bnd_Box, TopTools_ShapeMapHasher> boxes_;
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

// `edges` with each line segment or arc that is one (SameLineOrArc) with an edge before it left out;
// every other edge kept, in their order. Outlines of neighbouring faces share the edges between them.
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

// ---- Outlines inside one face, added directly ---------------------------------------------------
//
// A one-face sheet lying in the plane of the target, its outline wholly inside one target face and
// away from every edge of the target, splits that face into the part inside its outer loop (less the
// parts inside its inner loops) and the rest, and no edge of the target lies on it. The splitter
// gives exactly that; here the pieces are made in the store directly, from the sheet's own edges.
// Anything closer than the margin to an edge, on a curve other than a line, a circle or an ellipse
// (made directly, outlines with B-curve edges gave silhouette faces that OCCT's face unifier never
// finished merging with their coplanar neighbours), or not found wholly inside one face goes to the
// splitter; so does an outline with two edges in a row on one curve, or a closed edge: the splitter's
// new edges are joined there when they come back into the store (two half circles become one ring
// edge), and these would not be.
//
// Each new loop starts where the splitter's does: the splitter walks each loop of the outline from
// the first vertex of the first edge of that loop's wire in the sheet's OCCT face, and the loop it
// makes (on either side) begins with the edge that ends at that vertex.

// The points of an OCCT edge from its start to its end in the direction of `forward`.
gp_Pnt EdgePointAt(const TopoDS_Edge& edge, double fraction);

// Twice the area of a face's loop (store fins in order) about the normal, from points along each
// edge: positive for a loop running anticlockwise about the normal.
bool LoopArea(const store::Session& s, const bridge::ShapeMap& map, Tag loop, const gp_Dir& normal, double& area);

// The normal of a planar OCCT face (the store face's normal, as the bridge orients its faces).
bool FaceNormal(const TopoDS_Face& face, gp_Pln& plane, gp_Dir& normal);

// The one planar face of `faces` that holds `probe` inside it (more than `margin` from its loops), with
// its plane and normal. False when a face whose box holds the probe is not planar or has the probe on
// its boundary, when two faces hold it, when none does, or when the budget ran out (`budget_out` set).
//
// The answer does not depend on the order the faces are classified in, so those whose boxes hold the
// probe are classified from the fewest edges up: a sheet's face round many outlines, costly to
// classify, comes last, and often a smaller face has the probe on its boundary or inside it already
// and the answer is known before.
bool FaceHolding(const std::vector<TopoDS_Face>& faces, FaceBoxes& boxes, const gp_Pnt& probe, double margin,
                 OperationBudget& budget, bool& budget_out, TopoDS_Face& host, gp_Pln& host_plane,
                 gp_Dir& host_normal);

// What the direct road needs of the tool sheet and the target face it lies in.
struct InteriorOutline {
  Tag face = 0;              // the target face split
  Tag tool_face = 0;
  bool flip = false;         // the tool's normal against the target face's
  Tag outer = 0;             // the tool face's outer loop
  TagList inner;             // its inner loops
  TagList enclosed;          // inner loops of the target face inside the outline, in the face's order
  std::vector<std::pair<Tag, Tag>> starts;  // each tool loop with the vertex its new loops start at
                                            // (0 for a ring edge)
  TagList joined;            // tool vertices between two edges on one curve, left out

  Tag StartOf(Tag loop) const {
    for (const auto& [l, v] : starts)
      if (l == loop) return v;
    return 0;
  }
  bool HasStart(Tag loop) const {
    return std::any_of(starts.begin(), starts.end(), [&](const std::pair<Tag, Tag>& st) { return st.first == loop; });
  }
};

// Within these, separate lines, circles or ellipses in a row are surely joined where a shape comes
// back into the store (it joins within ten times a vertex's tolerance, at least the modelling
// resolution's, and at an angle of 1e-9).
constexpr double kJoinedCurveTolerance = 10.0 * 1e-7;

constexpr double kJoinedCurveAngle = 1e-9;

// Whether an edge of the faces of body `b` lies on a B-curve: its outlines take the B-curve road.
bool ToolHasBCurveEdges(Tag b);

// Whether two edges next to each other in a loop lie on one curve, B-curves too: B-curve edges on
// one OCCT curve are joined by the import as edges of one record are; other curves as OnOneCurve
// tells.
bool OnOneCurveOrBCurve(const TopoDS_Edge& a, const TopoDS_Edge& b, bool one_record, double tol, double angle = 1e-6);

// A piece of an edge's curve, as a B-curve, between two of its parameters, with the poles that
// shape it there and their box: the piece lies in their convex hull (its points are weighted means
// of those poles, the weights positive), so in the box.
struct HullPiece {
  opencascade::handle<Geom_BSplineCurve> curve;
  gp_Trsf place;  // the edge's location
  double u0 = 0.0, u1 = 0.0;
  std::vector<gp_XYZ> poles;  // placed
  double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};

  void Bound(const TColgp_Array1OfPnt& from_poles, int from, int to) {
    poles.clear();
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::numeric_limits<double>::infinity();
      hi[k] = -std::numeric_limits<double>::infinity();
    }
    for (int i = from; i <= to; ++i) {
      const gp_XYZ p = from_poles(i).Transformed(place).XYZ();
      poles.push_back(p);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p.Coord(k + 1));
        hi[k] = std::max(hi[k], p.Coord(k + 1));
      }
    }
  }
  double Size() const {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d += (hi[k] - lo[k]) * (hi[k] - lo[k]);
    return d;
  }
  // No point of one box comes nearer a point of the other than this (squared).
  double SquaredGap(const HullPiece& o) const {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double g = std::max({0.0, lo[k] - o.hi[k], o.lo[k] - hi[k]});
      d += g * g;
    }
    return d;
  }
};

// The pieces of an edge's curve over its parameter range: one for each knot span of its B-curve
// form (lines, circles and ellipses are trimmed and put in that form exactly; a B-curve is taken as
// it is, each span it has within the edge's range giving a piece). False when the curve has no such
// form.
bool HullPieces(const TopoDS_Edge& edge, std::vector<HullPiece>& pieces);

// Whether the pole hulls of the pieces of two curves show them farther apart than `margin`
// everywhere, the pieces whose hulls come near halved until they part (a few times at most). False when that
// does not settle it: the curves may come that close.
bool HullsApart(const std::vector<HullPiece>& a, const std::vector<HullPiece>& b, double margin);

// ---- A closed loop of projected edges inside the face of a one-face plane sheet -----------------
//
// Edges projected onto a sheet of one face on an OCCT plane, bounded by one loop, that close one loop
// of their own inside the face, away from its edges and from each other but where they meet end to
// end, split the face as the general-fuse splitter splits it: the face keeps its loop and takes the
// edges' loop as a hole, and a new face holds the part inside. That result is made here as OCCT
// shapes the way the splitter makes them, and brought into the store the same way:
//  - the two ends that meet become the vertex the splitter merges them into, at the centre of the
//    sphere bounding both ends' spheres;
//  - each edge is copied between its two merged vertices over its own range;
//  - seen from the face's side, the hole's wire runs clockwise and the inner face's anticlockwise;
//    each wire is listed from the edge that ends at the first edge's first vertex (on a reversed
//    face: that starts there), each edge ending where the one listed before it starts;
//  - the piece with the hole comes first, the inner face after, both in the face's sense.
// Ends meet where the splitter merges them, within the sum of their tolerances and the fuzzy value;
// every other end, and every edge but the ones an edge meets, stays ten times as far away; two edges
// that meet are intersected as the splitter intersects them and must touch at those ends only. The
// tolerances stay within OCCT's confusion distance, the merged vertices' within the accuracy the store
// keeps, as the splitter's do.

// Whether two edges lie farther apart than `margin`.
bool Apart(const TopoDS_Edge& a, const TopoDS_Edge& b, double margin);

// Whether the splitter's intersection of two edges of the loop that meet end to end finds them
// meeting only there: at points within `margin` of those in `meets`, as points, never along a stretch.
bool MeetOnlyAt(const TopoDS_Edge& a, const TopoDS_Edge& b, const std::vector<gp_Pnt>& meets, double fuzzy,
                double margin);

// The answers of MeetOnlyAt for the pairs of edges (i, j) of a loop that meet, as far as they are
// worked out ahead: where two or more of them are long (an edge on a B-curve), the first long one is
// worked out here and, when it took long enough for threads to pay, the others side by side on helper
// threads. Each answer is a function of the two edges and where they meet alone: the intersections only
// read the edges (what B-splines compute on first demand is computed beforehand), each with adaptors
// of its own. An answer not worked out ahead (as where one ran into an exception or a fault, which the
// one in turn runs into again) is left to be worked out in turn.
struct MeetingPair {
  std::size_t i = 0, j = 0;
  std::vector<gp_Pnt> meets;
};

// How many meetings of B-curves were intersected side by side on helper threads (MeetingsIntersectedSideBySide).
extern std::atomic<long> g_meetings_side_by_side;

struct MeetingAnswers {
  std::vector<char> known, only;
};

MeetingAnswers MeetOnlyAtAhead(const std::vector<TopoDS_Edge>& edges, const std::vector<MeetingPair>& pairs,
                               double fuzzy, double margin);

// The splitter's result of imprinting `edges` on `sheet` (with `history` from the sheet's shapes), made
// directly when they close such a loop; false, both left as they were, when they do not.
bool LoopInsideSheetFace(const TopoDS_Shape& sheet, const std::vector<TopoDS_Edge>& edges, double fuzzy,
                         TopoDS_Shape& result, BRepTools_History& history);

// Whether the tool (faces `tool` of body b) is a one-face sheet whose outline lies inside one face of
// the target (`target`, faces of body a) away from all the target's edges; fills `out` when it is.
// False when the budget ran out (`budget_out` set) as well. Faces of either may lie on B-surfaces
// lying exactly in the plane: those are looked at on their plane stand-ins (`originals` gives each
// stand-in's face), their records staying the B-surfaces'. Adjacent B-curve edges are joined where
// they share one OCCT curve, as the import joins them. Among B-surfaces or B-curves, an outline
// holding a loop of the target goes to the splitter, since its import orders that loop's fins its own
// way; stand-ins whose plane runs against their B-surface's normal are not used.
bool FindInteriorOutline(Tag b, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                         const TopoDS_Shape& tool, const TopTools_DataMapOfShapeShape& originals, FaceBoxes& boxes,
                         InteriorOutline& out, bool& budget_out);

// The curve record the import makes of an OCCT edge's curve (a line, circle or ellipse): false when
// the edge does not run along its curve's parameter or the record would depend on others.
bool ImportedCurve(const TopoDS_Edge& edge, bridge::RecordGeom& rec);

// Puts the fins running along the edge first in its fin ring, the others after in their order.
void PositiveFinsFirst(store::Session& s, store::Builder& b, Tag edge);

// The host loop's fins that the kept loop no longer holds (the split-off piece has fins of its own on
// those edges): each leaves its edge's fin ring and the store.
void DropFinsLeftOut(store::Session& s, store::Builder& b, const std::map<std::pair<Tag, bool>, Tag>& fin_of,
                     const TagList& kept_fins);

// Splits the target face along copies of the tool face's loops (found by FindInteriorOutline): the
// target face keeps its tag and gets the outer loop as a new inner loop; a new face holds the
// outer loop with the inner ones; each inner loop bounds one more new face.
void AddInteriorOutline(Tag body, const bridge::ShapeMap& tool_map, const InteriorOutline& o, Added& added);

// ---- A path across one face between two of its vertices, added directly ---------------------------
//
// Tool edges that run as one path inside one planar face of the target, from a vertex of one of its
// loops to another vertex of the same loop and away from every other edge of the body, split that face
// in two. The general-fuse splitter walks the loop's edges and the path (both ways) into two loops the
// way its wire splitter does: the edges' vertices numbered as a breadth-first search from the loop's
// first edge meets them, each walk starting at the first vertex (in that numbering) with an outgoing
// edge not yet walked and following the loop through it; each loop it makes begins with the edge that
// closes the walk. The first loop bounding a region (the face's outer loop when the path runs from a
// hole) keeps the face's tag and its other loops in their order, the walked loop in the split loop's
// place starting at that loop's first fin; the other piece comes last among the faces. New edges and
// vertices are numbered in the order the store import meets them on the two walked loops, and their
// curves are the records the import makes of the tool's OCCT curves. Here the same pieces are made in
// the store directly; paths that might come back otherwise (edges in a row on one curve, which the
// import joins; a piece that would hold another loop of the face; loops sharing vertices or with ring
// edges; corners farther from the target's vertices than the splitter surely merges, or whose merged
// vertex the import would not take back as the target's) go to the splitter.

// One use of an edge in a loop: a store edge (of the target, or a tool edge of the path) with its
// sense, and the vertices it runs between (store tags).
struct EdgeUse {
  Tag edge = 0;
  bool positive = true;
  bool path = false;
  Tag from = 0, to = 0;
  bool operator==(const EdgeUse& o) const { return edge == o.edge && positive == o.positive; }
};

struct PathAcross {
  Tag face = 0;                  // the target face split
  Tag loop = 0;                  // its loop holding both ends
  Tag from = 0, to = 0;          // the target vertices at the path's ends
  std::vector<EdgeUse> path;     // the tool edges from `from` to `to`
  std::vector<EdgeUse> kept, split_off;  // the loops of the two pieces, each from its first fin
  std::vector<EdgeUse> kept_walked;      // the kept piece's loop as the splitter walks it
  TagList kept_loops;            // the kept piece's loops in order
  TagList enclosed;              // the host's loops inside the split-off piece, in the face's order
  std::vector<Tag> new_edges, new_vertices;  // tool edges and vertices in the order they are copied
  Tag tool_from = 0, tool_to = 0;            // the tool's vertices at the path's ends
  std::vector<bridge::RecordGeom> curves;    // the new edges' curves, as the import makes them
};

// ---- What the plans of paths across a face share (ImprintPathPlan.cpp) -----------------------------

// The path's OCCT edges in the order of its uses added to `edges`, with their box, and the tolerance
// raised to theirs and their vertices'.
void AddPathEdges(const bridge::ShapeMap& mb, const std::vector<EdgeUse>& path, std::vector<TopoDS_Edge>& edges,
                  Bnd_Box& box, double& tol);
// Whether two edges in a row of the path lie on one curve: the splitter gives such a row back joined
// into one edge, and the path is left to it.
bool RowOnOneCurve(const std::vector<EdgeUse>& path, const std::vector<TopoDS_Edge>& edges, double tol);
// The target's faces, each once, in the order explored.
std::vector<TopoDS_Face> TargetFaces(const TopoDS_Shape& target);
// The uses of a loop's fins in order; empty when a fin has no edge.
std::vector<EdgeUse> LoopFinUses(const store::Session& s, Tag l);
// Whether the path's edges lie in the plane, within `tol`, at five points each.
bool PathInPlane(const std::vector<TopoDS_Edge>& edges, const gp_Pln& plane, double tol);
// Whether each loop of the host face (`face`, whose record is `fr`) is one OCCT wire of the host.
bool LoopsAreWires(const store::Session& s, const bridge::ShapeMap& ma, const TopoDS_Face& host, Tag face,
                   const store::Face& fr);
// The box of a walked loop's edges, grown by the margin.
Bnd_Box WalkedBox(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const std::vector<EdgeUse>& walked,
                  double margin);
// The tool edges and vertices the pieces get, in the order the import meets them: the kept piece's
// walked loop as the splitter starts it, then the split-off one's; the tool's vertices at the paths'
// ends (`tool_ends`) merge with the target's and are not new.
void NewEdgesAndVertices(const store::Session& s, const std::vector<EdgeUse>& kept,
                         const std::vector<EdgeUse>& split_off, const std::set<Tag>& tool_ends,
                         std::vector<Tag>& new_edges, std::vector<Tag>& new_vertices);
// The new edges' curves as the import makes them; false where one is not imported so.
bool ImportedCurves(const store::Session& s, const bridge::ShapeMap& mb, const std::vector<Tag>& new_edges,
                    std::vector<bridge::RecordGeom>& curves);
// The splitter merges each end's target vertex with the tool's into one vertex covering both. The
// store import keeps the target vertex as it was (its point record and tolerance) when the merged
// vertex lies within 1e-12 of it and needs no much larger tolerance; otherwise (false) the path goes
// to the splitter.
bool MergedVertexKept(const store::Session& s, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, Tag target_v,
                      Tag tool_v);
// The kept walked loop rotated to start at the host loop's first fin when it keeps that fin.
void StartAtFirstFin(const store::Session& s, Tag loop, std::vector<EdgeUse>& kept);

// A tool vertex this near a target vertex is merged with it by the splitter (into a vertex covering
// both); another target vertex nearer to it than the second distance leaves unsure which it meets.
constexpr double kMergedVertexDistance = 1e-9;

constexpr double kLoneVertexDistance = 1e-6;

// Twice the signed area of a loop of uses about `normal`, from points along each edge.
double UsesArea(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const std::vector<EdgeUse>& uses,
                const gp_Dir& normal, bool& ok);

bool FindPathAcross(Tag body, const bridge::ShapeMap& tool_map, const std::vector<TopoDS_Edge>& edges,
                    PathAcross& out);

// The uses of a path run the other way: last edge first, each reversed.
std::vector<EdgeUse> Reversed(const std::vector<EdgeUse>& path);

// An edge of the host face as the splitter meets it.
struct OcctUse {
  EdgeUse use;
  Tag first = 0, second = 0;  // vertices in the order the edge holds them
  bool first_in = false;      // whether the edge comes into its first vertex
};

// The host's OCCT edges in the order the splitter explores them; false when one is not in the store
// or has no vertex.
bool HostOcctUses(const TopoDS_Shape& host, const bridge::ShapeMap& ma, std::vector<OcctUse>& out);

// The two loops the splitter walks through a block: the host's uses in `block_input` and the path
// edges in `path`, which split it into the loops `c1` and `c2`. The block's edges are met breadth
// first from the first vertex of its first edge; at each vertex the uses leaving it come in that
// order (a path edge along its direction, then against it), and each loop is walked from the first
// vertex it leaves, starting at the use before that one. False unless that gives two loops.
bool WalkSplitterLoops(const std::vector<OcctUse>& block_input, const std::vector<EdgeUse>& path,
                       const std::vector<EdgeUse>& c1, const std::vector<EdgeUse>& c2,
                       std::vector<std::vector<EdgeUse>>& walked);

// Whether every edge of the body (converted as `ma`) near the path keeps farther than `margin` from
// it, but for edges at the path's ends that are lines at an angle to the path's line there.
bool KeepsAwayFromBody(const bridge::ShapeMap& ma, const PathAcross& p, const std::vector<TopoDS_Edge>& path_edges,
                       const Bnd_Box& path_box, double margin, OperationBudget& budget, bool& budget_out);

// The target face the path runs across, whether it keeps away from every other edge, and the loops
// the splitter makes of it (see above). False where any of that is not sure.
bool PlanPathAcross(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                    FaceBoxes& boxes, PathAcross& out, bool& budget_out);

// Makes the pieces planned by PlanPathAcross in the store.
void AddPathAcross(Tag body, const PathAcross& p, Added& added);

// ---- Two paths from loop to loop of one face, added directly ----------------------------------------
//
// Tool edges that run as two separate paths inside one planar face of the target, each from a vertex
// of one loop of the face to a vertex of another (the same two loops, four distinct vertices) and away
// from every other edge of the body and from each other, split that face in two: from the outer loop
// to a hole, into two pieces round the hole; between two holes, into the piece between them and the
// rest, whose one loop round both holes takes their place. The splitter walks the two loops the paths
// make as it walks one path's (see above), both host loops and both paths in one block, and the
// pieces are the bounding loops' as there. Of the two host loops, the one first in the face's order
// keeps its tag, its place and its fins on the kept piece, and the walked loop starts at its first
// fin when it keeps that fin; the other loop goes, and the kept piece's uses of its edges get fins of
// their own. The piece split off comes last among the faces and must hold no other loop of the face.

struct TwoPathsAcross {
  Tag face = 0;
  Tag from_loop = 0, to_loop = 0;   // the host's loops the paths run from and to (the outer loop first)
  Tag claimed = 0, gone = 0;        // the one of them that keeps its tag on the kept piece, the other
  PathAcross first, second;         // each from `from_loop` to `to_loop`
  std::vector<EdgeUse> kept, split_off;
  TagList kept_loops;
  std::vector<Tag> new_edges, new_vertices;
  std::vector<bridge::RecordGeom> curves;
};

// The tool edges as two paths (each found as FindPathAcross finds one), or false.
bool FindTwoPaths(Tag body, const bridge::ShapeMap& tool_map, const std::vector<TopoDS_Edge>& edges,
                  TwoPathsAcross& out);

bool PlanTwoPathsAcross(const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, const TopoDS_Shape& target,
                        FaceBoxes& boxes, TwoPathsAcross& out, bool& budget_out);

// Makes the pieces planned by PlanTwoPathsAcross in the store.
void AddTwoPathsAcross(Tag body, const TwoPathsAcross& p, Added& added);

// ---- A target edge split at a tool vertex, then a path across ---------------------------------------
//
// A tool vertex lying inside a line edge of the target (within the distance at which the splitter
// surely merges it with the line, no vertex of the target near) splits that edge: the splitter puts
// the tool's vertex into the edge, and the store import makes of it a new vertex on the tool vertex's
// point, one piece keeping the edge's tag (the one it meets first), the other a new edge on the same
// curve record (the splitter's pieces share the edge's curve). With the edge split so, the tool's
// edges left may run as one path across a face from vertex to vertex (a tool edge along a piece is
// the target's already): such a path is planned as the path road plans it, on the body with its
// edges split for the while, and made in the store in the order the import of the splitter's result
// would make it. Anything else goes to the splitter.

struct EdgeSplitAt {
  Tag edge = 0;         // the target edge
  Tag tool_vertex = 0;  // the tool vertex inside it
};

// The tool vertices at the ends of `edges` (tool edges) lying inside line edges of `target` (faces of
// the body in `ma`), each with its edge; false when there are none, or when one is not sure: a tool
// vertex near a target vertex or near a line without lying on it, on two lines, or a line split twice.
bool FindEdgeSplits(Tag body, const bridge::ShapeMap& ma, const bridge::ShapeMap& mb, EdgesOnce& target,
                    const std::vector<TopoDS_Edge>& edges, std::vector<EdgeSplitAt>& out);

// Whether the tool edges `edges` left once the splits are made run as one open path: edges from a
// split's vertex to an end of its target edge along it (lines) become the target's own piece and drop
// out, and the rest must have two ends. Only a quick look before the split is planned in full.
bool OnePathAfterSplits(const bridge::ShapeMap& mb, const std::vector<TopoDS_Edge>& edges,
                        const std::vector<EdgeSplitAt>& splits);

// Gives each of `fins` (the fins of an edge just split) a partner fin on `second`, the edge's new
// piece, next to it in its loop: after it when the fin runs along the edge, before it when against.
// Each loop keeps starting where it started (the same ring either way).
void AddPartnerFins(store::Session& s, store::Builder& b, const TagList& fins, Tag second);

// Splits the target edge at a new vertex on the tool vertex's point (with its tolerance), to plan a
// path on: the edge keeps its start, the new edge runs on from the new vertex to the old end on the
// same curve record, and each fin of the edge gets a partner fin on the new edge next to it in its
// loop. Returns the new vertex and edge.
std::pair<Tag, Tag> SplitTargetEdge(Tag body, const EdgeSplitAt& at);

// A path across a face planned on the body with its target edges split (SplitTargetEdge, then
// rolled back), and what the store import of the splitter's result does with the splits: the import
// meets the new vertices and edges walking the kept piece's loop as the splitter walked it, then the
// split-off piece's, each edge from its start to its end; the piece of a split edge in the kept loop
// keeps the edge's tag.
struct SplitPathPlan {
  std::vector<EdgeSplitAt> splits;
  std::vector<Tag> trial_vertex, trial_piece;  // per split: the vertex and the piece after it, as planned
  std::vector<bool> keeps_second;              // per split: the piece after the vertex keeps the tag
  PathAcross path;                             // on the planned tags
  std::vector<Tag> vertex_order;               // planned vertex tags (split vertices, tool vertices)
  std::vector<Tag> edge_order;                 // tool edges and planned pieces, as met
};

// The order of the new vertices and edges, and which piece of each split edge keeps its tag; false
// where the plan is not of that sure kind: a split edge without one piece in each new loop, or with
// a fin on a face the import meets before the split one.
bool OrderSplitPath(Tag body, SplitPathPlan& plan);

// Makes the planned splits and path in the store, each new vertex and edge in the order the import
// meets it, on the tags the plan's were in place of.
void AddSplitPath(Tag body, const SplitPathPlan& plan, Added& added);

// The edges imprinted on a sheet of one face in a plane, all lines and arcs lying in it, split in
// the plane's own coordinates (PlanarFaceSplit) rather than by the splitter, and brought back into
// the body. False when the road does not take them (the splitter then runs); true with `error` set
// by the bringing back. In the verify mode the splitter runs too, the two are compared face by face
// and the splitter's result is the one kept.
bool PlanarSplit(const char* fn, Tag body, const bridge::ShapeMap& map, const std::vector<TopoDS_Edge>& edges,
                 Added& added, PK_ERROR_code_t& error);

// Imprints target (faces of body a, all when empty) with tool (faces of body b, all when empty), and
// the tool with the target when both_ways. On failure both bodies are left as they were.
PK_ERROR_code_t ImprintBodies(const char* fn, Tag a, const TagList& a_faces, Tag b, const TagList& b_faces,
                              bool target_too, bool both_ways, Added& on_a, Added& on_b);

// How many imprints the direct paths, and the direct road of projected loops, have made (ImprintPaths.cpp).
extern long made_directly;
extern long loops_made_directly;

}  // namespace kivu::pk::ops::imprinting
