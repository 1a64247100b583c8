// The generator's search for a first turned body by sections at fixed angles: the part is sectioned
// by the canvas turned to 0, 15, ..., 165 degrees about the axis, and the first section whose region,
// split along the axis and revolved, gives a solid that the part can be cut by is the turned body;
// the refinement of BuildTurnedBody then turns what of the part sticks out of it.
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/callback/TurnAttributes.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using namespace turngen;

constexpr int kSearchAngles = 12;
constexpr double kSearchStep = 15.0 * kDegree;

}  // namespace

int TqvTurnProfileGenerator::MakeTurnedBodyBySectionAngles(QVBody& turned, QVTagList& remainders) {
    DeleteListBodies(m_turnedBodies);
    DeleteListBodies(m_unturnedPieces);
    for (int attempt = 0; attempt < kSearchAngles; ++attempt) {
        if (!GetTurnProfileGoOn()) return 0;
        // The section by the canvas turned to the angle is, turned back, the section of the part
        // turned the other way by the canvas as it lies; its revolved body is the same.
        QVBody part = m_partBody.Copy();
        if (part.GetTag() == 0) return 0;
        part.Transform(Rotation(-attempt * kSearchStep));
        AQVList<int> sections;
        CollectSectionRegionSheets(part, m_canvasSheet, sections);
        DeleteQuietly(part);
        QVBody solid;
        int from = -1;
        for (int i = 0; i < sections.GetCount() && solid.GetTag() == 0; ++i) {
            solid = MakeTurnedBody(QVBody(sections[i]));
            from = i;
        }
        if (solid.GetTag() == 0) {
            DeleteListBodies(sections);
            continue;
        }
        RemoveBodyRedundantTopology(solid);
        KeepLargestFaceRegion(solid);
        // A solid that holds the whole part leaves no piece outside it: the best first body there
        // is. Where the subtraction does not run (faces of the part lying on the solid's that are
        // not analytic), the solid is taken only when it holds the part, or, where the booleans
        // cannot tell, when the part's vertices turned into the half plane lie on its section.
        QVTagList outside;
        int taken = PiecesOutsideTurned(m_partBody, solid, outside);
        if (!taken) {
            const int holds = TurnedBodyHoldsPart(solid);
            taken = holds == 1 || (holds == -1 && VerticesLieInRegion(QVBody(sections[from])));
        }
        DeleteListBodies(sections);
        if (!taken) {
            DeleteTagBodies(outside);
            DeleteQuietly(solid);
            continue;
        }
        for (int i = 0; i < outside.GetCount(); ++i) remainders.push(outside[i]);
        DeleteQuietly(turned);
        turned = solid;
        const QVBody copy = turned.Copy();
        if (copy.GetTag()) m_turnedBodies.Add(copy.GetTag());
        return 1;
    }
    return 0;
}
