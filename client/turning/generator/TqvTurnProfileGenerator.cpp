#include "turning/generator/TqvTurnProfileGenerator.h"
#include "turning/generator/GeneratorSupport.h"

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

using namespace turngen;

AQVList<int>& DebugBodies() {
    static AQVList<int> bodies;
    return bodies;
}

std::vector<TqvTurnProfileGenerator::NamedBody>& NamedDebugBodies() {
    static std::vector<TqvTurnProfileGenerator::NamedBody> bodies;
    return bodies;
}

}  // namespace

TqvTurnProfileGenerator::TqvTurnProfileGenerator()
    : m_axisPoint(0.0, 0.0, 0.0), m_axisDirection(0.0, 0.0, 0.0), m_profileNormal(0.0, 0.0, 0.0) {
    m_shortEdgeLength = 0.3 * m_modelUnit;
}

TqvTurnProfileGenerator::~TqvTurnProfileGenerator() {
    DeleteQuietly(m_partBody);
    DeleteQuietly(m_canvasSheet);
    DeleteQuietly(m_turnedCanvasSheet);
    // The lists hand their bodies on or have them deleted by the step that filled them; what is
    // left in them when the run ends is the generator's and goes with it.
    for (AQVList<int>* list : {&m_turnedBodies, &m_unturnedPieces, &m_turnedRegions}) {
        for (int i = 0; i < list->GetCount(); ++i) {
            QVBody body((*list)[i]);
            DeleteQuietly(body);
        }
        list->RemoveAll();
    }
    DeleteQuietly(m_wideCanvasSheet);
    DeleteQuietly(m_profileSheet);
    DeleteQuietly(m_cachedTurnedBody);
    AQVOrderedMap<int, int>::POSITION pos = m_pieceMap.GetStartPosition();
    while (pos) {
        int key = 0, value = 0;
        m_pieceMap.GetNextAssoc(pos, key, value);
        QVBody body(value);
        DeleteQuietly(body);
    }
    m_pieceMap.RemoveAll();
    ReleaseDebugBodies();
}

int TqvTurnProfileGenerator::Report(int code) const {
    TurnProfileProgress().SetCode(code);
    return ReportTurnProfileProgress();
}

