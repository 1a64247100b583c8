// Region post-processing of the turn region manager: end regions kept apart, leftover faces given
// a home, regions that fell apart split, section points derived from a stepped profile, regions that
// share faces merged and their types marked; and three small face finders.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"
#include "turning/regions/TqvRegionManager.h"

namespace {

AQVList<int> FacesOf(const TqvRegion* region) {
    AQVList<int> faces;
    region->GetFaces(faces);
    return faces;
}

}  // namespace

// The box is aligned to the world axes while the turning axis may be oblique, so all eight corners
// are projected. A unit box at the origin with axis (0.6, 0.8, 0) gives 0 to 1.4. The interval can
// be wider than the faces, and an empty list gives 0 to 0.
QVInterval TqvRegionManager::AxialInterval(const AQVList<int>& faces) const {
    double lo = 0.0, hi = 0.0;
    int any = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVBox box = FaceBox(faces[i]);
        const QVInterval x = box.x_range(), y = box.y_range(), z = box.z_range();
        for (double px : {x.low(), x.high()})
            for (double py : {y.low(), y.high()})
                for (double pz : {z.low(), z.high()}) {
                    const double t = QVPosition(px, py, pz) % m_axis;
                    lo = any ? std::min(lo, t) : t;
                    hi = any ? std::max(hi, t) : t;
                    any = 1;
                }
    }
    return QVInterval(lo, hi);
}

// Faces held by both end regions stay with the extended one; when both were extended, the first
// region wins. Regions in between are not looked at. The list must still be in build order, since
// its first and last entries are taken as the ends.
void TqvRegionManager::SeparateEndRegions(int firstExtended, int lastExtended) {
    if (m_regions.GetCount() == 0) return;
    TqvRegion* first = m_regions[0];
    TqvRegion* last = m_regions[m_regions.GetCount() - 1];
    // With a single region both pointers are equal, and going on would strip it of its own faces.
    if (!first || !last || first == last) return;
    TqvRegion* loser = nullptr;
    TqvRegion* keeper = nullptr;
    if (firstExtended) {
        loser = last;
        keeper = first;
    } else if (lastExtended) {
        loser = first;
        keeper = last;
    } else {
        return;
    }
    const AQVList<int> kept = FacesOf(keeper);
    AQVList<int> faces = FacesOf(loser);
    for (int i = 0; i < kept.GetCount(); ++i) faces.Remove(kept[i]);
    loser->SetFaces(faces);
}

// Each leftover goes to the first region whose faces still form one group with it added. The
// enlarged list is stored at once, so a later leftover can connect through one placed earlier. One
// that gives several groups with every region stays in none.
void TqvRegionManager::AttachLeftoverFaces(const AQVList<int>& leftovers) {
    for (int i = 0; i < leftovers.GetCount(); ++i) {
        for (int j = 0; j < m_regions.GetCount(); ++j) {
            AQVList<int> trial = FacesOf(m_regions[j]);
            trial.AddUnique(leftovers[i]);
            AQVList<QVRegion*> sets;
            GroupFacesIntoRegions(trial, sets, 1);
            const int pieces = sets.GetCount();
            DeleteRegionList(sets);
            if (pieces <= 1) {
                m_regions[j]->SetFaces(trial);
                break;
            }
        }
    }
}

