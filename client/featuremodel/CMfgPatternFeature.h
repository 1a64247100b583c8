// Pattern features: groups of member features laid out along a line, on a grid or around a circle,
// with the union of their faces and the layout parameters.
//
// A pattern shares the ownership of its members: deleting a pattern deletes each member that then
// belongs to no pattern any more. Reset turns a pattern into an empty shell that deletes nothing.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"

class CMfgPatternFeature : public CMfgFeature {
public:
    ~CMfgPatternFeature() override;

    int GetType() override = 0;
    // Appends the pattern's faces to the caller's list, each tag once.
    void GetFaces(AQVList<int>& faces) override;
    // Empties the pattern: no seed, no members, no faces, valid flag 0.
    virtual void Reset();

    // Appends the member pointers to the caller's list.
    void GetMembers(CMfgPtrList& list);
    int GetMemberCount() const { return m_nMemberCount; }
    // The same two under the names the pattern mapper uses.
    void GetInstanceFeatures(CMfgPtrList& list) { GetMembers(list); }
    int GetInstanceCount() const { return m_nMemberCount; }
    // The pattern forgets its members and faces: each member drops the pattern from its own pattern
    // list, so deleting the emptied pattern afterwards leaves every member alive and unaware of it.
    void ResetPatternData();
    CMfgFeature* GetSeed() const { return m_pSeed; }
    int IsValid() const { return m_bValid; }

protected:
    CMfgPatternFeature(CMfgFeature* seed, const CMfgPtrList& members, const AQVList<int>& faces);

private:
    CMfgFeature* m_pSeed;
    int m_nMemberCount;
    AQVList<int> m_Faces;
    CMfgPtrList m_Members;
    int m_bValid;
};

class CMfgLinearPatternFeature : public CMfgPatternFeature {
public:
    CMfgLinearPatternFeature(CMfgFeature* seed, const CMfgPtrList& members, const AQVList<int>& faces,
                             double pitch, const double axis[3]);
    int GetType() override { return 36; }
    int GetDirection(double dir[3]) override;
    void ScaleParameters() override;
    void Reset() override;
    // "Count", "Pitch" and the axis components "AxisX", "AxisY", "AxisZ".
    int GetNamedParameters(std::vector<std::pair<std::string, double>>& parameters) override;
    double GetPitch() const { return m_dPitch; }

private:
    double m_dPitch;
    double m_Axis[3];
};

class CMfgRectangularPatternFeature : public CMfgPatternFeature {
public:
    CMfgRectangularPatternFeature(CMfgFeature* seed, const CMfgPtrList& members, const AQVList<int>& faces,
                                  const double pitches[2], const double axes[2][3], int rows, int columns);
    int GetType() override { return 37; }
    void ScaleParameters() override;
    void Reset() override;
    // "Count", "Pitch1", "Pitch2", "Rows", "Columns", then "Axis1X" to "Axis2Z".
    int GetNamedParameters(std::vector<std::pair<std::string, double>>& parameters) override;
    void GetPitches(double& pitch1, double& pitch2) const;
    void GetAxes(double axis1[3], double axis2[3]) const;
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nColumns; }

private:
    double m_dPitch1, m_dPitch2;
    double m_Axis1[3], m_Axis2[3];
    int m_nRows, m_nColumns;
};

class CMfgCircularPatternFeature : public CMfgPatternFeature {
public:
    CMfgCircularPatternFeature(CMfgFeature* seed, const CMfgPtrList& members, const AQVList<int>& faces,
                               const double centre[3], double radius, double angularPitch, const double axis[3]);
    int GetType() override { return 38; }
    int GetDirection(double dir[3]) override;
    // Centre and radius follow the scale factor; the angular pitch and the axis stay.
    void ScaleParameters() override;
    void Reset() override;
    // "Count", "AngularPitch" (radians), "Radius", "CentreX" to "CentreZ", "AxisX" to "AxisZ".
    int GetNamedParameters(std::vector<std::pair<std::string, double>>& parameters) override;
    void GetCentre(double centre[3]) const;
    double GetRadius() const { return m_dRadius; }
    // Radians.
    double GetAngularPitch() const { return m_dAngularPitch; }

private:
    double m_Centre[3];
    double m_dRadius;
    double m_dAngularPitch;
    double m_Axis[3];
};
