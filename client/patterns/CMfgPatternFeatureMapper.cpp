/*
 * Replaces equal holes in a feature list by pattern features: Map wraps the hole chains in traits,
 * searches them kind by kind, settles overlaps between the patterns and only then edits the list.
 * The searches give temporary QVPattern results, which are deleted in the same stage once they are
 * mapped, while the traits stay until ReleaseTraits. Each pattern feature is entered in
 * patternsOfMember under its members as it is made. Overlaps are looked up in that index, so a
 * pattern must leave it before it is deleted.
 */
#include "patterns/CMfgPatternFeatureMapper.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "MIL/para/MDL/AqvNotification.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgPatternFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "patterns/QVPairVectorGroups.h"
#include "patterns/QVPatternEntries.h"
#include "process/CMfgProcess.h"

namespace {

std::vector<CMfgFeature*> MembersOf(CMfgPatternFeature* pattern) {
    CMfgPtrList list;
    pattern->GetInstanceFeatures(list);
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

int Progress(int code) {
    CMfgProgressRecord record(code, nullptr);
    return aqv_invoke_progress_callback(&record);
}

template <class T>
void EraseFirst(std::vector<T>& v, const T& item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
}

}  // namespace

// Map returns early when the callback answers 0 to code 47, and the traits are then freed here.
// The pattern features are not deleted, since Map puts them in the caller's list.
CMfgPatternFeatureMapper::~CMfgPatternFeatureMapper() {
    ReleaseTraits();
    patternsOfMember.clear();
}

// Returns 0 with the list untouched for a missing or zero body, a missing context or process, or a
// stop request. The process's options overwrite switches set earlier.
int CMfgPatternFeatureMapper::Map(int* workBody, CMfgPtrList& features, int*, CMfgMappingContext* context) {
    if (!workBody || *workBody == 0 || !context || !m_automaticProcess || aqv_check_user_abort()) return 0;
    CMfgRecognitionOptions options;
    m_automaticProcess->GetOptions(options);
    PatternRecognitionOptions switches;
    options.GetPatternOptions(switches);
    SetPatternSwitches(switches.GetLinearPattern(), switches.GetRectangularPattern(), switches.GetCircularPattern());

    SortFeatures(features);
    BuildTraits(holeFeatures);
    if (!Progress(47)) return 0;
    RunSearches();
    // Edits patternFeatures as well as the list, so the appending loop has to follow it: only
    // patterns that survive the overlaps are added.
    ResolvePatterns(features);
    for (CMfgPatternFeature* p : patternFeatures) features.AddTail(p);
    ReleaseTraits();
    // A stop answered here gives 0 although the list already holds the patterns.
    return Progress(49) ? 1 : 0;
}

void CMfgPatternFeatureMapper::SortFeatures(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* f = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (f && f->GetCategory() == 0) holeFeatures.push_back(f);
    }
}

// Each trait goes to three places: ownedTraits, which frees it, traits, which the searches read
// and which may shrink, and traitOfFeature, which finds it again by its hole.
void CMfgPatternFeatureMapper::BuildTraits(const std::vector<CMfgFeature*>& features) {
    for (CMfgFeature* f : features) {
        // A hole groove carries the hole family's category but no hole chain: it has no axis
        // position or member holes to compare, so it takes no part in the searches.
        auto* chain = dynamic_cast<CMfgHoleChain*>(f);
        if (!chain || !chain->GetHoleChain()) continue;
        auto* trait = new CMfgHolePatternInstanceTrait(f);
        ownedTraits.push_back(trait);
        traits.Append(trait);
        traitOfFeature[f] = trait;
    }
}

void CMfgPatternFeatureMapper::RunSearches() {
    // The linear and the rectangular search of one set of equal holes pair the same positions.
    const QVPairVectorGroups::Keep keep;
    std::vector<CMfgPatternFeature*> linear, rectangular, circular;
    if (patternSwitches[0]) RecognizeStage(Kind::Linear, linear);
    if (patternSwitches[1]) RecognizeStage(Kind::Rectangular, rectangular);
    if (patternSwitches[2]) {
        WithholdRectangularMembers(rectangular);
        RecognizeStage(Kind::Circular, circular);
        traitOfFeature.clear();
    }
    // In a re-search the new patterns are appended behind those already kept.
    for (auto* list : {&circular, &rectangular, &linear}) patternFeatures.insert(patternFeatures.end(), list->begin(), list->end());
}

