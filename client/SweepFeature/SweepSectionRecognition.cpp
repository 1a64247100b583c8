// Section-based recognition of a swept cut from picked faces: the removal volume of the cut is
// sectioned by the plane its path lies in; the two side curves of the section face are the rails,
// one of which is the path, and a face of the volume on an end face's plane is the profile cap.
//
// A run that fails deletes the removal volume and the section piece it made; a run that succeeds
// hands both to the result record, which deletes them with itself.
#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "SweepFeature/WQCSweepSectionResult.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

using namespace sweep_section;

// Recognizes a swept cut from either its side faces or its end faces by finding the other set
// first and then running one common section procedure. That procedure builds the removal volume,
// finds the normal of the path plane, sections the volume and derives rails, cap and path from the
// section face. Each step needs the output of the one before, and any that yields nothing ends the
// run with 0 and leaves the caller's pointer untouched. The side faces may be many, but the
// procedure accepts exactly two end faces.
int WQCSweepRecognizer::RecognizeSweepFromSideFaces(const AQVList<int>& sideFaces, WQCSweepSectionResult** out) {
    if (sideFaces.GetCount() == 0) return 0;
    const QVBody body = GetBodyOfFace(QVFace(sideFaces[0]));
    AQVList<int> ends;
    FindSweepEndFaces(sideFaces, body, ends);
    if (ends.GetCount() != 2) return 0;
    return RecognizeSectionSweep(body, sideFaces, ends, out);
}

int WQCSweepRecognizer::RecognizeSweepFromEndFaces(const AQVList<int>& endFaceList, WQCSweepSectionResult** out) {
    if (endFaceList.GetCount() < 2) return 0;
    const QVBody body = GetBodyOfFace(QVFace(endFaceList[0]));
    AQVList<int> sides;
    FindSweepSideFaces(endFaceList, body, sides);
    if (sides.GetCount() == 0) return 0;
    return RecognizeSectionSweep(body, sides, endFaceList, out);
}

int WQCSweepRecognizer::RecognizeSectionSweep(const QVBody& body, const AQVList<int>& sideFaces,
                                              const AQVList<int>& endFaceList, WQCSweepSectionResult** out) {
    if (endFaceList.GetCount() != 2) return 0;
    AQVList<int> featureFaces;
    for (int i = 0; i < sideFaces.GetCount(); ++i) featureFaces.AddUnique(sideFaces[i]);
    const int first = endFaceList[0];
    const int second = endFaceList[1];
    // An end face joins the feature only if it meets the faces gathered so far without a convex
    // edge. The second test already sees the first end face if that was added.
    if (MeetsWithoutConvexEdge(featureFaces, first)) featureFaces.Append(first);
    if (MeetsWithoutConvexEdge(featureFaces, second)) featureFaces.Append(second);

    QVBody volume = MakeRemovalVolume(body, featureFaces);
    if (volume.IsNull()) return 0;
    QVBody piece;
    // Captures both bodies by reference, so it also deletes a section piece made after this point.
    // It must not be called once the result record owns the bodies.
    const auto fail = [&]() {
        DeleteBodyIfAlive(piece);
        DeleteBodyIfAlive(volume);
        return 0;
    };

    const QVUnitVector n1 = UnitPlaneNormal(first);
    const QVUnitVector n2 = UnitPlaneNormal(second);
    // The path plane is perpendicular to both end planes: normals (1,0,0) and (0,1,0) give
    // (0,0,1). Parallel end planes give no direction, so the normal is then sought from the rails
    // and, failing that, from the end loops.
    QVUnitVector normal = (static_cast<const QVVector&>(n1) * static_cast<const QVVector&>(n2)).normalize();
    if (normal == QVNullUnitVector) {
        normal = PathPlaneNormalFromRails(first, second, featureFaces, body);
        if (normal == QVNullUnitVector)
            normal = PathPlaneNormalFromEndLoops(first, second, featureFaces, volume.GetBox());
        if (normal == QVNullUnitVector) return fail();
    }

    QVFace sectionFace;
    QVTagList endPlaneFaces;
    if (!SectionRemovalVolume(first, second, volume, normal, sectionFace, piece, endPlaneFaces)) return fail();
    if (piece.IsNull() || sectionFace.IsNull() || endPlaneFaces.num_entry() != 2) return fail();
    const int e = endPlaneFaces[0];
    const int f = endPlaneFaces[1];

    const QVTagList loop = FirstOuterLoopCoEdges(sectionFace.GetTag());
    QVCoEdge railStartI, railStartJ;
    for (int i = 0; i < loop.num_entry() && railStartJ.IsNull(); ++i) {
        const QVCoEdge c(loop[i]);
        const int across = c.GetAdjacentFace().GetTag();
        if (across == e || across == f) continue;
        // A rail starts at a co-edge that touches e with one end but does not border e or f. The
        // first two found in loop order become the two rails.
        if (!PointOnFace(e, GetCoEdgeStartPos(c)) && !PointOnFace(e, GetCoEdgeEndPos(c))) continue;
        if (railStartI.IsNull())
            railStartI = c;
        else
            railStartJ = c;
    }
    if (railStartI.IsNull() || railStartJ.IsNull()) return fail();

    QVTagList railI, railJ;
    CollectSectionRail(railStartI, e, f, sectionFace.GetTag(), railI);
    CollectSectionRail(railStartJ, e, f, sectionFace.GetTag(), railJ);
    if (railI.num_entry() != railJ.num_entry() || !RailCurveKindsMatch(railI, railJ)) return fail();

    const QVFace cap = FindProfileCap(volume, body, first, second);
    if (cap.IsNull()) return fail();
    const QVTagList path = ChooseSweepPath(railI, railJ, endFaceList);
    if (path.num_entry() == 0) return fail();
    // Alignment is only recorded in the result; rails that are not aligned do not fail the run.
    const int aligned = AreRailsAligned(railI, railJ, e, f, cap.GetTag());

    WQCSweepSectionResult* result = new WQCSweepSectionResult();
    result->SetFeatureFaces(featureFaces);
    result->SetVolumeBody(volume.GetTag());
    result->SetPathCoEdges(ToList(path));
    result->SetProfileFace(cap.GetTag());
    result->SetSectionBody(piece.GetTag());
    result->SetSectionFace(sectionFace.GetTag());
    result->SetRailsAligned(aligned);
    // Without an out pointer the call still answers 1, and the record is deleted at once along
    // with the bodies it holds.
    if (out)
        *out = result;
    else
        delete result;
    return 1;
}
