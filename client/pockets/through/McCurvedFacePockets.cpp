// Curved-face pockets: a four-sided concave cylindrical, conical or extruded face bounded by convex
// edges (the inside of a cut, such as a notch with a curved wall) becomes a pocket of kind 8 with a
// sheet body and a sketch of its cross-section.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "pockets/PocketHoleCheck.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/through/McThroughPocketRecognizer.h"

namespace {

// 1 along, -1 against, 0 otherwise.
int Sense(const QVUnitVector& a, const QVUnitVector& b) {
    // Both vectors have unit length, so the product is the cosine of their angle. Opposite vectors
    // give -1, while vectors 60 degrees apart give 0.5 and thus a sense of 0.
    const double d = a % b;
    if (std::fabs(d - 1.0) < 1e-8)
        return 1;
    if (std::fabs(d + 1.0) < 1e-8)
        return -1;
    return 0;
}

// The normal is taken at a point inside the face. On a curved neighbour it holds for that point
// alone, which is why the sense derived from it is a sample and not a property of the whole face.
QVUnitVector FaceNormal(const QVFace& face) {
    return face.GetNormalAtPos(McPocketRunCache::GetFaceInnerPoint(face));
}

// Reads the blend from the attribute attached to the face. Null means that the face carries no
// such attribute or that no blend is stored in it, and callers then treat it as an ordinary face.
CflFeature* BlendOfFace(int face) {
    McPocketCflFaceAttribute* attribute = GetMcPocketCflFaceAttribute(face);
    return attribute ? attribute->GetCflFeature() : nullptr;
}

// The coedges of the first list's faces whose partner lies on a face of the second list.
AQVList<int> SharedCoEdges(const AQVList<int>& faces, const AQVList<int>& others) {
    // The result lies on the first list's faces, so swapping the arguments gives the partner
    // coedges on the other side of the same edges.
    AQVList<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList coedges;
        GetCoEdgesOfLoops(QVFace(faces[i]), coedges);
        for (int k = 0; k < coedges.num_entry(); ++k)
            if (others.Find(QVCoEdge(coedges[k]).GetAdjacentFace().GetTag()))
                out.AddUnique(coedges[k]);
    }
    return out;
}

// Lists the complete faces of the blends, not just a first one, because edges are looked up on
// them later. Null blends and blends without data are passed over.
AQVList<int> BlendFaces(const AQVList<CflFeature*>& blends) {
    AQVList<int> out;
    for (int i = 0; i < blends.GetCount(); ++i)
        if (blends[i] && blends[i]->GetData())
            out.AddAllUnique(blends[i]->GetData()->GetBlendFaces());
    return out;
}

} // namespace

