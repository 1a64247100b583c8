// The orientation pass over recognized features: every faceset feature whose template asks for
// orientation and for same-size features gets a placement, the coordinate frame that its
// template's orientation clues give on the feature's own faces and edges. The clue set of a
// template is found by the template's name, or made by the clue finder on first need, and kept for
// the pass.
#pragma once

#include <memory>
#include <vector>

#include "containers/AQVList.h"
#include "udf/UdfOrientClues.h"
#include "udf/UdfTemplateData.h"

class UdfFacesetFeature;
class UdfFacesetTemplate;

class UdfFeatureOrienter {
public:
    // Orients each feature of the list; the number of features that got a placement.
    int Run(const AQVList<UdfFacesetFeature*>& features);
    // The clue set of the template (found or made); null when the template has no data or name.
    // A template read without its body gets its clues on `first`, the first feature oriented.
    UdfOrientClueSet* FindOrBuildClueSet(UdfFacesetTemplate* source, UdfFacesetFeature* first = nullptr);
    // 1 when the feature got its placement.
    int OrientFeature(UdfFacesetFeature* feature);

private:
    std::vector<std::unique_ptr<UdfOrientClueSet>> m_sets;
    // The data of the first features on which the clues of templates without a body were chosen.
    std::vector<std::unique_ptr<UdfFacesetTemplateData>> m_firstInstances;
};
