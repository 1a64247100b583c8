// The turn profile generator on the real turned parts, as read and as B-surface copies: about the
// axis that most of a part's faces of revolution share, every solid gives a half profile whose
// Pappus volume is its envelope's, and the envelope holds the part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVPlane.h"
#include "TurnedFixtures.h"
#include "pk/ops/BudgetSetting.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

// The distance from the X axis and the position along it of a point of the aligned frame.
QVPosition HalfPlaneImage(const QVPosition& p) { return QVPosition(p.x(), std::hypot(p.y(), p.z()), 0.0); }

double DistanceToSegment(const QVPosition& p, const QVPosition& a, const QVPosition& b) {
    const QVVector ab = b - a;
    const double len2 = ab % ab;
    const double t = len2 > 0.0 ? std::clamp((QVVector(p - a) % ab) / len2, 0.0, 1.0) : 0.0;
    return p.distance(a + t * ab);
}

// The corners of the loop with its arcs cut into short chords.
std::vector<QVPosition> Polygon(const std::vector<HalfProfileSegment>& loop) {
    std::vector<QVPosition> out;
    for (const HalfProfileSegment& s : loop) {
        if (!s.isArc) {
            out.push_back(s.start);
            continue;
        }
        // The arc from start through mid to end, sampled in its angle.
        const double t0 = std::atan2(s.start.y() - s.centre.y(), s.start.x() - s.centre.x());
        const double tm = std::atan2(s.mid.y() - s.centre.y(), s.mid.x() - s.centre.x());
        const double t1 = std::atan2(s.end.y() - s.centre.y(), s.end.x() - s.centre.x());
        auto ccw = [](double a, double b) { return std::fmod(std::fmod(b - a, 2 * std::numbers::pi) + 2 * std::numbers::pi, 2 * std::numbers::pi); };
        const double sweep = ccw(t0, tm) <= ccw(t0, t1) ? ccw(t0, t1) : ccw(t0, t1) - 2 * std::numbers::pi;
        for (int k = 0; k < 256; ++k) {
            const double t = t0 + sweep * k / 256.0;
            out.push_back(QVPosition(s.centre.x() + s.radius * std::cos(t), s.centre.y() + s.radius * std::sin(t), 0.0));
        }
    }
    return out;
}

// How far the farthest node of the part's mesh (OCCT's, of the given deflection), taken into the
// half plane of the aligned frame, lies outside the loop; 0 when all lie in it.
double FarthestNodeOutside(int body, const std::vector<HalfProfileSegment>& loop, const QVTransf& toAligned,
                           double deflection) {
    const std::vector<QVPosition> polygon = Polygon(loop);
    double farthest = 0.0;
    for (const QVPosition& node : turntest::MeshNodes(body, deflection)) {
        const QVPosition p = HalfPlaneImage(node * toAligned);
        int crossings = 0;
        double nearest = 1e300;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const QVPosition& a = polygon[i];
            const QVPosition& b = polygon[(i + 1) % polygon.size()];
            nearest = std::min(nearest, DistanceToSegment(p, a, b));
            if ((a.y() > p.y()) != (b.y() > p.y()) && a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y()) > p.x())
                ++crossings;
        }
        if (crossings % 2 == 0) farthest = std::max(farthest, nearest);
    }
    return farthest;
}

class TurnedPartProfile : public ::testing::TestWithParam<std::string> {};

TEST_P(TurnedPartProfile, GivesAnEnvelopeThatHoldsThePart) {
    for (int body : turntest::ReceiveStepParts(GetParam())) {
        QVPosition point;
        QVUnitVector axis;
        if (!turntest::MainTurningAxis(body, point, axis)) continue;
        const int copy = turntest::BSurfaceCopyOf(body);
        for (const int part : {body, copy}) {
            SCOPED_TRACE(part == body ? "as read" : "B-surfaces");
            ASSERT_NE(part, 0);
            const int before = CountSessionParts();
            QVBody sheet, turned;
            const long fired = kivu::pk::ops::OperationBudgetsFired();
            double pappus = 0.0, envelope = 0.0, volume = 0.0, outside = 0.0;
            int road = 0;
            const QVBox box = QVBody(body).GetBox();
            const double size = (box.high() - box.low()).len();
            {
                TqvTurnProfileGenerator generator;
                ASSERT_EQ(generator.Generate(QVBody(part), sheet, turned, axis, point), 1);
                road = generator.GetRoad();
                pappus = 2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(generator.GetHalfProfile());
                outside = FarthestNodeOutside(body, generator.GetHalfProfile(), generator.GetAlignment(), 1e-4 * size);
            }
            turned.GetVolume(envelope);
            EXPECT_EQ(kivu::pk::ops::OperationBudgetsFired(), fired);  // every kernel operation within its budget
            QVBody(body).GetVolume(volume);
            EXPECT_NEAR(pappus, envelope, 1e-6 * envelope);
            EXPECT_GE(envelope, volume * (1.0 - 1e-6));
            EXPECT_EQ(CountSessionParts(), before + 2);
            // The part as read lies in the envelope: every node of its fine mesh, to within the
            // mesh's deflection and the part's own tolerance (an edge of a read part may stray
            // from its faces by its tolerance, and the mesh runs along the edge).
            EXPECT_LE(outside, 1e-4 * size + turntest::LargestTolerance(body));
            std::printf("%s body %d%s: envelope %.6g of part %.6g by road %d, farthest node outside %.3g of size %.3g\n",
                        GetParam().c_str(), body, part == body ? "" : " (B-surfaces)", envelope, volume, road, outside,
                        size);
            turntest::DeleteBody(sheet.GetTag());
            turntest::DeleteBody(turned.GetTag());
        }
        turntest::DeleteBody(copy);
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, TurnedPartProfile, ::testing::ValuesIn(turntest::TurnedPartFiles()),
                         [](const auto& info) {
                             std::string name = info.param.substr(info.param.find('/') + 1);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
