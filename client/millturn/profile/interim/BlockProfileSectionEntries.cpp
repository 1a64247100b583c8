// The block-profile entries over the section sheet of the faces of revolution, used while the
// stepped axis profile builder is not part of the build: the faces' sections must join into one
// run, which is closed along the axis. No step faces are reported and no edge is mapped to a face;
// the simplified form merges nothing.

#include "MIL/para/MDL/QVCodeCategory.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "millturn/AaqvAxisProfileBuilder.h"
#include "millturn/profile/BlockProfileEntries.h"

namespace {

QVOutcome TurnFailure(int index) { return QVOutcome(make_category_error_code(TQV_ERROR_CATEGORY, index)); }

QVOutcome MakeSectionProfile(AQVList<int>* faces, const double* axisDir, const double* axisPoint, int* outBody,
                             int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap) {
    if (!outBody || !edgeFaceMap) return TurnFailure(5);
    try {
        if (!faces || !axisDir || !axisPoint) return TurnFailure(4);
        AaqvAxisProfileBuilder builder;
        int body = 0;
        int coedge = 0;
        const QVUnitVector axis(QVVector(axisDir[0], axisDir[1], axisDir[2]));
        if (!builder.BuildSectionBody(*faces, QVPosition(axisPoint), axis, body, coedge)) return TurnFailure(4);
        *outBody = body;
        if (outStartCoEdge) *outStartCoEdge = coedge;
        return QVOutcome();
    } catch (...) {
        return TurnFailure(0);
    }
}

}  // namespace

QVOutcome aqv_turn_make_block_profile(AQVList<int>* faces, const double* axisDir, const double* axisPoint,
                                      int* outBody, int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap,
                                      AQVList<int>*, AQVList<int>*, int) {
    return MakeSectionProfile(faces, axisDir, axisPoint, outBody, outStartCoEdge, edgeFaceMap);
}

QVOutcome aqv_turn_make_simplified_block_profile(AQVList<int>* faces, const double* axisDir,
                                                 const double* axisPoint, double, double, int* outBody,
                                                 int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap,
                                                 AQVList<int>*, AQVList<int>*, int) {
    return MakeSectionProfile(faces, axisDir, axisPoint, outBody, outStartCoEdge, edgeFaceMap);
}
