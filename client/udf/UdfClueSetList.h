// The clue sets of one orientation request: the entry that orients recognized features makes the
// list, hands it the features and destroys it. For every faceset feature whose template asks for
// orientation and for same-size features the list finds the clue set of the feature's template by
// the template's name (ignoring case), or has the clue finder build it on first need, and gives
// the feature the frame that the set's clues take on the feature's own faces and edges.
//
// The list owns its clue sets. A set stays in the list also when its clues could not be found: it
// then has no method, and every later feature of that template is declined without a second
// search.
#pragma once

#include <memory>
#include <vector>

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "udf/UdfOrientClues.h"

class UdfFacesetFeature;
class UdfFacesetTemplateData;
class UdfFeatureBase;
class UdfTemplateBase;

class UdfClueSetList : public AqvLinkList<UdfOrientClueSet> {
public:
    UdfClueSetList() = default;
    UdfClueSetList(const UdfClueSetList&) = delete;
    UdfClueSetList& operator=(const UdfClueSetList&) = delete;
    // Deletes every clue set.
    ~UdfClueSetList();

    // AddFeature for every non-null feature in order; the number of features handed in.
    int AddFeatures(const AQVList<UdfFacesetFeature*>& features);
    // 1 when the feature got its frame; 0 for a feature that is not a faceset feature, has no
    // template or data, or whose template options leave orientation or same-size features off.
    int AddFeature(UdfFeatureBase* feature);
    // The set of the template's name through `set`, with 1; else the clue finder's result on a
    // new set, which joins the list whenever one was made. 0 with a null set for a template
    // without a name or without faces. A template read without its body has no faces: its clues
    // are then chosen on `first`, a feature recognized from it, whose entity map numbers the
    // entities as every other feature's does.
    int FindOrCreateClueSet(UdfTemplateBase* source, UdfOrientClueSet*& set, UdfFacesetFeature* first = nullptr);
    // 1 when the set's clues, mapped through the feature's entity map, gave the feature its frame;
    // 0 for a null set or feature, a set without method, a feature without entity map, or clues
    // that give no frame (the feature then keeps its placement).
    int PlaceFeatureByClueSet(const UdfOrientClueSet* set, UdfFacesetFeature* feature) const;

private:
    // The data of the first features on which the clues of templates without a body were chosen;
    // their sets read the id maps, so they go with the list.
    std::vector<std::unique_ptr<UdfFacesetTemplateData>> m_firstInstances;
};
