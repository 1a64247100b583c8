// The generator's turning of section sheets: loops and sheets revolved about the turn axis, the
// union of turned bodies, the ranking of bodies by volume and the reduction of a body to its
// largest connected set of faces.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using namespace turngen;

// For unit vectors the length of the cross product is the sine of the angle between them, so both
// the same and the opposite sense count as parallel.
int Parallel(const QVUnitVector& a, const QVUnitVector& b, double tolerance) {
    return (QVVector(a) * QVVector(b)).len() < tolerance ? 1 : 0;
}

}  // namespace

// The kernel may refuse a loop in one sense and take it in the other, so the full turn is tried
// about the axis and then about its reverse. The last resort is two partial turns from the loop's
// plane, one in each sense, united into one body.
QVBody TqvTurnProfileGenerator::RevolveLoopAboutAxis(const QVLoop& loop) const {
    if (loop.GetTag() == 0) return QVBody();
    const int check = 1;
    QVBody solid;
    loop.RevolvePlanarLoop(solid, m_axisPoint, m_axisDirection, kFullTurn, &check);
    if (solid.GetTag()) return solid;
    loop.RevolvePlanarLoop(solid, m_axisPoint, -m_axisDirection, kFullTurn, &check);
    if (solid.GetTag()) return solid;
    QVBody one, other;
    loop.RevolvePlanarLoop(one, m_axisPoint, m_axisDirection, 5.0, &check);
    loop.RevolvePlanarLoop(other, m_axisPoint, -m_axisDirection, 5.0, &check);
    // Half a result is no use to a caller: unless both partial bodies exist and unite, both are
    // deleted and an empty body is returned.
    if (one.GetTag() && other.GetTag() && one.Unite(other)) return one;
    DeleteQuietly(one);
    DeleteQuietly(other);
    return QVBody();
}

// Only the first outer loop of the first face is turned. Inner loops are read but not used, so a
// hole in the sheet is filled in the solid.
QVBody TqvTurnProfileGenerator::RevolveSheetProfile(const QVBody& sheet) const {
    if (sheet.GetTag() == 0) return QVBody();
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(sheet.GetFirstFace(), &outer, &inner);
    if (outer.GetCount() == 0) return QVBody();
    QVBody solid = RevolveLoopAboutAxis(QVLoop(outer[0]));
    if (solid.GetTag()) {
        RemoveBodyRedundantTopology(solid);
        KeepLargestFaceRegion(solid);
    }
    return solid;
}

// The work is done on a copy because the imprint splits the sheet it is given. The caller keeps
// its own sheet unchanged, which TurnCheckedProfile relies on when it goes back to the profile for
// a second try.
QVBody TqvTurnProfileGenerator::MakeTurnedBody(const QVBody& sheet, int) const {
    if (sheet.GetTag() == 0) return QVBody();
    QVBody copy = sheet.Copy();
    QVBody result;
    RevolveImprintedSheet(copy, result);
    DeleteQuietly(copy);
    return result;
}

void TqvTurnProfileGenerator::RevolveImprintedSheet(const QVBody& sheet, QVBody& result) const {
    QVBody cutter = m_canvasSheet.Copy();
    // A canvas parallel to the sheet would not cross it in a line. The quarter turn stands it
    // across the sheet, so the imprint can split the faces there and each side is revolved by
    // itself.
    if (Parallel(sheet.GetFirstFace().GetPlaneNormal(), cutter.GetFirstFace().GetPlaneNormal(), 1e-8))
        cutter.Transform(Rotation(kQuarterTurn));
    ImprintBodies(cutter, sheet);
    DeleteQuietly(cutter);
    QVTagList faces;
    sheet.GetAllFaces(faces);
    AQVList<int> solids;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (face.GetTag() == 0) continue;
        const QVLoop outer = face.GetOuterLoop();
        if (outer.GetTag() == 0) continue;
        // Sections of free-form faces are free-form curves: where they read as lines and arcs the
        // face is turned as made of those (an exact turned body, and one the kernel's check
        // accepts at once), else as it is.
        int replaced = 0;
        QVBody simple = RebuildFaceFromLinesAndArcs(face, replaced);
        QVBody solid;
        if (simple.GetTag()) solid = RevolveLoopAboutAxis(simple.GetFirstFace().GetOuterLoop());
        DeleteQuietly(simple);
        // Reached when the face could not be rebuilt and also when its rebuilt loop would not
        // revolve. A face that gives no solid either way is left out of the union.
        if (solid.GetTag() == 0) solid = RevolveLoopAboutAxis(outer);
        if (solid.GetTag()) solids.Add(solid.GetTag());
    }
    result = UniteTurnedBodies(solids, 1);
    // Bodies that would not unite are no part of the result.
    for (int i = 0; i < solids.GetCount(); ++i) {
        QVBody left(solids[i]);
        DeleteQuietly(left);
    }
    if (result.GetTag()) {
        RemoveBodyRedundantTopology(result);
        KeepLargestFaceRegion(result);
    }
}

