/*
 * Groups of hole chains go in and QVCompoundHole records come out, which callers then query and
 * free through plain functions. MatchCompoundHoles gives a copy of each group to the shape pass
 * and, if that makes no record, the group itself to the signed pass. Both run MatchHoleGroup,
 * which takes out one chain at a time and has TryHoleReading test it. Candidates come from the
 * list set by SetCurrentTemplateList, so that call must precede either pass. The result list holds
 * raw pointers, released by aqv_free_compound_hole_matches.
 */
#include "holes/compound/QVCompoundHole.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurface.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "parameterizers/descriptors/AQS.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "holes/compound/QVCompoundHoleTemplate.h"
#include "holes/compound/WQAQVHoleInfoInterface.h"
#include "holes/compound/WQHoleInfoInterface.h"

namespace {

// Entry 6 of the "Common" event category.
constexpr int kMatchAqvException = 6;

// Called from catch blocks, so that an exception becomes an application event and a 0 answer
// instead of leaving the entry.
void NotifyMatchException() {
    int data = 0;
    aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, kMatchAqvException), &data);
}

// The matcher's own messages go through the kernel layer's message hook, or to standard error when
// no hook is registered, so that they reach the application and are never lost.
void ReportCompoundHoleMessage(const char* text) {
    if (GetMessageHook())
        (void)CallMessageHook(MIL_MESSAGE_FAILURE_TEXT, const_cast<char*>(text));
    else
        std::fputs(text, stderr);
}