// A series of rejections, with the axis written only once all have been passed; after a 0 the
// caller's axis is unchanged. A face that already carries a pocket feature attribute is refused
// first, so it does not become a second pocket.
int McThroughPocketRecognizer::IsCurvedPocketFace(const QVFace& face, QVUnitVector& axis) {
    if (face.IsNull() || GetMcPocketFeatureFaceAttrib(face.GetTag()))
        return 0;
    AQVList<int> alone;
    alone.Add(face.GetTag());
    QVPocketParameterizer parameterizer;
    QVUtilPocketFeature u;
    QVUnitVector direction;
    if (parameterizer.ComputeWallAxisDirection(alone, &u, direction) == 0 || direction.len() < 0.5)
        return 0;
    int type = 7;
    int fromCache = 0;
    if (face.GetSimplifiedSurfaceType(type, fromCache).GetStatus() != MIL_OK || (type != 1 && type != 5))
        return 0;
    const QVLoop outer = face.GetOuterLoop();
    // A closed cylinder or cone face (two circles, no outer loop) is no pocket face of this kind.
    if (outer.IsNull())
        return 0;
    QVTagList coedges;
    outer.GetCoEdges(coedges);
    GeomUtil util;
    // Exactly four coedges are required and none may be concave: a concave edge would mean that
    // material rises from the rim and the face is not the open inside of a cut.
    if (coedges.num_entry() != 4 || util.AnyCoEdgeConcave(coedges))
        return 0;
    if (BlendOfFace(face.GetTag()))
        return 0;
    int kind = 0;
    int approximated = 0;
    QVPosition q;
    QVUnitVector b;
    double first = 0.0;
    double second = 0.0;
    GetFaceSurfaceData(face, kind, approximated, q, b, first, second);
    // If the surface data gives no usable direction, the wall axis computed above takes its place,
    // so that the projection below still has a line to work with.
    if (b.len() < 0.5)
        b = direction;
    const QVPosition p = McPocketRunCache::GetFaceInnerPoint(face);
    const QVUnitVector n = face.GetNormalAtPos(p);
    // Projects the inner point p onto the axis line. With q = (0, 0, 0), b = (0, 0, 1) and p = (5,
    // 0, 3), t is 3 and the vector to the axis is (-5, 0, 0).
    const double t = (p.x() - q.x()) * b.x() + (p.y() - q.y()) * b.y() + (p.z() - q.z()) * b.z();
    const QVVector towards(q.x() + b.x() * t - p.x(), q.y() + b.y() * t - p.y(), q.z() + b.z() * t - p.z());
    // A concave face has its normal turned towards the axis. In the example above a normal of (-1,
    // 0, 0) gives +1 and passes, while (1, 0, 0) gives -1, the outside of a boss, and is refused.
    // A point on the axis itself has no direction to compare and is refused too.
    if (towards.len() < 1e-11 || (n % normalise(towards)) <= -QV_RESABS)
        return 0;
    // A neighbour that is a blend whose size is not determined (a negative radius or distance) leaves
    // the face's rim unknown: no pocket of its own.
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const CflFeature* neighbour = BlendOfFace(QVCoEdge(coedges[i]).GetAdjacentFace().GetTag());
        if (neighbour && neighbour->GetGeom() && neighbour->GetGeom()->GetAngleType() == 1)
            return 0;
    }
    // A face of no area is none either; its area takes a mass-property run, so it is asked only of
    // faces that pass the tests of their loops and neighbours.
    if (std::fabs(face.GetArea(0.1)) < 1e-6)
        return 0;
    if (IsHoleFaceSet(m_settings, alone) == 1)
        return 0;
    QVTagList outerCoEdges;
    QVTagList inner;
    GetCoEdgesByLoopKind(face, &outerCoEdges, &inner);
    // Openings in the face are tolerated as long as their edges are not concave, that is, as long
    // as nothing rises from the face there.
    if (inner.num_entry() > 0 && util.AnyCoEdgeConcave(inner))
        return 0;
    axis = direction;
    return 1;
}

// Sorts the faces around the wall by their normals against record.Axis, which must be set
// beforehand: along the axis into Faces5, against it into Faces6, the rest into Faces3. The blends
// crossed on the way are sorted by the same rule. Then the side faces and the wall are put into a
// chain with its corner edges.
void McThroughPocketRecognizer::ClassifyCurvedFaceNeighbours(const QVFace& face, McPocketRecord& record,
                                                             AQVList<CflFeature*>& startBlends,
                                                             AQVList<CflFeature*>& exitBlends,
                                                             AQVList<CflFeature*>& sideBlends) {
    record.WallFaces.AddUnique(face.GetTag());
    QVTagList coedges;
    face.GetOuterLoop().GetCoEdges(coedges);
    auto place = [&](int h, CflFeature* blend) {
        const int sense = Sense(FaceNormal(QVFace(h)), record.Axis);
        AQVList<int>& target = sense == 1 ? record.Faces5 : (sense == -1 ? record.Faces6 : record.Faces3);
        target.AddUnique(h);
        if (blend)
            (sense == 1 ? startBlends : (sense == -1 ? exitBlends : sideBlends)).AddUnique(blend);
    };
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVFace g = QVCoEdge(coedges[i]).GetAdjacentFace();
        if (g.IsNull())
            continue;
        CflFeature* blend = BlendOfFace(g.GetTag());
        // A blend is no neighbour in its own right. The faces on its two sides are placed instead,
        // except the wall itself, so a chamfered rim leads to the same start face as a sharp one.
        if (blend && blend->GetData()) {
            AQVList<int> sides = blend->GetData()->GetSide1Faces();
            sides.AddAllUnique(blend->GetData()->GetSide2Faces());
            for (int k = 0; k < sides.GetCount(); ++k)
                if (!record.WallFaces.Find(sides[k]))
                    place(sides[k], blend);
        } else {
            place(g.GetTag(), nullptr);
        }
    }
    // Without a start and an exit face the caller drops the record, so chain and corner edges are
    // not worked out.
    if (record.Faces5.GetCount() == 0 || record.Faces6.GetCount() == 0)
        return;
    AQVList<int> candidates = record.WallFaces;
    candidates.AddAllUnique(BlendFaces(sideBlends));
    candidates.AddAllUnique(record.Faces3);
    AQVList<int> chain;
    if (record.Faces3.GetCount() > 0) {
        // Starts at the first side face and steps over outer-loop edges to a candidate not yet in
        // the chain. Side 21, wall 30 and side 22 give 21, 30, 22. As no face is entered twice,
        // the loop ends.
        int current = record.Faces3[0];
        chain.Add(current);
        candidates.Remove(current);
        for (;;) {
            QVTagList across;
            QVFace(current).GetOuterLoop().GetAdjacentFaces(across);
            int next = 0;
            for (int k = 0; k < across.num_entry() && !next; ++k)
                if (candidates.Find(across[k]) && !chain.Find(across[k]))
                    next = across[k];
            if (!next)
                break;
            chain.Add(next);
            current = next;
        }
    }
    record.Faces9 = chain;
    const int n = chain.GetCount();
    for (int i = 0; i < n && n > 1; ++i) {
        // The index wraps, so the last face is also paired with the first: three faces give the
        // pairs 0-1, 1-2 and 2-0. With two faces the same pair comes up twice, and the unique
        // insertion keeps its edges single.
        const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(chain[i]), QVFace(chain[(i + 1) % n]));
        for (int k = 0; k < shared.num_entry(); ++k)
            record.CornerEdges.AddUnique(QVCoEdge(shared[k]).GetEdge().GetTag());
    }
}