QVTransf TqvTurnProfileGenerator::Rotation(double angle) const {
    return GetRotateTransf(angle, m_axisPoint, m_axisDirection);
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

int TqvTurnProfileGenerator::TurnedBodyHoldsPart(const QVBody& turned) const {
    if (turned.GetTag() == 0) return 0;
    // The revolved section that matched the part has been measured against it already.
    if (m_cachedTurnedBodyUsed) return 1;
    double volume = 0.0;
    if (!turned.GetVolume(volume) || volume < m_partVolume * (1.0 - 1e-6) - 1e-14) return 0;
    QVBody part = m_partBody.Copy(), tool = turned.Copy();
    QVTagList pieces;
    int ran = part.GetTag() && tool.GetTag() ? part.SubtractIntoPieces(tool, pieces) : 0;
    double outside = 0.0;
    for (int i = 0; i < pieces.GetCount(); ++i) {
        double v = 0.0;
        if (QVBody(pieces[i]).GetVolume(v)) outside += v;
    }
    DeleteTagBodies(pieces);
    if (!ran) {
        DeleteQuietly(part);
        DeleteQuietly(tool);
        // Where the subtraction fails (faces of the two bodies lying on one another), the common
        // part tells: it is the whole part when the turned body holds it.
        part = m_partBody.Copy();
        tool = turned.Copy();
        QVTagList common;
        ran = part.GetTag() && tool.GetTag() && part.Intersect(tool, common) ? 1 : 0;
        double inside = 0.0;
        for (int i = 0; i < common.GetCount(); ++i) {
            double v = 0.0;
            if (QVBody(common[i]).GetVolume(v)) inside += v;
        }
        if (!common.find(part.GetTag())) DeleteQuietly(part);
        if (!common.find(tool.GetTag())) DeleteQuietly(tool);
        DeleteTagBodies(common);
        // Neither boolean tells (faces of a part on B-surfaces lying on the turned body's own).
        if (!ran) return -1;
        outside = m_partVolume - inside;
    }
    DeleteQuietly(tool);
    return outside <= std::max(m_minPieceVolume, 1e-7 * m_partVolume) ? 1 : 0;
}

int TqvTurnProfileGenerator::MakeOutputsFromProfile(QVBody& profileSheet, QVBody& turnedBody) {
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
    profileSheet = ops.MakeSheetFromProfile(n, points.data(), QVUnitVector(0.0, 0.0, 1.0), kinds.data(), radii.data(),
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

double TqvTurnProfileGenerator::CornerTolerance() const {
    // Corners of one profile coincide far below the linear tolerance; the matching tolerance
    // follows the part's size, so that the small steps of small parts stay apart.
    const QVBox box = m_partBody.GetBox();
    const double size = (box.high() - box.low()).len();
    return std::min(QV_RESABS, std::max(1e-6 * size, 1e-9));
}

int TqvTurnProfileGenerator::OutlineHoldsPart() const {
    const double tolerance = CornerTolerance();
    std::vector<HalfProfileSegment> loop;
    return BuildHalfProfile(m_partBody, tolerance, loop) && HalfProfileHoldsBody(m_partBody, loop, tolerance) ? 1 : 0;
}

int TqvTurnProfileGenerator::MakeFaceEnvelope(QVBody& sheet, QVBody& turned) {
    const double tolerance = CornerTolerance();
    m_road = kOutlineRoad;
    int made = BuildHalfProfile(m_partBody, tolerance, m_profile) &&
               HalfProfileHoldsBody(m_partBody, m_profile, tolerance) && MakeOutputsFromProfile(sheet, turned);
    if (!made) {
        DeleteQuietly(sheet);
        DeleteQuietly(turned);
        m_road = kSlabRoad;
        made = BuildSlabHalfProfile(m_partBody, tolerance, m_profile) && MakeOutputsFromProfile(sheet, turned);
    }
    if (!made) {
        DeleteQuietly(sheet);
        DeleteQuietly(turned);
        m_road = kNoRoad;
    }
    return made;
}

int TqvTurnProfileGenerator::PreparePart(const QVBody& part, const QVUnitVector& axisDirection,
                                         const QVPosition& axisPoint) {
    // One part per generator: its working bodies are made once.
    if (part.GetTag() == 0 || m_partBody.GetTag() != 0) return 0;
    // An axis without a direction turns nothing.
    if (!(QVVector(axisDirection).len() > 0.5)) return 0;
    if (!AlignPart(part, axisDirection, axisPoint)) return 0;
    AdaptToPartSize(m_partBody);
    if (!RemoveOffAxisHoles()) return 0;
    if (!Report(15)) return 0;
    if (!PrepareCanvases()) return 0;
    m_partBody.GetVolume(m_partVolume);
    return 1;
}

int TqvTurnProfileGenerator::Generate(const QVBody& part, QVBody& profileSheet, QVBody& turnedBody,
                                      const QVUnitVector& axisDirection, const QVPosition& axisPoint) {
    m_profile.clear();
    m_road = kNoRoad;
    if (profileSheet.GetTag() != 0) return 0;
    if (!PreparePart(part, axisDirection, axisPoint)) return 0;

    QVBody sheet, turned;
    QVBody first;
    const int built = BuildTurnedBody(first, 1);
    if (!GetTurnProfileGoOn()) {
        DeleteQuietly(first);
        TransformDebugBodies(m_fromAligned);
        return 0;
    }
    // The sections' turned body is the envelope when it holds the part; the profile sheet cut
    // from it is read back into the profile records. A turned body of the sweep may still fall
    // short of the part by slivers below the piece floor (along corners between the angles it
    // sectioned), and where the booleans cannot tell there is no measure at all: its profile
    // holds the part only when the samples of the part's edges and faces lie in it.
    const int holds = built && first.GetTag() ? TurnedBodyHoldsPart(first) : 0;
    if (holds != 0) {
        RemoveBodyRedundantTopology(first);
        if (MakeOutputBodies(first, sheet, turned) && turned.GetTag() && ReadHalfProfile(sheet, m_profile) &&
            ((holds == 1 && m_cachedTurnedBodyUsed) || HalfProfileHoldsBody(m_partBody, m_profile, CornerTolerance())))
            m_road = kSectionRoad;
        else {
            DeleteQuietly(sheet);
            DeleteQuietly(turned);
            m_profile.clear();
        }
    }
    DeleteQuietly(first);
    if (m_road != kSectionRoad && !MakeFaceEnvelope(sheet, turned)) {
        TransformDebugBodies(m_fromAligned);
        return 0;
    }
    if (turned.GetTag()) RemoveBodyRedundantTopology(turned);
    // The envelope holds the part: its volume is at least the part's.
    double turnedVolume = 0.0;
    turned.GetVolume(turnedVolume);
    if (turnedVolume < m_partVolume * (1.0 - 1e-6) - 1e-14 || !sheet.IsClean()) {
        DeleteQuietly(sheet);
        DeleteQuietly(turned);
        m_road = kNoRoad;
        TransformDebugBodies(m_fromAligned);
        return 0;
    }
    sheet.Transform(m_fromAligned);
    turned.Transform(m_fromAligned);
    NoOpBodyHook(sheet);
    NoOpBodyHook(turned);
    profileSheet = sheet;
    turnedBody = turned;
    TransformDebugBodies(m_fromAligned);
    Report(100);
    return 1;
}

AQVList<int>& TqvTurnProfileGenerator::GetDebugBodyList() {
    return DebugBodies();
}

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