// A null text becomes an empty string, so the stored names can go to strcmp without a null test.
// The caller owns the array and must release it with delete[].
char* CopyMatchText(const char* text) {
    const std::size_t length = text ? std::strlen(text) : 0;
    char* copy = new char[length + 1];
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// The first `count` holes of a list (fewer when it is shorter).
void CopyLeadingHoles(const AQV_Lin_List& from, int count, AQV_Lin_List& to) {
    // The target is emptied first, so the two lists must be different objects.
    to.clear();
    const int n = count < from.num_entry() ? count : from.num_entry();
    for (int i = 0; i < n; ++i) to.push(from[i]);
}

// Tries the candidates of one reading in order; the first whose shape test answers 1 makes a
// record. Returns 1 when a record was made.
int TryHoleReading(WQHoleInfoInterface* info, AQV_Lin_List& reading, const QVVector& direction, int signedPass,
                   AQV_Lin_List* groups, int reversed, int chainIndex, AQV_Lin_List* results) {
    // The unit vector serves only the candidate search; the shape test and the record get the
    // direction with its original length.
    const QVUnitVector unit = normalise(direction);
    AQV_Lin_List candidates;
    if (signedPass)
        FindSignedCandidates(&candidates, info, groups, &reading, unit, reversed);
    else
        FindShapeCandidates(&candidates, info, &reading, unit);
    for (int c = 0; c < candidates.num_entry(); ++c) {
        auto* pattern = static_cast<QVCompoundHoleTemplate*>(candidates[c]);
        if (!pattern || !pattern->shapeTest) continue;
        AQV_Lin_List seen;
        // A signed reading has up to three codes per hole, so the code count says nothing direct
        // about holes and the whole chain is passed on. A shape reading has one code per hole: an
        // open template of 2 codes over a chain of 5 holes gets the first 2.
        if (signedPass)
            seen.copy(reading);
        else
            CopyLeadingHoles(reading, pattern->codes.count, seen);
        const QVVector tried(direction);
        // Only an answer of exactly 1 accepts; a callback that returns 2 refuses the template and
        // the next candidate is tried.
        if (pattern->shapeTest(info, &seen, tried, pattern) != 1) continue;
        auto* record = new QVCompoundHole(pattern->name, seen, direction);
        record->SetChainNumber(chainIndex);
        // The filler runs after the chain number is set but before the segment count changes, so
        // for an open template it still sees the number of holes as the count. Its answer does not
        // affect the match.
        if (pattern->filler) (void)pattern->filler(info, record, pattern);
        // The division counts three codes to a segment: end sign, shape, end sign. An open
        // template of 6 codes gives 2 segments, even when the record holds the 4 holes of a longer
        // signed chain.
        if (pattern->open) record->SetSegmentCount(pattern->codes.count / 3);
        results->push(record);
        return 1;
    }
    return 0;
}

// Empties the group as it goes: the loop depends on TakeGroupHoles removing the chain it hands
// out. A break gives up the chains still in the group but keeps the records already made, and the
// answer tells whether there was at least one.
int MatchHoleGroup(WQHoleInfoInterface* info, AQV_Lin_List* group, AQV_Lin_List* results, int* directionGiven,
                   const QVVector& given, int signedPass) {
    if (!info || !group || !results) return 0;
    int made = 0;
    while (group->num_entry() > 0) {
        const int n = group->num_entry();
        std::unique_ptr<int[]> ids(new int[static_cast<std::size_t>(n)]);
        int idCount = 0;
        for (int i = 0; i < n; ++i) {
            const int id = info->GetHoleId((*group)[i]);
            if (id != -1) ids[idCount++] = id;
        }
        // The chain being read, ahead of the rest of its group: its end codes are told against it.
        AQV_Lin_List chainGroup(*group);
        AQV_Lin_List holes;
        int kind3 = 0, chainIndex = -1;
        if (!info->TakeGroupHoles(group, &holes, ids.get(), kind3, chainIndex)) break;
        QVVector v;
        // Without a flag pointer the direction counts as not given.
        const int flag = directionGiven ? *directionGiven : 0;
        if (!info->GetGroupDirection(&holes, v, given, flag)) break;
        const int reversible = flag == 1 ? 0 : (info->IsReversibleGroup(&holes) != 0 ? 1 : 0);
        // A vector this short has no usable direction to normalise, so the rest of the group is
        // abandoned.
        if (v.len() < QV_RESABS) break;
        // Kept because the first try receives the list by non-const reference; the backward
        // reading must start from the chain's own order.
        const AQV_Lin_List before(holes);
        // One record per chain: a forward match skips the backward try.
        if (TryHoleReading(info, holes, v, signedPass, &chainGroup, 0, chainIndex, results)) {
            made = 1;
            continue;
        }
        if (!reversible) continue;
        AQV_Lin_List backwards(before);
        backwards.reverse();
        // Order, direction and end signs must turn together. Holes A, B, C along v are read as C,
        // B, A along -v, and the 1 makes the signed codes swap the two ends of each hole.
        if (TryHoleReading(info, backwards, -v, signedPass, &chainGroup, 1, chainIndex, results)) made = 1;
    }
    return made;
}

}  // namespace

// Named values

QVCompoundHoleParam::QVCompoundHoleParam(const char* name, const QVCompoundHoleValue& value, QVCompoundHoleParam* next)
    : m_pName(CopyMatchText(name)), m_nKind(value.kind), m_pNext(next) {
    // Each kind fills one field and the others keep their zero or null defaults, which the getters
    // also answer when asked for the wrong kind.
    if (m_nKind == 0 || m_nKind == 1)
        m_nValue = value.intValue;
    else if (m_nKind == 2)
        m_dValue = value.realValue;
    else if (m_nKind == 3)
        m_pText = CopyMatchText(value.text);
}

// Frees this node's strings only. The following nodes belong to the match record, whose destructor
// walks the list.
QVCompoundHoleParam::~QVCompoundHoleParam() {
    delete[] m_pName;
    delete[] m_pText;
}

// Match records

QVCompoundHole::QVCompoundHole(const char* name, const AQV_Lin_List& holes, const QVVector& direction)
    : m_pName(CopyMatchText(name)), m_Holes(holes), m_nSegmentCount(holes.num_entry()), m_Direction(direction) {
    (void)m_nSpare;
}

// The next pointer is read before its node is deleted. The hole objects named in the list are not
// deleted here.
QVCompoundHole::~QVCompoundHole() {
    delete[] m_pName;
    while (m_pParams) {
        QVCompoundHoleParam* next = m_pParams->GetNext();
        delete m_pParams;
        m_pParams = next;
    }
}