// Builds the cross-section from the rim at the start face and turns it into a sheet. A null body
// is returned if the rim or the lower edges are not found, if a rim edge is practically straight,
// or if no segments result. The profile may already be filled by then, so the caller has to free
// it in either case. The depth is stored in record.AuxValue along the way.
QVBody McThroughPocketRecognizer::MakeCurvedPocketSheet(McPocketRecord& record,
                                                         const AQVList<CflFeature*>& startBlends,
                                                         const AQVList<CflFeature*>& exitBlends,
                                                         McPocketBoundarySegments& profile, QVSketch& sketch) {
    AQVList<int> rim = SharedCoEdges(record.WallFaces, record.Faces5);
    // With a blend at the rim the wall and the start face share no edge. The rim is then taken
    // from the edges between blend and wall, and the lower edges are found in the same way.
    if (rim.GetCount() == 0)
        rim = SharedCoEdges(BlendFaces(startBlends), record.WallFaces);
    AQVList<int> lower = SharedCoEdges(record.WallFaces, record.Faces6);
    if (lower.GetCount() == 0)
        lower = SharedCoEdges(BlendFaces(exitBlends), record.WallFaces);
    if (rim.GetCount() == 0 || lower.GetCount() == 0)
        return QVBody();
    const QVPosition p1 = QVCoEdge(rim[rim.GetCount() - 1]).GetMidPos();
    const QVPosition p2 = QVCoEdge(lower[lower.GetCount() - 1]).GetMidPos();
    const QVVector d(p1.x() - p2.x(), p1.y() - p2.y(), p1.z() - p2.z());
    double depth = 0.0;
    // The distance counts as depth only if it runs parallel to the axis. Midpoints (0, 0, 10) and
    // (0, 0, 0) with axis (0, 0, 1) give 10; with the lower one at (3, 0, 0) the line is slanted
    // and the depth stays 0.
    if (d.len() > 1e-11 && Sense(normalise(d), record.Axis) != 0)
        depth = d.len();
    record.AuxValue = depth;
    for (int i = 0; i < rim.GetCount(); ++i) {
        const QVCoEdge c(rim[i]);
        const QVPosition s = GetCoEdgeStartPos(c);
        const QVPosition e = GetCoEdgeEndPos(c);
        const QVPosition m = c.GetMidPos();
        const QVVector se(e.x() - s.x(), e.y() - s.y(), e.z() - s.z());
        const QVVector sm(m.x() - s.x(), m.y() - s.y(), m.z() - s.z());
        // Measures how far the edge's midpoint lies off the line between its ends. Ends (0, 0, 0)
        // and (10, 0, 0) with midpoint (5, 2, 0) give 2. On a closed edge the ends coincide, so
        // the distance from start to midpoint is used. A nearly straight edge would enclose no
        // area together with its closing line.
        const double off = se.len() > 1e-11 ? (sm * normalise(se)).len() : sm.len();
        if (off < 100.0 * QV_RESABS)
            return QVBody();
    }
    m_context.BuildBoundarySegments(rim, p1, record.Axis, profile, 0);
    m_context.BoundarySegmentsToSketch(profile, sketch);
    if (profile.GetCount() == 0)
        return QVBody();

    std::vector<QVProfileSegment*> segments;
    auto pos = profile.GetStartPosition();
    while (pos) {
        int key = 0;
        void* value = nullptr;
        profile.GetNextAssoc(pos, key, value);
        segments.push_back(static_cast<QVProfileSegment*>(value));
    }
    double s0[3];
    double e0[3];
    segments[0]->GetStartPos(s0);
    segments[0]->GetEndPos(e0);
    const QVPosition first(s0[0], s0[1], s0[2]);
    const QVPosition firstEnd(e0[0], e0[1], e0[2]);
    const bool open = !(first == firstEnd);
    std::vector<int> curves;
    std::vector<double> corners;
    QVModelOps ops;
    for (QVProfileSegment* segment : segments) {
        // Copies of the curves go into the sheet, so the profile keeps its own for the edge map
        // and for being freed later.
        curves.push_back(QVCurve(segment->GetCurve()).Copy().GetTag());
        double s[3];
        segment->GetStartPos(s);
        corners.insert(corners.end(), {s[0], s[1], s[2]});
    }
    // An open profile has to be closed before it can bound a sheet. A single arc from (0, 0, 0) to
    // (10, 0, 0) gets a line from (10, 0, 0) back to (0, 0, 0), which makes two curves and two
    // corners of three coordinates each.
    if (open) {
        corners.insert(corners.end(), {e0[0], e0[1], e0[2]});
        QVCurve line = ops.CreateLine(firstEnd, first);
        curves.push_back(line.Copy().GetTag());
        DeleteCurveEntity(line);
    }
    return ops.MakeSheetFromCurveList(static_cast<int>(curves.size()), curves.data(), corners.data(), record.Axis);
}

