// The hole faces that the outer block profile of a turned part leaves out: the holes recognized
// among its faces (partial holes with interactions, holes with protrusions and spherical holes
// included, bosses left out), handed to the axis profile builder through its hole-face hook.
//
// A turning run builds the block profile of the part's faces more than once: for its regions on
// the part, then for each region again on the working copy of the part. The search depends on the
// shape of the body, on the faces asked and on the tolerances alone, not on where the body lies, so
// its answers are kept by the body's shape record with the places of the faces in the body's lists
// and the tolerances, and a later search on a body of the same shape (the body unchanged, or a copy
// of it, moved or not) under the same tolerances takes the answer without recognizing again.
#include "holes/grooves/BlockProfileHoleFaces.h"

#include <deque>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLShapeRevision.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "holes/HoleEntryPoints.h"
#include "holes/HoleRecognizerOptions.h"
#include "millturn/profile/axis/BodyShapeRecord.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "profiles/QVFaceUtil.h"

namespace {

int g_searches = 0;

// The answers kept, newest last; a few, as a run asks about one part and its copies.
constexpr std::size_t kKeptAnswers = 8;

// An answer, kept with the tolerances and switches it was found under (it holds only under them).
struct KeptAnswer {
    std::vector<double> tolerances;
    BodyShapeRecord shape;
    std::vector<int> asked;     // the places of the faces asked in the body's face list
    std::vector<int> excluded;  // the places of the hole faces found, in the order found
};

std::deque<KeptAnswer>& KeptAnswers() {
    static std::deque<KeptAnswer> answers;
    return answers;
}

// The places of the tags in the body's face list; false when one is no face of it.
bool PlacesOf(const AQVList<int>& tags, const std::unordered_map<int, int>& place, std::vector<int>& out) {
    out.clear();
    for (int i = 0; i < tags.GetCount(); ++i) {
        const auto found = place.find(tags[i]);
        if (found == place.end()) return false;
        out.push_back(found->second);
    }
    return true;
}

void SearchHoleFaces(const AQVList<int>& faces, AQVList<int>& excluded) {
    ++g_searches;
    HoleRecognizerOptions options;
    options.SetRecognizeBoss(0);
    options.SetRecognizePartialBoss(0);
    options.SetRecognizePartialHoleWithInteraction(1);
    options.SetRecognizeHoleWithProtrusion(1);
    options.SetRecognizeSphericalHole(1);
    AQVList<QVHoleFeature*> holes;
    const QVOutcome status = aqv_recognize_holes_on_faces(faces, &holes, &options, nullptr);
    if (aqv_status_ok(status)) {
        for (int i = 0; i < holes.GetCount(); ++i) {
            AQVList<int> holeFaces;
            if (holes[i])
                holes[i]->GetAllFaces(holeFaces, 1);
            excluded.AddAllUnique(holeFaces);
        }
    }
    if (holes.GetCount() > 0)
        aqv_delete_hole_features(holes);
}

} // namespace

int FindBlockProfileHoleFaces(const AQVList<int>& faces, AQVList<int>& excluded) {
    BodyShapeRecord shape;
    std::unordered_map<int, int> place;
    std::vector<int> asked;
    const int body = OwningBodyOfFaces(faces);
    bool known = body != 0 && RecordBodyShape(body, shape);
    if (known) {
        for (std::size_t i = 0; i < shape.faces.size(); ++i)
            place.emplace(shape.faces[i], static_cast<int>(i));
        known = PlacesOf(faces, place, asked);
    }
    std::deque<KeptAnswer>& answers = KeptAnswers();
    std::vector<double> tolerances = ModelTolerances();
    for (std::size_t k = 0; known && k < answers.size(); ++k) {
        const KeptAnswer& answer = answers[k];
        if (answer.asked != asked || answer.tolerances != tolerances || !SameShapeMoved(answer.shape, shape))
            continue;
        for (int p : answer.excluded)
            excluded.AddUnique(shape.faces[p]);
        aqv_clear_entity_list_cache();
        return 1;
    }
    // Only the answer of a search that left every shape as it was, and whose hole faces are all of
    // the body, is kept.
    const std::uint64_t before = MDLShapeRevision();
    AQVList<int> found;
    SearchHoleFaces(faces, found);
    std::vector<int> foundPlaces;
    if (known && before != 0 && MDLShapeRevision() == before && PlacesOf(found, place, foundPlaces)) {
        if (answers.size() >= kKeptAnswers)
            answers.pop_front();
        answers.push_back({std::move(tolerances), std::move(shape), std::move(asked), std::move(foundPlaces)});
    }
    excluded.AddAllUnique(found);
    aqv_clear_entity_list_cache();
    return 1;
}

int BlockProfileHoleSearchCount() {
    return g_searches;
}

void ForgetBlockProfileHoleAnswers() {
    KeptAnswers().clear();
}

void InstallBlockProfileHoleFaceFinder() {
    SetBlockProfileHoleFaceFinder(&FindBlockProfileHoleFaces);
}
