// The generator's turned body of the aligned part: the revolved first section when it envelops the
// part, else the outline that the part's sections at a sequence of angles leave on the canvas,
// revolved and grown by the pieces of the part left outside it; then the refinement passes, which
// turn those pieces one by one (or all at once when they are small), revolve the profile sheet
// their sections leave and subtract again, up to six passes, and the union of all turned bodies
// grown by the pieces that would not turn.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/callback/TurnAttributes.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using namespace turngen;

// How deep the pieces left outside a piece's turned body are turned in turn, and how many pieces a
// run turns at most: beyond either, pieces stay unturned and are absorbed at the end.
constexpr int kPieceDepth = 3;
constexpr int kPieceBound = 400;
// The refinement's passes.
constexpr int kPasses = 6;

void TakeOut(AQVList<int>& list, int tag) {
    for (int i = list.GetCount() - 1; i >= 0; --i)
        if (list[i] == tag) list.remove(i);
}

}  // namespace

int TqvTurnProfileGenerator::SweepTimeLeft() const {
    return std::chrono::steady_clock::now() < m_sweepDeadline ? 1 : 0;
}

int TqvTurnProfileGenerator::MakeFirstTurnedBody(QVBody& turned, QVTagList& remainders) {
    if (MatchesRevolvedSection()) {
        if (m_cachedTurnedBody.GetTag()) turned = m_cachedTurnedBody.Copy();
        m_cachedTurnedBodyUsed = 1;
        return Report(75) ? 1 : 0;
    }
    // The sweep images the whole part on a canvas per angle: it runs only when asked for, and for
    // its time only.
    if (!m_sectionSweep || HasHelicalEdge()) return 0;
    m_sweepDeadline = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(std::max(0.0, m_sweepSeconds)));
    // The sections start from the images of the part's planar side faces, which a few angles can
    // miss; the retry starts from the bare canvas.
    QVBody side;
    if (!ProjectPlanarSideFaces(m_partBody, side)) DeleteQuietly(side);
    int ok = 0;
    for (const double step : {m_angleStep, 1.5 * m_angleStep}) {
        const int n = static_cast<int>(std::ceil(180.0 / step));
        std::vector<double> angles;
        for (int i = 0; i < n; ++i) angles.push_back(i * step * kDegree);
        DeleteQuietly(turned);
        ok = CollectAngularSections(m_partBody, side, angles, turned, 1);
        DeleteQuietly(side);
        if (ok && turned.GetTag()) break;
        if (!GetTurnProfileGoOn() || !SweepTimeLeft()) break;
    }
    if (!ok || turned.GetTag() == 0) {
        DeleteQuietly(turned);
        return 0;
    }
    // Across a folded edge the subtraction cannot tell the part's sides apart: no pieces are cut
    // then, and the turned body is tested against the part as it stands.
    if (!HasFoldedFace(m_partBody)) PiecesOutsideTurned(m_partBody, turned, remainders);
    for (int k = 0; k < 4 && remainders.GetCount() > 0 && SweepTimeLeft(); ++k)
        if (!AbsorbLeftoverPieces(m_partBody, turned, remainders)) break;
    const QVBody copy = turned.Copy();
    if (copy.GetTag()) m_turnedBodies.Add(copy.GetTag());
    return 1;
}

int TqvTurnProfileGenerator::BuildTurnedBody(QVBody& turned, int firstBySections) {
    QVTagList remainders;
    // Either way, without a first turned body there is nothing to refine.
    const int first = firstBySections ? MakeFirstTurnedBody(turned, remainders)
                                      : MakeTurnedBodyBySectionAngles(turned, remainders);
    if (!first || turned.GetTag() == 0) {
        DeleteQuietly(turned);
        DeleteTagBodies(remainders);
        return 0;
    }
    if (!Report(30)) {
        DeleteTagBodies(remainders);
        return 0;
    }
    if (remainders.GetCount() == 0) return 1;
    DropNegligiblePieces(remainders);
    int pass = 0;
    ImprintIntoProfileSheet(turned, 1);
    RefineWithRemainders(remainders, pass);
    DeleteTagBodies(remainders);
    DeleteListBodies(m_turnedRegions);
    // Past the sweep's time the refinement is cut short: the envelope comes from the part's faces.
    if (!SweepTimeLeft()) return 0;
    if (!GetTurnProfileGoOn() || !Report(75)) return 0;
    // The first turned body has its copy in the list (or a refined body in its place).
    DeleteQuietly(turned);
    turned = UniteTurnedBodies(m_turnedBodies, 0);
    if (turned.GetTag() == 0) return 0;
    if (!Report(85)) return 0;
    AbsorbUnturnedPieces(turned);
    return Report(90) ? 1 : 0;
}