int QVCompoundHole::AddNumber(const char* name, double value) {
    QVCompoundHoleValue record;
    record.kind = 2;
    record.realValue = value;
    return AddValue(name, record);
}

// An existing name is not replaced: the new node goes in front and hides the older one from
// lookups. After adding 5 and then 7 under one name, GetNumber answers 7, while GetText writes
// both.
int QVCompoundHole::AddValue(const char* name, const QVCompoundHoleValue& value) {
    m_pParams = new QVCompoundHoleParam(name, value, m_pParams);
    return 1;
}

// The first node with the name decides, whatever its kind. If the newest one is an integer the
// answer is 0, even when an older node of that name holds a real. HasValue tells a stored 0 from a
// missing name.
double QVCompoundHole::GetNumber(const char* name) const {
    for (QVCompoundHoleParam* node = m_pParams; node; node = node->GetNext())
        if (name && std::strcmp(node->GetName(), name) == 0) return node->GetReal();
    return 0.0;
}

int QVCompoundHole::HasValue(const char* name) const {
    for (QVCompoundHoleParam* node = m_pParams; node; node = node->GetNext())
        if (name && std::strcmp(node->GetName(), name) == 0) return 1;
    return 0;
}

// The run

int MatchGroupByShapes(WQHoleInfoInterface* info, AQV_Lin_List* group, AQV_Lin_List* results, int* directionGiven,
                       const QVVector& given) {
    // The group is used up by the pass, so a caller that still needs it must pass a copy.
    return MatchHoleGroup(info, group, results, directionGiven, given, 0);
}

int MatchGroupBySigns(WQHoleInfoInterface* info, AQV_Lin_List* group, AQV_Lin_List* results, int* directionGiven,
                      const QVVector& given) {
    return MatchHoleGroup(info, group, results, directionGiven, given, 1);
}

int MatchCompoundHoles(WQHoleInfoInterface* info, const QVVector& direction, AQV_Lin_List* templates,
                       AQV_Lin_List* results) {
    if (!info) return 0;
    // The list returned by GetChainList is owned here and deleted at the end of the run; a null
    // one is replaced by an empty list, so the run simply finds nothing.
    std::unique_ptr<AQV_Lin_List> chains(info->GetChainList());
    if (!chains) chains.reset(new AQV_Lin_List());
    info->RemoveExcludedChains(chains.get());
    // The finders read this shared pointer instead of taking a parameter, so two runs must not
    // overlap. It is set ahead of the empty test, so a run that stops there has also replaced the
    // previous list.
    SetCurrentTemplateList(templates);
    if (!templates || templates->num_entry() == 0) {
        ReportCompoundHoleMessage("No compound hole template available\n");
        return 0;
    }
    int directionGiven = 0;
    while (chains->num_entry() > 0) {
        AQV_Lin_List group;
        QVVector d(direction);
        // A zero vector means that no direction is given: the flag stays 0 and reversible chains
        // may be read both ways. Any longer vector sets it to 1 and fixes the reading direction.
        if (d.len() > QV_RESABS) directionGiven = 1;
        const int before = chains->num_entry();
        info->TakeNextGroup(chains.get(), d, &group);
        // A source that takes nothing out of the work list would never end the run.
        if (chains->num_entry() == before && group.num_entry() == 0) break;
        // The shape pass empties the list it works on, so it gets the copy and the full group
        // remains for the signed pass.
        AQV_Lin_List copy(group);
        // The choice is made per group, not per chain: in a group of three chains, one record from
        // shape codes is enough to skip the signed pass for all three.
        if (MatchGroupByShapes(info, &copy, results, &directionGiven, d) != 1)
            MatchGroupBySigns(info, &group, results, &directionGiven, d);
    }
    return 1;
}

int MatchCompoundHoleTemplates(WQHoleInfoInterface* info, const QVVector& direction, AQV_Lin_List* templates,
                               AQV_Lin_List* results) {
    return MatchCompoundHoles(info, direction, templates, results);
}

// Entries

