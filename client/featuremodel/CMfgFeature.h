// Base class of every machining feature: its relations to other features, its place in a
// feature chain, the module that produced it, the companion objects it owns and its scale factor.
//
// Type codes answered by GetType (the factory creates features by the same codes):
//   0 no concrete kind, 1 hole, 2 hole chain, 3 milling, 4 pocket, 5 C-axis, 6 slot,
//   7 machining volume, 8 boss, 9 fillet/chamfer, 10 compound hole, 11 counterbore,
//   12 counterdrill, 13 countersink, 14 simple hole, 15 taper hole, 16 user compound hole,
//   17 turn, 18 elementary turn, 19 internal element, 20 external element, 21 end profile,
//   22 internal end profile, 23 external end profile, 24 groove, 25 stepped groove,
//   26 groove profile, 27 uniform groove cluster, 28 sweep, 29 turn block, 30 left face,
//   31 right face, 32 user turn profile, 33 lock seat, 34 spherical seat, 35 user feature,
//   36 linear pattern, 37 rectangular pattern, 38 circular pattern, 39 chamfer (factory only),
//   40 chamfer-fillet chain, 43 locking, 44 end cut, 45 edge, 46 generic milling,
//   47 feature chain, 48-54 generic boss/slot/pocket kinds, 55 hole groove, 56 perimeter,
//   57 open profile.
//
// Category codes (the producing module): 0 hole, 1 core pocket, 2 machining pocket and volume,
//   3 pocket through user features, 4 generic milling and structural, 5 turn, 6 user feature,
//   7 pattern, 8 none (after construction), 9 chamfer and fillet, 10 edge, 11 perimeter,
//   12 open profile.
//
// Ownership: a feature owns its next-feature chain (except a link to a type-19 feature), its
// interpretations, its feature info and its wall chain; it never owns the features it lists.
// A feature that is deleted takes itself out of every list and link of the features that still
// refer to it, so no feature is left pointing at a deleted one.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgIntList.h"
#include "featuremodel/CMfgObject.h"

class CMfgFeatureInfo;
class CMfgSetupInfo;
class CMfgWallChainFeature;
class QVPosition;

// Multiplies x, y and z of the position by factor in place; a null pointer is ignored.
void ScalePosition(QVPosition* position, double factor);

class CMfgFeature : public CMfgObject {
public:
    CMfgFeature();
    CMfgFeature(const CMfgFeature&) = delete;
    CMfgFeature& operator=(const CMfgFeature&) = delete;
    ~CMfgFeature() override;

    // The type code of the class; 0 for the base.
    virtual int GetType();
    // Puts the feature's face tags into faces; each class says whether it appends or replaces.
    virtual void GetFaces(AQVList<int>& faces) = 0;
    // Writes the direction into dir and returns 1, or returns 0 and leaves dir alone.
    virtual int GetDirection(double dir[3]);
    // Multiplies the stored lengths of the class by the scale factor; the base does nothing.
    virtual void ScaleParameters();
    // The feature's measurements for reports, each under its name, in a fixed order; the count.
    // The base names none (0).
    virtual int GetNamedParameters(std::vector<std::pair<std::string, double>>& parameters);

    // Appends the named list to the caller's list; the caller's count afterwards.
    int GetConstituentFeatures(CMfgPtrList& list);
    int GetChildFeatures(CMfgPtrList& list);
    int GetParentFeatures(CMfgPtrList& list);
    int GetInteractingFeatures(CMfgPtrList& list);
    // Appends the pattern list; the number of pattern features of this feature.
    int GetPatternFeatures(CMfgPtrList& list);

    // Appends each item that is not null, not this feature and not yet present.
    void AddConstituentFeatures(CMfgPtrList& list);
    void RemoveConstituentFeatures(CMfgPtrList& list);

    void AddChildFeature(CMfgFeature* feature);
    void AddPatternFeature(CMfgFeature* feature);
    void AddInteractingFeature(CMfgFeature* feature);
    void RemoveChildFeature(CMfgFeature* feature);
    void RemovePatternFeature(CMfgFeature* feature);
    void RemoveInteractingFeature(CMfgFeature* feature);

    // Adds a parent with its relation code; a known parent only moves from 1 to 2.
    void AddParentFeature(CMfgFeature* feature, int relation);
    void RemoveParentFeature(CMfgFeature* feature);
    // Writes 0, then the relation code of feature when it is a parent (result 1); else 0.
    int GetParentRelation(CMfgFeature* feature, int& relation);
    void CopyParentRelations(CMfgIntList& relations);

    void GetNextFeature(CMfgFeature*& next) { next = m_pNextFeature; }
    // Replaces the link; the old next feature is not freed.
    void SetNextFeature(CMfgFeature* next);