// One group of a region that came apart stays, and others move to a neighbour. A group passed to
// region i + 1 is examined again in that region's turn; one passed back to region i - 1 is not.
void TqvRegionManager::SplitDisconnectedRegions() {
    for (int i = 0; i < m_regions.GetCount(); ++i) {
        TqvRegion* region = m_regions[i];
        AQVList<int> faces = FacesOf(region);
        AQVList<QVRegion*> sets;
        GroupFacesIntoRegions(faces, sets, 1);
        // The split needs a point on either side; a manager built from edges has no points, so its
        // regions stay whole.
        if (sets.GetCount() <= 1 || i + 1 >= m_points.GetCount()) {
            DeleteRegionList(sets);
            continue;
        }
        const QVPosition p(m_points[i]), q(m_points[i + 1]);
        int keep = -1;
        double best = 0.0;
        for (int s = 0; s < sets.GetCount(); ++s) {
            // A group beside a flat face in a section plane is never chosen to stay. Of the rest
            // the longest along the axis wins. As best starts at 0, a group without axial length
            // cannot win; if none qualifies, nothing moves.
            if (TouchesSectionPlane(*sets[s], p, q)) continue;
            const double extent = AxialInterval(sets[s]->GetFaceList()).length();
            if (extent > best) {
                best = extent;
                keep = s;
            }
        }
        if (keep >= 0) {
            AQVList<int> moved;
            for (int s = 0; s < sets.GetCount(); ++s) {
                if (s == keep) continue;
                const AQVList<int>& set = sets[s]->GetFaceList();
                QVPosition m;
                {
                    // The centre of the set's face box.
                    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
                    for (int f = 0; f < set.GetCount(); ++f) {
                        const QVBox b = FaceBox(set[f]);
                        const QVPosition l = b.low(), h = b.high();
                        for (int c = 0; c < 3; ++c) {
                            lo[c] = f == 0 ? l[c] : std::min(lo[c], l[c]);
                            hi[c] = f == 0 ? h[c] : std::max(hi[c], h[c]);
                        }
                    }
                    m = QVPosition(0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2]));
                }
                // The group goes towards the nearer section: with p at 0, q at 10 and the centre
                // at 2, dp is 2 and dq is 8, so region i - 1 gets it. At equal distances, or with
                // no neighbour on that side, it stays.
                const double dp = std::fabs((p - m) % m_axis), dq = std::fabs((q - m) % m_axis);
                TqvRegion* target = nullptr;
                if (dq > dp && i > 0)
                    target = m_regions[i - 1];
                else if (dq < dp && i + 1 < m_regions.GetCount())
                    target = m_regions[i + 1];
                if (!target) continue;
                AQVList<int> targetFaces = FacesOf(target);
                targetFaces.AddAllUnique(set);
                target->SetFaces(targetFaces);
                moved.AddAll(set);
            }
            for (int f = 0; f < moved.GetCount(); ++f) faces.Remove(moved[f]);
            region->SetFaces(faces);
        }
        // The sets are deleted last because the loop above reads their face lists by reference.
        DeleteRegionList(sets);
    }
}

// Looks across each boundary coedge of the set for a planar neighbour square to the axis, at the
// axial position of p or q and with its normal pointing either way.
int TqvRegionManager::TouchesSectionPlane(QVRegion& set, const QVPosition& p, const QVPosition& q) const {
    AQVList<QVBoundary*>& boundaries = set.GetBoundaryList();
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        AQVList<int> coedges;
        if (boundaries[b]) GetFinCoEdgeTags(*boundaries[b], coedges);
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const int coedge = coedges[c];
            const QVFace across = QVCoEdge(coedge).GetAdjacentFace();
            if (!across.GetTag() || !IsPlanarFace(across).GetValue()) continue;
            QVPosition x;
            QVUnitVector normal;
            if (!GetPlanarFaceParams(across, x, normal)) continue;
            if (!(normal == m_axis) && !(normal == -m_axis)) continue;
            if (std::fabs((p - x) % m_axis) < QV_RESABS || std::fabs((q - x) % m_axis) < QV_RESABS) return 1;
        }
    }
    return 0;
}

// Cuts the profile where it changes between marked and unmarked faces. For edges marked 1, 1, 0, 1
// the points are the starts of the first, third and fourth edges and the end of the last: four
// points for three regions. If the third edge's face lies within the axial range of previousFace,
// just the first start and the last end remain. Each point is a new array that passes to the
// caller.
int TqvRegionManager::MakeSectionPointsFromProfile(int startCoEdge, const AQVOrderedMap<int, int>& edgeToFace,
                                                   const AQVList<int>& marked, const AQVList<int>&,
                                                   AQVList<double*>* points) const {
    if (!points) return 0;
    auto append = [points](const QVPosition& p) { points->Append(new double[3]{p.x(), p.y(), p.z()}); };
    auto within = [this](int inner, int outer) {
        AQVList<int> a, b;
        a.Append(inner);
        b.Append(outer);
        const QVInterval i = AxialInterval(a), o = AxialInterval(b);
        return i.low() > o.low() - QV_RESABS && i.high() < o.high() + QV_RESABS;
    };
    QVCoEdge current(startCoEdge);
    int previousFace = 0, previousMark = -1;
    QVPosition lastEnd;
    // Once round the loop; a loop never holds more coedges than the body has edges, which bounds a
    // broken chain as well.
    for (int guard = 0; current.GetTag() && guard < 100000; ++guard) {
        int face = 0;
        if (edgeToFace.Lookup(current.GetEdge().GetTag(), face)) {
            const int mark = marked.Find(face) ? 1 : 0;
            if (!previousFace) {
                append(GetCoEdgeStartPos(current));
                lastEnd = GetCoEdgeEndPos(current);
                previousFace = face;
                previousMark = mark;
            } else if (mark == previousMark) {
                lastEnd = GetCoEdgeEndPos(current);
                // A face inside the axial range of previousFace does not replace it, so later
                // steps are still measured against the longer face.
                if (!within(face, previousFace)) previousFace = face;
            } else if (!(mark == 0 && within(face, previousFace))) {
                // A change to a marked face always cuts here; a change to an unmarked one cuts
                // only if that face reaches beyond previousFace, so a short step stays in the
                // marked stretch.
                append(GetCoEdgeStartPos(current));
                lastEnd = GetCoEdgeEndPos(current);
                previousFace = face;
                previousMark = mark;
            }
        }
        current = current.GetNext();
        if (current.GetTag() == startCoEdge) break;
    }
    append(lastEnd);
    return 1;
}

