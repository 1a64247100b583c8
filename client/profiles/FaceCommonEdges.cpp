// Surface parameters of a face and the co-edges that faces of a set share.
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

void MergeUniqueTags(QVTagList& target, const QVTagList& source) {
    for (int i = 0; i < source.num_entry(); ++i) target.PushUnique(source[i]);
}

}  // namespace

// The class is set whatever the result, but the other outputs depend on it: a plane gives point
// and direction, class 1 gives both numbers as well, and class 3 gives only the first number.
// Other classes return 0.
int QVFaceUtil::GetFaceSurfaceParams(int face, int& surfaceClass, QVPosition& point, QVUnitVector& direction,
                                     double& first, double& second) {
    surfaceClass = ComputeFaceSurfaceClass(face);
    const QVFace handle(face);
    switch (surfaceClass) {
    case 0:
        return GetPlanarFaceParams(handle, point, direction) ? 1 : 0;
    case 1:
        return handle.GetConeParams(point, first, second, direction).IsOk() ? 1 : 0;
    case 3: {
        // The minor radius is kept local, so for a torus second keeps the value the caller gave
        // it.
        double minor = 0.0;
        return handle.GetTorusParams(point, first, minor, direction).IsOk() ? 1 : 0;
    }
    default:
        return 0;
    }
}

void QVFaceUtil::FilterCoEdgesByAdjacentFace(int face, const QVTagList& coedges, QVTagList& out) {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        // A co-edge with no face across would match face 0, so 0 is ruled out.
        if (!coedge.IsNull() && coedge.GetAdjacentFace().GetTag() == face && face != 0) out.PushUnique(coedges[i]);
    }
}

// Whichever list is scanned, the co-edges handed back lie on q; callers rely on this to know which
// side they hold.
void QVFaceUtil::GetCommonCoEdges(int q, int r, QVTagList& out) {
    const QVTagList* qList = nullptr;
    const QVTagList* rList = nullptr;
    // Copies: asking for r's list may replace q's when q's body changed in between.
    const int nq = GetFaceCoEdgesCached(q, qList);
    const QVTagList qCoEdges = *qList;
    const int nr = GetFaceCoEdgesCached(r, rList);
    const QVTagList rCoEdges = *rList;
    // Scans the shorter list: with 40 co-edges on q and 4 on r, the 4 are filtered, and their
    // partners lead back to q.
    if (nr < nq) {
        QVTagList onR;
        FilterCoEdgesByAdjacentFace(q, rCoEdges, onR);
        for (int i = 0; i < onR.num_entry(); ++i) out.push(GetPartnerCoEdge(QVCoEdge(onR[i])).GetTag());
    } else {
        FilterCoEdgesByAdjacentFace(r, qCoEdges, out);
    }
}

void QVFaceUtil::CollectCommonEdgesWithFace(int q, const AQVList<int>& faces, QVTagList& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        // Compared with itself, a face would yield the co-edges of its own seams.
        if (faces[i] == q) continue;
        QVTagList common;
        GetCommonCoEdges(q, faces[i], common);
        MergeUniqueTags(out, common);
    }
}

// The results lie on the faces of a. Swapping the lists gives the partner co-edges instead.
void QVFaceUtil::CollectCommonEdgesOfLists(const AQVList<int>& a, const AQVList<int>& b, QVTagList& out) {
    for (int i = 0; i < a.GetCount(); ++i) {
        for (int j = 0; j < b.GetCount(); ++j) {
            if (a[i] == b[j]) continue;
            QVTagList common;
            GetCommonCoEdges(a[i], b[j], common);
            MergeUniqueTags(out, common);
        }
    }
}

void QVFaceUtil::CollectCommonEdgesInList(const AQVList<int>& faces, QVTagList& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        // Starting at i + 1 takes each pair once, so 3 faces make the pairs 0-1, 0-2 and 1-2. The
        // co-edges found lie on the face listed first in its pair.
        for (int j = i + 1; j < faces.GetCount(); ++j) {
            if (faces[i] == faces[j]) continue;
            QVTagList common;
            GetCommonCoEdges(faces[i], faces[j], common);
            MergeUniqueTags(out, common);
        }
    }
}
