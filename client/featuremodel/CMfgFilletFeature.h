// A fillet or chamfer (type 9, also made for the chamfer code 39) and a chain of them (type 40).
#pragma once

#include "featuremodel/CMfgFeature.h"

class CflChain;
class CflFeature;
class QVObject;

class CMfgFilletFeature : public CMfgFeature {
public:
    CMfgFilletFeature() = default;
    ~CMfgFilletFeature() override;

    int GetType() override { return 9; }
    // Adds nothing: the blend's faces are read through GetBlendFaces and its siblings.
    void GetFaces(AQVList<int>&) override {}

    // The feature owns the blend from now on; an earlier one is not freed.
    void SetCflFeature(CflFeature* blend) { m_pBlend = blend; }
    CflFeature* GetCflFeature() const { return m_pBlend; }
    void SetBlendFaces(AQVList<int>& faces) { m_Faces = faces; }
    void SetSideOneFaces(AQVList<int>& faces) { m_SideOne = faces; }
    void SetSideTwoFaces(AQVList<int>& faces) { m_SideTwo = faces; }
    void SetFourthFaces(AQVList<int>& faces) { m_Fourth = faces; }
    // Add the list to the caller's, skipping tags already there.
    void GetBlendFaces(AQVList<int>& faces) { faces.AddAllUnique(m_Faces); }
    void GetSideOneFaces(AQVList<int>& faces) { faces.AddAllUnique(m_SideOne); }
    void GetSideTwoFaces(AQVList<int>& faces) { faces.AddAllUnique(m_SideTwo); }
    void GetFourthFaces(AQVList<int>& faces) { faces.AddAllUnique(m_Fourth); }
    void SetSupportFlag(int value) { m_nSupport = value; }
    int GetSupportFlag() const { return m_nSupport; }

    int GetKind();             // 1 fillet, 2 chamfer, else 0
    int GetGeometryType();     // 1 to 5, else 0
    int GetAngleType();        // 1 concave, 2 convex, else 0
    int GetTopologicalType();  // 1 edge, 2 vertex, else 0
    int GetValueCount();
    // Writes GetValueCount doubles; nothing without blend or geometry.
    void GetValues(double* values);
    // A new feature with a deep copy of the blend and the same lists; null without blend.
    CMfgFilletFeature* Clone();

    // The blend's sizes under their names, after its Kind (1 fillet, 2 chamfer). The geometry keeps them signed (a radius is the
    // reciprocal of a signed curvature, a chamfer angle the signed bend at its spring edge; both are
    // negative on a concave blend); the names give them as sizes, with "Concave" (1 concave, 0
    // convex) for the sign. Constant edge fillet: FilletRadius, FilletAngle; variable edge fillet:
    // FilletSamples, FilletMinRadius, FilletMaxRadius (over the sample radii), FilletAngle; vertex
    // fillet: VertexFilletRadius; edge chamfer: ChamferWidth (across the chamfer face),
    // ChamferDistance1 and ChamferDistance2 (from the edge the chamfer replaced, along the side-1 and
    // the side-2 support face), ChamferAngle1 and ChamferAngle2 (between the chamfer face and the
    // side-1 and side-2 support face, radians); vertex chamfer: VertexChamfer = 1. Concave follows
    // every kind but the vertex chamfer. Nothing without blend or geometry.
    int GetNamedParameters(std::vector<std::pair<std::string, double>>& parameters) override;
    // The two distances of an edge chamfer from the edge it replaced, along its side-1 and side-2
    // support faces (side flag 0; with 1 the two sides change places); 0 for other kinds and for a
    // chamfer whose support faces are parallel.
    int GetChamferSetbacks(double& first, double& second, int sideFlag = 0);

private:
    CflFeature* m_pBlend = nullptr;
    AQVList<int> m_Faces, m_SideOne, m_SideTwo, m_Fourth;
    int m_nSupport = 0;
};

class CMfgCflChain : public CMfgFeature {
public:
    CMfgCflChain() = default;
    ~CMfgCflChain() override;

    int GetType() override { return 40; }
    // Adds the chain's face ids, skipping tags already there.
    void GetFaces(AQVList<int>& faces) override { faces.AddAllUnique(m_FaceIds); }

    // The chain feature owns the recognizer chain from now on and deletes it through its QVObject
    // base; the chain's kind is its blend type (GetBlendType). An earlier chain is not freed. A
    // template so that this model needs only the chain's declaration.
    template <class Chain> void SetCflChain(Chain* chain) {
        AttachCflChain(chain, chain, chain ? chain->GetBlendType() : 0);
    }
    CflChain* GetCflChain() const { return m_pChain; }
    // The chain owns the appended members.
    void AddMemberFeatures(CMfgPtrList& members);
    void GetMemberFeatures(CMfgPtrList& members) { members.AddTailList(&m_Members); }
    void AddFaceIds(AQVList<int>& faces) { m_FaceIds.AddAllUnique(faces); }
    int GetChainKind();

protected:
    void OnReferencedFeatureDeleted(CMfgFeature* deleted) override;

private:
    void AttachCflChain(CflChain* chain, QVObject* owner, int kind);

    CflChain* m_pChain = nullptr;
    QVObject* m_pChainObject = nullptr;
    int m_nChainKind = 0;
    CMfgPtrList m_Members;
    AQVList<int> m_FaceIds;
};
