// Faces of revolution of a solid: the axis of one face, the axial extent of its chain of faces on
// one surface, and the grouping of face lists into chains of faces about a common axis.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// A chain of connected faces of revolution about one axis, seeded from one face. The chain takes
// a face whose axis agrees with its own (the first face sets it) together with the faces on the
// same surface reachable from it; a lone sphere while the chain has no axis yet gets the axis
// (1, 0, 0). The profile analysis that sorts steps, end faces and caps into the second to fourth
// lists belongs to the feature-removal code; here every seed that agrees with the axis stands and
// those lists stay empty. The mode is held for that analysis.
class AQVRevFaceChain {
public:
    explicit AQVRevFaceChain(int mode) : m_mode(mode) {}
    AQVRevFaceChain(const AQVRevFaceChain&) = delete;
    AQVRevFaceChain& operator=(const AQVRevFaceChain&) = delete;
    virtual ~AQVRevFaceChain() = default;

    // 1 when the face was accepted into the chain.
    int AddFace(int face);
    // AddFace and the chain's profile checks; a failure empties the face list and the second to
    // fourth lists and gives 0.
    int AddFaceChecked(int face);

    AQVList<int> GetFaces() const { return m_faces; }
    AQVList<int> GetSecondFaces() const { return m_second; }
    AQVList<int> GetThirdFaces() const { return m_third; }
    AQVList<int> GetFourthFaces() const { return m_fourth; }
    QVVector GetAxisDirection() const { return m_axisDirection; }
    QVPosition GetAxisPoint() const { return m_axisPoint; }
    int GetMode() const { return m_mode; }

private:
    int m_mode = 0;
    AQVList<int> m_faces, m_second, m_third, m_fourth;
    QVVector m_axisDirection;
    QVPosition m_axisPoint;
    bool m_hasAxis = false;
};

// true for a cylinder, cone, sphere, torus or surface of revolution whose parameters could be
// read: the axis direction (zero for a sphere) and, when asked for, a point of the axis (the
// centre of a sphere or torus).
bool GetFaceRevolutionAxis(int face, QVUnitVector& axisDirection, QVPosition* axisPoint);

// The two axial end points farthest apart, with their radii, over the faces of the face's chain on
// its surface (the direction is read for spheres only). false, with the outputs untouched, for a
// plane, a free-form or an extruded face and when fewer than two end points were measured.
bool GetRevolvedChainAxialExtent(int face, const QVVector& axisDirection, QVPosition& firstEnd,
                                 QVPosition& secondEnd, double& firstRadius, double& secondRadius);

// Seeds one chain from the first face of the list that it accepts (the faces after it are not
// offered) and replaces the four output lists with the chain's lists; the axis outputs given get
// the chain's axis. 1 when a face was accepted; 0 with every output untouched when none was.
int BuildRevolvedFaceChain(const AQVList<int>& faces, AQVList<int>& chainFaces, AQVList<int>& second,
                           AQVList<int>& third, AQVList<int>& fourth, QVVector* axisDirection,
                           QVPosition* axisPoint);

// A fresh chain (checked) from every face not yet among the chain faces; each chain's lists are
// added to the outputs. The axis outputs given report the last chain that accepted its face (zero
// when none did): a chain that rejected its face has no axis to report. 1 when some chain accepted
// its face and the chain faces are not empty; mode 2 gives 0 at once and changes nothing.
int CollectRevolvedFaceChains(const AQVList<int>& faces, AQVList<int>& chainFaces, AQVList<int>& second,
                              AQVList<int>& third, AQVList<int>& fourth, int mode, QVVector* axisDirection,
                              QVPosition* axisPoint);

// true when the first two positions of every record lie on the line through the first record's
// first position along the axis (positions closer than QV_RESABS to it always pass); always true
// for fewer than two records.
bool ArePointPairsOnAxisLine(const QVPosition (*records)[4], int count, const QVUnitVector& axisDirection);
