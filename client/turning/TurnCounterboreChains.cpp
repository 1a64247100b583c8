// The user's compound hole templates over the hole chains of a region's turn body: with "User
// Defined Compound Hole In Turn ID" each chain that a template matches is cut to the holes of its
// match before the turned profile is recognized. The two counterbore chain templates stay out of
// this pass.
#include <vector>

#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVVector.h"
#include "holes/HoleEntryPoints.h"
#include "holes/compound/CompoundHoleMapping.h"
#include "holes/compound/QVCompoundHole.h"
#include "process/CMfgProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

constexpr const char* kChainTemplates[] = {"CBORE-CHAIN-1", "CBORE-CHAIN-2"};

}  // namespace

int FitCounterboreChains(CMfgProcess* process, int body) {
    if (!process) return 0;
    for (const char* name : kChainTemplates) process->DeactivateUserHoleTemplate(name);
    AQV_Lin_List* active = CMfgProcess::GetActiveUserHoleTemplates();
    // With no other template active the pass has nothing to match, and the chain templates stay out.
    if (!active || active->num_entry() == 0) return 0;
    AQVList<QVHoleFeature*> holes;
    AQVList<QVHoleChain*> chains;
    aqv_recognize_holes(body, &holes, nullptr);
    aqv_build_hole_chains(&holes, &chains, nullptr);
    AQV_Lin_List* matches = nullptr;
    aqv_match_compound_holes(chains, QVVector(0.0, 0.0, 0.0), &matches, active);
    // Each chain once, with the first match that names it: the fitting pairs chain i with match i.
    AQVList<QVHoleChain*> matched;
    AQV_Lin_List firstMatches;
    for (int i = 0; matches && i < matches->num_entry(); ++i) {
        auto* match = static_cast<QVCompoundHole*>((*matches)[i]);
        QVHoleFeature* first = nullptr;
        aqv_get_compound_hole_member(match, 0, &first);
        QVHoleChain* chain = first ? first->GetChain() : nullptr;
        if (!chain || matched.Find(chain)) continue;
        matched.Append(chain);
        firstMatches.push(match);
    }
    std::vector<int> before;
    for (int i = 0; i < matched.GetCount(); ++i) before.push_back(matched[i]->GetHoleCount());
    TrimChainsToMatches(matched, &firstMatches);
    int fitted = 0;
    for (int i = 0; i < matched.GetCount(); ++i)
        if (matched[i]->GetHoleCount() < before[i]) ++fitted;
    aqv_delete_hole_features(holes);
    aqv_delete_hole_chains(chains);
    aqv_free_compound_hole_matches(matches);
    for (const char* name : kChainTemplates) process->ActivateUserHoleTemplate(name);
    return fitted;
}

void CMfgTurnFeatureMapper::MapCounterboreChains() {
    fittedCounterboreChains = userCompoundHolesInTurn ? FitCounterboreChains(m_millTurnProcess, turnBody) : 0;
}
