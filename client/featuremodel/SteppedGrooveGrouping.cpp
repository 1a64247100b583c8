/*
 * Combines turned grooves that lie at picked edges into stepped groove features.
 * GroupGroovesAtEdges turns the edges into a set of faces, describes each groove of the container
 * once, and keeps those owning one of these faces. It then grows connected sets in which each new
 * groove shares an axis with, and touches, one already in the set. MakeSteppedGroove turns each
 * set of two or more into one new feature, which is appended to the caller's list. Faces are
 * compared by tag throughout.
 */
#include "featuremodel/SteppedGrooveGrouping.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "geometry/QVTolerance.h"

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The unit vector along v; 0 for a vector too short to have a direction.
int Unit(const double v[3], double out[3]) {
    const double length = std::sqrt(Dot(v, v));
    // Returns before writing, so the caller's vector keeps its old content; in Describe that is
    // the zero axis.
    if (length < 1e-8) return 0;
    for (int i = 0; i < 3; ++i) out[i] = v[i] / length;
    return 1;
}

// One groove with what the grouping asks of it.
struct Groove {
    // Points at the container's feature; the description does not own it.
    CMfgGrooveFeature* feature = nullptr;
    std::set<int> faces;
    std::set<int> neighbours;  // the faces across the edges of its faces
    double axis[3] = {0, 0, 0};
    double origin[3] = {0, 0, 0};
    // Guards ShareAxis: a zero axis has a zero cross product with anything and would otherwise
    // look parallel to every groove.
    int hasAxis = 0;
};

Groove Describe(CMfgGrooveFeature* feature) {
    Groove g;
    g.feature = feature;
    AQVList<int> faces;
    feature->GetFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        g.faces.insert(face);
        AqvLinkList<int> coedges;
        MILFace(face).GetCoEdges(coedges);
        for (int k = 0; k < coedges.GetCount(); ++k) {
            const QVFace across = QVCoEdge(coedges[k]).GetAdjacentFace();
            // An edge between two faces of the same groove puts the groove's own faces in here
            // too. That does not disturb Meet, which accepts a shared face anyway.
            if (!across.IsNull()) g.neighbours.insert(across.GetTag());
        }
    }
    double axis[3];
    feature->GetTurningAxis(axis);
    g.hasAxis = Unit(axis, g.axis);
    feature->GetAxisRefPos(g.origin);
    return g;
}

// 1 when the two grooves turn about one axis: parallel axes, and the axis point of one on the
// other's axis line.
int ShareAxis(const Groove& a, const Groove& b) {
    if (!a.hasAxis || !b.hasAxis) return 0;
    const double cross[3] = {a.axis[1] * b.axis[2] - a.axis[2] * b.axis[1], a.axis[2] * b.axis[0] - a.axis[0] * b.axis[2],
                             a.axis[0] * b.axis[1] - a.axis[1] * b.axis[0]};
    // The axes have unit length, so this is the sine of the angle between them, and opposite
    // directions count as parallel.
    if (std::sqrt(Dot(cross, cross)) > 1e-6) return 0;
    const double w[3] = {b.origin[0] - a.origin[0], b.origin[1] - a.origin[1], b.origin[2] - a.origin[2]};
    // Removing the part of w along the axis leaves the sideways offset. Origins (0,0,0) and
    // (3,0,25) on a z axis give t = 25 and an offset of (3,0,0), so the length compared is 3; a
    // shift along the axis alone gives 0.
    const double t = Dot(w, a.axis);
    const double off[3] = {w[0] - t * a.axis[0], w[1] - t * a.axis[1], w[2] - t * a.axis[2]};
    return std::sqrt(Dot(off, off)) < QV_RESABS ? 1 : 0;
}

// 1 when the grooves have a face in common or a face of one borders a face of the other.
int Meet(const Groove& a, const Groove& b) {
    // Looking from one side is enough, because bordering is mutual: a face of b next to a face of
    // a is already among a's neighbours.
    for (int face : b.faces)
        if (a.faces.count(face) || a.neighbours.count(face)) return 1;
    return 0;
}

// The faces on either side of the picked edges.
std::set<int> FacesOfEdges(const AQVList<int>& edges) {
    std::set<int> faces;
    for (int i = 0; i < edges.GetCount(); ++i) {
        // The first coedge and its adjacent face reach both sides of the edge. An edge without a
        // coedge, or a side without a face, adds nothing.
        const QVCoEdge coedge(QVEdge(edges[i]).GetFirstCoEdge().GetTag());
        if (coedge.IsNull()) continue;
        for (const QVFace& face : {coedge.GetFace(), coedge.GetAdjacentFace()})
            if (!face.IsNull()) faces.insert(face.GetTag());
    }
    return faces;
}