// The results serve only until they are mapped, so both ways out delete them. After an exception
// the return is 0, yet pattern features already put in output stay there and RunSearches still
// takes them.
int CMfgPatternFeatureMapper::RecognizeStage(Kind kind, std::vector<CMfgPatternFeature*>& output) {
    if (aqv_check_user_abort()) return 0;
    std::vector<QVPattern*> results;
    try {
        SearchGroups(kind, results);
        MapPatterns(kind, results, output);
    } catch (...) {
        DeletePatterns(results);
        return 0;
    }
    DeletePatterns(results);
    return static_cast<int>(output.size());
}

void CMfgPatternFeatureMapper::RunOptimal(Kind kind, const QVTraitList& group, std::vector<QVPattern*>& results) {
    auto take = [&](auto& found) {
        for (int i = 0; i < found.GetCount(); ++i)
            if (std::find(results.begin(), results.end(), found[i]) == results.end()) results.push_back(found[i]);
    };
    if (kind == Kind::Linear) {
        QVLinearPatternDataOptimal data;
        data.SetFeatures(group);
        data.SetMinimumCount(linearMinimumCount);
        data.SetMode(1);
        data.SetVariablePitch(0);
        data.SetGapsAllowed(0);
        AQVList<QVLinearPattern*> found;
        aqv_pattern_recognize_linear_optimal(&data, found);
        take(found);
    } else if (kind == Kind::Rectangular) {
        QVRectPatternDataOptimal data;
        data.SetFeatures(group);
        data.SetMinimumColumns(rectMinimumColumns);
        data.SetMinimumRows(rectMinimumRows);
        data.SetMode(0);
        data.SetVariablePitch(0);
        data.SetGapsAllowed(1);
        AQVList<QVRectPattern*> found;
        aqv_pattern_recognize_rectangular_optimal(&data, found);
        take(found);
    } else {
        QVCircPatternDataOptimal data;
        data.SetFeatures(group);
        data.SetMinimumCount(circMinimumCount);
        data.SetMode(0);
        data.SetGapsAllowed(0);
        AQVList<QVCircPattern*> found;
        aqv_pattern_recognize_circular_optimal(&data, found);
        take(found);
    }
}

// Splits the traits into groups that match their first trait and searches each group that is large
// enough. Traits of smaller groups, and those a group's patterns left unused, are pooled for one
// last search: with m = 3, two groups of two holes give four leftovers, enough for that search,
// though neither group was searched alone. An abort between groups returns early, and the results
// gathered so far are still mapped.
void CMfgPatternFeatureMapper::SearchGroups(Kind kind, std::vector<QVPattern*>& results) {
    const int m = kind == Kind::Linear ? linearMinimumCount
                                       : (kind == Kind::Rectangular ? rectMinimumRows * rectMinimumColumns : circMinimumCount);
    std::vector<QVPatternInstanceTrait*> pool;
    for (int i = 0; i < traits.GetCount(); ++i) pool.push_back(traits[i]);
    QVTraitList leftovers;
    for (size_t i = 0; i < pool.size();) {
        QVPatternInstanceTrait* t = pool[i];
        QVFeatureParameter* p = t ? t->GetParameter() : nullptr;
        if (!p) {
            ++i;
            continue;
        }
        std::vector<QVPatternInstanceTrait*> group{t};
        for (size_t k = i + 1; k < pool.size(); ++k) {
            QVPatternInstanceTrait* u = pool[k];
            if (u && u->GetParameter() && p->Matches(u->GetParameter(), nullptr)) group.push_back(u);
        }
        const std::set<QVPatternInstanceTrait*> inGroup(group.begin(), group.end());
        // The group's first trait sits at i and goes too, so i then points at the next ungrouped
        // trait and is not advanced.
        pool.erase(std::remove_if(pool.begin() + static_cast<long>(i), pool.end(),
                                  [&](QVPatternInstanceTrait* x) { return inGroup.count(x) > 0; }),
                   pool.end());
        if (static_cast<int>(group.size()) < m) {
            for (QVPatternInstanceTrait* g : group) leftovers.Append(g);
            continue;
        }
        if (aqv_check_user_abort()) return;
        QVTraitList groupList;
        for (QVPatternInstanceTrait* g : group) groupList.Append(g);
        std::vector<QVPattern*> found;
        RunOptimal(kind, groupList, found);
        // A full-sized group in which nothing was found does not join the leftovers.
        if (found.empty()) continue;
        std::set<QVPatternInstanceTrait*> used;
        for (QVPattern* pattern : found) {
            QVTraitList& members = pattern->GetInstances();
            for (int k = 0; k < members.GetCount(); ++k) used.insert(members[k]);
            results.push_back(pattern);
        }
        for (QVPatternInstanceTrait* g : group)
            if (!used.count(g)) leftovers.Append(g);
    }
    if (leftovers.GetCount() >= m) RunOptimal(kind, leftovers, results);
}

