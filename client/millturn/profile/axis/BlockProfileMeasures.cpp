/*
 * Keeps the candidates and face spans measured for a body so that a later run on an equal body can
 * reuse them. The constructor either finds a matching kept run or opens a fresh record; if the
 * body cannot be recorded it does neither, and lookups return 0 while the storing calls keep
 * nothing. A fresh record is filled during the run and reaches the shared list through Commit.
 */
#include "millturn/profile/axis/BlockProfileMeasures.h"

#include <deque>
#include <unordered_map>

#include "MIL/para/MDL/MDLReport.h"
#include "millturn/profile/axis/BodyShapeRecord.h"

namespace {

int g_measuredRuns = 0;

// The measures kept, newest last; a few, as a turning run asks about one part and its copies.
constexpr std::size_t kKeptRuns = 4;

struct SpanMeasure {
    int made = 0;
    QVInterval interval;
    double radius = -1.0;
    double slack = 0.0;
};

// Equal to the last digit: the record of a copy of the body in the same place.
bool SameRecord(const BodyShapeRecord& a, const BodyShapeRecord& b) {
    return a.exact == b.exact && a.reals == b.reals && a.points == b.points;
}

}  // namespace

// Faces are stored by their place in the body's face list, because a copy of the body has other
// tags. m_faces turns a place back into a tag of the current body.
struct BlockProfileMeasures::Kept {
    std::vector<double> settings;
    BodyShapeRecord shape;
    std::vector<int> asked;  // the places of the working faces in the body's face list
    int candidatesKnown = 0;
    std::vector<int> candidates;
    std::unordered_map<int, SpanMeasure> spans;  // by the face's place
};

namespace {

std::deque<std::shared_ptr<const BlockProfileMeasures::Kept>>& KeptRuns() {
    static std::deque<std::shared_ptr<const BlockProfileMeasures::Kept>> runs;
    return runs;
}

}  // namespace

BlockProfileMeasures::BlockProfileMeasures(const AQVList<int>& workFaces, const std::vector<double>& settings) {
    const int body = OwningBodyOfFaces(workFaces);
    auto fresh = std::make_unique<Kept>();
    if (body == 0 || !RecordBodyShape(body, fresh->shape)) return;
    m_faces = fresh->shape.faces;
    for (std::size_t i = 0; i < m_faces.size(); ++i) m_places.emplace(m_faces[i], static_cast<int>(i));
    for (int i = 0; i < workFaces.GetCount(); ++i) {
        const int place = PlaceOf(workFaces[i]);
        if (place < 0) return;
        fresh->asked.push_back(place);
    }
    fresh->settings = settings;
    // The working faces are compared in order, so the same faces listed in another order are
    // measured anew.
    for (const auto& kept : KeptRuns()) {
        if (kept->settings == fresh->settings && kept->asked == fresh->asked && SameRecord(kept->shape, fresh->shape)) {
            m_kept = kept;
            return;
        }
    }
    m_fresh = std::move(fresh);
}

BlockProfileMeasures::~BlockProfileMeasures() = default;

int BlockProfileMeasures::PlaceOf(int face) const {
    const auto found = m_places.find(face);
    return found == m_places.end() ? -1 : found->second;
}

int BlockProfileMeasures::KeptCandidates(AQVList<int>& candidates) const {
    if (!m_kept || !m_kept->candidatesKnown) return 0;
    for (const int place : m_kept->candidates) candidates.AddUnique(m_faces[place]);
    return 1;
}

void BlockProfileMeasures::KeepCandidates(const AQVList<int>& candidates) {
    // The run is counted even when no record is open. A candidate from outside the body leaves
    // candidatesKnown at 0, and Commit then discards the run.
    ++g_measuredRuns;
    if (!m_fresh) return;
    m_fresh->candidates.clear();
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const int place = PlaceOf(candidates[i]);
        if (place < 0) return;
        m_fresh->candidates.push_back(place);
    }
    m_fresh->candidatesKnown = 1;
}

int BlockProfileMeasures::KeptFaceSpan(const QVFace& face, int& made, AaqvBpFaceSpan& span) const {
    if (!m_kept) return 0;
    const auto found = m_kept->spans.find(PlaceOf(face.GetTag()));
    if (found == m_kept->spans.end()) return 0;
    // A return of 1 means that the result is known, not that a span exists; `made` tells that.
    // Failed measurements are kept too and need no repeat.
    made = found->second.made;
    span = AaqvBpFaceSpan();
    span.face = face;
    span.interval = found->second.interval;
    span.radius = found->second.radius;
    span.slack = found->second.slack;
    return 1;
}

void BlockProfileMeasures::KeepFaceSpan(const QVFace& face, int made, const AaqvBpFaceSpan& span) {
    if (!m_fresh) return;
    const int place = PlaceOf(face.GetTag());
    if (place < 0) return;
    SpanMeasure& kept = m_fresh->spans[place];
    kept.made = made;
    if (made) {
        kept.interval = span.interval;
        kept.radius = span.radius;
        kept.slack = span.slack;
    }
}

void BlockProfileMeasures::Commit() {
    if (!m_fresh || !m_fresh->candidatesKnown) return;
    auto& runs = KeptRuns();
    // The oldest run makes way for a fifth. An object still using it keeps it alive through its
    // shared pointer. The move empties m_fresh, so a second Commit does nothing.
    if (runs.size() >= kKeptRuns) runs.pop_front();
    runs.push_back(std::shared_ptr<const Kept>(std::move(m_fresh)));
}

int BlockProfileMeasuredRunCount() {
    return g_measuredRuns;
}

void ForgetBlockProfileMeasures() {
    KeptRuns().clear();
}
