#include "kerdepen/SOLID/FscFaceMatch.h"

#include <algorithm>

#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

namespace {


void AddChain(AQV_AFF_FACE* head, int count, std::vector<AQV_AFF_FACE*>& out) {
    int i = 0;
    for (AQV_AFF_FACE* e = head; e && i < count && i < kFscMaxEntries; e = e->next, ++i)
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
}

// The point of the solid face for the point test; false when the face has no first loop or the
// loop no first co-edge (the test then passes without a point).
bool TestPoint(int solidFace, int interior, QVPosition& point) {
    const QVLoop loop = GetFaceFirstLoop(QVFace(solidFace));
    if (loop.IsNull()) return false;
    const QVCoEdge first = loop.GetFirstCoEdge();
    if (first.IsNull()) return false;
    point = interior ? GetFaceInnerPoint(QVFace(solidFace)) : MILCoEdge(first.GetTag()).GetStartPos().GetValue();
    return true;
}

bool SurfaceAndPointMatch(const AQV_AFF_FACE* entry, int solidFace, int interior) {
    if (!entry->face || !AreFacesOnSameSurface(QVFace(solidFace), QVFace(entry->face))) return false;
    if (entry->type >= 2) return true;
    QVPosition point;
    if (!TestPoint(solidFace, interior, point)) return true;
    return IsPointOnFace(QVFace(entry->face), point, 0) != 0;
}

// The solid face of another entry on the entry's surface, when that face lies on the surface too:
// two faces of the record on one surface (the halves of a split cylinder) that the solid's making
// merged into one face both stand for it. 0 when there is none.
int MergedSiblingFace(const AQV_AFF_FACE* entry, const std::vector<AQV_AFF_FACE*>& entries) {
    if (!entry->face) return 0;
    for (const AQV_AFF_FACE* other : entries) {
        if (other == entry || !other->face || !other->otherFace) continue;
        if (AreFacesOnSameSurface(QVFace(other->face), QVFace(entry->face)) &&
            AreFacesOnSameSurface(QVFace(other->otherFace), QVFace(entry->face)))
            return other->otherFace;
    }
    return 0;
}

}  // namespace

void CollectClosingThenFeatureEntries(const AQV_AFF* aff, std::vector<AQV_AFF_FACE*>& out) {
    if (!aff) return;
    AddChain(aff->secondFaces, aff->secondCount, out);
    AddChain(aff->firstFaces, aff->firstCount, out);
}

void FscDeleteIfAlive(QVBody& body) {
    if (body.GetTag() && MDLIsEntity(body.GetTag())) body.DeleteBody();
    body = QVBody();
}

int PartLinkTag(int face) { return face ? GetPartLinkOfFace(QVFace(face)).GetTag() : 0; }

int SolidFacesOnRecordSurfaces(const AQV_AFF* aff, int solid) {
    if (!aff || !solid) return 0;
    QVTagList solidFaces;
    QVBody(solid).GetAllFaces(solidFaces);
    std::vector<AQV_AFF_FACE*> entries;
    CollectClosingThenFeatureEntries(aff, entries);
    for (int i = 0; i < solidFaces.num_entry(); ++i) {
        bool on = false;
        for (const AQV_AFF_FACE* e : entries)
            if (e->face && AreFacesOnSameSurface(QVFace(solidFaces[i]), QVFace(e->face))) {
                on = true;
                break;
            }
        if (!on) return 0;
    }
    return 1;
}

int MatchSolidFaces(AQV_AFF* aff, int solid, const FscMatchRules& rules) {
    if (!aff || !solid) return 0;
    QVTagList solidFaces;
    QVBody(solid).GetAllFaces(solidFaces);
    std::vector<AQV_AFF_FACE*> entries;
    CollectClosingThenFeatureEntries(aff, entries);
    const int n = solidFaces.num_entry(), m = static_cast<int>(entries.size());
    std::vector<int> solidLinks(n), entryLinks(m);
    for (int j = 0; j < m; ++j) entryLinks[j] = PartLinkTag(entries[j]->face);

    // Each solid face to its entry.
    for (int i = 0; i < n; ++i) {
        const int s = solidFaces[i];
        const int link = PartLinkTag(s);
        if (link) {
            int found = -1;
            for (int j = 0; j < m && found < 0; ++j)
                if (entryLinks[j] == link) found = j;
            if (found >= 0) {
                entries[found]->otherFace = s;
                solidLinks[i] = link;
                continue;
            }
            // A link that names none of the record's faces would mislead the entry pass.
            UnlinkFace(QVFace(s));
        }
        for (int j = 0; j < m; ++j) {
            if (SurfaceAndPointMatch(entries[j], s, rules.interiorPoint)) {
                entries[j]->otherFace = s;
                break;
            }
        }
    }

    // Each entry still without a solid face.
    for (int j = 0; j < m; ++j) {
        AQV_AFF_FACE* entry = entries[j];
        if (entry->otherFace) continue;
        for (int i = 0; i < n; ++i) {
            const bool equal = rules.absentLinksEqual ? entryLinks[j] == solidLinks[i]
                                                      : entryLinks[j] && entryLinks[j] == solidLinks[i];
            if (equal) {
                entry->otherFace = solidFaces[i];
                return 1;
            }
        }
        for (int i = 0; i < n && !entry->otherFace; ++i)
            if (SurfaceAndPointMatch(entry, solidFaces[i], rules.interiorPoint)) entry->otherFace = solidFaces[i];
        if (!entry->otherFace) entry->otherFace = MergedSiblingFace(entry, entries);
        if (entry->otherFace) continue;
        if (!rules.unmatchedByControl) return 0;
        int check = 1;
        if (!aqv_get_control_state(AQV_CTRL_SolidFaceNotFoundCheck, check)) check = 1;
        if (check) return 0;
    }
    return 1;
}