int aqv_match_compound_holes(AQVList<QVHoleChain*>& chains, const QVVector& direction, AQV_Lin_List** matches,
                             AQV_Lin_List* templates) {
    if (chains.GetCount() == 0 || !templates) return 0;
    // Declared outside the try block so that the handler can free a partly filled list; the free
    // function accepts null.
    AQV_Lin_List* made = nullptr;
    try {
        made = new AQV_Lin_List();
        WQWhlInfoInterface info(&chains);
        if (!MatchCompoundHoles(&info, direction, templates, made)) {
            aqv_free_compound_hole_matches(made);
            return 0;
        }
        if (matches) {
            *matches = made;
        } else {
            // With nowhere to store the list the records are freed and the answer is 0, unlike the
            // entry by kind, which still answers the count.
            aqv_free_compound_hole_matches(made);
            return 0;
        }
        return made->num_entry();
    } catch (...) {
        aqv_free_compound_hole_matches(made);
        NotifyMatchException();
        return 0;
    }
}

// The kind alone decides how the untyped source pointer is cast, and nothing checks it, so it must
// name the real list type.
int aqv_match_compound_holes_by_kind(void* source, const QVVector& direction, AQV_Lin_List** matches,
                                     AQV_Lin_List* templates, int kind) {
    if (!source) return 0;
    AQV_Lin_List* made = nullptr;
    try {
        std::unique_ptr<WQHoleInfoInterface> info;
        if (kind == 0) info.reset(new WQAQVHoleInfoInterface(static_cast<AQV_Lin_List*>(source)));
        if (kind == 1) info.reset(new WQGenHoleInfoInterface(static_cast<AQVList<GenHoleChain*>*>(source)));
        if (kind == 2) info.reset(new WQWhlInfoInterface(static_cast<AQVList<QVHoleChain*>*>(source)));
        if (!info) return 0;
        made = new AQV_Lin_List();
        if (!MatchCompoundHoles(info.get(), direction, templates, made)) {
            aqv_free_compound_hole_matches(made);
            return 0;
        }
        // Read first, because the list may be freed before the return.
        const int count = made->num_entry();
        if (matches)
            *matches = made;
        else
            aqv_free_compound_hole_matches(made);
        return count;
    } catch (...) {
        aqv_free_compound_hole_matches(made);
        NotifyMatchException();
        return 0;
    }
}

int aqv_match_compound_feature_holes(void* source, const QVVector& direction, AQV_Lin_List** matches,
                                     AQV_Lin_List* templates) {
    return aqv_match_compound_holes_by_kind(source, direction, matches, templates, 0);
}

int aqv_free_compound_hole_matches(AQV_Lin_List* matches) {
    if (!matches) return 1;
    try {
        // The items are untyped, and the cast is what makes the record's destructor run. The list
        // must therefore hold nothing but QVCompoundHole records.
        for (int i = 0; i < matches->num_entry(); ++i) delete static_cast<QVCompoundHole*>((*matches)[i]);
        matches->clear();
        delete matches;
        return 1;
    } catch (...) {
        NotifyMatchException();
        return 0;
    }
}

int aqv_delete_compound_holes(AQV_Lin_List* matches) { return aqv_free_compound_hole_matches(matches); }

// An index outside the list stores null and still answers 1, so a miss shows in the pointer, not
// in the return value.
int aqv_get_list_item(AQV_Lin_List* list, int index, void** item) {
    try {
        if (!list || !item) return 1;
        const AQV_Lin_List copy(*list);
        *item = index >= 0 && index < copy.num_entry() ? copy[index] : nullptr;
        return 1;
    } catch (...) {
        NotifyMatchException();
        return 0;
    }
}

int aqv_get_compound_hole_segment(QVCompoundHole* match, int index, QVHoleFeature** hole) {
    try {
        if (!match || !hole) return 1;
        // Both limits are needed, as the segment count of an open match comes from the template
        // and not from the list. With 4 holes and 2 segments, index 2 already gives null.
        if (index < 0 || index >= match->GetSegmentCount() || index >= match->GetHoles().num_entry())
            *hole = nullptr;
        else
            *hole = static_cast<QVHoleFeature*>(match->GetHoles()[index]);
        return 1;
    } catch (...) {
        NotifyMatchException();
        return 0;
    }
}

