#include "turning/generator/TqvTurnProfileGenerator.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/callback/TurnAttributes.h"
#include "turning/generator/ProfileHolds.h"
#include "turning/generator/SlabProfile.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

AQVList<int>& DebugBodies() {
    static AQVList<int> bodies;
    return bodies;
}

std::vector<TqvTurnProfileGenerator::NamedBody>& NamedDebugBodies() {
    static std::vector<TqvTurnProfileGenerator::NamedBody> bodies;
    return bodies;
}

void DeleteQuietly(QVBody& body) {
    if (body.GetTag()) body.DeleteBody();
}

}  // namespace

TqvTurnProfileGenerator::TqvTurnProfileGenerator()
    : m_axisPoint(0.01, 0.0, 0.0), m_axisDirection(1.0, 0.0, 0.0), m_profileNormal(0.0, 0.0, 1.0) {
    m_shortEdgeLength = 0.3 * m_modelUnit;
}

TqvTurnProfileGenerator::~TqvTurnProfileGenerator() {
    DeleteQuietly(m_partBody);
    ReleaseDebugBodies();
}

int TqvTurnProfileGenerator::Report(int code) const {
    TurnProfileProgress().SetCode(code);
    return ReportTurnProfileProgress();
}

int TqvTurnProfileGenerator::AlignPart(const QVBody& part, const QVUnitVector& direction, const QVPosition& point) {
    m_partBody = part.Copy();
    if (m_partBody.GetTag() == 0) return 0;
    m_axisPoint = QVPosition(0.01, 0.0, 0.0);
    m_axisDirection = QVXAxis;
    AlignVectors(point, direction, m_axisPoint, m_axisDirection, m_toAligned, m_fromAligned, 1);
    m_partBody.Transform(m_toAligned);
    // The part starts at or after the axis point.
    QVPosition low;
    if (m_partBody.FindExtremePoint(low, -QVVector(QVXAxis), QVVector(QVZAxis), QVVector(QVYAxis))) {
        const QVPosition foot = low.project(m_axisPoint, m_axisDirection);
        if (foot.x() < 0.01 - QV_RESABS) {
            QVTransf shift;
            shift.set_translation_part(QVVector(0.01 - foot.x(), 0.0, 0.0));
            m_partBody.Transform(shift);
            m_toAligned = m_toAligned * shift;
            m_fromAligned = m_toAligned.inverse();
        }
    }
    return 1;
}

int TqvTurnProfileGenerator::MakeOutputBodies(QVBody& profileSheet, QVBody& turnedBody) {
    const int n = static_cast<int>(m_profile.size());
    std::vector<QVPosition> points, centres;
    std::vector<int> kinds;
    std::vector<double> radii;
    for (const HalfProfileSegment& s : m_profile) {
        points.push_back(s.start);
        kinds.push_back(s.isArc);
        radii.push_back(s.radius);
        centres.push_back(s.centre);
    }
    QVModelOps ops;
    profileSheet = ops.MakeSheetFromProfile(n, points.data(), m_profileNormal, kinds.data(), radii.data(),
                                            centres.data());
    if (profileSheet.GetTag() == 0) return 0;
    const QVFace face = profileSheet.GetFirstFace();
    const QVLoop loop = face.GetTag() ? GetFaceFirstLoop(face) : QVLoop();
    const int check = 1;
    if (loop.GetTag()) loop.RevolvePlanarLoop(turnedBody, m_axisPoint, m_axisDirection, 2.0 * 3.14159265358979, &check);
    if (turnedBody.GetTag() == 0) {
        DeleteQuietly(profileSheet);
        return 0;
    }
    return 1;
}

