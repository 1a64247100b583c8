// User compound-hole templates taught by example: the faces picked on a part must form exactly one
// hole chain, which is read as a signed code word and appended as a template.
#include <cmath>
#include <string>
#include <vector>

#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "holes/HoleEntryPoints.h"
#include "holes/compound/CompoundHoleTemplateFromFaces.h"
#include "holes/compound/WQHoleInfoInterface.h"
#include "profiles/QVRegion.h"

namespace {

// The shape name of one segment of a taught chain, read along the segment's own axis.
const char* TaughtSegmentShape(WQWhlInfoInterface& info, QVHoleFeature* hole, double angle, double radiusA,
                               double radiusB) {
    // Torus and sphere are asked first: the tests below see just the cone angle and the two end
    // radii, so a curved segment with angle 0 and equal radii would otherwise read as "CYL".
    if (info.IsToroidal(hole)) return "TOR";
    if (info.IsSpherical(hole)) return "SPH";
    if (std::fabs(angle) < QV_RESABS && std::fabs(radiusA - radiusB) < QV_RESABS) return "CYL";
    if (info.IsApexCone(hole, 0) == 1) return "CONAPX";
    // With A = 3 and B = 5 the segment widens and is "CONI"; A = 5 and B = 3 gives "COND", as do
    // equal radii with a non-zero angle.
    return radiusB > radiusA ? "CONI" : "COND";
}

// Compares the faces as sets: once the counts agree, searching in one direction is enough,
// provided neither list repeats a face.
int ChainCoversExactly(QVHoleChain* chain, const AQVList<int>& faces) {
    AQVList<int> chainFaces;
    chain->GetAllFaces(chainFaces, 0);
    if (chainFaces.GetCount() != faces.GetCount()) return 0;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!chainFaces.Find(faces[i])) return 0;
    return 1;
}

}  // namespace

int BuildTemplateCodeNames(QVHoleChain* chain, std::vector<std::string>& names) {
    names.clear();
    if (!chain) return 0;
    AQVList<QVHoleChain*> source;
    source.Append(chain);
    WQWhlInfoInterface info(&source);
    AQV_Lin_List holding;
    holding.push(chain);
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        QVPosition point;
        QVVector direction;
        double angle = 0, radiusA = 0, radiusB = 0, length = 0;
        if (!info.GetHoleGeometry(hole, point, direction, angle, radiusA, radiusB, length)) {
            names.clear();
            return 0;
        }
        int* ends = nullptr;
        int endCount = 0;
        // End codes are optional: without them the shape name stands alone. One code gives just
        // the entry sign, two or more give the first as entry and the last as exit, so a cylinder
        // with two codes adds three names.
        const int given = info.GetEndCodes(&holding, hole, &ends, endCount) && ends && endCount > 0;
        if (given) names.emplace_back(EndCodeSign(ends[0]));
        names.emplace_back(TaughtSegmentShape(info, hole, angle, radiusA, radiusB));
        if (given && endCount >= 2) names.emplace_back(EndCodeSign(ends[endCount - 1]));
        // The end code array belongs to this loop and is released per segment; deleting null is
        // harmless when no codes came back.
        delete[] ends;
    }
    return 1;
}

int AppendTemplateFromHoleChain(AQV_Lin_List** holder, const char* name, QVHoleChain* chain, const AQVList<int>& faces,
                                int open) {
    if (!holder || !chain || !ChainCoversExactly(chain, faces)) return 0;
    std::vector<std::string> names;
    if (!BuildTemplateCodeNames(chain, names)) return 0;
    std::vector<const char*> texts;
    // The pointers refer into the strings of names, so names must stay unchanged until the
    // template call has returned.
    for (const std::string& text : names) texts.push_back(text.c_str());
    AQV_Lin_List* made = nullptr;
    if (!*holder) made = *holder = new AQV_Lin_List();
    const int added = aqv_add_compound_hole_template(holder, name, texts.data(), static_cast<int>(texts.size()),
                                                     nullptr, nullptr, open);
    // Just a list made by this call is taken back on failure; a list the caller already had stays
    // in place.
    if (!added && made) {
        delete made;
        *holder = nullptr;
    }
    return added ? 1 : 0;
}

int CreateCompoundHoleTemplateFromFaces(AQV_Lin_List** holder, const char* name, const AQVList<int>& faces, int open) {
    if (!holder) return 0;
    AQVList<QVRegion*> regions;
    // The regions serve only to count connected patches, so they are released at once. Two
    // separate patches are refused before any hole recognition runs.
    GroupFacesIntoRegions(faces, regions, 1);
    const int regionCount = regions.GetCount();
    DeleteRegionList(regions);
    if (regionCount != 1) return 0;
    HoleChainsOfFaces chains;
    RecognizeHoleChainsOfFaces(faces, chains);
    int result = 0;
    if (chains.Count() == 1) result = AppendTemplateFromHoleChain(holder, name, chains.First(), faces, open);
    return result;
}

HoleChainsOfFaces::~HoleChainsOfFaces() {
    // Chains go before the hole features they were built from.
    aqv_delete_hole_chains(chains);
    aqv_delete_hole_features(holes);
}

void RecognizeHoleChainsOfFaces(const AQVList<int>& faces, HoleChainsOfFaces& out) {
    // A recognition error leaves the chain list unfilled, so a caller sees the failure as a chain
    // count of 0.
    if (aqv_recognize_holes_on_faces(faces, &out.holes, nullptr, nullptr).GetCode() != 0) return;
    (void)aqv_build_hole_chains(&out.holes, &out.chains, nullptr);
}
