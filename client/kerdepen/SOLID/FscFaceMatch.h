// The face matching that the kernel and delete-faces methods share: every face of the feature
// solid is given to the record entry whose face it stands for, by part link first and by surface
// and a point test second.
#pragma once

#include <vector>

// Bound of the walks over the record's entry chains.
inline constexpr int kFscMaxEntries = 1000000;

class AQV_AFF;
class AQV_AFF_FACE;
class QVBody;

// Deletes the body when it is still a kernel entity; the handle becomes null.
void FscDeleteIfAlive(QVBody& body);

// The entries of the second list, then of the first, each once.
void CollectClosingThenFeatureEntries(const AQV_AFF* aff, std::vector<AQV_AFF_FACE*>& out);
// The tag of the face that the face's part link records; 0 when it has none.
int PartLinkTag(int face);

struct FscMatchRules {
    // The point of a solid face tested on an entry's face: an interior point (1) or the start of
    // the first co-edge of its first loop (0).
    int interiorPoint = 1;
    // Absent links compare equal in the pass over the entries.
    int absentLinksEqual = 0;
    // An entry left unmatched fails the matching only while control 404 is on (1), always (0).
    int unmatchedByControl = 1;
};

// 1 when every face of the solid lies on the surface of a face of the record (of either list).
int SolidFacesOnRecordSurfaces(const AQV_AFF* aff, int solid);

// Fills otherFace of the record's entries from the solid's faces; 1 on success.
int MatchSolidFaces(AQV_AFF* aff, int solid, const FscMatchRules& rules);