int TqvTurnProfileGenerator::Generate(const QVBody& part, QVBody& profileSheet, QVBody& turnedBody,
                                      const QVUnitVector& axisDirection, const QVPosition& axisPoint) {
    m_profile.clear();
    if (profileSheet.GetTag() != 0 || part.GetTag() == 0) return 0;
    // An axis without a direction turns nothing.
    if (!(QVVector(axisDirection).len() > 0.5)) return 0;
    if (!AlignPart(part, axisDirection, axisPoint)) return 0;
    // Holes off the axis are no faces of revolution: the outline passes over them.
    if (!Report(5) || !Report(10) || !Report(15)) return 0;
    m_partBody.GetVolume(m_partVolume);
    // Corners of one profile coincide far below the linear tolerance; the matching tolerance
    // follows the part's size, so that the small steps of small parts stay apart.
    const QVBox box = m_partBody.GetBox();
    const double size = (box.high() - box.low()).len();
    const double tolerance = std::min(QV_RESABS, std::max(1e-6 * size, 1e-9));
    // The outline of the faces of revolution is the envelope when it holds the part; otherwise
    // (teeth, flats or corners reaching past it, or an outline that does not close) the slabs'
    // bounds give it.
    QVBody sheet, turned;
    int made = BuildHalfProfile(m_partBody, tolerance, m_profile) &&
               HalfProfileHoldsBody(m_partBody, m_profile, tolerance) && MakeOutputBodies(sheet, turned);
    if (!made) {
        DeleteQuietly(sheet);
        DeleteQuietly(turned);
        made = BuildSlabHalfProfile(m_partBody, tolerance, m_profile) && MakeOutputBodies(sheet, turned);
    }
    if (!made || !Report(75) || !Report(85)) {
        DeleteQuietly(sheet);
        DeleteQuietly(turned);
        return 0;
    }
    if (!Report(90)) {
        DeleteQuietly(sheet);
        DeleteQuietly(turned);
        return 0;
    }
    // The envelope holds the part: its volume is at least the part's.
    double turnedVolume = 0.0;
    turned.GetVolume(turnedVolume);
    if (turnedVolume < m_partVolume * (1.0 - 1e-6) - 1e-14 || !sheet.IsClean()) {
        DeleteQuietly(sheet);
        DeleteQuietly(turned);
        return 0;
    }
    Report(92);
    Report(95);
    sheet.Transform(m_fromAligned);
    turned.Transform(m_fromAligned);
    Report(98);
    NoOpBodyHook(sheet);
    NoOpBodyHook(turned);
    profileSheet = sheet;
    turnedBody = turned;
    TransformDebugBodies(m_fromAligned);
    Report(100);
    return 1;
}

AQVList<int>& TqvTurnProfileGenerator::GetDebugBodyList() { return DebugBodies(); }

void TqvTurnProfileGenerator::AddDebugBody(QVBody body) {
    if (body.GetTag() == 0) return;
    const QVBody copy = body.Copy();
    if (copy.GetTag()) DebugBodies().AddUnique(copy.GetTag());
}

int TqvTurnProfileGenerator::AddDebugBodies(const AQVList<int>& bodies) {
    for (int i = 0; i < bodies.GetCount(); ++i) AddDebugBody(QVBody(bodies[i]));
    return bodies.GetCount();
}

int TqvTurnProfileGenerator::TransformDebugBodies(const QVTransf& transform) {
    AQVList<int>& bodies = DebugBodies();
    for (int i = 0; i < bodies.GetCount(); ++i) QVBody(bodies[i]).Transform(transform);
    return bodies.GetCount();
}

void TqvTurnProfileGenerator::AddNamedDebugBody(QVBody body, std::string name) {
    if (body.GetTag() == 0) return;
    const QVBody copy = body.Copy();
    if (copy.GetTag() == 0) return;
    NoOpBodyHook(copy);
    NamedDebugBodies().push_back({copy.GetTag(), std::move(name)});
}

const std::vector<TqvTurnProfileGenerator::NamedBody>& TqvTurnProfileGenerator::GetNamedDebugBodies() {
    return NamedDebugBodies();
}

void TqvTurnProfileGenerator::ReleaseDebugBodies() {
    AQVList<int>& bodies = DebugBodies();
    for (int i = 0; i < bodies.GetCount(); ++i) {
        QVBody body(bodies[i]);
        DeleteQuietly(body);
    }
    bodies.RemoveAll();
    for (NamedBody& named : NamedDebugBodies()) {
        QVBody body(named.body);
        DeleteQuietly(body);
    }
    NamedDebugBodies().clear();
}