// Bounded by the segment count as well, so holes beyond the counted segments cannot be reached
// this way.
int aqv_get_compound_hole_member(QVCompoundHole* match, int index, QVHoleFeature** hole) {
    return aqv_get_compound_hole_segment(match, index, hole);
}

int aqv_get_compound_hole_segment_count(QVCompoundHole* match) { return match ? match->GetSegmentCount() : 0; }

int aqv_get_compound_hole_name(QVCompoundHole* match, char* buffer, int size) {
    if (!match || !buffer || size <= 0) return 0;
    const char* name = match->GetName() ? match->GetName() : "";
    std::size_t length = std::strlen(name);
    // One place is kept for the terminator: HOLECTRBORE with a size of 5 becomes HOLE. A cut name
    // still answers 1, so the caller gets no sign of it.
    if (length > static_cast<std::size_t>(size - 1)) length = static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, name, length);
    buffer[length] = '\0';
    return 1;
}

// Each output pointer may be null and is then skipped. An exception answers 0 without an
// application event, unlike in the neighbouring entries.
int aqv_get_segment_dimensions(QVHoleFeature* hole, double* end1Radius, double* end2Radius, double* halfAngle,
                               double* depth) {
    try {
        if (!hole || !hole->GetHoleParam()) return 0;
        QVHoleParam* param = hole->GetHoleParam();
        double angle = 0.0;
        // The angle stays 0 unless both the shape and the parameter type say cone.
        if (hole->GetShape() == 3 || hole->GetShape() == 4) {
            auto* cone = dynamic_cast<QVHoleConeParam*>(param);
            if (cone) angle = cone->GetHalfAngle();
        }
        if (end1Radius) *end1Radius = param->GetEnd1Radius();
        if (end2Radius) *end2Radius = param->GetEnd2Radius();
        if (halfAngle) *halfAngle = angle;
        if (depth) *depth = param->GetDepth();
        return 1;
    } catch (...) {
        return 0;
    }
}

namespace {

// The face whose cone parameters give a feature record's axis: the first face node of kind 0, or of
// kind 1 when the face set holds that one node alone; 0 when none qualifies.
int FeatureHoleAxisFace(AQS* record) {
    const AQVFeatureFaceSet* set = record ? record->GetFaceSet() : nullptr;
    if (!set) return 0;
    // Both chains are counted but only the first is searched, so a lone kind 1 node qualifies only
    // if the second chain is empty too.
    const int nodes = set->FirstChain().GetCount() + set->SecondChain().GetCount();
    for (AQVFeatureFaceNode* n = set->FirstChain().GetHead(); n; n = n->GetNext())
        if (n->GetKind() == 0 || (n->GetKind() == 1 && nodes == 1)) return n->GetFace().GetTag();
    return 0;
}

// The cone parameters of the face: of its surface when that is a cylinder or cone, else of the face.
int FaceConeParams(int face, QVPosition& point, double& radius, QVUnitVector& axis, double& halfAngle) {
    if (!face) return 0;
    if (IsAQSWallConeSurface(face)) return MILFace(face).GetSurface().GetConeParams(point, radius, halfAngle, axis).IsOk();
    return MILFace(face).GetConeParams(point, radius, halfAngle, axis).IsOk();
}

}  // namespace

int GetFeatureHoleAxis(AQS* record, QVPosition& point, double& radius, QVUnitVector& axis, double& halfAngle) {
    halfAngle = 0.0;
    const int face = FeatureHoleAxisFace(record);
    if (!face) return 0;
    // The result is ignored: 1 means that a face was found, not that its parameters could be read.
    // Callers should give point, radius and axis starting values.
    FaceConeParams(face, point, radius, axis, halfAngle);
    return 1;
}

