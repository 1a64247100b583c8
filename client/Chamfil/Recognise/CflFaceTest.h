// The face-test recognizer: decides face by face whether a face of a body is a chamfer or a
// fillet from the geometry of the face and its neighbours alone (curvatures across and along its
// spring edges, the angles between its normal and its neighbours' normals, areas and edge runs).
// Every accepted face carries its chamfer or fillet parameter set (AqvChamfer, AqvFillet) in its
// chamfer and fillet attribute; the run returns these sets, which stay owned by the attributes.
#pragma once

#include <memory>
#include <vector>

#include "Chamfil/Recognise/AqvChamfilSets.h"
#include "containers/AQVList.h"

// The fixed parameter block; angles in degrees.
struct CflFaceTestParams {
    double examineAreaFactor = 0.3;       // planar faces up to this share of the area limit are examined
    double filletPairMinAngle = 15.0;     // least angle between the two neighbours of a fillet
    double tangencyAngle = 10.0;          // tangency tolerance between a fillet and a neighbour
    double secondFilletMaxRadius = 100.0; // largest radius of the second fillet test
    double secondFilletMinAngle = 45.0;   // window of a fillet's non-tangent side (second test)
    double secondFilletMaxAngle = 135.0;
    double chamferAreaFactor = 0.3; // planar faces below this share of the area limit can be chamfers
    double chamferMinAngle = 30.0;  // window between a chamfer and each neighbour
    double chamferMaxAngle = 60.0;
    double chamferPairMinAngle = 60.0; // window between the two neighbours of a chamfer
    double chamferPairMaxAngle = 90.0;
    int keepTwoLoopConicalChamfers = 0; // 0: a chamfer on a two-loop cylinder or cone is rejected
    double filletAngleRatio = 5.0;
    int secondFilletTest = 1;
    int secondChamferTest = 1;
    double boxRadiusFactor = 1.0; // of the longest side of the body's box: bound of every radius
    double radiusOutlierFactor = 5.0;
};

// Consecutive coedges of a loop joined tangent-continuously.
struct CflEdgeRun {
    std::vector<int> coedges;
    int count = 0;
    double length = 0.0;
};

class CflTestFace {
public:
    explicit CflTestFace(int face);

    int face = 0;
    int candidate = 0;
    int loops = 0;
    int oppositePair = 0;
    int spring1 = 0;
    int spring2 = 0;
    CflEdgeRun run1;
    CflEdgeRun run2;
    double area;
    double crossCurvature = 0.0;
    double alongCurvature = 0.0;
    int surfaceKind = 4; // 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other
    int kind = 2;        // 0 chamfer, 1 fillet, 2 not classified
    int stage = 3;       // 1 first test, 2 second test, 0 corner stage, 3 not classified
    std::vector<CflEdgeRun> runs;

    int IsCandidateFace();
    int FindSpringCoedges();
    void BuildEdgeRuns();
    int FindOppositeStraightPair();
    int PickSpringRunsAlong(const QVVector& direction);
    int MeasureSpringCurvatures();
    // Makes the chamfer or fillet set of the face's kind and stage and attaches it to the face.
    void AttachParameterSet();
    // Removes the face's set and marks the face not classified.
    void Reject();
};

class CflFaceTester {
public:
    // faces: the faces to examine; areaLimit: A; boxSide: L, the longest side of the body's box.
    CflFaceTester(const AQVList<int>& faces, double areaLimit, double boxSide);

    void BuildTestFaces();
    // The number of faces classified.
    int ClassifyTestFaces();
    void CleanUpTestFaces();
    // Appends the sets carried by the test faces' faces; the result list's count.
    int CollectParameterSets(AQVList<AqvChamfil*>& result) const;

    const std::vector<std::unique_ptr<CflTestFace>>& GetTestFaces() const { return m_testFaces; }

private:
    bool FirstChamferTest(CflTestFace& t) const;
    bool SecondChamferTest(CflTestFace& t) const;
    bool FirstFilletTest(CflTestFace& t) const;
    bool SecondFilletTest(CflTestFace& t) const;
    bool CornerChamferTest(const CflTestFace& t) const;
    bool CornerFilletTest(const CflTestFace& t) const;
    void CornerStep(CflTestFace& t) const;

    AQVList<int> m_faces;
    std::vector<std::unique_ptr<CflTestFace>> m_testFaces;
    CflFaceTestParams m_params;
    double m_examineLimit = 0.0;
    double m_chamferLimit = 0.0;
    double m_boxSide = 0.0;
};

// Classifies the faces of the body (only the given faces when the list is not empty, with the area
// limit given) and appends the parameter sets of the accepted faces to the result.
void RunCflFaceTests(int body, const AQVList<int>& faces, double areaLimit, AQVList<AqvChamfil*>& result);
