// The face-set record of one pocket-like feature, handed to the pocket and sweep parameterizers,
// and the taper records they fill: one per wall face and one summary per pocket.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "featuremodel/QVFeature.h"

class QVUtilPocketFeature : public QVFeature {
public:
    QVUtilPocketFeature() = default;
    // The six lists in field order are copied in with the pocket kind; the axis flag stays 0.
    QVUtilPocketFeature(const AQVList<int>& walls, const AQVList<int>& sideFaces, const AQVList<int>& floors,
                        const AQVList<int>& endFaces, const AQVList<int>& wallBlends, const AQVList<int>& endBlends,
                        const int& pocketKind);
    ~QVUtilPocketFeature() override = default;

    AQVList<int>* GetWalls() { return &m_walls; }
    AQVList<int>* GetSideFaces() { return &m_sideFaces; }
    AQVList<int>* GetFloors() { return &m_floors; }
    AQVList<int>* GetEndFaces() { return &m_endFaces; }
    AQVList<int>* GetWallBlends() { return &m_wallBlends; }
    AQVList<int>* GetEndBlends() { return &m_endBlends; }
    // Each setter replaces the list's content by a copy of the given list (its own list: no change).
    AQVList<int>* SetWalls(AQVList<int>& faces) { return Assign(m_walls, faces); }
    AQVList<int>* SetSideFaces(AQVList<int>& faces) { return Assign(m_sideFaces, faces); }
    AQVList<int>* SetFloors(AQVList<int>& faces) { return Assign(m_floors, faces); }
    AQVList<int>* SetEndFaces(AQVList<int>& faces) { return Assign(m_endFaces, faces); }
    AQVList<int>* SetWallBlends(AQVList<int>& faces) { return Assign(m_wallBlends, faces); }
    AQVList<int>* SetEndBlends(AQVList<int>& faces) { return Assign(m_endBlends, faces); }

    int GetAxisFlag() const { return m_axisFlag; }
    void SetAxisFlag(int flag) { m_axisFlag = flag; }
    int GetPocketKind() const { return m_pocketKind; }
    void SetPocketKind(int kind) { m_pocketKind = kind; }

private:
    static AQVList<int>* Assign(AQVList<int>& field, const AQVList<int>& faces) {
        field = faces;
        return &field;
    }

    int m_axisFlag = 0;
    AQVList<int> m_walls;
    AQVList<int> m_sideFaces;
    AQVList<int> m_floors;
    AQVList<int> m_endFaces;
    AQVList<int> m_wallBlends;
    AQVList<int> m_endBlends;
    int m_pocketKind = 0;
};

// The taper of one wall face: radians, and whether it could be measured.
class QVFaceTaperInfo {
public:
    QVFaceTaperInfo() = default;
    QVFaceTaperInfo(const QVFace& face, const double& angle, const int& measured)
        : m_face(face), m_angle(angle), m_measured(measured) {}
    virtual ~QVFaceTaperInfo() = default;

    QVFace GetFace() const { return m_face; }
    void SetFace(const QVFace& face) { m_face = face; }
    double GetTaperAngle() const { return m_angle; }
    void SetTaperAngle(double angle) { m_angle = angle; }
    int IsMeasured() const { return m_measured; }
    void SetMeasured(int measured) { m_measured = measured; }

private:
    QVFace m_face;
    double m_angle = 0.0;
    int m_measured = 0;
};

// The taper summary of a pocket; owns its face records, kept in insertion order.
class QVPocketTaperInfo {
public:
    QVPocketTaperInfo() = default;
    QVPocketTaperInfo(const QVPocketTaperInfo&) = delete;
    QVPocketTaperInfo& operator=(const QVPocketTaperInfo&) = delete;
    virtual ~QVPocketTaperInfo();

    double GetTaperAngle() const { return m_angle; }
    void SetTaperAngle(double angle) { m_angle = angle; }
    int IsUniform() const { return m_uniform; }
    void SetUniform(int uniform) { m_uniform = uniform; }
    // The owned records: callers read them and must not delete them.
    AQVList<QVFaceTaperInfo*>* GetFaceTaperInfos() { return &m_faces; }
    // Takes ownership and returns 1; 0 for a record already held (the caller keeps it then).
    int AddFaceTaperInfo(QVFaceTaperInfo* info);
    // Takes ownership without the presence test.
    void AppendFaceTaperInfo(QVFaceTaperInfo* info);
    // Appends a new copy of every non-null record of the list.
    void CopyFaceTaperInfos(const AQVList<QVFaceTaperInfo*>& infos);
    // Deletes every non-null record of the list and empties it.
    static void DeleteFaceTaperInfos(AQVList<QVFaceTaperInfo*>& infos);

private:
    double m_angle = 0.0;
    int m_uniform = 0;
    AQVList<QVFaceTaperInfo*> m_faces;
};