// A result becomes a pattern feature only when every instance is a CMfgPatternInstance. One of
// another type leaves members shorter than e, and the count test after the loop rejects the
// result, whether the loop broke off or went on.
void CMfgPatternFeatureMapper::MapPatterns(Kind kind, std::vector<QVPattern*>& results,
                                           std::vector<CMfgPatternFeature*>& output) {
    for (QVPattern* result : results) {
        if (!result) continue;
        QVTraitList& instances = result->GetInstances();
        const int e = result->GetNumberOfFeatures();
        if (instances.GetCount() != e) continue;
        AQVList<int> faces;
        CMfgPtrList members;
        for (int i = 0; i < instances.GetCount(); ++i) {
            auto* trait = dynamic_cast<CMfgPatternInstance*>(instances[i]);
            if (!trait) {
                if (kind == Kind::Rectangular) break;
                continue;
            }
            AQVList<int> own;
            trait->GetFaceIds(own);
            faces.AddAllUnique(own);
            members.AddTail(trait->GetFeature());
        }
        auto* seed = dynamic_cast<CMfgPatternInstance*>(result->GetSeed());
        if (!seed || members.GetCount() != e) continue;
        CMfgFeature* seedFeature = seed->GetFeature();
        CMfgPatternFeature* made = nullptr;
        if (kind == Kind::Linear) {
            auto* linear = static_cast<QVLinearPattern*>(result);
            if (e < linearMinimumCount) continue;
            made = new CMfgLinearPatternFeature(seedFeature, members, faces, linear->GetPitch(), linear->GetDirection());
        } else if (kind == Kind::Rectangular) {
            auto* rect = static_cast<QVRectPattern*>(result);
            if (e < 4 || rect->GetRows() < 2 || rect->GetColumns() < 2) continue;
            const QVVector a1(rect->GetAxis(1)), a2(rect->GetAxis(2));
            // The triple product of the grid axes and the hole direction is zero when the
            // direction lies in the grid's plane. With axes (1,0,0) and (0,1,0), holes along
            // (0,0,1) give 1 and pass, while holes along (1,0,0) give 0 and are refused. A seed
            // without a hole chain leaves h at zero and is refused as well.
            if (seedFeature && seedFeature->GetCategory() == 0) {
                double h[3] = {0.0, 0.0, 0.0};
                auto* chain = dynamic_cast<CMfgHoleChain*>(seedFeature);
                if (chain && chain->GetHoleChain()) chain->GetHoleChain()->GetDirection(h);
                const double d = (a1 * a2) % QVVector(h[0], h[1], h[2]);
                // The grid's plane holds the holes' axis: the holes stand side by side along it.
                if (d > -QV_RESABS && d < QV_RESABS) continue;
            }
            const double pitches[2] = {rect->GetPitch(0), rect->GetPitch(1)};
            const double axes[2][3] = {{a1.x(), a1.y(), a1.z()}, {a2.x(), a2.y(), a2.z()}};
            made = new CMfgRectangularPatternFeature(seedFeature, members, faces, pitches, axes, rect->GetRows(),
                                                     rect->GetColumns());
        } else {
            auto* circ = static_cast<QVCircPattern*>(result);
            if (e < circMinimumCount) continue;
            made = new CMfgCircularPatternFeature(seedFeature, members, faces, circ->GetCentre(), circ->GetRadius(),
                                                  circ->GetAngularPitch(), circ->GetAxis());
        }
        output.push_back(made);
        RegisterMembers(made);
    }
}