int TqvTurnProfileGenerator::RefineWithRemainders(QVTagList& remainders, int& pass) {
    double floor = m_minPieceVolume;
    int progress = 0;
    if (pass == 0) {
        floor = 1.5 * m_minPieceVolume;
        progress = 1;
    }
    if (pass >= kPasses || !SweepTimeLeft()) {
        DeleteTagBodies(remainders);
        return 0;
    }
    ++pass;
    // Pieces at or below the floor are set aside for the absorption at the end.
    const QVTagList before = remainders;
    SortBodiesByVolume(remainders, floor);
    for (int i = 0; i < before.GetCount(); ++i)
        if (before[i] && !remainders.find(before[i])) m_unturnedPieces.AddUnique(before[i]);
    if (remainders.GetCount() == 0) return 0;
    QVTagList newBodies;
    int found = 0;
    double total = 0.0;
    for (int i = 0; i < remainders.GetCount(); ++i) total += VolumeOf(QVBody(remainders[i]));
    if (total > 0.001 * m_partVolume + 1e-14) {
        // Large pieces one at a time, largest first, until one gives a turned body.
        while (remainders.GetCount() > 0 && !found) {
            const int tag = remainders[0];
            remainders.remove(tag);
            if (tag == 0) continue;
            QVTagList one;
            one.push(tag);
            found = TurnPieceList(one, progress, newBodies);
        }
    } else {
        found = TurnPieceList(remainders, progress, newBodies);
    }
    int result = 0;
    if (found) {
        QVBody next = MakeTurnedBodyFromProfileSheet();
        if (next.GetTag() == 0) {
            // The profile sheet gives nothing: the union of the turned bodies, and a profile sheet
            // made afresh from it.
            next = UniteTurnedBodies(m_turnedBodies, 1);
            DeleteQuietly(m_profileSheet);
            m_profileSheet = m_canvasSheet.Copy();
            ImprintIntoProfileSheet(next, 1);
            RemoveBodyRedundantTopology(next);
            KeepLargestFaceRegion(next);
        } else {
            // The profile sheet holds the sections of the new bodies and of the turned body before:
            // the revolved sheet replaces them.
            for (int i = 0; i < newBodies.GetCount(); ++i) {
                TakeOut(m_turnedBodies, newBodies[i]);
                TakeOut(m_unturnedPieces, newBodies[i]);
                QVBody body(newBodies[i]);
                DeleteQuietly(body);
            }
            if (m_turnedBodies.GetCount() > 0) {
                QVBody replaced(m_turnedBodies[0]);
                m_turnedBodies.remove(0);
                DeleteQuietly(replaced);
            }
        }
        newBodies.clear();
        if (next.GetTag() && next.IsClean()) {
            result = 1;
            QVTagList outside;
            PiecesOutsideTurned(m_partBody, next, outside);
            if (outside.GetCount() == 0 && remainders.GetCount() > 0 && remainders[0]) {
                PiecesOutsideTurned(QVBody(remainders[0]), next, outside);
            }
            const QVBody copy = next.Copy();
            if (copy.GetTag()) m_turnedBodies.InsertAt(copy.GetTag(), 0);
            if (outside.GetCount() > 0) {
                DropNegligiblePieces(outside);
                RefineWithRemainders(outside, pass);
            }
            DeleteTagBodies(outside);
        }
        DeleteQuietly(next);
    }
    DeleteTagBodies(remainders);
    return result;
}

int TqvTurnProfileGenerator::TurnPieceList(QVTagList& pieces, int progress, QVTagList& newBodies) {
    AQVList<int> saved = m_turnedBodies;
    m_turnedBodies.RemoveAll();
    int count = 0;
    for (int i = 0; i < pieces.GetCount(); ++i) {
        QVTagList one;
        one.push(pieces[i]);
        TurnPieces(one, progress);
        const QVBody united = UniteTurnedBodies(m_turnedBodies, 1);
        if (united.GetTag()) {
            ++count;
            saved.Add(united.GetTag());
            newBodies.push(united.GetTag());
            ImprintIntoProfileSheet(united, 0);
        }
        saved.AddAll(m_turnedBodies);
        m_turnedBodies.RemoveAll();
        if (!GetTurnProfileGoOn()) break;
    }
    // The pieces not reached after a stop are the list's still.
    for (int i = 0; i < pieces.GetCount(); ++i) {
        QVBody piece(pieces[i]);
        DeleteQuietly(piece);
    }
    pieces.clear();
    m_turnedBodies = saved;
    return count > 0 ? 1 : 0;
}

int TqvTurnProfileGenerator::TurnPieces(QVTagList& pieces, int progress, int depth) {
    const int n = pieces.GetCount();
    for (int i = 0; i < n; ++i) {
        if (progress && !Report(30 + (i * 45) / n)) break;
        QVBody piece(pieces[i]);
        if (piece.GetTag() == 0 || !piece.IsClean()) continue;
        if (m_minPieceVolume + 1e-14 > VolumeOf(piece)) continue;
        QVTagList rest;
        QVBody turned;
        if (m_piecesTurned < kPieceBound && SweepTimeLeft() && MakeTurnedBodyOffAxis(piece, rest, turned)) {
            ++m_piecesTurned;
            m_turnedBodies.Add(turned.GetTag());
            if (depth + 1 < kPieceDepth) {
                TurnPieces(rest, 0, depth + 1);
            } else {
                // Deep enough: what is left stays unturned for the absorption at the end.
                for (int r = 0; r < rest.GetCount(); ++r) m_unturnedPieces.AddUnique(rest[r]);
                rest.clear();
            }
        } else {
            DeleteQuietly(turned);
            DeleteTagBodies(rest);
            const QVBody copy = piece.Copy();
            if (copy.GetTag()) m_unturnedPieces.Add(copy.GetTag());
        }
    }
    DeleteTagBodies(pieces);
    return 1;
}

int TqvTurnProfileGenerator::AbsorbUnturnedPieces(QVBody& turned) {
    if (turned.GetTag() == 0) return 0;
    if (m_unturnedPieces.GetCount() == 0) return 1;
    QVTagList pieces;
    for (int i = 0; i < m_unturnedPieces.GetCount(); ++i) pieces.push(m_unturnedPieces[i]);
    m_unturnedPieces.RemoveAll();
    AbsorbLeftoverPieces(QVBody(), turned, pieces);
    DeleteTagBodies(pieces);
    return 1;
}