// Returns an index into the list, not a tag, and -1 when no body qualifies. A floor of 0 switches
// the lower limit off, but a volume must still exceed 1e-14. Of equal volumes the first wins: 5,
// 8, 8 gives index 1.
int TqvTurnProfileGenerator::FindLargestBody(const AQVList<int>& bodies, double floor) {
    int best = -1;
    double bestVolume = 0.0;
    for (int i = 0; i < bodies.GetCount(); ++i) {
        double volume = 0.0;
        if (!QVBody(bodies[i]).GetVolume(volume)) continue;
        if (floor > 0.0 && floor + 1e-14 > volume) continue;
        if (volume > bestVolume + 1e-14) {
            best = i;
            bestVolume = volume;
        }
    }
    return best;
}

int TqvTurnProfileGenerator::KeepLargestFaceRegion(QVBody& body) {
    if (body.GetTag() == 0) return 0;
    QVTagList faces;
    body.GetAllFaces(faces);
    // Connected sets of faces by the faces across their loops, in face order.
    std::vector<int> tags, region(faces.GetCount(), -1);
    for (int i = 0; i < faces.GetCount(); ++i) tags.push_back(faces[i]);
    int regions = 0;
    for (std::size_t seed = 0; seed < tags.size(); ++seed) {
        if (region[seed] >= 0) continue;
        std::vector<std::size_t> stack{seed};
        // A face is marked when it is pushed, not when it is popped, so no face enters the stack
        // twice and the fill ends.
        region[seed] = regions;
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            QVTagList adjacent;
            GetAdjacentFacesByLoop(QVFace(tags[at]), adjacent, nullptr, nullptr);
            for (int a = 0; a < adjacent.GetCount(); ++a) {
                const auto it = std::find(tags.begin(), tags.end(), adjacent[a]);
                if (it == tags.end()) continue;
                const std::size_t k = static_cast<std::size_t>(it - tags.begin());
                if (region[k] < 0) {
                    region[k] = regions;
                    stack.push_back(k);
                }
            }
        }
        ++regions;
    }
    // A connected body, or one without faces, is left as it is; only a body in several sets is
    // rebuilt below.
    if (regions <= 1) return 1;
    QVBody kept;
    double largest = 0.0;
    for (int r = 0; r < regions; ++r) {
        QVTagList members;
        for (std::size_t i = 0; i < tags.size(); ++i)
            if (region[i] == r) members.push(tags[i]);
        QVBody piece = QVBody::CreateBodyFromFaces(members, 1);
        double amount = 0.0;
        // At most one piece is alive between rounds. With amounts 2, 7 and 4, the 2 is kept, then
        // deleted for the 7, and the 4 is deleted at once.
        if (piece.GetTag() &&
            piece.GetMassProperties(nullptr, &amount, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr) &&
            amount > largest + 1e-8) {
            DeleteQuietly(kept);
            kept = piece;
            largest = amount;
        } else {
            DeleteQuietly(piece);
        }
    }
    DeleteQuietly(body);
    body = kept;
    return 1;
}

// Bodies that are united leave the list and belong to the result; those still listed afterwards
// remain the caller's to delete. A single body is handed back itself, not as a copy.
QVBody TqvTurnProfileGenerator::UniteTurnedBodies(AQVList<int>& bodies, int largestFirst) const {
    if (bodies.GetCount() == 0) return QVBody();
    if (bodies.GetCount() == 1) {
        const QVBody only(bodies[0]);
        bodies.RemoveAll();
        return only;
    }
    if (largestFirst) {
        const int i = FindLargestBody(bodies, m_minPieceVolume);
        // Index 0 is already in front, and -1 means no body is above the minimum volume; in both
        // cases the order stays.
        if (i > 0) {
            const int tag = bodies[i];
            bodies.remove(i);
            bodies.InsertAt(tag, 0);
        }
    }
    QVBody result;
    // Each walk unites the first body that unites; a walk without a union ends, leaving the
    // bodies that would not unite in the list. Every walk takes one body out, so the walks end.
    for (int restart = 1; restart && bodies.GetCount() > 0;) {
        restart = 0;
        for (int i = 0; i < bodies.GetCount(); ++i) {
            QVBody body(bodies[i]);
            RemoveBodyRedundantTopology(body);
            if (result.GetTag() == 0) {
                result = body;
                bodies.remove(i);
                restart = 1;
                break;
            }
            // A copy is offered to the union so that a refusal leaves the listed body whole for a
            // later walk. With A, B, C, where B unites only once C is in, the walks take A, then
            // C, then B.
            QVBody copy = body.Copy();
            const int united = copy.GetTag() && result.Unite(copy) ? 1 : 0;
            if (copy.GetTag()) DeleteQuietly(copy);
            if (united) {
                DeleteQuietly(body);
                bodies.remove(i);
                restart = 1;
                break;
            }
        }
    }
    return result;
}

