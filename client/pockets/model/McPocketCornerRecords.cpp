/*
 * Finds the wall face at each corner of an edge loop and turns the corners into profile records.
 * The corners are first gathered in a local list, and records are added only when the whole search
 * succeeds. On failure the builder therefore starts from an untouched record list, with no corner
 * entered twice.
 */
#include "pockets/model/McPocketCornerRecords.h"

#include <algorithm>
#include <array>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// The faces of the edge's co-edges; false when the tag names no live edge.
bool FacesOfEdge(int edge, std::vector<int>& faces) {
    PK_CLASS_t kind = 0;
    if (!MDLIsEntity(edge) || PK_ENTITY_ask_class(edge, &kind) != PK_ERROR_no_errors || kind != PK_CLASS_edge)
        return false;
    QVTagList coedges;
    QVEdge(edge).GetAllCoEdges(coedges);
    for (int c = 0; c < coedges.GetCount(); ++c)
        faces.push_back(QVCoEdge(coedges[c]).GetFace().GetTag());
    return true;
}

bool Holds(const std::vector<int>& faces, int face) {
    return std::find(faces.begin(), faces.end(), face) != faces.end();
}

// The face, start edge and end edge of each record; false when some pair of edges lies on no ring
// face that the search may take.
bool FindCorners(const AQVList<int>& edges, const AQVList<int>& faces, std::vector<std::array<int, 3>>& corners) {
    const int n = edges.GetCount();
    // An empty loop counts as a failure and so goes to the builder, whereas a loop of only zero
    // entries succeeds with no records.
    if (n == 0)
        return false;
    std::vector<std::vector<int>> edgeFaces(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (edges[i] != 0 && !FacesOfEdge(edges[i], edgeFaces[static_cast<size_t>(i)]))
            return false;
    int remembered = 0;
    for (int i = 0; i < n; ++i) {
        // The last edge pairs with the first, closing the loop: four edges give the pairs 0-1,
        // 1-2, 2-3 and 3-0.
        const int j = i + 1 < n ? i + 1 : 0;
        const int b = edges[i];
        const int a = edges[j];
        // A zero edge breaks the chain: neither pair it belongs to gets a record, and the
        // remembered face stays as it was.
        if (b == 0 || a == 0)
            continue;
        int match = 0;
        for (int k = 0; k < faces.GetCount() && match == 0; ++k) {
            const int face = faces[k];
            // Barring the previous face matters when two edges share two faces. If edges 11 and 12
            // both lie on faces 7 and 8, pair 11-12 takes 7 and pair 12-11 takes 8.
            if (face != 0 && face != remembered && Holds(edgeFaces[static_cast<size_t>(i)], face) &&
                Holds(edgeFaces[static_cast<size_t>(j)], face))
                match = face;
        }
        if (match == 0)
            return false;
        remembered = match;
        corners.push_back({match, b, a});
    }
    return true;
}

} // namespace

void MakeEdgeLoopCornerRecords(const AQVList<int>& edges, const AQVList<int>& faces, AQV_Lin_List& records) {
    std::vector<std::array<int, 3>> corners;
    if (!FindCorners(edges, faces, corners)) {
        ProfileBuilder().FindFacesAtEdgeLoopCorners(edges, faces, records);
        return;
    }
    for (const auto& corner : corners)
        records.add(new ProfileEdgeRecord(corner[0], corner[1], corner[2]));
}