    CMfgFeatureInfo* GetFeatureInfo() { return m_pFeatureInfo; }
    void SetFeatureInfo(CMfgFeatureInfo* info) { m_pFeatureInfo = info; }
    // The set-up record, or null when the feature has none; the feature owns it and frees an
    // earlier one when given another.
    CMfgSetupInfo* GetSetupInfo() const { return m_pSetupInfo.get(); }
    void SetSetupInfo(CMfgSetupInfo* info);
    void GetWallChain(CMfgWallChainFeature*& chain) { chain = m_pWallChain; }
    void SetWallChain(CMfgWallChainFeature* chain) { m_pWallChain = chain; }

    // Deletes the current interpretations and takes over the features of list.
    void SetInterpretations(CMfgPtrList& list);
    void GetInterpretations(CMfgPtrList& list);

    int GetCategory() const { return m_nCategory; }
    void SetCategory(int category) { m_nCategory = category; }

    // The two interpretation marks, both 0 on a new feature. Collapsed means the interpretation
    // is fixed: the chain queries list only this feature, and nothing may choose another one.
    // Stops-here means the interpretation is settled: the chain queries list this feature (when
    // it passes the filter) and none of the alternatives behind it.
    void SetChainCollapsed(int value) { m_bChainCollapsed = value; }
    void SetChainStopsHere(int value) { m_bChainStopsHere = value; }
    int IsChainCollapsed() const { return m_bChainCollapsed; }
    int IsChainStopsHere() const { return m_bChainStopsHere; }

    // Members of an aggregate feature (end and groove profiles, turn blocks) appended to the
    // caller's list; the number appended. Features without members answer 0.
    virtual int CollectAggregateMembers(CMfgPtrList& members);
    // Islands of a milling feature appended to the caller's list; the number appended.
    virtual int CollectIslandFeatures(CMfgPtrList& islands);
    // 1 when a pocket or slot has both profile sheets and a depth beyond the linear resolution
    // (milling classes answer it); every other feature answers 1.
    virtual int HasProfileSheetsAndDepth();

    // The features of the chain that starts here, optionally leaving out pockets and slots
    // without both profile sheets or without depth; the number added to list. This feature goes
    // to the head of the list, the alternatives behind it to the tail.
    int GetChainFeatures(CMfgPtrList& list, int filter);
    int CountChainFeatures(int filter);
    // The chain filter: 1 for every feature that is not a pocket or slot; a pocket or slot passes
    // with both profile sheets and a maximum depth of at least the linear resolution. 0 for null.
    static int IsValidInterpretation(CMfgFeature* feature);
    // The features connected to seed through parents (mode 1), children and islands (mode 2),
    // parents and children (mode 3) or all three (other modes); the out list's count.
    static int CollectRelatedFeatures(CMfgFeature* seed, CMfgPtrList& out, int mode);

    // The volume type of a milling feature (1 depression, 2 protrusion); 0 for other features.
    virtual int GetFeatureVolumeType();

    // 1 while the object is a constructed, not yet deleted feature. Owners that may share
    // features with other owners (the container and the features that own members) test it
    // before deleting, so that no feature is deleted twice.
    static int IsLiveFeature(const void* feature);

    double GetScaleFactor() const { return m_dScaleFactor; }
    void SetScaleFactor(double factor) { m_dScaleFactor = factor; }

protected:
    // Derived classes that keep feature pointers of their own register them here, so that the
    // referred feature tells them when it is deleted (through OnReferencedFeatureDeleted).
    void NoteReference(CMfgFeature* referred);
    void DropReference(CMfgFeature* referred);
    // Called when a feature that this one refers to is being deleted; the base takes it out of
    // its relation lists and its next-feature link. Overrides call the base.
    virtual void OnReferencedFeatureDeleted(CMfgFeature* deleted);
    // Copies a position or direction of three coordinates.
    static void Copy3(const double* from, double* to) {
        for (int i = 0; i < 3; ++i) to[i] = from[i];
    }

private:
    void AddReferrer(CMfgFeature* referrer);
    void RemoveReferrer(CMfgFeature* referrer);
    void AddTracked(CMfgPtrList& list, CMfgFeature* feature);
    void RemoveTracked(CMfgPtrList& list, CMfgFeature* feature);

    CMfgPtrList m_ConstituentFeatures;
    CMfgPtrList m_ChildFeatures;
    CMfgPtrList m_ParentFeatures;
    CMfgPtrList m_PatternFeatures;
    CMfgPtrList m_InteractingFeatures;
    CMfgIntList m_ParentRelations;
    CMfgFeature* m_pNextFeature;
    CMfgPtrList m_Interpretations;
    int m_nCategory;
    CMfgFeatureInfo* m_pFeatureInfo;
    std::unique_ptr<CMfgSetupInfo> m_pSetupInfo;
    CMfgWallChainFeature* m_pWallChain;
    int m_bChainCollapsed;
    int m_bChainStopsHere;

protected:
    double m_dScaleFactor;

private:
    // Features whose lists or links hold this feature, once per reference.
    std::vector<CMfgFeature*> m_Referrers;
};