// Where the groove lies along the axis of the group.
double AxialPosition(const Groove& g, const Groove& reference) {
    double top[3];
    g.feature->GetTopRefPos(top);
    const double w[3] = {top[0] - reference.origin[0], top[1] - reference.origin[1], top[2] - reference.origin[2]};
    // A signed distance from the reference groove's axis point, so members on the other side of it
    // come out negative.
    return Dot(w, reference.axis);
}

CMfgSteppedGrooveFeature* MakeSteppedGroove(std::vector<const Groove*> members) {
    // Binds to the groove itself, not to the vector slot, so it stays the same reference while the
    // sort reorders the pointers. Axis, direction and location of the new feature come from this
    // groove even if another one sorts first.
    const Groove& first = *members.front();
    std::stable_sort(members.begin(), members.end(), [&](const Groove* a, const Groove* b) {
        // Positions less than 1e-8 apart count as equal, and the stable sort then keeps the order
        // in which the grooves joined the set.
        return AxialPosition(*a, first) < AxialPosition(*b, first) - 1e-8;
    });
    auto* stepped = new CMfgSteppedGrooveFeature;
    stepped->SetCategory(5);
    stepped->SetTurningAxis(first.axis);
    stepped->SetAxisRefPos(first.origin);
    double direction[3];
    first.feature->GetDirection(direction);
    stepped->SetFeatureAxis(direction);
    stepped->SetFeatureLocation(first.feature->GetFeatureLocation());
    CMfgPtrList list;
    AQVList<int> faces;
    int faceGrooves = 1;
    for (const Groove* g : members) {
        list.AddTail(g->feature);
        g->feature->GetFaces(faces);
        // One member of another kind clears the flag for the whole feature.
        if (g->feature->GetGrooveKind() != 2) faceGrooves = 0;
    }
    stepped->SetMemberFeatures(list);
    stepped->SetOwnFaces(faces);
    stepped->SetFaceGrooveFlag(faceGrooves);
    return stepped;
}

}  // namespace

int GroupGroovesAtEdges(CMfgFeatureContainer& container, const AQVList<int>& edges, CMfgPtrList& groups) {
    const std::set<int> picked = FacesOfEdges(edges);
    // Without a face at the edges no groove can qualify, and groups is left as it was.
    if (picked.empty()) return 0;
    CMfgPtrList all;
    container.GetAllFeatures(all);
    std::vector<Groove> grooves;
    std::set<CMfgFeature*> seen;
    for (CMfgPtrList::POSITION pos = all.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(all.GetNext(pos));
        auto* groove = feature && feature->GetType() == 24 ? dynamic_cast<CMfgGrooveFeature*>(feature) : nullptr;
        // A groove listed twice must be taken once: its two copies would share axis and faces and
        // form a group by themselves.
        if (!groove || !seen.insert(groove).second) continue;
        Groove g = Describe(groove);
        // Only grooves at the picked faces take part, so two of them linked solely through a
        // groove away from the edges stay apart.
        if (std::any_of(g.faces.begin(), g.faces.end(), [&](int face) { return picked.count(face) > 0; }))
            grooves.push_back(std::move(g));
    }
    // Connected sets of the picked grooves, each grown from its first groove in list order.
    int made = 0;
    // Holds -1 until a groove is taken, then the index of the groove that started its set, so none
    // joins two sets.
    std::vector<int> group(grooves.size(), -1);
    for (size_t start = 0; start < grooves.size(); ++start) {
        if (group[start] >= 0) continue;
        group[start] = static_cast<int>(start);
        // Pointers into grooves stay valid because that vector no longer changes from here on.
        std::vector<const Groove*> members{&grooves[start]};
        // members grows during this loop, hence the index instead of an iterator. If A meets B and
        // B meets C, C joins through B even though it does not touch A.
        for (size_t next = 0; next < members.size(); ++next)
            for (size_t j = 0; j < grooves.size(); ++j)
                if (group[j] < 0 && ShareAxis(*members[next], grooves[j]) && Meet(*members[next], grooves[j])) {
                    group[j] = static_cast<int>(start);
                    members.push_back(&grooves[j]);
                }
        // A lone groove yields no feature and is not counted.
        if (members.size() < 2) continue;
        // The new feature is handed over through groups; no other pointer to it is kept here.
        groups.AddTail(MakeSteppedGroove(members));
        ++made;
    }
    return made;
}
