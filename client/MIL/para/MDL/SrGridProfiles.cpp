// The shape tests of the sample grid that the fitter does not call: scaled profiles and
// extrusions told by knots.
#include <cmath>

#include "MIL/para/MDL/SrGrid.h"
#include "geometry/QVTolerance.h"

namespace sr {

namespace {

// Threshold for two tests: a curvature below it counts as zero, and a gap between neighbouring
// knots below it counts as a repeated knot.
constexpr double kSpread = 1e-6;

}  // namespace

// Tries the family of lines across the straighter direction first and the other family when that
// one fails. The record is written by the attempt that succeeds, so it keeps its contents on 0.
int SrSampleGrid::IsScaledProfile(SrScaledProfileData* data) {
    if (GetOrder() < 2) return 0;
    const int d = GetStraighterDirection();
    if (IsScaledProfileAlong(1 - d, data)) return 1;
    return IsScaledProfileAlong(d, data);
}

// Compares the curvature of every line, point by point, with that of the first regular line. A
// line passes when the ratio is nearly constant along it; the mean ratios must then be equal or
// change linearly with the line's index.
int SrSampleGrid::IsScaledProfileAlong(int kind, SrScaledProfileData* data) {
    if (GetOrder() < 2 || kind < 0 || kind > 1) return 0;
    const int reference = FindFirstRegularIsoLine(kind);
    if (reference < 0) return 0;
    const int lines = GetIsoLineCount(kind);
    const int along = PointsPerLine(kind);
    const double tolerance = 5.0 * QV_LINEAR_COMPARE_TOL;
    SrDoubleList ratios(along);
    SrDoubleList means(lines);
    SrVectorList points(lines);
    for (int i = 0; i < lines; ++i) {
        ratios.Clear();
        for (int k = 0; k < along; ++k) {
            const double r = OnIsoLine(kind, reference, k).curvature[kind];
            const double c = OnIsoLine(kind, i, k).curvature[kind];
            if (r >= CurvatureLimit() || c >= CurvatureLimit()) continue;
            // Two zero curvatures agree at whatever scale and count as ratio 1, while a flat
            // sample against a curved one ends the test. The branch also keeps a near-zero divisor
            // out of r / c; r = 0.5 and c = 0.25 give 2.
            if (std::fabs(c) < kSpread) {
                if (std::fabs(r) >= kSpread) return 0;
                ratios.Push(1.0);
            } else {
                ratios.Push(r / c);
            }
        }
        double mean = 0.0;
        if (!ratios.AreAllNearMean(tolerance, &mean)) return 0;
        means.Push(mean);
        // Plotting the mean over the index turns a linear change of scale into a collinearity
        // test: means 1, 1.5, 2 pass, means 1, 1.5, 3 do not.
        points.Push(QVVector(i, mean, 0.0));
    }
    const int sameScale = means.AreAllNearMean(tolerance, nullptr);
    if (!sameScale && !points.IsCollinear(nullptr)) return 0;
    SrScaledProfileData found;
    GetIsoLineEnd(kind, 0, found.firstIsoLine);
    GetIsoLineEnd(kind, 1, found.lastIsoLine);
    found.sameScale = sameScale;
    if (!SetProfileDirectionFlags(found, 1)) return 0;
    if (data) *data = found;
    return 1;
}

// Needs data.firstIsoLine filled in, since its kind selects the lines to visit. Degenerate lines
// are skipped; a line that is neither planar nor collinear fails the call before a flag is
// written.
int SrSampleGrid::SetProfileDirectionFlags(SrScaledProfileData& data, int checkPerpendicular) {
    const int kind = data.firstIsoLine.GetKind();
    if (kind < 0 || kind > 1) return 0;
    const int lines = GetIsoLineCount(kind);
    SrVectorList directions(lines);
    SrVectorList normals(lines);
    for (int i = 0; i < lines; ++i) {
        const SrIsoLine line(kind, 0.0, -1, i);
        if (IsIsoLineDegenerate(line)) continue;
        SrPointDir fit;
        if (!IsIsoLinePlanar(line, &fit)) {
            GetIsoLinePositions(line, *m_vectors);
            if (!m_vectors->IsCollinear(&fit)) return 0;
        }
        directions.Push(normalise(fit.GetVector()));
        // Pushed together with the direction, so that one index means the same line in both lists
        // even after degenerate lines were skipped.
        normals.Push(OnIsoLine(kind, i, 0).normal);
    }
    int agree = 1;
    for (int i = 1; i < directions.Count() && agree; ++i)
        agree = parallel(directions.At(i), directions.At(0), QV_ANGULAR_COMPARE_TOL) != 0 ? 1 : 0;
    data.directionsAgree = agree;
    if (checkPerpendicular) {
        int perpendicular = 1;
        for (int i = 0; i < directions.Count() && perpendicular; ++i)
            perpendicular = std::fabs(directions.At(i) % normals.At(i)) <= QV_ANGULAR_COMPARE_TOL ? 1 : 0;
        data.perpendicular = perpendicular;
    }
    return 1;
}

void SrSampleGrid::SetKnotData(int direction, const SrKnotData& knots) { m_knots[direction == 0 ? 0 : 1] = knots; }

int SrSampleGrid::IsExtrudedByKnots(SrKnotExtrusionData* data) {
    const int d = GetStraighterDirection();
    const SrKnotData& knots = GetKnotData(1 - d);
    const int order = knots.order, count = static_cast<int>(knots.knots.size());
    // 2 x order knots are the least that leave two entries in the run. With order 4 and knots 0,
    // 0, 0, 0, 0.5, 1, 1, 1, 1, three entries go from each end and the run is 0, 0.5, 1.
    if (order < 1 || count < 2 * order) return 0;
    // The first knot, the interior knots and the last knot, in order.
    std::vector<double> run(knots.knots.begin() + (order - 1), knots.knots.end() - (order - 1));
    for (size_t i = 1; i < run.size(); ++i)
        if (std::fabs(run[i] - run[i - 1]) < kSpread) return 0;
    if (!data) return 1;
    SrKnotExtrusionData found;
    // The last knot is left out of the record: the run 0, 0.5, 1 is stored as 0, 0.5.
    found.knots.assign(run.begin(), run.end() - 1);
    GetIsoLineEnd(d, 0, found.firstIsoLine);
    GetIsoLineEnd(d, 1, found.lastIsoLine);
    SetExtrusionEndFlags(found);
    *data = found;
    return 1;
}

// An end that is not a line gets 0. Otherwise 1 stands for a curvature that is constantly near
// zero and 2 for derivatives that all point the same way, so 3 means both. Overwrites the scratch
// lists m_doubles and m_vectors.
void SrSampleGrid::SetExtrusionEndFlags(SrKnotExtrusionData& data) {
    auto flag = [&](const SrIsoLine& line) {
        const int kind = line.GetKind();
        if (!IsLine(kind, line.GetIndex())) return 0;
        GetIsoLineCurvatures(line, *m_doubles, kind);
        double mean = 0.0;
        const int straight = m_doubles->AreAllNearMean(QV_ANGULAR_COMPARE_TOL, &mean) && std::fabs(mean) < kSpread;
        m_vectors->Clear();
        for (int k = 0; k < PointsPerLine(kind); ++k) {
            const SrSample& s = OnIsoLine(kind, line.GetIndex(), k);
            m_vectors->Push(QVVector(normalise(kind == 0 ? s.su : s.sv)));
        }
        const int sameWay = m_vectors->AreAllNearFirst(QV_ANGULAR_COMPARE_TOL, nullptr);
        return (straight ? 1 : 0) + (sameWay ? 2 : 0);
    };
    data.firstFlag = flag(data.firstIsoLine);
    data.lastFlag = flag(data.lastIsoLine);
}

}  // namespace sr