// Folds the next region into current as long as they share a face, so a chain of sharing regions
// becomes one. If A and B share and C does not, AB gets index 0, C gets index 1 and both get count
// 2. Folded regions are deleted, so earlier pointers to them become invalid.
int TqvRegionManager::MergeRegionsSharingFaces() {
    if (m_regions.GetCount() == 0) return 0;
    if (m_regions.GetCount() == 1) {
        // Pairs of sections without faces made no region: the one region there is stands alone.
        m_regions[0]->SetIndex(0);
        SetRegionCounts(m_regions);
        return 1;
    }
    AQVList<TqvRegion*> merged;
    TqvRegion* current = m_regions[0];
    if (!current) return 0;
    m_regions.remove(0);
    int k = 0;
    while (m_regions.GetCount() > 0) {
        TqvRegion* next = m_regions[0];
        m_regions.remove(0);
        if (!next) break;
        const AQVList<int> mine = FacesOf(current), theirs = FacesOf(next);
        int shares = 0;
        for (int i = 0; i < mine.GetCount() && !shares; ++i) {
            const QVFace f(mine[i]);
            // A planar face square to the axis does not count as shared. One lying in a section
            // plane passes the between test for the pairs on both sides, and counting it would
            // merge regions that merely meet at a shoulder.
            if (IsPlanarFace(f).GetValue()) {
                const QVVector cross = QVVector(f.GetPlaneNormal()) * m_axis;
                if (cross == QVNullVector) continue;
            }
            shares = theirs.Find(mine[i]);
        }
        if (shares) {
            AQVList<int> joined, faces = mine, straddling, other;
            current->GetJoinedFaces(joined);
            next->GetJoinedFaces(other);
            joined.AddAllUnique(other);
            current->SetJoinedFaces(joined);
            faces.AddAllUnique(theirs);
            current->SetFaces(faces);
            current->GetStraddlingFaces(straddling);
            next->GetStraddlingFaces(other);
            straddling.AddAllUnique(other);
            current->SetStraddlingFaces(straddling);
            const int flag = current->GetEndFlag() || next->GetEndFlag() ? 1 : 0;
            current->SetEndFlag(flag);
            delete next;
        } else {
            current->SetIndex(k);
            merged.Append(current);
            current = next;
            ++k;
        }
    }
    current->SetIndex(k);
    merged.Append(current);
    SetRegionCounts(merged);
    m_regions = merged;
    return 1;
}

void TqvRegionManager::SetRegionCounts(AQVList<TqvRegion*>& regions) {
    const int n = regions.GetCount();
    for (int i = 0; i < n; ++i) regions[i]->SetRegionCount(n);
}

// Types follow the face lists as they stand at the call, so merging has to come first for a joined
// region to be typed by all its faces.
int TqvRegionManager::MarkRegionTypes(const AQVList<int>& marked) {
    for (int r = 0; r < m_regions.GetCount(); ++r) {
        const AQVList<int> faces = FacesOf(m_regions[r]);
        int hit = 0;
        for (int i = 0; i < marked.GetCount() && !hit; ++i) hit = faces.Find(marked[i]);
        m_regions[r]->SetRegionType(hit ? 2 : 0);
    }
    return 1;
}

void FindFirstCylindricalFace(const QVBody& body, int& out) {
    out = 0;
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        int kind = 7, approximated = 0;
        QVPosition point;
        QVUnitVector axis;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceData(QVFace(faces[i]), kind, approximated, point, axis, first, second);
        if (kind == 1) {
            out = faces[i];
            return;
        }
    }
}

void FindFirstTurnedSurfaceFace(int& out, const AQVList<int>& faces) {
    out = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        int type = 7, fromCache = 0;
        QVFace(faces[i]).GetSimplifiedSurfaceType(type, fromCache);
        // Set before the type is tested, which is how the last face remains when none matches; a
        // non-zero result does not prove a match.
        out = faces[i];
        if (type == 1 || type == 3 || type == 6) return;
    }
}

int HasConvexCylinderJoint(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i) {
        if (GetFaceSurfaceKind(QVFace(a[i])) != 1) continue;
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(a[i]), &coedges);
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const QVCoEdge coedge(coedges[c]);
            const QVFace across = coedge.GetAdjacentFace();
            // Membership in b is tested first, so the surface kind is asked just for neighbours
            // that could count.
            if (!b.Find(across.GetTag()) || GetFaceSurfaceKind(across) != 1) continue;
            if (coedge.GetConvexity() == 0) return 1;
        }
    }
    return 0;
}