// Takes the holes of rectangular patterns out of the circular search's input, where the corners of
// a square would turn up again as four holes evenly spaced on a circle. The traits leave only the
// search list and stay in ownedTraits.
void CMfgPatternFeatureMapper::WithholdRectangularMembers(const std::vector<CMfgPatternFeature*>& rectangular) {
    if (traitOfFeature.empty()) return;
    for (CMfgPatternFeature* f : rectangular) {
        if (!f || f->GetCategory() != 7 || f->GetType() != 37) continue;
        auto* rect = static_cast<CMfgRectangularPatternFeature*>(f);
        double p1 = 0.0, p2 = 0.0;
        rect->GetPitches(p1, p2);
        // Four holes are withheld only when the pitches agree within QV_RESABS: 10 by 10 is
        // withheld, 10 by 20 is not, as its corners are not evenly spaced on their circle.
        if (f->GetInstanceCount() == 4 && (p1 > p2 + QV_RESABS || p1 < p2 - QV_RESABS)) continue;
        const std::vector<CMfgFeature*> members = MembersOf(f);
        if (members.empty() || !members.front() || members.front()->GetCategory() != 0) continue;
        for (CMfgFeature* m : members) {
            auto it = traitOfFeature.find(m);
            if (it != traitOfFeature.end()) traits.Remove(it->second);
        }
    }
}

// Overlaps are settled first, so that the holes of a dropped pattern stay in the list unless a
// surviving one holds them. Two survivors may share a member, hence the test of Find before
// RemoveAt.
int CMfgPatternFeatureMapper::ResolvePatterns(CMfgPtrList& features) {
    ResolveCircularOverlaps();
    DropDominatedPatterns();
    for (CMfgPatternFeature* p : patternFeatures)
        for (CMfgFeature* m : MembersOf(p))
            if (CMfgPtrList::POSITION pos = features.Find(m)) features.RemoveAt(pos);
    return static_cast<int>(patternFeatures.size());
}

// Appends each other pattern that holds at least one member of this one, once however many members
// they share.
int CMfgPatternFeatureMapper::FindSharingPatterns(CMfgPatternFeature* pattern, std::vector<CMfgPatternFeature*>& sharing) {
    for (CMfgFeature* m : MembersOf(pattern)) {
        auto it = patternsOfMember.find(m);
        if (it == patternsOfMember.end()) continue;
        for (CMfgPatternFeature* p : it->second)
            if (p != pattern && std::find(sharing.begin(), sharing.end(), p) == sharing.end()) sharing.push_back(p);
    }
    return static_cast<int>(sharing.size());
}

// A circular pattern that shares a hole with another pattern either goes or wins outright. With
// fewer than five instances it is dropped; with five or more it stays and each pattern sharing
// with it goes, of whatever kind. A circle of six that shares one hole with a line of three
// removes the line, and the line's other two holes are searched again after the loop.
void CMfgPatternFeatureMapper::ResolveCircularOverlaps() {
    if (patternFeatures.size() < 2) return;
    std::vector<CMfgFeature*> research;
    for (size_t i = 0; i < patternFeatures.size();) {
        CMfgPatternFeature* f = patternFeatures[i];
        std::vector<CMfgPatternFeature*> sharing;
        if (f->GetType() != 38 || FindSharingPatterns(f, sharing) == 0) {
            ++i;
            continue;
        }
        if (f->GetInstanceCount() < 5) {
            patternFeatures.erase(patternFeatures.begin() + static_cast<long>(i));
            DropPattern(f);
            continue;
        }
        const std::vector<CMfgFeature*> own = MembersOf(f);
        for (CMfgPatternFeature* g : sharing) {
            // Reads the members of g, so it has to come before DropPattern deletes g.
            AddResearchMembers(MembersOf(g), own, research);
            EraseFirst(patternFeatures, g);
            DropPattern(g);
        }
        // Erasing patterns that stood before f moves f forward, so its index is looked up again.
        i = static_cast<size_t>(std::find(patternFeatures.begin(), patternFeatures.end(), f) - patternFeatures.begin()) + 1;
    }
    if (!research.empty()) {
        traits.RemoveAll();
        BuildTraits(research);
        RunSearches();
    }
}

