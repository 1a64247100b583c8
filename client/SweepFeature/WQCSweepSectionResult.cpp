#include "SweepFeature/WQCSweepSectionResult.h"

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"

WQCSweepSectionResult::~WQCSweepSectionResult() {
    for (int tag : {volumeBody, sectionBody}) {
        if (tag == 0 || !MDLIsEntity(tag)) continue;
        QVBody body(tag);
        body.DeleteBody();
    }
    pathCoEdges.RemoveAll();
    featureFaces.RemoveAll();
}

void WQCSweepSectionResult::SetFeatureFaces(const AQVList<int>& faces) {
    featureFaces.RemoveAll();
    for (int i = 0; i < faces.GetCount(); ++i) featureFaces.Append(faces[i]);
}

void WQCSweepSectionResult::SetPathCoEdges(const AQVList<int>& coedges) {
    pathCoEdges.RemoveAll();
    for (int i = 0; i < coedges.GetCount(); ++i) pathCoEdges.Append(coedges[i]);
}
