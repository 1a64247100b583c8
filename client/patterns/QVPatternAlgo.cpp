/*
 * Finds which of the given features repeat a seed feature along a line, in a grid, on a circle,
 * about a centre or across a plane. Each Recognize runs a fixed chain of steps over a shared list
 * of candidates: measure them, sort them, derive the direction, axis or pitch that was not given,
 * drop those that do not fit, and build the result. A step that returns 0 ends the chain with no
 * pattern. The order matters because later steps read what earlier ones left in the candidates,
 * above all the distance and index fields, whose meaning changes from step to step. Candidates
 * belong to the algorithm until CleanUp, while a result names the traits themselves.
 */
#include "patterns/QVPatternAlgo.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/QVTolerance.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVTransf.h"

namespace {

QVPosition PositionOf(QVPatternInstanceTrait* t) { return QVPosition(t->GetPosition()); }

// A zero vector stands for a direction that was neither given nor found so far.
bool IsZero(const QVVector& v) { return v == QVNullVector; }

// Cuts toward zero, so -2.7 gives -2. Indices are stored as doubles, and this turns whole ones
// back into integers.
int Trunc(double x) { return static_cast<int>(x); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Base
// ---------------------------------------------------------------------------------------------

QVPatternAlgo::QVPatternAlgo(QVInputPatternData* data)
    : m_tolerance(data ? data->GetPitchTolerance() : 0.0), m_data(data) {}

// Empties the lists without deleting the candidates; CleanUp deletes them and has to run before
// this.
QVPatternAlgo::~QVPatternAlgo() {
    m_instances.RemoveAll();
    m_allInstances.RemoveAll();
}

// The offset runs from the seed to the feature, and the distance is its length. If the seed is
// among the features it becomes a candidate at distance 0, which SortInstances takes out. With no
// data or no seed the list stays as it was, and the later steps give up on the empty list.
void QVPatternAlgo::BuildInstances() {
    if (!m_data) return;
    QVPatternInstanceTrait* seed = m_data->GetSeed();
    if (!seed) return;
    const QVPosition s = PositionOf(seed);
    const QVTraitList features = m_data->GetFeatures();
    // Each instance goes on the list CleanUp deletes as soon as it is made, so that a trait whose
    // position cannot be read part-way leaves nothing behind.
    m_allInstances = m_instances;
    for (int i = 0; i < features.GetCount(); ++i) {
        QVPatternInstanceTrait* f = features[i];
        const QVPosition p = PositionOf(f);
        QVPatternInstance* instance = new QVPatternInstance(f, s.distance(p), p - s);
        m_instances.Append(instance);
        m_allInstances.Append(instance);
    }
}

// Puts the nearest candidate first, which the later steps rely on when they take the first one
// that fits. A first candidate at distance 0 is the seed itself and leaves the working list; it
// stays in m_allInstances, so CleanUp still deletes it.
void QVPatternAlgo::SortInstances() {
    if (m_instances.GetCount() == 0) return;
    m_instances.Sort(AscendingBy([](QVPatternInstance* i) { return i->GetDistance(); }));
    const double d = m_instances[0]->GetDistance();
    if (d > -1e-8 && d < 1e-8) m_instances.remove(0);
}

// Moves the candidate back by its offset onto the seed and compares the two there, so a turned
// copy of the seed is judged in its turned state. Without a seed parameter nothing matches.
int QVPatternAlgo::MatchesSeedTranslated(QVPatternInstance* instance) {
    if (!m_seedParameter || !instance || !instance->GetFeature()) return 0;
    double matrix[16];
    TransfToMatrix(GetTranslateTransf(-instance->GetOffset()), matrix);
    return m_seedParameter->Matches(instance->GetFeature()->GetParameter(), matrix);
}

void QVPatternAlgo::SortInstancesByIndex() {
    m_instances.Sort(AscendingBy([](QVPatternInstance* i) { return i->GetIndex(); }));
}

// Deletes through m_allInstances because the steps drop candidates from m_instances without
// deleting them. Both lists end empty, so a second call does nothing.
void QVPatternAlgo::CleanUp() {
    for (int i = 0; i < m_allInstances.GetCount(); ++i) delete m_allInstances[i];
    m_instances.RemoveAll();
    m_allInstances.RemoveAll();
}

// ---------------------------------------------------------------------------------------------
// Linear
// ---------------------------------------------------------------------------------------------

QVLinearPatternAlgo::QVLinearPatternAlgo(QVLinearPatternData* data) : QVPatternAlgo(data) {
    if (!data) return;
    if (QVPatternInstanceTrait* seed = data->GetSeed()) m_seedParameter = seed->GetParameter();
    m_pitch = data->GetPitch();
    const double* a = data->GetAxis();
    m_direction = QVUnitVector(a[0], a[1], a[2]);
    // A count of -1 means as many as are found; AssignIndices replaces it by the real number.
    m_count = data->GetNumberOfFeatures() < -1 ? -1 : data->GetNumberOfFeatures();
    m_bothSides = data->GetBothSides();
    m_renumber = data->GetRenumber();
}

// FindPitch needs the direction and AssignIndices needs both. CreatePattern then walks the
// candidates in index order to find the gaps, so SortByIndex has to be the last step before it.
int QVLinearPatternAlgo::Recognize(QVLinearPattern** out) {
    BuildInstances();
    SortInstances();
    if (!FindDirection() || !FindPitch() || !AssignIndices() || !FilterByParameters() || !SortByIndex()) return 0;
    return CreatePattern(out);
}

int QVLinearPatternAlgo::MatchesSeed(QVPatternInstance* instance) { return MatchesSeedTranslated(instance); }

// The sense counts: a vector pointing the other way does not match, which is why AssignIndices
// tests -v for the backward side.
bool QVLinearPatternAlgo::MatchesDirection(const QVVector& v) const { return m_direction == normalise(v); }

// A given direction wins, then the line from the seed to the end point, then the offset of the
// nearest candidate that equals the seed. In the last case the candidates passed over on the way
// are removed for good and take no part in the numbering.
int QVLinearPatternAlgo::FindDirection() {
    if (!m_data) return 0;
    if (!IsZero(m_direction)) return 1;
    if (m_instances.GetCount() == 0) return 0;
    auto* data = static_cast<QVLinearPatternData*>(m_data);
    QVVector v;
    if (QVPatternInstanceTrait* end = data->GetEndPoint()) {
        QVPatternInstanceTrait* seed = data->GetSeed();
        if (!seed) return 0;
        v = PositionOf(end) - PositionOf(seed);
    } else {
        while (m_instances.GetCount() > 0 && !MatchesSeed(m_instances[0])) m_instances.remove(0);
        if (m_pitch != 0.0) {
            while (m_instances.GetCount() > 0) {
                QVPatternInstance* first = m_instances[0];
                const double d = first->GetDistance();
                // The first condition keeps out candidates closer than one pitch, because a very
                // small distance rounds to step 0 and would pass as a multiple. With pitch 10, a
                // distance of 4 fails, 10 passes by the direct test and 20 by IsMultipleOfPitch.
                const bool fits = d >= m_pitch - QV_RESABS &&
                                  (d <= m_pitch + QV_RESABS || IsMultipleOfPitch(d, m_pitch, m_tolerance));
                if (MatchesSeed(first) && fits) break;
                m_instances.remove(0);
            }
        }
        if (m_instances.GetCount() == 0) return 0;
        v = m_instances[0]->GetOffset();
    }
    m_direction = normalise(v);
    return 1;
}

// Returns 1 even when no pitch was found; m_pitch is then still 0 and AssignIndices ends the
// search.
int QVLinearPatternAlgo::FindPitch() {
    if (m_pitch != 0.0) return 1;
    auto* data = static_cast<QVLinearPatternData*>(m_data);
    // With an end point and a count, the span is divided into equal steps, the count including the
    // seed: an end point at distance 30 and a count of 4 give 30 / 3 = 10. An end point that is
    // not among the candidates leaves d at 0, and so the pitch as well.
    if (data && data->GetEndPoint() && m_count >= 0) {
        double d = 0.0;
        for (int i = 0; i < m_instances.GetCount(); ++i)
            if (m_instances[i]->GetFeature() == data->GetEndPoint()) {
                d = m_instances[i]->GetDistance();
                break;
            }
        m_pitch = m_count >= 2 ? d / (m_count - 1) : 0.0;
        return 1;
    }
    // The list is sorted by distance, so the first candidate lying in the direction itself, not
    // against it, gives the smallest step.
    for (int i = 0; i < m_instances.GetCount(); ++i)
        if (parallel(normalise(m_instances[i]->GetOffset()), m_direction) == 1) {
            m_pitch = m_instances[i]->GetDistance();
            break;
        }
    return 1;
}

// Turns distances into signed step numbers and drops what is off the line or off the pitch. The
// list is still in distance order here, and the cut at the end depends on that.
int QVLinearPatternAlgo::AssignIndices() {
    if (!m_data || m_pitch == 0.0) return 0;
    if (m_count < -1) m_count = -1;
    const bool variable = m_data->IsVariablePitch() != 0;
    for (int i = 0; i < m_instances.GetCount();) {
        QVPatternInstance* inst = m_instances[i];
        const double q = inst->GetDistance() / m_pitch;
        const QVVector v = inst->GetOffset();
        const bool forward = MatchesDirection(v);
        // The backward side is tried when both sides are wanted and the forward test has failed,
        // so a candidate gets one sign.
        const bool backward = m_bothSides && !forward && MatchesDirection(-v);
        bool keep = forward || backward;
        // With variable pitch the index is the unrounded number of steps and no tolerance is
        // applied; it serves for ordering.
        if (variable) {
            if (keep) inst->SetIndex(forward ? q : -q);
        } else {
            const int n = RoundMagnitude(q);
            // The same measure as in IsMultipleOfPitch. With pitch 10, a backward candidate at
            // distance 20.1 has q = 2.01, n = 2 and f = 0.001, and gets index -2 if the tolerance
            // allows it.
            const double f = (q - n) / m_pitch;
            keep = keep && f > -m_tolerance && f < m_tolerance;
            if (keep) inst->SetIndex(forward ? n : -n);
        }
        // Removing an item moves the next one into its place, so i advances only past items that
        // stay.
        if (keep)
            ++i;
        else
            m_instances.remove(i);
    }
    if (m_instances.GetCount() == 0) return 0;
    auto* data = static_cast<QVLinearPatternData*>(m_data);
    // The end point closes the row: if it is third in distance order, m_count becomes 3 and the
    // farther candidates go. An end point that was dropped above, being off the line or the pitch,
    // ends the search.
    if (QVPatternInstanceTrait* end = data->GetEndPoint()) {
        int at = -1;
        for (int i = 0; i < m_instances.GetCount() && at < 0; ++i)
            if (m_instances[i]->GetFeature() == end) at = i;
        if (at < 0) return 0;
        m_count = at + 1;
    } else if (m_count == -1) {
        m_count = m_instances.GetCount();
    }
    // Takes candidates off the far end until m_count are left. A count of 0 leaves none, and the
    // step fails.
    if (m_count >= 0)
        while (m_instances.GetCount() > m_count) m_instances.remove(m_instances.GetCount() - 1);
    return m_instances.GetCount() > 0 ? 1 : 0;
}

// Comes after the numbering, so shapes are compared only for candidates that already lie on the
// line.
int QVLinearPatternAlgo::FilterByParameters() {
    return KeepInstances([this](QVPatternInstance* i) { return MatchesSeed(i); });
}

int QVLinearPatternAlgo::SortByIndex() {
    SortInstancesByIndex();
    return 1;
}

// Renumbers the members from 0 in the order of their first indices, and the lowest becomes the
// seed. Members with indices -1, 0 and 2 turn into 0, 1, null and 3.
void QVLinearPatternAlgo::Renumber(QVPatternInstanceTrait*& seed, QVTraitList& members) {
    if (!seed || members.GetCount() <= 1) return;
    std::vector<QVPatternInstanceTrait*> copy;
    for (int i = 0; i < members.GetCount(); ++i)
        if (members[i]) copy.push_back(members[i]);
    if (copy.empty()) return;
    std::stable_sort(copy.begin(), copy.end(), [](QVPatternInstanceTrait* a, QVPatternInstanceTrait* b) {
        return a->GetFirstIndex() < b->GetFirstIndex();
    });
    // p is the old index expected just before the current item. It grows by one on each pass,
    // whether the pass inserts a null or renumbers a member, so a jump of three steps takes two
    // nulls before the next member meets p + 1.
    double p = copy[0]->GetFirstIndex();
    copy[0]->SetFirstIndex(0);
    for (size_t i = 1; i < copy.size(); ++i) {
        QVPatternInstanceTrait* t = copy[i];
        if (t && t->GetFirstIndex() != p + 1) {
            copy.insert(copy.begin() + static_cast<long>(i), nullptr);
        } else if (t) {
            t->SetFirstIndex(static_cast<double>(i));
        }
        p += 1;
    }
    // The list and the seed are replaced only if the rebuilt row has as many places as the old
    // one, nulls included.
    if (static_cast<int>(copy.size()) != members.GetCount()) return;
    members.RemoveAll();
    for (QVPatternInstanceTrait* t : copy) members.Append(t);
    seed = members[0];
}

int QVLinearPatternAlgo::CreatePattern(QVLinearPattern** out) {
    if (!m_data || m_instances.GetCount() == 0) return 0;
    auto* data = static_cast<QVLinearPatternData*>(m_data);
    // The lowest index, 0 or below; its magnitude is the seed's place in a row that extends to
    // both sides.
    int m = 0;
    if (m_bothSides)
        for (int i = 0; i < m_instances.GetCount(); ++i) m = std::min(m, Trunc(m_instances[i]->GetIndex()));
    QVPatternInstanceTrait* seed = data->GetSeed();
    if (!seed) return 0;

    if (data->IsVariablePitch()) {
        // Runs of equal spacing along the row.
        std::vector<double> spacings;
        // The first spacing is measured from the seed and each later one from the candidate before
        // it: distances 10, 20 and 35 give 10, 10 and 15.
        for (int i = 0; i < m_instances.GetCount(); ++i) {
            const double d = m_instances[i]->GetDistance();
            spacings.push_back(i == 0 ? d : d - m_instances[i - 1]->GetDistance());
        }
        std::vector<std::pair<int, double>> runs;
        for (double s : spacings) {
            // A spacing is compared with the first one of its run, not with its neighbour, so
            // small differences cannot add up unnoticed. The spacings 10, 10 and 15 make the runs
            // (2, 10) and (1, 15), hence two pitch groups.
            if (!runs.empty() && std::fabs(s - runs.back().second) < 0.0001)
                ++runs.back().first;
            else
                runs.emplace_back(1, s);
        }
        const int pitchCount = static_cast<int>(runs.size());
        // Both arrays pass to the result, which frees them because the constructor call below
        // hands it a variable-pitch flag of 1. There is at least one run, since the candidate list
        // was found not empty, so groups[0] exists.
        auto* groups = new QVTraitList[static_cast<size_t>(pitchCount)];
        auto* pitches = new double[static_cast<size_t>(pitchCount)];
        seed->SetFirstIndex(0);
        groups[0].Append(seed);
        int at = 0;
        for (int r = 0; r < pitchCount; ++r) {
            pitches[r] = runs[static_cast<size_t>(r)].second;
            for (int k = 0; k < runs[static_cast<size_t>(r)].first && at < m_instances.GetCount(); ++k, ++at) {
                QVPatternInstance* inst = m_instances[at];
                inst->GetFeature()->SetFirstIndex(inst->GetIndex());
                groups[r].Append(inst->GetFeature());
                // The seed was put at the front of groups[0]. Where the index changes sign between
                // two neighbours, it is taken from there and placed after the current one, so that
                // it stands between the two sides.
                if (m_bothSides && at + 1 < m_instances.GetCount() &&
                    (inst->GetIndex() < 0) != (m_instances[at + 1]->GetIndex() < 0)) {
                    groups[0].remove(0);
                    groups[r].Append(seed);
                }
            }
        }
        if (m_renumber == 1) Renumber(seed, groups[0]);
        *out = new QVLinearPattern(groups, seed, m_direction, 1, pitchCount, pitches, m_instances.GetCount() + 1);
        return 1;
    }

    // Fixed pitch: the member list with a null for each missing step, and the index list beside it.
    std::vector<std::unique_ptr<QVPatternInstance>> temporaries;
    // The helper entries are owned by temporaries and live until the function returns; the index
    // list holds bare pointers to them beside pointers to real candidates.
    auto indexEntry = [&](QVPatternInstanceTrait* f, double index) {
        temporaries.push_back(std::make_unique<QVPatternInstance>(f, 0.0, QVVector()));
        temporaries.back()->SetIndex(index);
        return temporaries.back().get();
    };
    // Markers in the index field for a missing step and for a seed moved into the row. Both are
    // negative, so the loop over both sides tells them from forward steps by sign and from
    // backward members by the value or the null trait.
    constexpr double kMissing = -8999.0;
    constexpr double kSeed = -9999.0;
    QVTraitList members;
    QVInstanceList indices;
    seed->SetFirstIndex(0);
    members.Append(seed);
    indices.Append(indexEntry(seed, 0.0));
    // Counting starts at the lowest index, so with both sides the first candidate has gap 0. With
    // one side it starts at the seed: indices 1, 2 and 5 have gaps 1, 1 and 3, and the last one
    // puts two nulls before it.
    int prev = m;
    for (int i = 0; i < m_instances.GetCount(); ++i) {
        QVPatternInstance* inst = m_instances[i];
        const int gap = Trunc(inst->GetIndex()) - prev;
        // A gap of g steps skips g - 1 places, so a skip limit of 1 lets a gap of 2 pass and ends
        // the row at 3. A negative limit turns the test off.
        if (data->GetMaxSkip() >= 0 && gap > data->GetMaxSkip() + 1) break;
        for (int k = 0; k < gap - 1; ++k) {
            members.Append(nullptr);
            indices.Append(indexEntry(nullptr, kMissing));
        }
        if (inst->GetFeature()) {
            inst->GetFeature()->SetFirstIndex(inst->GetIndex());
            members.Append(inst->GetFeature());
            indices.Append(inst);
            prev = Trunc(inst->GetIndex());
        }
    }
    // Moves the seed from the front to its own step. Indices -2, -1 and 1 first give seed, -2, -1,
    // null, 1, where the null stands for step 0; with k = 2 that null and the leading seed are
    // removed and the seed goes in at 2, giving -2, -1, seed, 1. Place k + 1 must go first, while
    // the leading seed still shifts the positions by one.
    if (m_bothSides && m != 0) {
        const int k = std::abs(m);
        members.remove(k + 1);
        members.remove(0);
        members.InsertAt(seed, k);
        indices.remove(k + 1);
        indices.remove(0);
        indices.InsertAt(indexEntry(seed, kSeed), k);
    }
    // A seed alone is no pattern.
    if (members.GetCount() < 2) return 0;
    // Reorders the members to the seed, then the forward side, then the backward side: -2, -1,
    // seed, 1 becomes seed, 1, -2, -1. Only members is changed; indices keeps the order along the
    // line, which the search for a row without gaps needs below.
    if (m_bothSides) {
        double last = -1;
        for (int i = 0; i < indices.GetCount(); ++i) {
            QVPatternInstance* e = indices[i];
            const double c = e->GetIndex();
            if (c >= 0) {
                last = c;
            } else if (c != kSeed && (last < 1 || e->GetFeature())) {
                QVPatternInstanceTrait* moved = e->GetFeature();
                for (int j = 0; j < members.GetCount(); ++j)
                    if (members[j] == moved) {
                        members.remove(j);
                        break;
                    }
                members.Append(moved);
                last = c;
            }
        }
    }
    int numberOfFeatures = m_instances.GetCount() + 1;
    if (m_renumber == 1) Renumber(seed, members);
    // Without gaps the longest unbroken run along the line is the result, and the first of several
    // equally long ones wins. For A, B, null, C, D, E that is C, D, E, with C as the new seed, so
    // the seed asked for may be missing from the result.
    if (data->AreGapsAllowed() == 0) {
        std::vector<QVPatternInstanceTrait*> run, best;
        for (int i = 0; i < indices.GetCount(); ++i) {
            QVPatternInstance* e = indices[i];
            if (!e->GetFeature()) {
                if (run.size() > best.size()) best = run;
                run.clear();
            } else {
                run.push_back(e->GetFeature());
            }
        }
        // The last run ends with the list and not with a null, so it has to be compared once more
        // here.
        if (run.size() > best.size()) best = run;
        members.RemoveAll();
        for (QVPatternInstanceTrait* t : best) members.Append(t);
        if (!best.empty()) seed = best[0];
        numberOfFeatures = static_cast<int>(best.size());
        // The candidates themselves stay in m_allInstances for CleanUp.
        m_instances.RemoveAll();
    }
    *out = new QVLinearPattern(members, seed, m_pitch, m_direction, numberOfFeatures);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Rectangular
// ---------------------------------------------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979;

double AngleBetween(const QVVector& a, const QVVector& b) {
    double angle = 0.0;
    a.angle(b, angle);
    return angle;
}

}  // namespace

QVRectPatternAlgo::QVRectPatternAlgo(QVRectPatternData* data) : QVPatternAlgo(data) {
    if (!data) return;
    if (QVPatternInstanceTrait* seed = data->GetSeed()) m_seedParameter = seed->GetParameter();
    m_axis1 = QVUnitVector(data->GetAxis(1));
    m_axis2 = QVUnitVector(data->GetAxis(2));
    m_pitches[0] = data->GetPitch(0);
    m_pitches[1] = data->GetPitch(1);
    m_rows = data->GetRows();
    m_columns = data->GetColumns();
    // A corner fixes the grid to the quarter between the seed and itself, so it overrules the
    // request for both sides.
    m_bothSides = data->GetCorner() ? 0 : data->GetBothSides();
}

// The axes must be known before the pitches, and both before ClassifyInstances gives the
// candidates their cells. From that step on, the index of a candidate is its position in m_grid
// and no longer a step number.
int QVRectPatternAlgo::Recognize(QVRectPattern** out) {
    BuildInstances();
    SortInstances();
    if (!FindAxes() || !FindPitches() || !ClassifyInstances() || !FilterByParameters() || !SortByGridPosition())
        return 0;
    return CreatePattern(out);
}

int QVRectPatternAlgo::MatchesSeed(QVPatternInstance* instance) { return MatchesSeedTranslated(instance); }

// Fills in the axes that were not given from the nearest candidates equal to the seed. One axis is
// enough to go on, as a single row is accepted.
int QVRectPatternAlgo::FindAxes() {
    if (!m_data || m_instances.GetCount() == 0) return 0;
    auto* data = static_cast<QVRectPatternData*>(m_data);
    const int skew = data->GetSkewAllowed();
    QVVector diagonal;
    QVPatternInstanceTrait* seed = data->GetSeed();
    if (seed && data->GetCorner()) diagonal = PositionOf(data->GetCorner()) - PositionOf(seed);
    const bool has1 = !IsZero(m_axis1), has2 = !IsZero(m_axis2);
    // Looks for the nearest offset that can serve as the second axis: one at a right angle to the
    // given axis or, when skew is allowed, any that is not parallel to it. Candidates unlike the
    // seed are removed on the way, while equal ones that do not serve are kept for the grid. If
    // none serves, the other axis stays zero.
    auto findOther = [&](const QVUnitVector& given, QVUnitVector& other) {
        for (int i = 0; i < m_instances.GetCount();) {
            QVPatternInstance* inst = m_instances[i];
            if (!MatchesSeed(inst)) {
                m_instances.remove(i);
                continue;
            }
            const QVVector v = inst->GetOffset();
            if (perpendicular(v, given) || (skew && parallel(normalise(v), given) == 0)) {
                other = normalise(v);
                return;
            }
            ++i;
        }
    };
    if (has1 && !has2) {
        findOther(m_axis1, m_axis2);
    } else if (has2 && !has1) {
        findOther(m_axis2, m_axis1);
    } else if (has1 && has2) {
        m_axis1 = normalise(m_axis1);
        m_axis2 = normalise(m_axis2);
    } else {
        const bool corner = data->GetCorner() != nullptr;
        while (m_instances.GetCount() > 0) {
            QVPatternInstance* first = m_instances[0];
            // With a corner, the first axis must make less than a right angle with the diagonal; a
            // candidate pointing away from the corner cannot lead toward it.
            if (MatchesSeed(first) && (!corner || AngleBetween(diagonal, normalise(first->GetOffset())) < kPi / 2)) break;
            m_instances.remove(0);
        }
        if (m_instances.GetCount() == 0) return 0;
        m_axis1 = normalise(m_instances[0]->GetOffset());
        const double a1 = corner ? AngleBetween(diagonal, m_axis1) : 0.0;
        // Starts at 1 because the candidate at 0 gave the first axis.
        for (int i = 1; i < m_instances.GetCount();) {
            QVPatternInstance* inst = m_instances[i];
            if (!MatchesSeed(inst)) {
                m_instances.remove(i);
                continue;
            }
            const QVVector v = inst->GetOffset();
            bool take;
            if (corner) {
                const double a2 = AngleBetween(diagonal, v);
                const double b = AngleBetween(v, m_axis1);
                // The angles add up when the diagonal lies between the two axes. With the diagonal
                // at 30 degrees from the first axis, a candidate at 90 degrees on the same side
                // gives 30 + 60 = 90 and is taken; one at 90 degrees on the other side gives 30 +
                // 120 = 150 and is not.
                take = std::fabs(b - (a1 + a2)) < QV_RESABS && (perpendicular(v, m_axis1) || skew);
            } else {
                take = perpendicular(v, m_axis1) || (skew && parallel(normalise(v), m_axis1) == 0);
            }
            if (take) {
                m_axis2 = normalise(v);
                break;
            }
            ++i;
        }
    }
    return (!IsZero(m_axis1) || !IsZero(m_axis2)) ? 1 : 0;
}

// One given pitch is enough to skip the search, and the other then stays 0, which
// ClassifyInstances reads as a grid without steps along that axis.
int QVRectPatternAlgo::FindPitches() {
    if (m_pitches[0] != 0.0 || m_pitches[1] != 0.0) return 1;
    auto findPitch = [&](const QVUnitVector& axis, double& pitch) {
        for (int i = 0; i < m_instances.GetCount();) {
            QVPatternInstance* inst = m_instances[i];
            if (!MatchesSeed(inst)) {
                m_instances.remove(i);
                continue;
            }
            const int p = parallel(normalise(inst->GetOffset()), axis);
            // The list is in distance order, so the first candidate along the axis gives the
            // smallest step. With both sides wanted, one lying against the axis serves as well,
            // since the distance has no sign.
            if (p == 1 || (m_bothSides && p == -1)) {
                pitch = inst->GetDistance();
                return;
            }
            ++i;
        }
    };
    if (!IsZero(m_axis1)) findPitch(m_axis1, m_pitches[0]);
    if (!IsZero(m_axis2)) findPitch(m_axis2, m_pitches[1]);
    return 1;
}

// Gives each candidate a row and a column, drops those off the grid, then cuts the grid to the
// corner or to the given size. The cells go into m_grid, which is expected to be empty on entry
// because the stored positions count from 0.
int QVRectPatternAlgo::ClassifyInstances() {
    if (!m_data) return 0;
    auto* data = static_cast<QVRectPatternData*>(m_data);
    const double a12 = AngleBetween(m_axis1, m_axis2);
    const QVVector normal = m_axis1 * m_axis2;
    int kept = 0;
    for (int i = 0; i < m_instances.GetCount();) {
        QVPatternInstance* inst = m_instances[i];
        const QVVector v = inst->GetOffset();
        // Tests the height above the plane of the axes. The normal is not scaled to length 1: for
        // axes at 30 degrees its length is 0.5, and so the product is half the height.
        bool keep = std::fabs(v % normal) <= QV_RESABS;
        const double a1 = AngleBetween(v, m_axis1), a2 = AngleBetween(v, m_axis2);
        // Opposite axes have a zero normal, so the plane test lets everything pass; here a
        // candidate must lie along one axis and thereby against the other.
        if (keep && std::fabs(a12 - kPi) < QV_RESABS)
            keep = (std::fabs(a1) < QV_RESABS && std::fabs(a2 - kPi) < QV_RESABS) ||
                   (std::fabs(a2) < QV_RESABS && std::fabs(a1 - kPi) < QV_RESABS);
        // With one side wanted, the offset must lie between the axes. For axes at a right angle,
        // an offset 30 degrees from the first gives 30 + 60 = 90 and stays; one at 120 degrees
        // gives 120 + 30 = 150 and goes.
        if (keep && !m_bothSides) keep = std::fabs(a12 - (a1 + a2)) < QV_RESABS;
        double c[2] = {0.0, 0.0}, q[2] = {0.0, 0.0}, d[2] = {0.0, 0.0};
        if (keep) {
            // Skewed axes need true components, not projections: with axes at 60 degrees, the
            // offset of 10 along each has components 10 and 10, while its projection on either
            // axis is 15. Plain projections serve when a pitch is missing.
            if (m_pitches[0] != 0.0 && m_pitches[1] != 0.0) {
                if (!v.GetComponentsAlongInclinedAxes(m_axis1, m_axis2, c[0], c[1])) keep = false;
            } else {
                c[0] = v % m_axis1;
                c[1] = v % m_axis2;
            }
        }
        for (int k = 0; k < 2 && keep; ++k) {
            const QVUnitVector& other = k == 0 ? m_axis2 : m_axis1;
            if (m_pitches[k] != 0.0) {
                // A component within the tolerance of 0 leaves q and d at 0, which is row or
                // column 0.
                if (std::fabs(c[k]) >= QV_RESABS) {
                    q[k] = c[k] / m_pitches[k];
                    // RoundMagnitude drops the sign, so with both sides the magnitude of q is
                    // compared. With one side a negative q keeps its sign and ends up far from a
                    // whole step: q = -1 gives -2 before the division by the pitch.
                    d[k] = ((m_bothSides ? std::fabs(q[k]) : q[k]) - RoundMagnitude(q[k])) / m_pitches[k];
                }
            } else {
                // No pitch along this axis means a single line of features, so the offset has to
                // run along the other axis.
                const int p = parallel(normalise(v), other);
                keep = p == 1 || (m_bothSides && p == -1);
            }
        }
        keep = keep && d[0] > -m_tolerance && d[0] < m_tolerance && d[1] > -m_tolerance && d[1] < m_tolerance;
        if (!keep) {
            m_instances.remove(i);
            continue;
        }
        // Steps along the first axis are columns and steps along the second are rows, while m_grid
        // stores the row first: q = {2, 1} becomes the cell (1, 2).
        int column = RoundMagnitude(q[0]), row = RoundMagnitude(q[1]);
        if (m_bothSides && q[0] < 0) column = -column;
        if (m_bothSides && q[1] < 0) row = -row;
        // The index is the position of the cell appended on the next line; the two must stay
        // together, as GridOf looks cells up by it.
        inst->SetIndex(kept++);
        m_grid.emplace_back(row, column);
        ++i;
    }
    // The corner's cell sets the size of the grid: a corner at row 2, column 3 gives 3 rows and 4
    // columns. A corner that did not survive the tests above ends the search.
    if (QVPatternInstanceTrait* corner = data->GetCorner()) {
        int at = -1;
        for (int i = 0; i < m_instances.GetCount() && at < 0; ++i)
            if (m_instances[i]->GetFeature() == corner) at = i;
        if (at < 0) return 0;
        const std::pair<int, int> g = GridOf(m_instances[at]);
        m_rows = g.first + 1;
        m_columns = g.second + 1;
    }
    for (int i = 0; i < m_instances.GetCount();) {
        const std::pair<int, int> g = GridOf(m_instances[i]);
        // A negative bound means no limit. With one side a bound of 3 admits 0 to 2. With both
        // sides the grid has to be even about the seed, so 5 admits -2 to 2 and 4 admits only -1
        // to 1.
        auto outside = [&](int value, int bound) {
            return bound >= 0 && (m_bothSides ? 2 * std::abs(value) + 1 > bound : value + 1 > bound);
        };
        if (outside(g.first, m_rows) || outside(g.second, m_columns))
            m_instances.remove(i);
        else
            ++i;
    }
    return m_instances.GetCount() > 0 ? 1 : 0;
}

int QVRectPatternAlgo::FilterByParameters() {
    return KeepInstances([this](QVPatternInstance* i) { return MatchesSeed(i); });
}

// Valid after ClassifyInstances. Cells of candidates dropped later stay in m_grid, so the
// positions of the others do not move.
std::pair<int, int> QVRectPatternAlgo::GridOf(QVPatternInstance* instance) const {
    return m_grid[static_cast<size_t>(instance->GetIndex())];
}

int QVRectPatternAlgo::SortByGridPosition() {
    // The comparator holds the grid it reads, so sorts of several algorithms may nest or overlap.
    const std::vector<std::pair<int, int>>& grid = m_grid;
    // The comparator returns -1 when the item belongs before the pivot. Pairs compare by row first
    // and then by column, which gives the order of reading.
    m_instances.Sort([&grid](QVPatternInstance* pivot, QVPatternInstance* item) {
        const std::pair<int, int>& a = grid[static_cast<size_t>(pivot->GetIndex())];
        const std::pair<int, int>& b = grid[static_cast<size_t>(item->GetIndex())];
        return b < a ? -1 : (a < b ? 1 : 0);
    });
    return 1;
}

// Scans all candidates for the cell; an empty cell sets feature to null and returns 0.
int QVRectPatternAlgo::FindFeatureAt(int row, int column, QVPatternInstanceTrait*& feature) {
    for (int i = 0; i < m_instances.GetCount(); ++i)
        if (GridOf(m_instances[i]) == std::make_pair(row, column)) {
            feature = m_instances[i]->GetFeature();
            return 1;
        }
    feature = nullptr;
    return 0;
}

// Finds the largest square without gaps that starts in the first cell of the grid. In a grid of 3
// rows and 4 columns with a hole at row 3, column 2, the cells from there to the right are
// blanked, the diagonal breaks off at (3, 3), and the side is 2.
QVTraitList QVRectPatternAlgo::ExtractSquare(const QVTraitList& members, int rows, int columns, int& side) {
    std::vector<QVPatternInstanceTrait*> cells;
    for (int i = 0; i < members.GetCount(); ++i) cells.push_back(members[i]);
    cells.resize(static_cast<size_t>(rows * columns), nullptr);
    // Rows and columns count from 1 here, unlike the cells in m_grid.
    auto at = [&](int r, int c) -> QVPatternInstanceTrait*& { return cells[static_cast<size_t>((r - 1) * columns + c - 1)]; };
    // The holes are read from this copy, so cells blanked in the loop do not start blanking of
    // their own.
    std::vector<QVPatternInstanceTrait*> original = cells;
    // Each hole blanks all cells to its right and below it, itself included. A cell (i, i) that
    // survives therefore has no hole in rows and columns 1 to i, and the walk down the diagonal
    // needs no further test of the square.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            if (!original[static_cast<size_t>((r - 1) * columns + c - 1)])
                for (int r2 = r; r2 <= rows; ++r2)
                    for (int c2 = c; c2 <= columns; ++c2) at(r2, c2) = nullptr;
    side = 1;
    for (int i = 1; i <= std::min(rows, columns); ++i) {
        if (!at(i, i)) {
            side = i - 1;
            break;
        }
        // The diagonal ends at the last row or column, whichever comes first.
        if (i == rows || i == columns) {
            side = i;
            break;
        }
    }
    QVTraitList square;
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c) square.Append(at(r, c));
    return square;
}

int QVRectPatternAlgo::CreatePattern(QVRectPattern** out) {
    if (!m_data || m_instances.GetCount() == 0) return 0;
    QVPatternInstanceTrait* seed = m_data->GetSeed();
    if (!seed) return 0;
    // The maxima count rows and columns from the seed's, while the minima are signed indices:
    // columns -2 to 1 give minCol = -2 and maxCol = 2, which makes 4 columns.
    int maxRow = 0, maxCol = 0, minRow = 0, minCol = 0;
    for (int i = 0; i < m_instances.GetCount(); ++i) {
        const std::pair<int, int> g = GridOf(m_instances[i]);
        maxRow = std::max(maxRow, g.first + 1);
        maxCol = std::max(maxCol, g.second + 1);
        if (m_bothSides) {
            minRow = std::min(minRow, g.first);
            minCol = std::min(minCol, g.second);
        }
    }
    maxRow = std::max(maxRow, 1);
    maxCol = std::max(maxCol, 1);
    // A size of -1 means that it was not given, and the extent of the candidates decides.
    if (m_rows == -1) m_rows = m_bothSides ? std::abs(minRow) + maxRow : maxRow;
    if (m_columns == -1) m_columns = m_bothSides ? std::abs(minCol) + maxCol : maxCol;
    if (m_rows <= 0 || m_columns <= 0) return 0;

    // The grid row by row from (minRow, minCol), the seed in the cell (0, 0), null where no member is.
    std::vector<QVPatternInstanceTrait*> cells(static_cast<size_t>(m_rows * m_columns), nullptr);
    // Shifts the signed cell so that (minRow, minCol) comes first, and returns null for a cell
    // outside the grid so that callers can skip it.
    auto cell = [&](int r, int c) -> QVPatternInstanceTrait** {
        const int rr = r - minRow, cc = c - minCol;
        if (rr < 0 || cc < 0 || rr >= m_rows || cc >= m_columns) return nullptr;
        return &cells[static_cast<size_t>(rr * m_columns + cc)];
    };
    seed->SetFirstIndex(0);
    seed->SetSecondIndex(0);
    // The seed is placed before the candidates, and the loop below leaves filled cells alone, so
    // no candidate can take its cell; of two candidates in one cell the first stays.
    if (QVPatternInstanceTrait** s = cell(0, 0)) *s = seed;
    int instancesPlaced = 0;
    for (int i = 0; i < m_instances.GetCount(); ++i) {
        QVPatternInstance* inst = m_instances[i];
        const std::pair<int, int> g = GridOf(inst);
        QVPatternInstanceTrait** place = cell(g.first, g.second);
        if (!inst->GetFeature() || !place || *place) continue;
        inst->GetFeature()->SetFirstIndex(g.first);
        inst->GetFeature()->SetSecondIndex(g.second);
        *place = inst->GetFeature();
        ++instancesPlaced;
    }
    QVTraitList members;
    for (QVPatternInstanceTrait* t : cells) members.Append(t);
    const QVVector a1 = m_axis1, a2 = m_axis2;
    // One cell belongs to the seed, so more cells than instancesPlaced + 1 means there are holes.
    // Without gaps allowed, the result shrinks to a full square of at least 2 by 2, or there is
    // none.
    if (m_data->AreGapsAllowed() == 0 && members.GetCount() > instancesPlaced + 1) {
        int side = 0;
        const QVTraitList square = ExtractSquare(members, m_rows, m_columns, side);
        if (side > 1 && square.GetCount() == side * side) {
            *out = new QVRectPattern(square, seed, m_pitches, a1, a2, side, side, side * side);
            return 1;
        }
        return 0;
    }
    // A single row has no step between rows and a single column none between columns, so those
    // pitches are cleared.
    if (m_rows < 2) m_pitches[1] = 0.0;
    if (m_columns < 2) m_pitches[0] = 0.0;
    if (members.GetCount() != m_rows * m_columns) return 0;
    // The rows that hold members; with members on both sides an empty row ends the grid.
    QVTraitList collected;
    int count = 0, rows = 0;
    for (int r = 0; r < m_rows; ++r) {
        int inRow = 0;
        for (int c = 0; c < m_columns; ++c)
            if (members[r * m_columns + c]) ++inRow;
        // With one side, an empty row is kept as a row of nulls, so that the rows after it hold
        // their place.
        if (m_bothSides && inRow == 0) break;
        for (int c = 0; c < m_columns; ++c) collected.Append(members[r * m_columns + c]);
        count += inRow;
        ++rows;
    }
    *out = new QVRectPattern(collected, seed, m_pitches, a1, a2, rows, m_columns, count);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Circular
// ---------------------------------------------------------------------------------------------

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979;

}  // namespace

// A given centre and axis spare the circle fit; the radius then comes from the seed, and without a
// seed the centre does not count as given. Variable pitch switches both sides off.
QVCircPatternAlgo::QVCircPatternAlgo(QVCircPatternData* data) : QVPatternAlgo(data) {
    if (!data) return;
    QVPatternInstanceTrait* seed = data->GetSeed();
    if (seed) m_seedParameter = seed->GetParameter();
    m_pitch = data->GetPitch();
    const double* a = data->GetAxis();
    m_axis = QVUnitVector(a[0], a[1], a[2]);
    m_bothSides = data->IsVariablePitch() ? 0 : data->GetBothSides();
    if (data->GetCentreGiven() == 1) {
        double c[3], ax[3];
        data->GetCentreAndAxis(c, ax);
        m_centre = QVPosition(c);
        m_axis = QVUnitVector(ax[0], ax[1], ax[2]);
        if (seed) {
            // Runs from the centre to the seed. Adding a candidate's offset to it gives the vector
            // from the centre to that candidate, which the later steps use instead of reading
            // positions again.
            m_radiusVector = PositionOf(seed) - m_centre;
            m_radius = m_radiusVector.len();
            m_centreGiven = 1;
        }
    }
}

// The candidates of the second circle are copies of their own that CleanUp does not know, so they
// are deleted here.
QVCircPatternAlgo::~QVCircPatternAlgo() {
    if (m_hasSecondCircle)
        for (int i = 0; i < m_secondInstances.GetCount(); ++i) delete m_secondInstances[i];
    m_secondInstances.RemoveAll();
}

// FindCircle must come before SortInstances: it compares distances from the seed, and
// SortInstances overwrites them with angles about the centre that FindCircle found.
int QVCircPatternAlgo::Recognize(QVCircPattern** out) {
    BuildInstances();
    if (!FindCircle()) return 0;
    SortInstances();
    if (!FindPitch() || !AssignIndices() || !FilterByParameters() || !SortByIndex()) return 0;
    if (m_hasSecondCircle) {
        SortSecondInstances();
        if (!FindSecondPitch()) m_secondCircleValid = 0;
        if (!AssignSecondIndices()) m_secondCircleValid = 0;
        if (!FilterSecondByParameters()) m_secondCircleValid = 0;
        if (!SortSecondByIndex()) m_secondCircleValid = 0;
    }
    // The second circle is chosen only if all its steps succeeded and it holds more candidates.
    // Without a second circle its list is empty, so the first is used.
    if (m_secondCircleValid == 0 || m_instances.GetCount() >= m_secondInstances.GetCount()) return CreatePattern(out);
    return CreateSecondPattern(out);
}

int QVCircPatternAlgo::FindCircle() {
    if (!m_data || m_instances.GetCount() == 0) return 0;
    // Calls the base version by name, because the override of this class would store angles, for
    // which there is no centre yet.
    QVPatternAlgo::SortInstances();
    auto* data = static_cast<QVCircPatternData*>(m_data);
    QVPatternInstanceTrait* seed = data->GetSeed();
    if (!seed) return 0;
    const QVPosition p0 = PositionOf(seed);
    if (m_centreGiven == 1) return 1;
    const int n = m_instances.GetCount();
    // Two points do not fix a plane, so the axis must have been given. The seed and the single
    // candidate are taken as opposite ends of a diameter: 10 apart, they give radius 5 and the
    // centre halfway.
    if (n == 1) {
        if (IsZero(m_axis)) return 0;
        QVPatternInstance* c = m_instances[0];
        m_radius = c->GetDistance() / 2.0;
        const QVPosition q = PositionOf(c->GetFeature());
        m_centre = QVPosition((p0.x() + q.x()) / 2, (p0.y() + q.y()) / 2, (p0.z() + q.z()) / 2);
        m_radiusVector = p0 - m_centre;
        return 1;
    }
    QVPatternInstanceTrait* a = nullptr;
    QVPatternInstanceTrait* b = nullptr;
    QVPatternInstanceTrait* refs[2] = {data->GetReferenceFeature(0), data->GetReferenceFeature(1)};
    // A circle needs three different points, so a reference feature at the seed's position or at
    // that of the other reference is ignored.
    if (refs[0] && PositionOf(refs[0]) == p0) refs[0] = nullptr;
    if (refs[1] && (PositionOf(refs[1]) == p0 || (refs[0] && PositionOf(refs[1]) == PositionOf(refs[0]))))
        refs[1] = nullptr;
    // Moves a lone reference into the first slot, so that two cases remain below.
    if (!refs[0] && refs[1]) std::swap(refs[0], refs[1]);
    QVPatternInstanceTrait* a2 = nullptr;
    QVPatternInstanceTrait* b2 = nullptr;
    if (refs[0] && refs[1]) {
        a = refs[0];
        b = refs[1];
    } else if (refs[0]) {
        a = refs[0];
        int at = -1;
        for (int i = 0; i < n && at < 0; ++i)
            if (m_instances[i]->GetFeature() == a) at = i;
        if (at < 0) return 0;
        // Looks for a partner at the same distance from the seed, since the two neighbours of the
        // seed on an evenly divided circle are equally far from it. In the sorted list such a
        // partner stands right beside the reference; failing that, the nearest other candidate is
        // taken.
        const double d = m_instances[at]->GetDistance();
        if (at > 0 && std::fabs(m_instances[at - 1]->GetDistance() - d) < QV_RESABS)
            b = m_instances[at - 1]->GetFeature();
        else if (at + 1 < n && std::fabs(m_instances[at + 1]->GetDistance() - d) < QV_RESABS)
            b = m_instances[at + 1]->GetFeature();
        else
            b = m_instances[at == 0 ? 1 : 0]->GetFeature();
    } else {
        for (int i = 0; i + 1 < n && !a; ++i) {
            QVPatternInstance* u = m_instances[i];
            QVPatternInstance* v = m_instances[i + 1];
            // Two candidates equally far from the seed but in different directions are likely its
            // neighbours on the circle. Opposite directions would put all three points on one
            // line, where no circle passes through them.
            if (std::fabs(u->GetDistance() - v->GetDistance()) < QV_RESABS &&
                parallel(normalise(u->GetOffset()), normalise(v->GetOffset())) == 0) {
                a = u->GetFeature();
                b = v->GetFeature();
                // A pair found farther down the list means that nearer candidates were passed
                // over. The nearest two may belong to another circle through the seed, which is
                // tried beside the first, with the given pitch if there is one.
                if (i > 0) {
                    m_hasSecondCircle = 1;
                    if (m_secondPitch <= 0 && m_pitch > 0) m_secondPitch = m_pitch;
                    a2 = m_instances[0]->GetFeature();
                    b2 = m_instances[1]->GetFeature();
                }
            }
        }
        if (!a) {
            a = m_instances[0]->GetFeature();
            b = m_instances[1]->GetFeature();
        }
    }
    if (m_hasSecondCircle) {
        const QVPosition pts[3] = {p0, PositionOf(a2), PositionOf(b2)};
        if (FitCircleToPoints(pts, 3, m_secondCentre, m_secondRadiusVector, m_axis))
            m_secondRadius = m_secondRadiusVector.len();
        // The second circle works on copies because the distance field will hold an angle about
        // its own centre, and one object cannot hold both.
        for (int i = 0; i < n; ++i) m_secondInstances.Append(new QVPatternInstance(*m_instances[i]));
    }
    // The main circle is fitted last. Both fits are handed the same m_axis, and the steps that
    // follow read it for the main circle.
    const QVPosition pts[3] = {p0, PositionOf(a), PositionOf(b)};
    if (!FitCircleToPoints(pts, 3, m_centre, m_radiusVector, m_axis)) return 0;
    m_radius = m_radiusVector.len();
    return 1;
}

// Sorts nothing itself: it replaces each distance by the angle from the seed to the candidate
// about m_axis, and the callers sort by that.
void QVCircPatternAlgo::AngleSort(QVInstanceList& list, const QVVector& radiusVector, bool dotTest) {
    for (int i = 0; i < list.GetCount(); ++i) {
        QVPatternInstance* inst = list[i];
        const QVVector w = radiusVector + inst->GetOffset();
        double a = AngleBetween(normalise(radiusVector), normalise(w));
        const QVUnitVector n = normalise(radiusVector * w);
        const int p = parallel(n, m_axis);
        // The angle between two vectors does not tell the way round. If the cross product points
        // against the axis, the candidate lies beyond half a turn: 270 degrees first reads as 90
        // and becomes 360 - 90. The dot product test also takes normals that are nearly opposite
        // but that parallel() did not accept.
        if (p == -1 || (dotTest && p == 0 && std::fabs(n % m_axis + 1.0) < QV_RESABS)) a = kTwoPi - a;
        inst->SetDistance(a);
    }
}

void QVCircPatternAlgo::SortInstances() {
    AngleSort(m_instances, m_radiusVector, true);
    QVPatternAlgo::SortInstances();
    const int n = m_instances.GetCount();
    // If the circle was fitted, its axis may point either way, and the way round with the shorter
    // first step is used. Angles of 270, 300 and 330 degrees have a first step of 270 but only 30
    // from the last back to the seed, so the axis is turned and they become 30, 60 and 90.
    if (m_centreGiven != 1 && n > 0 && m_instances[0]->GetDistance() > kTwoPi - m_instances[n - 1]->GetDistance()) {
        m_axis = -m_axis;
        for (int i = 0; i < n; ++i) m_instances[i]->SetDistance(kTwoPi - m_instances[i]->GetDistance());
        // Taking the angles from a full turn reverses their order, so the list is sorted again.
        m_instances.Sort(AscendingBy([](QVPatternInstance* i) { return i->GetDistance(); }));
    }
}

// Turns the candidate back by its own angle onto the seed and compares there, so members are
// expected to be turned with the circle. The distance field must already hold the angle.
int QVCircPatternAlgo::MatchesAbout(QVPatternInstance* instance, const QVPosition& centre) {
    if (!m_seedParameter || !instance || !instance->GetFeature()) return 0;
    double matrix[16];
    TransfToMatrix(GetRotateTransf(-instance->GetDistance(), centre, m_axis), matrix);
    return m_seedParameter->Matches(instance->GetFeature()->GetParameter(), matrix);
}

int QVCircPatternAlgo::MatchesSeed(QVPatternInstance* instance) { return MatchesAbout(instance, m_centre); }

int QVCircPatternAlgo::MatchesSeedOnSecondCircle(QVPatternInstance* instance) {
    return MatchesAbout(instance, m_secondCentre);
}

// The nearest candidate by angle that lies on the circle and equals the seed sets the step, in
// radians. Those before it are removed and cannot become members.
int QVCircPatternAlgo::FindPitch() {
    if (m_pitch > 0) return 1;
    while (m_instances.GetCount() > 0) {
        QVPatternInstance* first = m_instances[0];
        const double w = (m_radiusVector + first->GetOffset()).len();
        if (std::fabs(w - m_radius) <= QV_RESABS && MatchesSeed(first)) break;
        m_instances.remove(0);
    }
    if (m_instances.GetCount() == 0) return 0;
    m_pitch = m_instances[0]->GetDistance();
    return 1;
}

// Numbers the candidates of either circle and drops those off the radius or off the pitch. A pitch
// near 0 fails at once, since the angles are divided by it.
int QVCircPatternAlgo::AssignIndicesOn(QVInstanceList& list, const QVVector& radiusVector, double radius, double pitch,
                                       bool owned) {
    if (std::fabs(pitch) < QV_RESABS) return 0;
    for (int i = 0; i < list.GetCount();) {
        QVPatternInstance* inst = list[i];
        // For the second circle the list is the only owner, so a dropped copy is deleted;
        // candidates of the main circle are left for CleanUp. Every drop is followed by continue
        // without advancing i, as the next item has moved up.
        auto drop = [&]() {
            list.remove(i);
            if (owned) delete inst;
        };
        const QVVector w = radiusVector + inst->GetOffset();
        if (w.len() > radius + QV_RESABS || w.len() < radius - QV_RESABS) {
            drop();
            continue;
        }
        double theta = AngleBetween(w, radiusVector);
        int s = 1;
        double q, f;
        // With both sides the shorter way round is tried first and the longer way if that is off
        // the pitch. At a pitch of 100 degrees, a candidate at 200 reads as 160, or 1.6 steps; the
        // other way gives 200, exactly 2 steps, and s = -1.
        if (m_bothSides) {
            q = theta / pitch;
            f = q - RoundMagnitude(q);
            if (!(f / pitch > -m_tolerance && f / pitch < m_tolerance)) {
                s = -1;
                theta = kTwoPi - theta;
                q = theta / pitch;
                f = q - RoundMagnitude(q);
            }
        } else {
            q = inst->GetDistance() / pitch;
            f = q - RoundMagnitude(q);
        }
        double index;
        if (m_data->IsVariablePitch()) {
            index = q;
        } else {
            if (!(f / pitch > -m_tolerance && f / pitch < m_tolerance)) {
                drop();
                continue;
            }
            if (m_bothSides) {
                // The factors are in the opposite order from AngleSort, so a candidate reached by
                // a positive turn about the axis gets a negative index: at a pitch of 60 degrees,
                // one at 60 gets -1 and one at 300 gets 1.
                const QVUnitVector n = normalise(w * radiusVector);
                index = (parallel(m_axis, n) == -1 ? -RoundMagnitude(q) : RoundMagnitude(q)) * s;
            } else {
                index = RoundMagnitude(q);
            }
        }
        inst->SetIndex(index);
        ++i;
    }
    return list.GetCount() > 0 ? 1 : 0;
}

int QVCircPatternAlgo::AssignIndices() { return AssignIndicesOn(m_instances, m_radiusVector, m_radius, m_pitch, false); }

int QVCircPatternAlgo::FilterByParameters() {
    return KeepInstances([this](QVPatternInstance* i) { return MatchesSeed(i); });
}

int QVCircPatternAlgo::SortByIndex() {
    SortInstancesByIndex();
    return 1;
}

// Serves both circles: the list must be sorted by index and hold angles in the distance field.
// Variable pitch gives groups of equal steps, fixed pitch one list with a null for each missing
// place.
int QVCircPatternAlgo::BuildPattern(QVInstanceList& list, const QVPosition& centre, double radius, double pitch,
                                    bool withRenumber, QVCircPattern** out) {
    if (!m_data || list.GetCount() == 0) return 0;
    auto* data = static_cast<QVCircPatternData*>(m_data);
    QVPatternInstanceTrait* seed = data->GetSeed();
    const double c[3] = {centre.x(), centre.y(), centre.z()};
    if (data->IsVariablePitch()) {
        std::vector<std::pair<int, double>> runs;
        for (int i = 0; i < list.GetCount(); ++i) {
            // The first step is the angle from the seed, the others the angles between neighbours:
            // 30, 60 and 105 degrees give steps 30, 30 and 45, and so two groups.
            const double step = i == 0 ? list[0]->GetDistance() : list[i]->GetDistance() - list[i - 1]->GetDistance();
            if (!runs.empty() && std::fabs(step - runs.back().second) < 1e-4)
                ++runs.back().first;
            else
                runs.emplace_back(1, step);
        }
        const int count = static_cast<int>(runs.size());
        // Both arrays pass into the ownership of the result. The seed counts with the first group.
        auto* groups = new QVTraitList[static_cast<size_t>(count)];
        auto* pitches = new double[static_cast<size_t>(count)];
        groups[0].Append(seed);
        int at = 0;
        for (int r = 0; r < count; ++r) {
            pitches[r] = runs[static_cast<size_t>(r)].second;
            for (int k = 0; k < runs[static_cast<size_t>(r)].first && at < list.GetCount(); ++k)
                groups[r].Append(list[at++]->GetFeature());
        }
        *out = new QVCircPattern(groups, seed, c, radius, m_axis, 1, count, pitches, list.GetCount() + 1);
        return 1;
    }
    std::vector<std::unique_ptr<QVPatternInstance>> temporaries;
    // Makes a place that owns no trait, for the seed or for a gap; temporaries keeps it alive
    // until the function returns. places and members are changed side by side, so that one
    // position means the same step in both.
    auto place = [&](QVPatternInstanceTrait* f) {
        temporaries.push_back(std::make_unique<QVPatternInstance>(f, 0.0, QVVector()));
        return temporaries.back().get();
    };
    QVTraitList members;
    QVInstanceList places;
    members.Append(seed);
    places.Append(place(seed));
    int prev = 0;
    const int m = data->GetMaxSkip();
    for (int i = 0; i < list.GetCount(); ++i) {
        QVPatternInstance* inst = list[i];
        const int gap = Trunc(inst->GetIndex() - prev);
        // Skipping m places in a row is still allowed, so the gap may be m + 1 steps.
        if (m >= 0 && gap > m + 1) break;
        for (int k = 0; k < gap - 1; ++k) {
            members.Append(nullptr);
            places.Append(place(nullptr));
        }
        members.Append(inst->GetFeature());
        places.Append(inst);
        prev = Trunc(inst->GetIndex());
    }
    if (m_bothSides) {
        // The seed moves to its own place among the counterclockwise members. A first index that is
        // not negative leaves the seed first.
        const int k = std::abs(Trunc(list[0]->GetIndex()));
        if (list[0]->GetIndex() < 0 && k < members.GetCount()) {
            QVPatternInstance* seedPlace = places[0];
            // The list was filled with the seed in front, so the null for step 0 stands at k + 1.
            // It goes first, then the leading seed, and the seed takes place k: seed, -2, -1,
            // null, 1 becomes -2, -1, seed, 1.
            if (k + 1 < members.GetCount()) {
                members.remove(k + 1);
                places.remove(k + 1);
            }
            members.remove(0);
            places.remove(0);
            members.InsertAt(seed, k);
            places.InsertAt(seedPlace, k);
        }
    }
    // The angle left between the last member and the first, going on round the circle.
    const double rest = m_bothSides ? kTwoPi - (members.GetCount() - 1) * pitch
                                    : kTwoPi - list[list.GetCount() - 1]->GetDistance();
    // The steps needed to close the circle, of which g - 1 are empty places. With a pitch of 60
    // degrees and the last member at 180, the rest is 180 and g = 3, so two nulls complete the six
    // places; a full circle gives g = 1 and adds nothing. A rest wider than the skip limit is left
    // open.
    const int g = RoundMagnitude(rest / pitch);
    if (g <= m + 1 || m == -1)
        for (int k = 0; k < g - 1; ++k) {
            members.Append(nullptr);
            places.Append(place(nullptr));
        }
    QVTraitList result = members;
    QVPatternInstanceTrait* resultSeed = seed;
    // Renumbering starts the list at the first place that holds a trait, and that trait becomes
    // the seed of the result.
    if (withRenumber && data->GetRenumber()) {
        result.RemoveAll();
        bool started = false;
        for (int i = 0; i < places.GetCount(); ++i) {
            QVPatternInstanceTrait* f = places[i]->GetFeature();
            if (!started && !f) continue;
            started = true;
            result.Append(f);
        }
        if (result.GetCount() > 0) resultSeed = result[0];
        for (int i = 1; i < result.GetCount() && resultSeed; ++i) {
            if (!result[i]) continue;
            const QVUnitVector a = normalise(PositionOf(resultSeed) - centre);
            const QVUnitVector b = normalise(PositionOf(result[i]) - centre);
            const QVVector n = normalise(a * b);
            // Makes the axis agree with the way from the new seed to the next member present. A
            // normal of length 0 means that the two lie on one line through the centre and tell no
            // direction, so the axis is left as it is.
            if (!(n.len() > -1e-8 && n.len() < 1e-8) && std::fabs(m_axis % n + 1.0) < 1e-8) m_axis = -m_axis;
            break;
        }
    }
    *out = new QVCircPattern(result, resultSeed, c, radius, pitch, m_axis, list.GetCount() + 1);
    return 1;
}

int QVCircPatternAlgo::CreatePattern(QVCircPattern** out) {
    return BuildPattern(m_instances, m_centre, m_radius, m_pitch, true, out);
}

// The counterpart of SortInstances for the second circle. A copy at angle 0 is deleted as well as
// removed, because no other list holds it.
int QVCircPatternAlgo::SortSecondInstances() {
    AngleSort(m_secondInstances, m_secondRadiusVector, false);
    m_secondInstances.Sort(AscendingBy([](QVPatternInstance* i) { return i->GetDistance(); }));
    if (m_secondInstances.GetCount() > 0) {
        const double d = m_secondInstances[0]->GetDistance();
        if (d > -QV_RESABS && d < QV_RESABS) {
            delete m_secondInstances[0];
            m_secondInstances.remove(0);
        }
    }
    const int n = m_secondInstances.GetCount();
    if (n > 0 && m_secondInstances[0]->GetDistance() > kTwoPi - m_secondInstances[n - 1]->GetDistance()) {
        m_axis = -m_axis;
        for (int i = 0; i < n; ++i) m_secondInstances[i]->SetDistance(kTwoPi - m_secondInstances[i]->GetDistance());
        m_secondInstances.Sort(AscendingBy([](QVPatternInstance* i) { return i->GetDistance(); }));
    }
    return 1;
}

// Works as FindPitch does, but on the copies, so each candidate passed over is deleted. If none is
// left, Recognize marks the second circle as not valid.
int QVCircPatternAlgo::FindSecondPitch() {
    if (m_secondPitch > 0) return 1;
    while (m_secondInstances.GetCount() > 0) {
        QVPatternInstance* first = m_secondInstances[0];
        const double d = m_secondCentre.distance(PositionOf(first->GetFeature()));
        if (std::fabs(d - m_secondRadius) < QV_RESABS && MatchesSeedOnSecondCircle(first)) {
            m_secondPitch = first->GetDistance();
            return 1;
        }
        delete first;
        m_secondInstances.remove(0);
    }
    return 0;
}

int QVCircPatternAlgo::AssignSecondIndices() {
    return AssignIndicesOn(m_secondInstances, m_secondRadiusVector, m_secondRadius, m_secondPitch, true);
}

// Written out instead of using KeepInstances because the copies that fail must be deleted here.
int QVCircPatternAlgo::FilterSecondByParameters() {
    for (int i = 0; i < m_secondInstances.GetCount();) {
        QVPatternInstance* inst = m_secondInstances[i];
        if (MatchesSeedOnSecondCircle(inst)) {
            ++i;
        } else {
            delete inst;
            m_secondInstances.remove(i);
        }
    }
    return m_secondInstances.GetCount() > 0 ? 1 : 0;
}

int QVCircPatternAlgo::SortSecondByIndex() {
    m_secondInstances.Sort(AscendingBy([](QVPatternInstance* i) { return i->GetIndex(); }));
    return 1;
}

int QVCircPatternAlgo::CreateSecondPattern(QVCircPattern** out) {
    if (!m_data || m_secondInstances.GetCount() == 0) return 0;
    // A single candidate always lies on some circle with the seed, so it is accepted only when
    // exactly two features were given.
    if (m_secondInstances.GetCount() == 1 && m_data->GetFeatures().GetCount() != 2) return 0;
    // Renumbering is switched off for the second circle, so the seed asked for stays the seed of
    // the result.
    return BuildPattern(m_secondInstances, m_secondCentre, m_secondRadius, m_secondPitch, false, out);
}

// ---------------------------------------------------------------------------------------------
// Polar
// ---------------------------------------------------------------------------------------------

QVPolarPatternAlgo::QVPolarPatternAlgo(QVPolarPatternData* data) : QVPatternAlgo(data) {
    if (!data) return;
    if (QVPatternInstanceTrait* seed = data->GetSeed()) m_seedParameter = seed->GetParameter();
    m_referenceDirection = normalise(QVVector(data->GetReferenceDirection()));
    m_centre = QVPosition(data->GetCentre());
    m_numberOfFeatures = data->GetNumberOfFeatures();
}

// FitFrame reads the candidates in order of distance from the seed, so it follows SortInstances;
// the angles that SortByAngle compares exist only once it has set the centre and the reference
// direction.
int QVPolarPatternAlgo::Recognize(QVPolarPattern** out) {
    BuildInstances();
    SortInstances();
    if (!FitFrame() || !FilterMatching() || !SortByAngle()) return 0;
    return CreatePattern(out);
}

// Compares after a plain shift, not a turn about the centre as in the circular search: polar
// members keep the orientation of the seed.
int QVPolarPatternAlgo::MatchesSeed(QVPatternInstance* instance) { return MatchesSeedTranslated(instance); }

int QVPolarPatternAlgo::FilterMatching() {
    return KeepInstances([this](QVPatternInstance* i) { return MatchesSeed(i); });
}

// Sets the centre, the reference direction and, where a circle fits, the normal that tells which
// way angles run. A frame that was given is kept, except that a missing direction is taken from
// the seed toward the centre.
int QVPolarPatternAlgo::FitFrame() {
    auto* data = static_cast<QVPolarPatternData*>(m_data);
    QVPatternInstanceTrait* seed = data ? data->GetSeed() : nullptr;
    if (!seed) return 0;
    const QVPosition s = PositionOf(seed);
    if (!data->GetFrameGiven()) {
        const int n = m_instances.GetCount();
        int i = -1;
        // Looks for neighbours in the sorted list that are equally far from the seed in different
        // directions, as for the circular search; failing that, the two nearest candidates are
        // used.
        for (int k = 0; k + 1 < n && i < 0; ++k)
            if (std::fabs(m_instances[k]->GetDistance() - m_instances[k + 1]->GetDistance()) < QV_RESABS &&
                parallel(m_instances[k]->GetOffset(), m_instances[k + 1]->GetOffset()) == 0)
                i = k;
        if (i < 0) {
            if (n < 2) return 0;
            i = 0;
        }
        const QVPosition pts[3] = {s, PositionOf(m_instances[i]->GetFeature()), PositionOf(m_instances[i + 1]->GetFeature())};
        QVPosition centre;
        QVVector radius;
        QVUnitVector normal;
        QVVector reference;
        if (FitCircleToPoints(pts, 3, centre, radius, normal)) {
            m_centre = centre;
            m_normal = normal;
            // The radius vector as reference gives the seed the angle 0 that CreatePattern records
            // for it.
            reference = radius;
        } else {
            // No circle goes through the three points, as when they lie on one line: the seed
            // becomes the centre. A given direction is then kept; otherwise the nearest candidate
            // that equals the seed and is not at distance 0 provides it.
            m_centre = s;
            if (!IsZero(m_referenceDirection)) return 1;
            bool found = false;
            for (int k = 0; k < m_instances.GetCount() && !found;) {
                if (!MatchesSeed(m_instances[k])) {
                    m_instances.remove(k);
                    continue;
                }
                if (m_instances[k]->GetDistance() != 0.0) {
                    reference = m_instances[k]->GetOffset();
                    found = true;
                }
                ++k;
            }
            if (!found) return 0;
        }
        m_referenceDirection = normalise(reference);
    }
    if (!IsZero(m_referenceDirection)) return 1;
    m_referenceDirection = normalise(m_centre - s);
    return m_instances.GetCount() > 0 ? 1 : 0;
}

// Without a normal the result is the plain angle between the two directions. With one, the side is
// read from the cross product: a point a quarter turn from the reference in the positive sense
// about the normal reads 270 degrees, and one a quarter turn the other way 90.
double QVPolarPatternAlgo::AngleOf(const QVPosition& p) const {
    const QVUnitVector u = normalise(p - m_centre);
    double a = AngleBetween(u, m_referenceDirection);
    if (!IsZero(m_normal) && parallel(normalise(u * m_referenceDirection), m_normal) == -1) a = 2 * kPi - a;
    return a;
}

int QVPolarPatternAlgo::SortByAngle() {
    // The comparator holds the algorithm it reads, so sorts of several algorithms may nest or overlap.
    const QVPolarPatternAlgo* self = this;
    auto after = [self](QVPatternInstance* a, QVPatternInstance* b) {
        const QVPosition pa = PositionOf(a->GetFeature()), pb = PositionOf(b->GetFeature());
        const double aa = self->AngleOf(pa), ab = self->AngleOf(pb);
        // Angles decide if they differ by more than the tolerance; for exactly equal angles the
        // one nearer the centre comes first.
        return aa > ab + QV_RESABS || (aa == ab && self->m_centre.distance(pa) > self->m_centre.distance(pb));
    };
    m_instances.Sort([after](QVPatternInstance* pivot, QVPatternInstance* item) {
        if (after(pivot, item)) return -1;
        if (after(item, pivot)) return 1;
        return 0;
    });
    return 1;
}

int QVPolarPatternAlgo::CreatePattern(QVPolarPattern** out) {
    if (!m_data || m_instances.GetCount() == 0) return 0;
    QVPatternInstanceTrait* seed = m_data->GetSeed();
    if (!seed) return 0;
    const int count = m_instances.GetCount();
    if (count + 1 < 2) return 0;
    // One record more than there are candidates, since record 0 belongs to the seed. Record i
    // describes item i of members, so both are filled in the same order, and the array passes into
    // the ownership of the result.
    auto* frames = new QVPolarPattern::MemberFrame[static_cast<size_t>(count + 1)];
    const QVPosition s = PositionOf(seed);
    frames[0] = {m_centre.distance(s), 0.0, -1.0};
    QVTraitList members;
    members.Append(seed);
    for (int i = 0; i < count; ++i) {
        QVPatternInstance* inst = m_instances[i];
        const QVPosition p = PositionOf(inst->GetFeature());
        frames[i + 1] = {m_centre.distance(p), AngleOf(p), -1.0};
        inst->SetIndex(i);
        members.Append(inst->GetFeature());
    }
    int equal = 1;
    for (int i = 0; i <= count; ++i)
        if (!(std::fabs(frames[i].radius - frames[0].radius) < QV_RESABS)) equal = 0;
    *out = new QVPolarPattern(members, seed, m_referenceDirection, m_centre, members.GetCount(), frames, equal);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Mirror
// ---------------------------------------------------------------------------------------------

QVMirrorPatternAlgo::QVMirrorPatternAlgo(QVMirrorPatternData* data) {
    if (!data) return;
    m_firstSide = data->GetFirstSide();
    m_secondSide = data->GetSecondSide();
    const double* n = data->GetPlaneNormal();
    // A zero normal means that no plane was given. It is then put halfway between the first
    // features of the two sides, at a right angle to the line joining them, so these two must be a
    // pair. If either is missing, m_hasPlane is not set and BuildInstances makes nothing.
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) {
        if (m_firstSide.GetCount() == 0 || m_secondSide.GetCount() == 0 || !m_firstSide[0] || !m_secondSide[0]) return;
        const QVPosition a = PositionOf(m_firstSide[0]), b = PositionOf(m_secondSide[0]);
        m_planePoint = QVPosition(0.5 * a.x() + 0.5 * b.x(), 0.5 * a.y() + 0.5 * b.y(), 0.5 * a.z() + 0.5 * b.z());
        m_planeNormal = normalise(b - a);
    } else {
        m_planePoint = QVPosition(data->GetPlanePoint());
        m_planeNormal = normalise(QVVector(n));
    }
    m_hasPlane = true;
}

QVMirrorPatternAlgo::~QVMirrorPatternAlgo() {
    m_pairs.RemoveAll();
    m_firstInstances.RemoveAll();
    m_secondInstances.RemoveAll();
}

// The distance here is that from the mirror plane, and the offset runs from the foot on the plane
// to the feature. Null features are skipped.
void QVMirrorPatternAlgo::BuildInstances() {
    if (!m_hasPlane) return;
    auto build = [&](QVTraitList& side, QVInstanceList& out) {
        for (int i = 0; i < side.GetCount(); ++i) {
            if (!side[i]) continue;
            const QVPosition p = PositionOf(side[i]);
            const QVPosition foot = p.project_on_plane(m_planePoint, m_planeNormal);
            out.Append(new QVPatternInstance(side[i], foot.distance(p), p - foot));
        }
    };
    build(m_firstSide, m_firstInstances);
    build(m_secondSide, m_secondInstances);
}

void QVMirrorPatternAlgo::SortInstances() {
    m_secondInstances.Sort(AscendingBy([](QVPatternInstance* i) { return i->GetDistance(); }));
}

// The candidates of both sides are kept outside m_allInstances, so they are deleted here before
// the base does its part.
void QVMirrorPatternAlgo::CleanUp() {
    for (int i = 0; i < m_firstInstances.GetCount(); ++i) delete m_firstInstances[i];
    for (int i = 0; i < m_secondInstances.GetCount(); ++i) delete m_secondInstances[i];
    m_firstInstances.RemoveAll();
    m_secondInstances.RemoveAll();
    QVPatternAlgo::CleanUp();
}

// Pairs each feature of the first side with the first one of the second side that is as far from
// the plane, lies at the mirrored position and has the mirrored shape. The tests run from the
// cheapest to the dearest.
int QVMirrorPatternAlgo::MatchPairs() {
    for (int i = 0; i < m_firstInstances.GetCount(); ++i) {
        QVPatternInstance* a = m_firstInstances[i];
        if (!a || !a->GetFeature() || !a->GetFeature()->GetParameter()) continue;
        const QVPosition pa = PositionOf(a->GetFeature());
        const double da = a->GetDistance();
        for (int k = 0; k < m_secondInstances.GetCount(); ++k) {
            QVPatternInstance* b = m_secondInstances[k];
            if (!b || !b->GetFeature()) continue;
            const double db = b->GetDistance();
            if (!(db > da - QV_RESABS && db < da + QV_RESABS)) continue;
            const QVPosition pb = PositionOf(b->GetFeature());
            const QVPosition foot = pb.project_on_plane(m_planePoint, m_planeNormal);
            // Going back twice the way from the foot lands on the mirror image: with the plane at
            // x = 0 and b at x = 4, twice is 8 and the image lies at -4.
            const QVVector twice = 2.0 * (pb - foot);
            const QVPosition mirrored(pb.x() - twice.x(), pb.y() - twice.y(), pb.z() - twice.z());
            if (!(mirrored == pa)) continue;
            double matrix[16];
            TransfToMatrix(GetReflectTransf(-foot, normalise(-b->GetOffset())), matrix);
            if (!a->GetFeature()->GetParameter()->Matches(b->GetFeature()->GetParameter(), matrix)) continue;
            m_pairs.Append(new QVMirrorFeature(a->GetFeature(), b->GetFeature()));
            // A paired feature leaves the second side, so it cannot be used twice. The loop must
            // end here, since b is gone and the list has changed.
            delete b;
            m_secondInstances.remove(k);
            break;
        }
    }
    return m_pairs.GetCount() > 0 ? 1 : 0;
}

int QVMirrorPatternAlgo::Recognize(QVMirrorPattern** out) {
    BuildInstances();
    SortInstances();
    if (!MatchPairs()) return 0;
    return CreatePattern(out);
}

int QVMirrorPatternAlgo::CreatePattern(QVMirrorPattern** out) {
    if (m_pairs.GetCount() == 0) return 0;
    *out = new QVMirrorPattern(m_pairs, m_planePoint, m_planeNormal);
    // The pair records now belong to the pattern, which deletes them; only the pointers are
    // dropped here.
    m_pairs.RemoveAll();
    return 1;
}
