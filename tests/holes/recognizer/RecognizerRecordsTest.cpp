// The recognizer object without a part: its sense and convexity roles, the required direction, the
// diagnosis records and their grouping, the acceptance limits, and the span relations, end kinds
// and reversal that the merge of coaxial pieces works with.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry/QVTolerance.h"
#include "holes/recognizer/QVHoleRecognizer.h"

namespace {

TEST(HoleRecognizerObject, ConvexityRolesFollowTheSense) {
    HoleRecognizerOptions depressions;
    QVHoleRecognizer holes(depressions);
    const int expectedHoles[6] = {0, 2, 1, 3, 5, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(holes.GetConvexityCodes()[i], expectedHoles[i]) << i;
    EXPECT_EQ(holes.GetSense(), 1);

    HoleRecognizerOptions protrusions;
    protrusions.SetDepressionSense(0);
    QVHoleRecognizer bosses(protrusions);
    const int expectedBosses[6] = {1, 3, 0, 2, 6, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bosses.GetConvexityCodes()[i], expectedBosses[i]) << i;
    EXPECT_EQ(bosses.GetSense(), 0);
}

TEST(HoleRecognizerObject, ProtrusionSenseNeedsGlobalModeSwitchThree) {
    int saved = 1;
    GetQVGlobalMode(3, &saved);
    SetQVGlobalMode(3, 0);
    QVHoleRecognizer recognizer;
    recognizer.SetSense(0);
    EXPECT_EQ(recognizer.GetSense(), 1);
    EXPECT_EQ(recognizer.GetConvexityCodes()[0], 0);
    SetQVGlobalMode(3, saved);
    recognizer.SetSense(0);
    EXPECT_EQ(recognizer.GetSense(), 0);
}

TEST(HoleRecognizerObject, RequiredDirectionIsNormalisedOrNull) {
    HoleRecognizerOptions none;
    EXPECT_TRUE(QVHoleRecognizer(none).GetDirection() == QVNullUnitVector);
    HoleRecognizerOptions given;
    const double d[3] = {0.0, 0.0, 5.0};
    given.SetDirection(d, 1);
    QVHoleRecognizer recognizer(given);
    EXPECT_TRUE(recognizer.GetDirection() == QVZAxis);
    // Re-initialising from a record without a direction clears it; the sense follows the record.
    HoleRecognizerOptions later;
    later.SetDepressionSense(0);
    recognizer.SetOptions(later);
    EXPECT_TRUE(recognizer.GetDirection() == QVNullUnitVector);
    EXPECT_EQ(recognizer.GetSense(), 0);
}

TEST(HoleRecognizerObject, DiagnoseFacesHasADefinedDefault) {
    // Several records built in one place must agree: the switch is never left to chance.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(HoleRecognizerOptions().GetDiagnoseFaces(), 1);
}

TEST(HoleDiagnoses, LaterRecordReplacesEarlierAndGroupsFollowTheTableOrder) {
    QVHoleRecognizer recognizer;
    recognizer.RecordDiagnosis(11, WHL_DIAG_SPHERICAL_HOLE);
    recognizer.RecordDiagnosis(12, WHL_DIAG_PLANE_FACE);
    recognizer.RecordDiagnosis(13, WHL_DIAG_HOLE_DIAMETER_IS_MORE);
    recognizer.RecordDiagnosis(11, WHL_DIAG_PLANE_FACE);  // replaces the spherical entry
    recognizer.GroupDiagnoses();
    EXPECT_EQ(recognizer.GetDiagnoses().GetCount(), 0);

    AQVOrderedMap<AQVList<int>*, QVCodeEntry>& groups = recognizer.GetDiagnosisGroups();
    ASSERT_EQ(groups.GetCount(), 2);
    auto pos = groups.GetStartPosition();
    AQVList<int>* faces = nullptr;
    QVCodeEntry entry{nullptr, nullptr};
    groups.GetNextAssoc(pos, faces, entry);
    EXPECT_STREQ(entry.name, "WHL_PLANE_FACE");
    EXPECT_STREQ(entry.description, "A planner face can not be a Hole.");
    ASSERT_EQ(faces->GetCount(), 2);
    EXPECT_EQ((*faces)[0], 11);
    EXPECT_EQ((*faces)[1], 12);
    delete faces;
    groups.GetNextAssoc(pos, faces, entry);
    EXPECT_STREQ(entry.name, "WHL_HOLE_DIAMETER_IS_MORE");
    ASSERT_EQ(faces->GetCount(), 1);
    EXPECT_EQ((*faces)[0], 13);
    delete faces;
    EXPECT_EQ(recognizer.CollectFacesWithDiagnosis(nullptr), nullptr);
    EXPECT_EQ(recognizer.CollectFacesWithDiagnosis("WHL_PLANE_FACE"), nullptr);
}

TEST(HoleDiagnoses, AcceptedHoleFacesAreForgotten) {
    QVHoleRecognizer recognizer;
    recognizer.RecordDiagnosis(21, WHL_DIAG_PROTRUSION_IN_HOLE);
    recognizer.RecordDiagnosis(22, WHL_DIAG_PLANE_FACE);
    recognizer.RecordDiagnosis(23, WHL_DIAG_PLANE_FACE);
    QVHoleFeature hole;
    hole.GetFaces().Add(21);
    hole.GetEnd1BottomFaces().Add(22);
    AQVList<QVHoleFeature*> holes;
    holes.Add(&hole);
    holes.Add(nullptr);
    recognizer.ForgetDiagnosesOfFeatures(holes);
    EXPECT_EQ(recognizer.GetDiagnoses().GetCount(), 1);
    EXPECT_TRUE(recognizer.GetDiagnoses().Contains(23));
}

struct DiameterCase {
    int faceClass;
    double end1Radius, end2Radius, radius, limit;
    int accepted;
};

TEST(HoleAcceptance, DiameterLimitMeasuresTheWiderEndOrTheRadius) {
    const DiameterCase cases[] = {
        {HFC_CYLINDRICAL, 2.0, 2.0, 2.0, 4.0, 1},          // exactly at the limit
        {HFC_CYLINDRICAL, 2.0, 2.0 + 0.4e-8, 2.0, 4.0, 1}, // under 1e-8 over: accepted
        {HFC_CYLINDRICAL, 2.0, 2.0 + 1e-8, 2.0, 4.0, 0},   // 2e-8 over: refused
        {HFC_CYLINDRICAL_APPROX, 1.0, 3.0, 1.0, 5.0, 0},   // a cone counts at its wider end
        {HFC_TOROIDAL, 9.0, 9.0, 1.0, 2.5, 1},             // a torus by its radius
        {HFC_SPHERICAL_APPROX, 0.0, 0.0, 3.0, 5.0, 0},
        {HFC_REVOLVED_APPROX, 9.0, 9.0, 9.0, 0.0, 1},      // other classes measure 0
    };
    for (const DiameterCase& c : cases) {
        HoleRecognizerOptions options;
        options.SetUpperLimitDiameter(c.limit);
        QVHoleRecognizer recognizer(options);
        QVHoleCandidate candidate;
        candidate.faceClass = c.faceClass;
        candidate.end1Radius = c.end1Radius;
        candidate.end2Radius = c.end2Radius;
        candidate.radius = c.radius;
        EXPECT_EQ(recognizer.IsWithinDiameterLimit(candidate), c.accepted) << c.faceClass << " " << c.end2Radius;
    }
}

TEST(HoleAcceptance, RequiredDirectionAcceptsBothSensesOnly) {
    struct Case {
        double direction[3];
        int useDirection;
        QVUnitVector axis;
        int accepted;
    } cases[] = {
        {{0, 0, 0}, 1, QVUnitVector(1, 0, 0), 1},
        {{0, 0, 1}, 0, QVUnitVector(1, 0, 0), 1},
        {{0, 0, 1}, 1, QVUnitVector(0, 0, 1), 1},
        {{0, 0, 1}, 1, QVUnitVector(0, 0, -1), 1},
        {{0, 0, 1}, 1, QVUnitVector(0, 0.01, 1), 0},
    };
    for (const Case& c : cases) {
        HoleRecognizerOptions options;
        options.SetDirection(c.direction, c.useDirection);
        QVHoleRecognizer recognizer(options);
        QVHoleCandidate candidate;
        candidate.axis = c.axis;
        EXPECT_EQ(recognizer.MatchesRequiredDirection(candidate), c.accepted);
    }
}

TEST(HoleAcceptance, PartialBossOfAFullTurnIsDropped) {
    struct Case {
        int recognizePartialBoss, volumeType, isPartial;
        double wrap;
        int kept;
    } cases[] = {
        {1, HVT_PROTRUSION, 1, HOLE_FULL_TURN, 0},
        {1, HVT_PROTRUSION, 1, 3.0, 1},
        {0, HVT_PROTRUSION, 1, HOLE_FULL_TURN, 1},
        {1, HVT_DEPRESSION, 1, HOLE_FULL_TURN, 1},
        {1, HVT_PROTRUSION, 0, HOLE_FULL_TURN, 1},
    };
    for (const Case& c : cases) {
        HoleRecognizerOptions options;
        options.SetRecognizePartialBoss(c.recognizePartialBoss);
        QVHoleRecognizer recognizer(options);
        QVHoleCandidate candidate;
        candidate.volumeType = c.volumeType;
        candidate.isPartial = c.isPartial;
        EXPECT_EQ(recognizer.CheckPartialBossWrap(candidate, c.wrap), c.kept);
    }
}

// A hole along Z with its end 1 at z1 and end 2 at z2 (its axis from end 2 towards end 1).
QVHoleFeature* MakeAxialHole(double z1, double z2, int end1Type = 2, int end2Type = 2) {
    QVHoleFeature* hole = new QVHoleFeature;
    QVHoleConeParam* param = new QVHoleConeParam(hole);
    param->SetAxis(0.0, 0.0, z1 > z2 ? 1.0 : -1.0);
    param->SetAxisPoint(QVPosition(0, 0, 0));
    param->SetEnd1AxisPoint(QVPosition(0, 0, z1));
    param->SetEnd2AxisPoint(QVPosition(0, 0, z2));
    param->SetDepth(std::fabs(z1 - z2));
    hole->SetHoleParam(param);
    hole->SetShape(1);
    hole->SetVolumeType(HVT_DEPRESSION);
    hole->SetEnd1Type(end1Type);
    hole->SetEnd2Type(end2Type);
    return hole;
}

TEST(HoleMerge, SpanRelationsOfAPieceAgainstALongerHole) {
    struct Case {
        double z1, z2;
        int relation;
    } cases[] = {
        {10, 0, 1},   // same span
        {8, 2, 2},    // inside
        {6, 0, 3},    // shares end 2
        {10, 4, 4},   // shares end 1
        {5, -3, 5},   // reaches beyond end 2
        {12, 5, 6},   // reaches beyond end 1
        {0, 10, 1},   // the same span, the piece turned the other way
        {4, 10, 4},   // shares end 1 once turned
    };
    QVHoleRecognizer recognizer;
    QVHoleFeature* longest = MakeAxialHole(10, 0);
    for (const Case& c : cases) {
        QVHoleFeature* piece = MakeAxialHole(c.z1, c.z2);
        EXPECT_EQ(recognizer.ClassifyPieceSpan(longest, piece), c.relation) << c.z1 << " " << c.z2;
        delete piece;
    }
    delete longest;
}

TEST(HoleMerge, EndKindsCombine) {
    QVHoleRecognizer recognizer;
    struct Case {
        int open, closed, mixed, kind;
    } cases[] = {{0, 0, 0, 0}, {2, 0, 0, 2}, {0, 1, 0, 1}, {1, 1, 0, 3}, {3, 0, 1, 3}};
    for (const Case& c : cases) EXPECT_EQ(recognizer.CombineEndKinds(c.open, c.closed, c.mixed), c.kind);
}

TEST(HoleMerge, ReversingTwiceRestoresEveryMember) {
    QVHoleFeature* hole = MakeAxialHole(10, 0, 2, 1);
    hole->GetEnd1CoEdges().Add(5);
    hole->GetEnd2BottomFaces().Add(7);
    hole->SetEnd2BottomFace(7);
    hole->GetHoleParam()->SetEnd1Radius(3.0);
    hole->GetHoleParam()->SetEnd1Extreme(QVPosition(3, 0, 10));

    ASSERT_EQ(ReverseHoleFeature(hole), 1);
    double axis[3];
    hole->GetHoleParam()->GetAxis(axis);
    EXPECT_DOUBLE_EQ(axis[2], -1.0);
    EXPECT_EQ(hole->GetEnd1Type(), 1);
    EXPECT_EQ(hole->GetEnd1BottomFaces().GetCount(), 1);
    EXPECT_EQ(hole->GetEnd2CoEdges().GetCount(), 1);
    EXPECT_DOUBLE_EQ(hole->GetHoleParam()->GetEnd2Radius(), 3.0);
    int bottom = 0;
    EXPECT_EQ(hole->GetEnd1BottomFace(bottom), 1);
    EXPECT_EQ(bottom, 7);

    ASSERT_EQ(ReverseHoleFeature(hole), 1);
    hole->GetHoleParam()->GetAxis(axis);
    EXPECT_DOUBLE_EQ(axis[2], 1.0);
    QVPosition p;
    hole->GetHoleParam()->GetEnd1AxisPoint(p);
    EXPECT_TRUE(p == QVPosition(0, 0, 10));
    hole->GetHoleParam()->GetEnd1Extreme(p);
    EXPECT_TRUE(p == QVPosition(3, 0, 10));
    EXPECT_EQ(hole->GetEnd1Type(), 2);
    EXPECT_EQ(hole->GetEnd2BottomFaces().GetCount(), 1);
    EXPECT_EQ(hole->GetEnd1CoEdges().GetCount(), 1);
    EXPECT_EQ(ReverseHoleFeature(nullptr), 0);
    QVHoleFeature bare;
    EXPECT_EQ(ReverseHoleFeature(&bare), 0);
    delete hole;
}

TEST(HoleMerge, LongestPieceKeepsTheFirstOfEqualDepths) {
    QVHoleRecognizer recognizer;
    QVHoleFeature* a = MakeAxialHole(10, 0);
    QVHoleFeature* b = MakeAxialHole(10 + 0.5e-8, 0);
    QVHoleFeature* c = MakeAxialHole(11, 0);
    QVHoleFeature bare;
    AQVList<QVHoleFeature*> pieces;
    pieces.Add(&bare);
    pieces.Add(a);
    pieces.Add(b);
    EXPECT_EQ(recognizer.FindLongestPiece(pieces), a);
    pieces.Add(c);
    EXPECT_EQ(recognizer.FindLongestPiece(pieces), c);
    // Only the pieces with an end axis point on the longest one's span stay.
    QVHoleFeature* apart = MakeAxialHole(20, 15);
    AQVList<QVHoleFeature*> s;
    s.Add(a);
    s.Add(apart);
    EXPECT_EQ(recognizer.KeepOverlappingPieces(c, s), 1);
    EXPECT_EQ(s[0], a);
    for (QVHoleFeature* f : {a, b, c, apart}) delete f;
}

TEST(HoleMerge, PartialPiecesAreCollectedInOrder) {
    QVHoleRecognizer recognizer;
    QVHoleFeature a, b, c;
    b.SetPartial(1);
    c.SetPartial(1);
    AQVList<QVHoleFeature*> one, all, out;
    one.Add(&b);
    EXPECT_EQ(recognizer.CollectPartialPieces(one, out), 0);
    all.Add(&a);
    all.Add(&b);
    all.Add(nullptr);
    all.Add(&c);
    EXPECT_EQ(recognizer.CollectPartialPieces(all, out), 2);
    EXPECT_EQ(out[0], &b);
    EXPECT_EQ(out[1], &c);
}

}  // namespace

namespace {

TEST(HoleFaceGeometry, RadialSideWithTheFineAndTheCoarseTolerance) {
    QVHoleRecognizer recognizer;
    const QVPosition point(2, 0, 5);  // off the Z axis along +X: towards the axis is -X
    struct Case {
        QVVector normal;
        int fine, side;
    } cases[] = {
        {QVVector(-1, 0, 0), 0, 1},    {QVVector(1, 0, 0), 0, -1},   {QVVector(0, 1, 0), 0, 0},
        {QVVector(-1e-6, 1, 0), 0, 0}, {QVVector(-1e-6, 1, 0), 1, 1}, {QVVector(1e-6, 1, 0), 1, -1},
        {QVVector(-1e-9, 1, 0), 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recognizer.GetRadialSide(point, c.normal, QVPosition(0, 0, 0), QVZAxis, c.fine), c.side)
            << c.normal.x() << " fine " << c.fine;
    EXPECT_EQ(recognizer.IsPointOnAxis(QVPosition(0, 0, 7), QVPosition(0, 0, 1), QVZAxis), 1);
    EXPECT_EQ(recognizer.IsPointOnAxis(QVPosition(0.001, 0, 7), QVPosition(0, 0, 1), QVZAxis), 0);
}

}  // namespace
