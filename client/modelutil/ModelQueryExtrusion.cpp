/*
 * Finds out whether a body is a straight prism by trying its faces as the profile and looking for
 * a matching opposite face. FindBodyExtrusion keeps a shrinking list of faces that it shares with
 * FindExtrusionEndFace: the profile is taken off before the search and the end face on success, so
 * a matched pair is not found again from its other side. The matches are heap records, from which
 * the one with the largest profile is copied out before they are deleted.
 */
#include "modelutil/ModelQueryExtrusion.h"

#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/ModelQueryLoops.h"
#include "modelutil/TopologyAccessors.h"

ExtrusionInfo::ExtrusionInfo(const QVFace& profile, const QVFace& end, const QVUnitVector& direction, double depth)
    : m_direction(direction), m_depth(depth), m_profileFace(profile), m_endFace(end) {}

ExtrusionInfo& ExtrusionInfo::operator=(const ExtrusionInfo& other) {
    m_direction = other.m_direction;
    m_depth = other.m_depth;
    m_profileFace = other.m_profileFace;
    m_endFace = other.m_endFace;
    return *this;
}

ExtrusionInfo::~ExtrusionInfo() {
    m_profileFace = QVFace();
    m_endFace = QVFace();
}

namespace {

std::vector<int> AdjacentFaces(const QVFace& face) {
    QVTagList all;
    GetAdjacentFacesByLoop(face, all, nullptr, nullptr);
    std::vector<int> out;
    for (int i = 0; i < all.num_entry(); ++i) out.push_back(all[i]);
    return out;
}

// 1 when the two neighbour lists pair off one to one, no neighbour having holes.
int NeighboursPairOff(std::vector<int> mine, std::vector<int> theirs) {
    // Each neighbour uses up one equal entry of the other list, so repeats must occur equally
    // often. For {5, 5, 7} against {5, 7, 7} the first 5 is paired, the second finds no partner,
    // and the answer is 0.
    while (!mine.empty()) {
        const int t = mine.front();
        if (QVFace(t).GetNumInnerLoops() > 0) break;
        bool found = false;
        for (size_t j = 0; j < theirs.size() && !found; ++j)
            if (theirs[j] == t) {
                theirs.erase(theirs.begin() + static_cast<std::ptrdiff_t>(j));
                found = true;
            }
        if (!found) break;
        mine.erase(mine.begin());
    }
    return mine.empty() && theirs.empty() ? 1 : 0;
}

QVPosition FirstLoopStart(const QVFace& face) { return GetCoEdgeStartPos(GetFaceFirstLoop(face).GetFirstCoEdge()); }

}  // namespace

ExtrusionInfo* FindExtrusionEndFace(QVTagList& remaining, const QVFace& profile, const QVBody& body) {
    if (GetFaceSurfaceKind(profile) != 0) return nullptr;
    const QVUnitVector n = profile.GetPlaneNormal();
    const int k = GetFaceNumEdges(profile);
    // A prism has one side face per profile edge plus its two ends: a block with a four-edged
    // profile has 6 faces, which is 4 + 2.
    if (body.GetNumFaces() != k + 2) return nullptr;
    const std::vector<int> mine = AdjacentFaces(profile);
    QVFace end;
    for (int i = 0; i < remaining.num_entry() && end.IsNull(); ++i) {
        const QVFace candidate(remaining[i]);
        if (GetFaceSurfaceKind(candidate) != 0) continue;
        // The outward normals of the two ends of a prism point in opposite directions, so their
        // product must be -1 within QV_RESABS.
        const double dot = candidate.GetPlaneNormal() % n;
        if (dot < -1.0 - QV_RESABS || dot > -1.0 + QV_RESABS) continue;
        if (GetFaceNumEdges(candidate) != k) continue;
        const std::vector<int> theirs = AdjacentFaces(candidate);
        // The first candidate with another number of neighbours ends the search.
        if (theirs.size() != mine.size()) break;
        if (NeighboursPairOff(mine, theirs)) end = candidate;
    }
    if (end.IsNull()) return nullptr;
    if (!AreFaceLoopEdgesAtRightAngles(profile)) return nullptr;
    // The list is changed only after all tests have passed; a refused profile leaves it as it was.
    remaining.remove(end.GetTag());
    const QVVector normal(n.x(), n.y(), n.z());
    // The two planes are parallel, so any point of each gives the same distance along the normal.
    // With the profile at z = 10 facing +z and the end at z = 0, the depth is 10 and the direction
    // -z.
    const double depth = (FirstLoopStart(profile) - FirstLoopStart(end)) % normal;
    return new ExtrusionInfo(profile, end, -n, depth);
}

int FindBodyExtrusion(const QVBody& body, ExtrusionInfo& result) {
    QVTagList remaining;
    if (!body.IsNull()) body.GetAllFaces(remaining);
    std::vector<ExtrusionInfo*> found;
    while (remaining.num_entry() > 0) {
        const QVFace face(remaining[0]);
        if (!remaining.remove(face.GetTag())) break;  // a list that does not shrink ends the walk
        if (ExtrusionInfo* info = FindExtrusionEndFace(remaining, face, body)) found.push_back(info);
    }
    if (found.empty()) return 0;
    // The depth of -1 marks that no record has been chosen yet; the test after the loop turns it
    // into the answer 0.
    ExtrusionInfo best(QVFace(), QVFace(), QVUnitVector(), -1.0);
    double bestArea = -1.0;
    while (!found.empty()) {
        ExtrusionInfo* info = found.back();
        found.pop_back();
        const double area = info->m_profileFace.GetArea();
        // Records are taken from the back, and a later one must be larger by more than QV_RESABS
        // to win. A 2 x 3 x 4 block offers profiles of area 6, 8 and 12; the one of 12 is kept,
        // with depth 2.
        if (area > bestArea + QV_RESABS) {
            bestArea = area;
            best = *info;
        }
        delete info;
    }
    if (best.m_depth < -QV_RESABS) return 0;
    result = best;
    return 1;
}
