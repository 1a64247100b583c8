#include "millturn/profile/axis/BlockProfileEntries.h"

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVEdge.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"

namespace {

QVOutcome TqvOutcome(int index) {
    return QVOutcome(make_category_error_code(TQV_ERROR_CATEGORY, index));
}

constexpr int kException = 0;
constexpr int kBlockProfileFailed = 4;
constexpr int kInvalidArgs = 5;

// After the cut the sheet lost its axis edge and some of its edges: the start coedge and the map
// entries that name no edge of the sheet any more are dropped, so that no tag of the answer dangles.
void ForgetLostEntities(const QVBody& sheet, int* startCoEdge, AQVOrderedMap<int, int>& map) {
    QVTagList edges;
    sheet.GetAllEdges(edges);
    AQVOrderedMap<int, int> kept;
    auto pos = map.GetStartPosition();
    while (pos) {
        int edge = 0, face = 0;
        map.GetNextAssoc(pos, edge, face);
        for (int i = 0; i < edges.GetCount(); ++i)
            if (edges[i] == edge)
                kept.SetAt(edge, face);
    }
    map = kept;
    if (startCoEdge && *startCoEdge) {
        const QVCoEdge coedge(*startCoEdge);
        const QVEdge edge = MDLIsEntity(*startCoEdge) ? coedge.GetEdge() : QVEdge();
        int found = 0;
        for (int i = 0; i < edges.GetCount() && !edge.IsNull(); ++i)
            if (edges[i] == edge.GetTag())
                found = 1;
        if (!found)
            *startCoEdge = 0;
    }
}

QVOutcome MakeBlockProfile(AQVList<int>& faces, const double axisDir[3], const double axisPoint[3],
                           const double* minStepLength, const double* minStepHeight, int* outBody,
                           int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap,
                           AQVList<int>* sideTwoFaces, AQVList<int>* sideOneFaces, int subtractBore) {
    if (!outBody || !edgeFaceMap || !axisDir || !axisPoint)
        return TqvOutcome(kInvalidArgs);
    try {
        const QVVector direction(axisDir[0], axisDir[1], axisDir[2]);
        const QVPosition point(axisPoint[0], axisPoint[1], axisPoint[2]);
        int body = 0;
        {
            AaqvBlockProfileBuilder builder;
            builder.SetExactExtents(1);
            if (minStepLength && minStepHeight) {
                builder.SetSimplify(1);
                builder.SetMinStepLength(*minStepLength);
                builder.SetMinStepHeight(*minStepHeight);
            }
            if (!builder.Build(faces, direction, point, &body, outStartCoEdge, edgeFaceMap, sideTwoFaces,
                               sideOneFaces))
                return TqvOutcome(kBlockProfileFailed);
        }
        *outBody = body;
        if (!subtractBore)
            return QVOutcome(0);
        if (sideTwoFaces)
            faces.RemoveList(*sideTwoFaces);
        if (sideOneFaces)
            faces.RemoveList(*sideOneFaces);
        if (faces.GetCount() == 0)
            return QVOutcome(0);
        // The bore run has outputs of its own: its sheet is used up by the subtraction, and the
        // caller's start coedge and edge map keep describing the profile sheet it receives.
        AaqvBlockProfileBuilder inner;
        inner.SetInner(1);
        int bore = 0, boreStart = 0;
        AQVOrderedMap<int, int> boreMap;
        if (!inner.Build(faces, direction, point, &bore, &boreStart, &boreMap, nullptr, nullptr))
            return QVOutcome(0);
        // The revolved bore meets the profile's half-plane in the bore sheet itself, so the bore is
        // cut out of the sheet as a planar region of the same plane.
        QVBody outer(body), tool(bore);
        const int cut = outer.TrySubtract(tool);
        if (MDLIsEntity(bore))
            tool.DeleteBody();
        if (cut)
            ForgetLostEntities(outer, outStartCoEdge, *edgeFaceMap);
        return QVOutcome(0);
    } catch (...) {
        return TqvOutcome(kException);
    }
}

} // namespace

QVOutcome aqv_turn_make_block_profile(AQVList<int>& faces, const double axisDir[3], const double axisPoint[3],
                                      int* outBody, int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap,
                                      AQVList<int>* sideTwoFaces, AQVList<int>* sideOneFaces,
                                      int subtractBore) {
    return MakeBlockProfile(faces, axisDir, axisPoint, nullptr, nullptr, outBody, outStartCoEdge, edgeFaceMap,
                            sideTwoFaces, sideOneFaces, subtractBore);
}

QVOutcome aqv_turn_make_simplified_block_profile(AQVList<int>& faces, const double axisDir[3],
                                                 const double axisPoint[3], double minStepLength,
                                                 double minStepHeight, int* outBody, int* outStartCoEdge,
                                                 AQVOrderedMap<int, int>* edgeFaceMap,
                                                 AQVList<int>* sideTwoFaces, AQVList<int>* sideOneFaces,
                                                 int subtractBore) {
    return MakeBlockProfile(faces, axisDir, axisPoint, &minStepLength, &minStepHeight, outBody,
                            outStartCoEdge, edgeFaceMap, sideTwoFaces, sideOneFaces, subtractBore);
}
