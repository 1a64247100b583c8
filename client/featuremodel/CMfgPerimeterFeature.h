// Features described by a profile: a closed outer profile machined around the part's perimeter
// (its profile kept as a kernel body that the feature owns) and an open profile (kept as a sketch).
// Neither reports faces through GetFaces; their faces come from GetFaceList.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/QVSketch.h"

class CMfgPerimeterFeature : public CMfgFeature {
public:
    CMfgPerimeterFeature();
    // Deletes the profile body from the kernel.
    ~CMfgPerimeterFeature() override;
    int GetType() override { return 56; }
    void GetFaces(AQVList<int>&) override {}
    // Depth and length times the scale factor, the area times its square.
    void ScaleParameters() override;

    void GetSetUpDirection(double dir[3]) const;
    void SetSetUpDirection(const double dir[3]);
    // Replaces the caller's list by the faces.
    void GetFaceList(AQVList<int>& faces) const { faces = m_Faces; }
    void SetFaceList(const AQVList<int>& faces) { m_Faces = faces; }
    double GetDepth() const { return m_dDepth; }
    double GetLength() const { return m_dLength; }
    double GetArea() const { return m_dArea; }
    double GetMinConcaveRadius() const { return m_dMinConcaveRadius; }
    void SetDepth(double depth) { m_dDepth = depth; }
    void SetLength(double length) { m_dLength = length; }
    void SetArea(double area) { m_dArea = area; }
    void SetMinConcaveRadius(double radius) { m_dMinConcaveRadius = radius; }
    // The feature owns the body from then on.
    void SetProfileBody(int body) { m_nProfileBody = body; }
    int GetProfileBody() const { return m_nProfileBody; }

private:
    int m_nProfileBody = 0;
    double m_SetUpDirection[3] = {0.0, 0.0, 0.0};
    AQVList<int> m_Faces;
    double m_dDepth = 0.0;
    double m_dLength = 0.0;
    double m_dArea = 0.0;
    double m_dMinConcaveRadius = -1.0;
};

class CMfgOpenProfileFeature : public CMfgFeature {
public:
    CMfgOpenProfileFeature();
    ~CMfgOpenProfileFeature() override;
    int GetType() override { return 57; }
    void GetFaces(AQVList<int>&) override {}

    void GetSetUpDirection(double dir[3]) const;
    void SetSetUpDirection(const double dir[3]);
    void GetFaceList(AQVList<int>& faces) const { faces = m_Faces; }
    void SetFaceList(const AQVList<int>& faces) { m_Faces = faces; }
    // Deep copies in and out.
    void SetProfileSketch(const QVSketch& sketch) { m_Sketch = sketch; }
    void GetProfileSketch(QVSketch& sketch) const { sketch = QVSketch(m_Sketch); }
    double GetDepth() const { return m_dDepth; }
    double GetLength() const { return m_dLength; }
    double GetMinConcaveRadius() const { return m_dMinConcaveRadius; }
    void SetDepth(double depth) { m_dDepth = depth; }
    void SetLength(double length) { m_dLength = length; }
    void SetMinConcaveRadius(double radius) { m_dMinConcaveRadius = radius; }

private:
    QVSketch m_Sketch;
    double m_SetUpDirection[3] = {0.0, 0.0, 0.0};
    AQVList<int> m_Faces;
    double m_dDepth = 0.0;
    double m_dLength = 0.0;
    double m_dMinConcaveRadius = -1.0;
};