// Does nothing when the recognition of corner-through pockets is switched on. Otherwise each face
// is tested by itself, and a face that fails at some step is skipped after releasing what was made
// for it so far.
void McThroughPocketRecognizer::RecognizeCurvedFacePockets(const AQVList<int>& faces,
                                                           AQVList<QVMcPocketFeature*>& pockets) {
    if (m_settings.GetRecognizeCornerThroughPockets() == 1)
        return;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        McPocketRecord record;
        record.Kind = 8;
        QVUnitVector axis;
        if (IsCurvedPocketFace(face, axis) != 1)
            continue;
        // The axis must be in the record before the neighbours are classified, because their
        // normals are compared with it.
        record.Axis = axis;
        AQVList<CflFeature*> startBlends;
        AQVList<CflFeature*> exitBlends;
        AQVList<CflFeature*> sideBlends;
        ClassifyCurvedFaceNeighbours(face, record, startBlends, exitBlends, sideBlends);
        if (record.Faces5.GetCount() == 0 || record.Faces6.GetCount() == 0)
            continue;
        QVTagList coedges;
        face.GetOuterLoop().GetCoEdges(coedges);
        McPocketRecognitionContext context;
        context.CollectPocketCflFeatures(&record, coedges);
        McPocketBoundarySegments profile;
        QVSketch sketch;
        QVBody sheet = MakeCurvedPocketSheet(record, startBlends, exitBlends, profile, sketch);
        if (sheet.IsNull()) {
            // Segments may exist although no sheet was made, so the profile is freed on this path
            // too.
            context.FreeBoundarySegments(profile);
            record.Blends.RemoveAll();
            continue;
        }
        QVMcPocketFeature* pocket = nullptr;
        if (!context.BuildPocketFeature(record, pocket) || !pocket) {
            context.FreeBoundarySegments(profile);
            // The sheet is already a body in the model. Without a pocket to refer to it, it would
            // stay behind there, so it is deleted by its tag.
            int tag = sheet.GetTag();
            modelops::DeleteEntity(tag);
            continue;
        }
        pockets.AddUnique(pocket);
        pocket->SetSheetBodyTag(sheet.GetTag());
        // The edge map is built from the profile, so the segments can be freed only after this
        // call.
        context.BuildEdgeFaceMap(pocket, profile);
        pocket->SetSketch(sketch);
        context.FreeBoundarySegments(profile);
    }
}
