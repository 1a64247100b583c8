// The topology of one recognized chamfer or fillet: its blend faces, the boundary fins (co-edges)
// of each side and the faces across them, two further fin lists, flags, support kinds and the
// reference points of its two sides; and the record of one edge of it.
#pragma once

#include <vector>

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

class CflGeom;

class CflFeatureData {
public:
    // Nine empty lists; the ints and points are not set.
    CflFeatureData();
    // Copies the five lists; with blend faces also sets the current body, derives the face lists
    // across the fins, sets the ints to their initial values and the reference points from the
    // first fin of each side.
    CflFeatureData(const AQVList<int>& blendFaces, const AQVList<int>& side1Fins, const AQVList<int>& side2Fins,
                   const AQVList<int>& fourthFins, const AQVList<int>& fifthFins);
    // Copies lists and ints of another record (null allowed), and its points when it has blend faces.
    explicit CflFeatureData(const CflFeatureData* other);
    CflFeatureData(const CflFeatureData& other);
    CflFeatureData& operator=(const CflFeatureData& other);
    virtual ~CflFeatureData() = default;

    CflFeatureData* Clone() const { return new CflFeatureData(*this); }

    AQVList<int>& GetBlendFaces() { return m_blendFaces; }
    AQVList<int>& GetSide1Faces() { return m_side1Faces; }
    AQVList<int>& GetSide2Faces() { return m_side2Faces; }
    AQVList<int>& GetSide1Edges() { return m_side1Fins; }
    AQVList<int>& GetSide2Edges() { return m_side2Fins; }
    AQVList<int>& GetFourthIdList() { return m_fourthFins; }
    AQVList<int>& GetFourthIdListFaces() { return m_fourthFaces; }
    AQVList<int>& GetFifthIdList() { return m_fifthFins; }
    AQVList<int>& GetFifthIdListFaces() { return m_fifthFaces; }
    const AQVList<int>& GetSide1Edges() const { return m_side1Fins; }
    const AQVList<int>& GetSide2Edges() const { return m_side2Fins; }

    void SetFlagA(int v) { m_flagA = v; }
    int IsFlagA() const { return m_flagA == 1 ? 1 : 0; }
    void SetFlagB(int v) { m_flagB = v; }
    int IsFlagB() const { return m_flagB == 1 ? 1 : 0; }
    void SetSide1Support(int v) { m_side1Support = v; }
    int GetSide1Support() const { return m_side1Support; }
    void SetSide2Support(int v) { m_side2Support = v; }
    int GetSide2Support() const { return m_side2Support; }
    // 0 when both support kinds are 1 or 4, else 1.
    int HasSupportOtherThan1Or4() const;
    void SetEndKind(int v) { m_endKind = v; }
    int GetEndKind() const { return m_endKind; }
    // The record's orientation: 1 or 2, 0 while not set.
    void SetOrientation(int v) { m_orientation = v; }
    int GetOrientation() const { return m_orientation; }
    void GetReferencePoints(QVPosition& side1, QVPosition& side2) const {
        side1 = m_ref1;
        side2 = m_ref2;
    }

    // After the body changed: keeps the faces and fins still present and adds the faces now across
    // the fins.
    void RefreshFromFaces(const AQVList<int>& faces);
    // Keeps the side faces still present; a side left without faces gets the face its reference
    // point lies on, when that is one face of the current body.
    void RepairSideFaces(const AQVList<int>& faces);
    // Adds the faces of the current body to the list.
    static void GetBodyFaces(AQVList<int>& faces);
    static void ResetCurrentBody() { CurrentBody = 0; }

    // The kernel body on which the chamfer and fillet records live.
    static int CurrentBody;

private:
    void CopyFrom(const CflFeatureData& other, bool points);

    AQVList<int> m_blendFaces;
    AQVList<int> m_side1Faces;
    AQVList<int> m_side2Faces;
    AQVList<int> m_side1Fins;
    AQVList<int> m_side2Fins;
    AQVList<int> m_fourthFaces;
    AQVList<int> m_fourthFins;
    AQVList<int> m_fifthFins;
    AQVList<int> m_fifthFaces;
    int m_flagA = 0;
    int m_flagB = 0;
    int m_side1Support = 1;
    int m_side2Support = 1;
    int m_endKind = 0;
    int m_orientation = 0;
    QVPosition m_ref1;
    QVPosition m_ref2;
};

// 1 for support kinds 1, 3 and 4 (the side's fins are taken), else 0.
int CflSupportUsesFins(int kind);
// 1 for kinds 1 to 5.
int CflIsSupportKind(int kind);

// List helpers over tag lists: the first item or 0; keep only the items present in tags; add the
// faces of the partner fins of a fin list (each once).
int CflFirstOrZero(const AQVList<int>& list);
void CflKeepPresent(AQVList<int>& list, const AQVList<int>& tags);
void CflAddFacesAcrossFins(AQVList<int>& faces, const AQVList<int>& fins);

class CflEdgeFeature {
public:
    CflEdgeFeature() = default;
    // The faces of the edge's first fin and of its partner (swapped, orientation 2, when sameSense
    // is 0), the edge's mid position and length and a point inside each face.
    CflEdgeFeature(int edge, int sameSense);

    QVPosition GetMidPosition() const { return m_mid; }
    void SetMidPosition(const QVPosition& p) { m_mid = p; }
    QVPosition GetFace1Point() const { return m_point1; }
    QVPosition GetFace2Point() const { return m_point2; }
    // The side value of the record (1 or 2; 0 when not set), kept in m_unused.
    void SetSide(int side) { m_unused = side; }
    int GetSide() const { return m_unused; }
    // The same slot as the value that the blend's data record carries into each new record.
    void SetDataValue(int value) { m_unused = value; }
    // New copies of the non-null records, in order; the caller owns them.
    static std::vector<CflEdgeFeature*> CopyList(const std::vector<CflEdgeFeature*>& records);

    int m_edge = 0;
    QVPosition m_mid;
    int m_face1 = 0;
    QVPosition m_point1;
    int m_face2 = 0;
    QVPosition m_point2;
    int m_unused = 0;
    int m_orientation = 1;
    double m_length = 0.0;
};

// The edge records of one blend, found by their edge tags. The list owns its records: its
// destructor deletes every non-null one.
class CflEdgeFeatureList : public AQVList<CflEdgeFeature*> {
public:
    CflEdgeFeatureList() = default;
    CflEdgeFeatureList(const CflEdgeFeatureList&) = delete;
    CflEdgeFeatureList& operator=(const CflEdgeFeatureList&) = delete;
    ~CflEdgeFeatureList() override { DeleteAll(); }

    CflEdgeFeatureList& Add(CflEdgeFeature* const& record) override {
        AQVList<CflEdgeFeature*>::Add(record);
        return *this;
    }
    // The first non-null record on the edge, or null.
    CflEdgeFeature* FindByEdge(int edge) const;
    // Clears the edge tag and the two face tags of the record that FindByEdge finds; the record
    // stays in the list.
    void ResetEdgeFeature(int edge);
    // The edge tag of every non-null record, in order, repeats kept.
    AQVList<int> GetEdgeTags() const;
};

// 1 when the fins of a side of the chamfer or fillet do not form one consecutive run around the
// side's first fin (or flag A is set); 0 for a missing record or geometry, a variable-radius edge
// fillet, or supports other than 1 and 4.
int aqv_cfl_sides_broken(const CflGeom* geom, const CflFeatureData* data);