void CMfgPatternFeatureMapper::AddResearchMembers(const std::vector<CMfgFeature*>& members,
                                                  const std::vector<CMfgFeature*>& kept,
                                                  std::vector<CMfgFeature*>& research) {
    for (CMfgFeature* m : members)
        if (m && std::find(kept.begin(), kept.end(), m) == kept.end() &&
            std::find(research.begin(), research.end(), m) == research.end())
            research.push_back(m);
}

// Drops a pattern that shares a hole with a larger one, so four in a row beat three that use one
// of their holes. At equal size it goes when the other holds all its members, or when both have
// three and the other is of type 36. The index is updated at once, so of two patterns with the
// same members the earlier goes and the later stays. Nothing is restored if the winner is itself
// dropped later.
void CMfgPatternFeatureMapper::DropDominatedPatterns() {
    if (patternFeatures.size() < 2) return;
    for (size_t i = 0; i < patternFeatures.size();) {
        CMfgPatternFeature* f = patternFeatures[i];
        std::vector<CMfgPatternFeature*> sharing;
        FindSharingPatterns(f, sharing);
        const int n = f->GetInstanceCount();
        bool dominated = false;
        for (CMfgPatternFeature* g : sharing) {
            const int gn = g->GetInstanceCount();
            if (gn < n) continue;
            if (gn > n) {
                dominated = true;
            } else {
                const std::vector<CMfgFeature*> fm = MembersOf(f), gm = MembersOf(g);
                bool all = true;
                for (CMfgFeature* m : fm) all = all && std::find(gm.begin(), gm.end(), m) != gm.end();
                dominated = all || (n == 3 && g->GetType() == 36);
            }
            if (dominated) break;
        }
        if (dominated) {
            patternFeatures.erase(patternFeatures.begin() + static_cast<long>(i));
            DropPattern(f);
        } else {
            ++i;
        }
    }
}

void CMfgPatternFeatureMapper::RegisterMembers(CMfgPatternFeature* pattern) {
    for (CMfgFeature* m : MembersOf(pattern)) patternsOfMember[m].push_back(pattern);
}

void CMfgPatternFeatureMapper::UnregisterMembers(CMfgPatternFeature* pattern) {
    for (CMfgFeature* m : MembersOf(pattern)) {
        auto it = patternsOfMember.find(m);
        if (it == patternsOfMember.end()) continue;
        EraseFirst(it->second, pattern);
        if (it->second.empty()) patternsOfMember.erase(it);
    }
}

// Unregistering reads the member list, so it comes before ResetPatternData and the delete. The
// caller takes the pointer out of patternFeatures.
void CMfgPatternFeatureMapper::DropPattern(CMfgPatternFeature* pattern) {
    UnregisterMembers(pattern);
    pattern->ResetPatternData();
    delete pattern;
}

// Deletes through ownedTraits and not through traits, since withheld and re-searched holes have
// been taken out of the latter. Both lists are emptied, so a second call does nothing.
void CMfgPatternFeatureMapper::ReleaseTraits() {
    for (QVPatternInstanceTrait* t : ownedTraits) delete t;
    ownedTraits.clear();
    traits.RemoveAll();
}

void CMfgPatternFeatureMapper::DeletePatterns(std::vector<QVPattern*>& results) {
    for (QVPattern* p : results) delete p;
    results.clear();
}