int GetFeatureHoleExtents(AQS* record, const QVVector& axis, const QVPosition& point, double& depth,
                          double& firstRadius, double& secondRadius) {
    // Cleared ahead of the null test, so even a refused call leaves zeros and no stale values.
    depth = firstRadius = secondRadius = 0.0;
    if (!record) return 0;
    MeasureAQSHole(record, axis, point, depth, firstRadius, secondRadius);
    return 1;
}

int aqv_get_feature_hole_dimensions(AQS* record, double* smaller, double* larger, double* halfAngle, double* depth) {
    if (!record) return 0;
    double half = 0.0, radius = 0.0;
    QVPosition point;
    QVUnitVector axis;
    GetFeatureHoleAxis(record, point, radius, axis, half);
    double d = 0.0, low = 0.0, high = 0.0;
    GetFeatureHoleExtents(record, axis, point, d, low, high);
    // Ends of 6 and 4 become low 4 and high 6; a wall radius of 8 then raises high to 8, and low
    // stays 4. Differences within the tolerance change nothing.
    if (low > high + QV_RESABS) std::swap(low, high);
    // The wall face asked again: its radius raises the larger one, and its half angle is the answer.
    const int face = FeatureHoleAxisFace(record);
    // Separate variables, so that a failed second reading leaves the earlier half angle in place.
    QVPosition p;
    QVUnitVector a;
    double r = 0.0, h = 0.0;
    if (face && FaceConeParams(face, p, r, a, h)) {
        half = h;
        if (r > high + QV_RESABS) high = r;
    }
    if (smaller) *smaller = low;
    if (larger) *larger = high;
    if (halfAngle) *halfAngle = half;
    if (depth) *depth = d;
    return 1;
}

int aqv_get_hole_dimensions(QVHoleFeature* hole, double* end1Radius, double* end2Radius, double* halfAngle,
                            double* depth) {
    return aqv_get_segment_dimensions(hole, end1Radius, end2Radius, halfAngle, depth);
}

int aqv_set_compound_hole_parameter(QVCompoundHole* match, const char* key, double value) {
    try {
        // Setting the same key again adds another node in front; the old value stays in the list
        // and in the text.
        if (match) match->AddNumber(key, value);
        return 1;
    } catch (...) {
        NotifyMatchException();
        return 0;
    }
}

int aqv_add_compound_hole_number(QVCompoundHole* match, const char* key, double value) {
    return aqv_set_compound_hole_parameter(match, key, value);
}

int aqv_set_compound_hole_value(QVCompoundHole* match, const char* key, const QVCompoundHoleValue& value) {
    try {
        if (!match) return 0;
        match->AddValue(key, value);
        return 1;
    } catch (...) {
        NotifyMatchException();
        return 0;
    }
}

// A match HOLE with chain number 2, two segments, a newest real depth of 7 and an older integer n
// of 3 gives "4#Name#HOLE#Basic Feature Ids# 2  2  #depth#7.000000#n#3". The 4 is the two values
// plus the name and id pairs.
std::string QVCompoundHole::GetText() const {
    std::string params;
    int count = 0;
    char text[64];
    for (const QVCompoundHoleParam* p = m_pParams; p; p = p->GetNext()) {
        ++count;
        const std::string name = p->GetName() ? p->GetName() : "";
        switch (p->GetKind()) {
        case 0:
        case 1:
            std::snprintf(text, sizeof text, "%d", p->GetInt());
            params += "#" + name + "#" + text;
            break;
        case 2:
            std::snprintf(text, sizeof text, "%.6f", p->GetReal());
            params += "#" + name + "#" + text;
            break;
        case 3:
            params += "#" + name + "#" + (p->GetText() ? p->GetText() : "");
            break;
        default:
            break;
        }
    }
    std::string ids = " ";
    // The buffer is shared with the loop over the values, so the chain number must be formatted
    // after that loop and stay untouched while it is repeated.
    std::snprintf(text, sizeof text, "%d  ", m_nChainNumber);
    for (int i = 0; i < m_nSegmentCount; ++i)
        ids += text;
    return std::to_string(count + 2) + "#Name#" + (m_pName ? m_pName : "") + "#Basic Feature Ids#" + ids +
           params;
}
