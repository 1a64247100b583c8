// Two passes over the whole pocket list of a blind run: the mark of pockets whose walls all meet
// their single floor at one angle, and the merge of kind-7 pockets whose faces close into a ring
// around their axis into one kind-3 pocket.
#include <cfloat>
#include <cmath>

#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Compares wall directions with the floor normal of finished pockets, and supplies the
// face-walking and testing steps from which ring-shaped groups of pockets can be merged. The small
// helpers compare directions without regard to sign and look for a common tag in two face lists,
// and the ring functions reach neighbouring faces through the coedges of each face. Heights are
// dot products of positions with the axis, so they have meaning only relative to one another.
// Results go back as return values or are added to the caller's lists, which are not cleared
// first.
QVUnitVector RingUnit(const QVVector& v) {
    return v.len() > QV_RESNOR ? QVUnitVector(v.x(), v.y(), v.z()) : QVUnitVector();
}

// Opposite directions count as parallel: with a = (0,0,1) and b = (0,0,-2), ub is (0,0,-1) and its
// negation nb equals va, so the result is 1.
int RingAxesParallel(const QVVector& a, const QVVector& b) {
    const QVUnitVector ua = RingUnit(a);
    const QVUnitVector ub = RingUnit(b);
    // A vector too short to normalise has no direction and is parallel to nothing; 0.5 lies well
    // between the lengths 0 and 1.
    if (ua.len() < 0.5 || ub.len() < 0.5)
        return 0;
    const QVVector va(ua);
    const QVVector vb(ub);
    const QVVector nb(-ub.x(), -ub.y(), -ub.z());
    return va == vb || va == nb ? 1 : 0;
}

int RingSharesFace(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i)
        if (b.Find(a[i]))
            return 1;
    return 0;
}

// The coedges of every loop of the face.
QVTagList RingFaceCoEdges(const QVFace& face) {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    return coedges;
}


} // namespace

// Only pockets with exactly one face in list 4 and at least two walls left after the blend faces
// are removed get the flag; the others keep the value they had. The return value is the length of
// the list, not the number of pockets marked.
int McBlindPocketRecognizer::MarkUniformWallAngles(AQVList<QVMcPocketFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        QVMcPocketFeature* f = features[i];
        if (!f || f->GetKind() == 4 || f->GetFaceList4().GetCount() != 1)
            continue;
        const QVUnitVector n = QVFace(f->GetFaceList4()[0]).GetPlaneNormal();
        AQVList<int> walls(f->GetFaceList1());
        AQVList<int> blendFaces;
        CollectCflFeatureFaces(f->GetCflFeatures(), blendFaces);
        walls.RemoveList(blendFaces);
        if (walls.GetCount() <= 1)
            continue;
        int uniform = 1;
        double before = 0.0;
        for (int w = 0; w < walls.GetCount(); ++w) {
            // The absolute value makes the sense of a normal irrelevant: walls at 60 and 120
            // degrees to n both give 0.5.
            const double x = std::fabs(n % QVFace(walls[w]).GetPlaneNormal());
            // Each wall is compared with the one before it. The negated test also treats a NaN as
            // a difference, so such a pocket is not marked uniform.
            if (w > 0 && !(std::fabs(x - before) < QV_RESABS)) {
                uniform = 0;
                break;
            }
            before = x;
        }
        f->SetUniformWallAngle(uniform);
    }
    return features.GetCount();
}

// --- Ring services of the merge ------------------------------------------------------------------

AQVList<int> FindFaceChainBeyond(int end, const QVUnitVector& axis, const AQVList<int>& rim) {
    // Walks from face to face across coedges whose middle tangent runs along the axis, taking the
    // first unseen neighbour each time. The seen list starts with the rim and the end face, so the
    // walk cannot turn back into the ring and must end. With rim {1,2}, end 2 and faces 5 and 6 in
    // a row beyond it, the chain is {5,6}; the end face itself is not part of it.
    AQVList<int> chain;
    if (end == 0)
        return chain;
    AQVList<int> seen(rim);
    seen.AddUnique(end);
    for (int current = end; current != 0;) {
        int next = 0;
        const QVTagList coedges = RingFaceCoEdges(QVFace(current));
        for (int i = 0; i < coedges.num_entry() && next == 0; ++i) {
            const QVCoEdge c(coedges[i]);
            if (c.IsNull() || !RingAxesParallel(QVVector(c.GetMidTangent()), QVVector(axis)))
                continue;
            const int across = c.GetAdjacentFace().GetTag();
            if (across != 0 && !seen.Find(across))
                next = across;
        }
        if (next != 0) {
            chain.Add(next);
            seen.Add(next);
        }
        current = next;
    }
    return chain;
}

