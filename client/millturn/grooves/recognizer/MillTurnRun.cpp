// The mill-turn road of a turned region: the recognizer picks the face to start from, or the run
// over the region's faces, hands the region to the mill-turn profile recognizer and keeps what it
// produces.
#include "MIL/para/MDL/MDLEntity.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "millturn/profile/MillTurnRuns.h"
#include "modelutil/FaceSurfaceParams.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

struct SurfaceOfFace {
    int kind = 7;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
};

SurfaceOfFace ReadSurface(int face) {
    SurfaceOfFace s;
    int approximated = 0;
    GetFaceSurfaceParamsEx(QVFace(face), s.kind, approximated, s.point, s.axis, s.first, s.second);
    return s;
}

bool IsRevolved(int kind) { return kind == 1 || kind == 3 || kind == 6; }

}  // namespace

int AaqvGrooveRecogniser::RunMillTurn(const QVPosition& origin, const QVUnitVector& axis, QVBody& resultBody,
                                      const AQVList<int>* regionFaces, const int* regionValues, int option1,
                                      int option2, int option3, double tolerance1, double tolerance2,
                                      int secondFaceSearch) {
    (void)option3;
    if (m_part.IsNull()) return 0;
    // The coaxial faces of revolution: outer ones are start faces, one facing the axis the fallback.
    QVTagList faces;
    m_part.GetAllFaces(faces);
    AQVList<int> coaxial;
    int fallback = 0;
    for (int i = 0; i < faces.num_entry(); ++i) {
        const int f = faces[i];
        if (regionFaces && !regionFaces->Find(f)) continue;
        const SurfaceOfFace s = ReadSurface(f);
        if (!IsRevolved(s.kind) || !AreAxesCollinear(s.axis, s.point, axis, origin)) continue;
        if (GetFaceSideAboutAxis(QVFace(f), origin, axis) == 2)
            fallback = f;
        else
            coaxial.AddUnique(f);
    }
    int start = coaxial.GetCount() > 0 ? coaxial[0] : 0;
    if (start && secondFaceSearch == 1 && TouchesPlanarInnerLoop(QVFace(start))) {
        // The larger coaxial face, when it lies in a region of its own.
        const double firstSize = ReadSurface(start).second > ReadSurface(start).first ? ReadSurface(start).second
                                                                                      : ReadSurface(start).first;
        int larger = 0;
        double largest = firstSize;
        for (int i = 1; i < coaxial.GetCount(); ++i) {
            const SurfaceOfFace s = ReadSurface(coaxial[i]);
            const double size = s.second > s.first ? s.second : s.first;
            if (IsRevolved(s.kind) && size > largest) {
                largest = size;
                larger = coaxial[i];
            }
        }
        if (larger && AreSeedFacesInSeparateRegions(QVFace(start), QVFace(larger), regionFaces, &axis)) start = larger;
    }
    if (!start) start = fallback;

    MillTurnRunResults results;
    int ok = 0;
    if (regionFaces && HasNoCoaxialRevolutionFace(*regionFaces, axis, origin)) {
        ok = RunAxisProfile(*regionFaces, axis, origin, regionValues, results);
    } else if (start) {
        MillTurnRunOptions options;
        options.direction = &axis;
        options.faces = regionFaces;
        options.regionKind = option1;
        options.regionValues = regionValues;
        options.includeNeighbourFaces = option2;
        options.tolerance1 = tolerance1;
        options.tolerance2 = tolerance2;
        ok = RunTurnedRegion(QVFace(start), options, results);
    }
    // The segments are kept whatever the run gave; the list of the results no longer owns them.
    for (int i = 0; i < results.segments.GetCount(); ++i) m_segments.Append(results.segments[i]);
    results.segments.RemoveAll();
    if (ok) {
        resultBody = results.resultBody;
        results.resultBody = QVBody();
        m_faceMap = results.resultFaceMap;
        if (!m_resultBody.IsNull()) m_resultBody.DeleteBody();
        m_resultBody = results.profileBody.IsNull() ? QVBody() : results.profileBody.Copy();
        m_featureFaces = results.sameSurfaceFaces;
        m_resultFaces = results.newResultFaces;
    }
    ReleaseMillTurnRunResults(results);
    return ok ? 1 : 0;
}

void AaqvGrooveRecogniser::GetResultBody(QVBody& out) const {
    out = m_resultBody.IsNull() ? QVBody() : m_resultBody.Copy();
}

void AaqvGrooveRecogniser::GetResultFaces(AQVList<int>& out) const {
    out.RemoveAll();
    for (int i = 0; i < m_resultFaces.GetCount(); ++i) out.AddUnique(m_resultFaces[i]);
}
