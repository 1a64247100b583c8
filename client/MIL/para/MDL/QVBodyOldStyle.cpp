// Body operations through the kernel's old-style interface: saving under a key, deleting orphan
// geometry, merging redundant topology, knitting, the sheet test and the old-style taper. Every call
// passes its arguments by address and reads back one failure code, 0 for success.
#include <cstring>
#include <string>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVBodyOps.h"
#include "pk/api/pk.h"
#include "pk/api/pk_delete.h"
#include "pk/api/pk_euler.h"
#include "pk/api/pk_oldstyle.h"
#include "pk/api/pk_sweep.h"

namespace {

// A new old-style tag list holding the tags; 0 when the kernel fails.
int MakeTagList(const std::vector<int>& tags, int& ifail) {
    // The list is created empty and then filled in one block; when either step fails the result is
    // 0 and ifail holds the reason.
    const int type = KI_list_tag_c;
    int list = 0;
    CRLIST(&type, &list, &ifail);
    if (ifail != 0) return 0;
    if (!tags.empty()) {
        // Places in a kernel list count from 1, so two tags go to places 1 and 2. An empty vector
        // skips this call and leaves the list empty.
        const int first = 1, n = static_cast<int>(tags.size());
        PTTGLI(&list, &first, &n, tags.data(), &ifail);
        if (ifail != 0) return 0;
    }
    return list;
}

int IsSafeKey(const char* key) { return std::strchr(key, '/') == nullptr && std::strchr(key, '\\') == nullptr; }

// The failure codes of MERGEN are not looked at, so a merge that is refused does not stop the
// walk. Only a list member that is no entity ends it, with 0.
int MergeEdges(const QVTagList& edges, int withEdge) {
    for (int i = 0; i < edges.num_entry(); ++i) {
        const int edge = edges[i];
        if (!MDLIsEntity(edge)) return 0;
        int ifail = 0;
        if (withEdge) MERGEN(&edge, &ifail);
        PK_VERTEX_t vertices[2] = {0, 0};
        // The merge above may have removed the edge itself; a failing vertex query then just moves
        // on to the next edge.
        if (PK_EDGE_ask_vertices(edge, vertices) != PK_ERROR_no_errors) continue;
        // Each vertex is tested right before its own merge, which also passes over the null
        // vertices of a closed edge without ends.
        for (int vertex : vertices)
            if (MDLIsEntity(vertex)) MERGEN(&vertex, &ifail);
    }
    return 1;
}

}  // namespace

int QVBody::SaveToFile(const char* key) const {
    if (!MDLIsEntity(GetTag()) || !key || !IsSafeKey(key)) return 0;
    const int body = GetTag();
    const int parameter = KI_param_transmit_text_c;
    int ifail = 0;
    SESTPA(&body, &parameter, &ifail);
    const std::string buffer(key);
    const int length = static_cast<int>(buffer.size());
    // Cleared again so that the answer depends on the save alone and not on setting the text
    // parameter.
    ifail = 0;
    SAVMOD(&body, &length, buffer.c_str(), &ifail);
    return ifail == 0 ? 1 : 0;
}

int QVBody::DeleteOrphans() const {
    if (!MDLIsEntity(GetTag())) return 0;
    for (int type : {KI_orphan_first_c, KI_orphan_second_c}) {
        int ifail = 0;
        DLORPH(&type, &ifail);
    }
    return 1;
}

int QVBody::MergeEntities(const QVTagList& entities) const {
    for (int i = 0; i < entities.num_entry(); ++i) {
        const int entity = entities[i];
        int ifail = 0;
        MERGEN(&entity, &ifail);
    }
    return 1;
}

int QVBody::MergeEdgesAndVertices(const QVTagList& edges) const { return MergeEdges(edges, 1); }

int QVBody::MergeEdgeVertices(const QVTagList& edges, int) const { return MergeEdges(edges, 0); }

int QVBody::Knit(const QVBody& other) const {
    if (!MDLIsEntity(GetTag())) return 0;
    int ifail = 0;
    const int list = MakeTagList({GetTag(), other.GetTag()}, ifail);
    if (ifail != 0) return 0;
    int patternEdges = 0, patternPartners = 0, unmatched = 0, nNegate = 0, negate = 0;
    // The edge list and its partner list belong together and go on unchanged to KNITEN. The negate
    // list is read only when nNegate is above 0.
    CRKNPA(&list, &patternEdges, &patternPartners, &unmatched, &nNegate, &negate, &ifail);
    if (ifail != 0) return 0;
    if (nNegate > 0) {
        std::vector<int> sheets(static_cast<size_t>(nNegate), 0);
        const int first = 1;
        GTTGLI(&negate, &first, &nNegate, sheets.data(), &ifail);
        if (ifail != 0) return 0;
        for (int sheet : sheets) NEGENT(&sheet, &ifail);
    }
    const int type = KI_knit_type_c, body = GetTag(), option = 1;
    int nKnitted = 0, knitted = 0, bodyType = 0;
    ifail = 0;
    KNITEN(&type, &body, &patternEdges, &patternPartners, &option, &nKnitted, &knitted, &bodyType, &ifail);
    return ifail == 0 ? 1 : 0;
}

int QVBody::IsSheet() const {
    // The old-style interface answers its own body-type tokens: KI_body_sheet_c for a sheet.
    if (!MDLIsEntity(GetTag())) return 0;
    const int body = GetTag();
    int type = 0, ifail = 0;
    ENBYTY(&body, &type, &ifail);
    return ifail == 0 && type == KI_body_sheet_c ? 1 : 0;
}

// The body argument is unused: the face tags alone say what is tapered. A rehearsal on a copy must
// therefore pass the copy's own faces, or the original would change.
int TaperFacesOldStyle(const QVBody&, const QVTagList& faces, const QVPosition& point, const QVVector& direction,
                       double angle) {
    std::vector<int> tags;
    for (int i = 0; i < faces.num_entry(); ++i) tags.push_back(faces[i]);
    int ifail = 0;
    const int list = MakeTagList(tags, ifail);
    if (ifail != 0) return 0;
    const double p[3] = {point.x(), point.y(), point.z()};
    const double d[3] = {direction.x(), direction.y(), direction.z()};
    int state = 0, tapered = 0, nTapered = 0;
    TAPFAS(&list, p, d, &angle, &state, &tapered, &nTapered, &ifail);
    // A taper can end with ifail 0 and still have failed its local check, so both are tested.
    // Undoing whatever it changed is left to the caller.
    return ifail == 0 && state != PK_local_check_failed_c ? 1 : 0;
}