// Takes one edge for each pair of neighbours, the last face being paired with the first: three
// faces give 0-1, 1-2 and 2-0. A pair without a shared edge adds nothing, so the result can be
// shorter than the face list, and a single face gives an empty list.
AQVList<int> CollectLongestRingEdges(const AQVList<int>& faces) {
    AQVList<int> edges;
    const int n = faces.GetCount();
    for (int i = 0; i < n && n > 1; ++i) {
        const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(faces[i]), QVFace(faces[(i + 1) % n]));
        int best = 0;
        double longest = -1.0;
        for (int k = 0; k < shared.num_entry(); ++k) {
            const QVEdge edge = QVCoEdge(shared[k]).GetEdge();
            const double length = edge.GetLength();
            // The margin keeps the earlier edge when two lengths differ only by rounding, so the
            // choice follows the order of the shared edges.
            if (best == 0 || length > longest + 1e-8) {
                best = edge.GetTag();
                longest = length;
            }
        }
        if (best != 0)
            edges.AddUnique(best);
    }
    return edges;
}

// For each ring face, the neighbours outside the ring are ranked by the height of the coedge's
// middle point. With A across at height 10 and B at height 0, A goes to upper and B to lower. A
// face with a single outside neighbour puts it in both lists, because the first coedge sets both
// high and low.
int FindRingUpperLowerFaces(const AQVList<int>& ring, const QVUnitVector& axis, AQVList<int>& upper,
                            AQVList<int>& lower) {
    for (int i = 0; i < ring.GetCount(); ++i) {
        const QVTagList coedges = RingFaceCoEdges(QVFace(ring[i]));
        int high = 0;
        int low = 0;
        double highest = -DBL_MAX;
        double lowest = DBL_MAX;
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const QVCoEdge c(coedges[k]);
            const int across = c.GetAdjacentFace().GetTag();
            if (across == 0 || ring.Find(across))
                continue;
            const QVPosition m = c.GetMidPos();
            const double h = axis % QVVector(m.x(), m.y(), m.z());
            if (h > highest + 1e-8) {
                highest = h;
                high = across;
            }
            if (h < lowest - 1e-8) {
                lowest = h;
                low = across;
            }
        }
        if (high != 0 && low != 0) {
            upper.AddUnique(high);
            lower.AddUnique(low);
        }
    }
    return 1;
}

// The depth is the spread of start, middle and end points along the axis: heights from 3 to 15
// give 12. A ring without coedges leaves the limits crossed and gives 0.
double MeasureRingDepth(const AQVList<int>& ring, const QVUnitVector& axis) {
    double lowest = DBL_MAX;
    double highest = -DBL_MAX;
    for (int i = 0; i < ring.GetCount(); ++i) {
        const QVTagList coedges = RingFaceCoEdges(QVFace(ring[i]));
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const QVCoEdge c(coedges[k]);
            for (const QVPosition& p : {GetCoEdgeStartPos(c), c.GetMidPos(), GetCoEdgeEndPos(c)}) {
                const double h = axis % QVVector(p.x(), p.y(), p.z());
                lowest = std::fmin(lowest, h);
                highest = std::fmax(highest, h);
            }
        }
    }
    return highest >= lowest ? highest - lowest : 0.0;
}

// Finds only pockets that share a face with this one directly. If A touches B and B touches C, a
// call for A does not bring in C unless C also shares a face with A.
void CollectKindSevenGroup(QVMcPocketFeature* pocket, const AQVList<QVMcPocketFeature*>& pockets,
                           AQVList<QVMcPocketFeature*>& group) {
    if (!pocket)
        return;
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* p = pockets[i];
        if (p && p != pocket && p->GetKind() == 7 && RingSharesFace(p->GetFaceList9(), pocket->GetFaceList9()))
            group.AddUnique(p);
    }
}

// A kind-1 pocket objects when one of its walls lies in the ring and the axes are parallel, unless
// a face of its list 3 is in the ring too.
int RefusesMergedPocket(QVMcPocketFeature* pocket, QVMcPocketFeature* merged) {
    if (!pocket || !merged || pocket->GetKind() != 1)
        return 0;
    AQVList<int> walls(pocket->GetFaceList1());
    walls.AddAllUnique(pocket->GetFaceList2());
    walls.AddAllUnique(pocket->GetFaceList7());
    const AQVList<int>& ring = merged->GetFaceList9();
    return RingSharesFace(walls, ring) && RingAxesParallel(pocket->GetAxis(), merged->GetAxis()) &&
                   !RingSharesFace(pocket->GetFaceList3(), ring)
               ? 1
               : 0;
}

// One objection is enough for 0; an empty list of others gives 1.
int ValidateMergedPocket(QVMcPocketFeature* merged, const AQVList<QVMcPocketFeature*>& others) {
    for (int i = 0; i < others.GetCount(); ++i)
        if (others[i] && others[i]->GetKind() == 1 && RefusesMergedPocket(others[i], merged))
            return 0;
    return 1;
}
