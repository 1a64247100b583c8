/*
 * Orders pockets, sheet features and visible faces for the list sort, drops rejected pockets from
 * clusters, and hands per-edge values from one profile's edges to another's. The comparisons
 * answer -1 when the second argument goes ahead of the first, and 1 otherwise, null pointers
 * included. The two edge matchers share MatchAll, which shrinks the second edge list as it fills
 * the second map, so what stays in the list afterwards is what found no partner.
 */
#include "pockets/model/McPocketOrdering.h"

#include <cmath>

#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketEdgeTests.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Step 3 of the level orderings.
int CompareLevels(double la, double lb) {
    // The first test brings a zero lb forward, the second a higher lb unless la is zero. For la =
    // 5, both lb = 0 and lb = 10 give -1; for la = 0, lb = 10 gives 1, which keeps the zero level
    // in front.
    if ((std::fabs(lb) <= QV_RESABS && lb < la + QV_RESABS) ||
        (lb > la + QV_RESABS && std::fabs(la) > QV_RESABS))
        return -1;
    return 1;
}

// Matches every edge of A to the first edge of B straight along d from it, widening the tolerance
// from QV_RESNOR by tens while it stays below QV_RESABS.
void MatchAll(const AQVList<int>& a, AQVList<int>& b, const AQVOrderedMap<int, int>& ma,
              AQVOrderedMap<int, int>& mb, const QVUnitVector& d) {
    for (int i = 0; i < a.GetCount(); ++i) {
        const QVPosition pa = QVEdge(a[i]).GetMidPos();
        bool found = false;
        // The tightest tolerance is tried on the whole of B before a wider one, so a well aligned
        // edge wins over an earlier but looser one. The last pass is the first whose tolerance
        // reaches QV_RESABS.
        for (double t = QV_RESNOR; !found; t *= 10.0) {
            for (int j = 0; j < b.GetCount(); ++j) {
                const QVPosition pb = QVEdge(b[j]).GetMidPos();
                const QVUnitVector u(pa.x() - pb.x(), pa.y() - pb.y(), pa.z() - pb.z());
                // The absolute value accepts B on either side of A along d; 1 means the line
                // between the midpoints is parallel to d.
                const double s = std::fabs(d % u);
                if (1.0 - t < s && s < 1.0 + t) {
                    int value = 0;
                    if (ma.Lookup(a[i], value))
                        mb.SetAt(b[j], value);
                    // The edge leaves B even when A's edge has no value to pass, so it cannot be
                    // matched twice. The break must follow, as the removal shifts the indices.
                    b.remove(j);
                    found = true;
                    break;
                }
            }
            if (t >= QV_RESABS)
                break;
        }
    }
}

} // namespace

int ComparePocketsAlongAxis(QVMcPocketFeature* a, QVMcPocketFeature* b) {
    if (!a || !b)
        return 1;
    const QVVector axis = a->GetAxis();
    const QVUnitVector u(axis.x(), axis.y(), axis.z());
    const QVVector pa = a->GetReferencePoint();
    const QVVector pb = b->GetReferencePoint();
    const QVUnitVector between(pb.x() - pa.x(), pb.y() - pa.y(), pb.z() - pa.z());
    // This is the cosine between a's axis and the direction from a to b. With axis (0,0,1), a at z
    // = 0 and b at z = 10 it is 1, so b goes ahead. Near 0 the two count as level and the numbers
    // decide, if both are nonzero.
    const double m = u % between;
    if (m >= QV_RESABS)
        return -1;
    if (m <= -QV_RESABS)
        return 1;
    return a->GetId() != 0 && b->GetId() != 0 && b->GetId() < a->GetId() ? -1 : 1;
}

int CompareSheetFeatures(McPocketSheetFeature* a, McPocketSheetFeature* b) {
    if (!a || !b)
        return 1;
    if (std::fabs(a->m_level - b->m_level) < QV_RESABS)
        return b->m_number < a->m_number ? -1 : 1;
    return CompareLevels(a->m_level, b->m_level);
}

int CompareVisibleFacesByLevel(QVVisibleFace* a, QVVisibleFace* b) {
    if (!a || !b)
        return 1;
    return CompareLevels(a->Level, b->Level);
}

int RemoveRejectedClusterPockets(const McPocketRecognitionSettings& settings,
                                 AQVList<QVMcPocketCluster*>& clusters) {
    for (int c = 0; c < clusters.GetCount(); ++c) {
        QVMcPocketCluster* cluster = clusters[c];
        if (!cluster)
            continue;
        AQVList<QVMcPocketFeature*> pockets(cluster->GetPockets());
        if (pockets.GetCount() == 0)
            continue;
        // A null head counts as kind 0, so its cluster is still cleaned.
        const int headKind = pockets[0] ? pockets[0]->GetKind() : 0;
        if (headKind == 7 || headKind == 8 || headKind == 9)
            continue;
        AQVList<QVMcPocketFeature*> rejected;
        for (int i = 0; i < pockets.GetCount(); ++i) {
            QVMcPocketFeature* p = pockets[i];
            if (!p || p->GetIsOpen() != 0 || p->GetIsMillTurnFlat() != 0)
                continue;
            if ((p->GetFaceList6().GetCount() == 0 && settings.GetMachiningVolumeMode() == 0) ||
                p->GetExcluded() == 1 || IsPocketKept(p) == 0)
                rejected.AddUnique(p);
        }
        for (int i = 0; i < rejected.GetCount(); ++i)
            cluster->RemovePocket(rejected[i]);
    }
    // Clusters left without pockets stay in the list, so the count is the same as on entry.
    return clusters.GetCount();
}

int McPocketRecognitionContext::ClusterCleanUp(AQVList<QVMcPocketCluster*>& clusters) const {
    return RemoveRejectedClusterPockets(settings, clusters);
}

int MatchEdgesAlongDirection(const AQVList<int>& a, AQVList<int>& b, const AQVOrderedMap<int, int>& ma,
                             AQVOrderedMap<int, int>& mb, const QVUnitVector& d) {
    const int nb = b.GetCount();
    if (a.GetCount() != nb || a.GetCount() == 0)
        return nb;
    MatchAll(a, b, ma, mb, d);
    return a.GetCount();
}

int MatchEdgesAlongDirectionWithRemainder(const AQVList<int>& a, AQVList<int>& b,
                                          const AQVOrderedMap<int, int>& ma, AQVOrderedMap<int, int>& mb,
                                          const QVUnitVector& d) {
    if (a.GetCount() == 0)
        return b.GetCount();
    if (a.GetCount() > b.GetCount())
        return a.GetCount();
    // Taken before the matching, which removes edges from B and would spoil the comparison.
    const bool equal = a.GetCount() == b.GetCount();
    MatchAll(a, b, ma, mb, d);
    if (equal)
        return a.GetCount();
    for (int i = 0; i < b.GetCount(); ++i) {
        const QVEdge edge(b[i]);
        // A leftover edge of almost no length has no direction match of its own. It borrows from
        // mb, so MatchAll must have run first; an edge filled here can in turn serve a later one.
        if (edge.GetLength() >= QV_RESABS)
            continue;
        const QVEdge neighbour = GetTangentNeighbourEdge(edge);
        int value = 0;
        if (!neighbour.IsNull() && mb.Lookup(neighbour.GetTag(), value))
            mb.SetAt(b[i], value);
    }
    return b.GetCount();
}

void OnPocketsRecognized(McPocketRecognitionContext*, AQVList<QVMcPocketFeature*>&) {}
void OnPocketsClustered(McPocketRecognitionContext*, AQVList<QVMcPocketCluster*>&) {}