// The sheets are turned in place and the output lists the same bodies, so only one of the two
// lists may delete them. A sheet from y = -8 to -3 comes to lie from 3 to 8; one that crosses the
// axis is not moved.
int TqvTurnProfileGenerator::FlipSheetsBelowAxis(const AQVList<int>& input, AQVList<int>& output) const {
    if (input.GetCount() == 0) return 0;
    for (int i = 0; i < input.GetCount(); ++i) {
        QVBody sheet(input[i]);
        if (sheet.GetTag() == 0) continue;
        const QVBox box = sheet.GetBox();
        if (box.high().y() < QV_RESABS && box.low().y() < QV_RESABS) sheet.Transform(Rotation(kHalfTurn));
        output.Add(sheet.GetTag());
    }
    return 1;
}

// Takes over the sections and the extra sheet, whether or not a body results. With largestFirst at
// 1 the sheets are united directly and the extra one is discarded; otherwise UniteBodyList binds
// them on the canvas first.
int TqvTurnProfileGenerator::MakeTurnedBodyFromSections(AQVList<int>& sections, QVBody extra, QVBody& result,
                                                        int largestFirst) const {
    result = QVBody();
    AQVList<int> folded;
    FlipSheetsBelowAxis(sections, folded);
    // Only the tags are cleared here, since the bodies now belong to the folded list. A caller
    // that deletes its sections list afterwards finds it empty.
    sections.RemoveAll();
    // The regions that the sheets bound together on the canvas are their union where the sheets
    // overlap along curves a boolean of sheets trips on; where that union gives no turned body,
    // the sheets are united as they are.
    AQVList<int> copies;
    // The copies must be taken before the union, which uses up the folded sheets. A single sheet
    // needs none, as there is no other way to unite it.
    if (largestFirst != 1 && folded.GetCount() > 1)
        for (int i = 0; i < folded.GetCount(); ++i) {
            const QVBody copy = QVBody(folded[i]).Copy();
            if (copy.GetTag()) copies.Add(copy.GetTag());
        }
    QVBody profile;
    if (largestFirst == 1) {
        profile = UniteTurnedBodies(folded, 1);
        DeleteQuietly(extra);
    } else {
        profile = UniteBodyList(folded, extra);
    }
    DeleteListBodies(folded);
    CleanRegionSheet(profile);
    QVBody turned = TurnCheckedProfile(profile);
    // TurnCheckedProfile has already deleted the first profile, so the variable is free for the
    // second one.
    if (turned.GetTag() == 0 && copies.GetCount() > 0) {
        profile = UniteTurnedBodies(copies, 0);
        CleanRegionSheet(profile);
        turned = TurnCheckedProfile(profile);
    }
    DeleteListBodies(copies);
    if (turned.GetTag() == 0) return 0;
    result = turned;
    return 1;
}

// Deletes the profile on every path and leaves the caller's handle to be refilled. The outline
// without inner loops is tried only when the full sheet gives no body, not when its body fails the
// check below.
QVBody TqvTurnProfileGenerator::TurnCheckedProfile(QVBody& profile) const {
    if (profile.GetTag() == 0) return QVBody();
    RemoveBodyRedundantTopology(profile);
    QVBody turned = MakeTurnedBody(profile);
    if (turned.GetTag() == 0) {
        QVBody outline = MakeBodyFromSheetOuterLoop(profile);
        if (outline.GetTag()) turned = MakeTurnedBody(outline);
        DeleteQuietly(outline);
    }
    DeleteQuietly(profile);
    // A body that fails the kernel's check is returned as empty, which is what sends
    // MakeTurnedBodyFromSections to its copies.
    if (turned.GetTag() && !turned.IsClean()) DeleteQuietly(turned);
    return turned;
}
