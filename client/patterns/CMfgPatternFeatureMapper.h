// The pattern step of the automatic process: among the hole-family features of the process's list
// it finds linear, rectangular and circular arrangements of equal holes through the optimal
// searches, and replaces the holes of each arrangement by one pattern feature holding them as its
// members. Progress codes 47 and 49 open and close the step; the searches raise 48.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "containers/CMfgPtrList.h"
#include "patterns/QVPattern.h"
#include "process/CMfgModuleMapper.h"

class CMfgFeature;
class CMfgHolePatternInstanceTrait;
class CMfgPatternFeature;

class CMfgPatternFeatureMapper : public CMfgModuleMapper {
public:
    CMfgPatternFeatureMapper() = default;
    ~CMfgPatternFeatureMapper() override;

    // Members of the patterns found leave the list; the pattern features are appended at its tail.
    // 1 when the step ran to its end and the application did not ask to stop.
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;

    // The pattern features of the last run, circular, then rectangular, then linear.
    const std::vector<CMfgPatternFeature*>& GetPatternFeatures() const { return patternFeatures; }
    void SetPatternSwitches(int linear, int rectangular, int circular) {
        patternSwitches[0] = linear;
        patternSwitches[1] = rectangular;
        patternSwitches[2] = circular;
    }

    // Appends to the re-search list each member of a dropped pattern that the kept circular pattern
    // does not hold and that the list does not hold yet: a hole shared by several dropped patterns
    // is searched again once, with one trait.
    static void AddResearchMembers(const std::vector<CMfgFeature*>& members, const std::vector<CMfgFeature*>& kept,
                                   std::vector<CMfgFeature*>& research);

private:
    enum class Kind { Linear, Rectangular, Circular };

    void SortFeatures(CMfgPtrList& features);
    void BuildTraits(const std::vector<CMfgFeature*>& features);
    void RunSearches();
    int RecognizeStage(Kind kind, std::vector<CMfgPatternFeature*>& output);
    void SearchGroups(Kind kind, std::vector<QVPattern*>& results);
    void RunOptimal(Kind kind, const QVTraitList& traits, std::vector<QVPattern*>& results);
    void MapPatterns(Kind kind, std::vector<QVPattern*>& results, std::vector<CMfgPatternFeature*>& output);
    void WithholdRectangularMembers(const std::vector<CMfgPatternFeature*>& rectangular);
    int ResolvePatterns(CMfgPtrList& features);
    void ResolveCircularOverlaps();
    void DropDominatedPatterns();
    int FindSharingPatterns(CMfgPatternFeature* pattern, std::vector<CMfgPatternFeature*>& sharing);
    void RegisterMembers(CMfgPatternFeature* pattern);
    void UnregisterMembers(CMfgPatternFeature* pattern);
    void DropPattern(CMfgPatternFeature* pattern);
    void ReleaseTraits();
    static void DeletePatterns(std::vector<QVPattern*>& results);

    int rectMinimumRows = 2;
    int rectMinimumColumns = 2;
    int linearMinimumCount = 3;
    int circMinimumCount = 3;
    int patternSwitches[3] = {1, 1, 1};
    std::vector<CMfgPatternFeature*> patternFeatures;
    std::vector<CMfgFeature*> holeFeatures;
    QVTraitList traits;
    std::vector<QVPatternInstanceTrait*> ownedTraits;
    std::map<CMfgFeature*, CMfgHolePatternInstanceTrait*> traitOfFeature;
    std::map<CMfgFeature*, std::vector<CMfgPatternFeature*>> patternsOfMember;
};
