// The description of one extruded (swept) feature of a part: the profile sheet swept along a vector
// with a taper angle, the solid that the sweep makes, and the part's faces and edges of the feature
// sorted into eight lists. The extruded feature analyzer fills it; the locking-feature recognizer
// copies it out and builds a feature from it.
//
// The record owns its two bodies: its destructor deletes the feature body and then the profile body
// (each only when its tag is not 0). Assignment copies the tags, not the bodies; CopyWithBodies gives
// the copy bodies of its own.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVVector.h"

class QVExtrudedFaceSet {
public:
    // Both tags 0, eight empty lists, the zero sweep vector and taper angle 0.
    QVExtrudedFaceSet();
    ~QVExtrudedFaceSet();
    QVExtrudedFaceSet(const QVExtrudedFaceSet&) = delete;
    // Copies the sweep vector, the profile and feature body tags, the taper angle and then each of
    // the eight lists in field order (each replaced by the other's items in order).
    QVExtrudedFaceSet& operator=(const QVExtrudedFaceSet& other);

    // The setters of the bodies do not delete a body already held.
    int GetFeatureBody() const { return m_featureBody; }
    void SetFeatureBody(int body) { m_featureBody = body; }
    int GetProfileBody() const { return m_profileBody; }
    void SetProfileBody(int body) { m_profileBody = body; }

    // The getters return copies; the setters empty the field and add every item in order.
    AQVList<int> GetFeatureFaces() const { return m_featureFaces; }
    void SetFeatureFaces(const AQVList<int>& faces) { Replace(m_featureFaces, faces); }
    AQVList<int> GetWallFaces() const { return m_wallFaces; }
    void SetWallFaces(const AQVList<int>& faces) { Replace(m_wallFaces, faces); }
    AQVList<int> GetCapFaces() const { return m_capFaces; }
    void SetCapFaces(const AQVList<int>& faces) { Replace(m_capFaces, faces); }
    AQVList<int> GetBorderFaces() const { return m_borderFaces; }
    void SetBorderFaces(const AQVList<int>& faces) { Replace(m_borderFaces, faces); }
    AQVList<int> GetOppositeCapFaces() const { return m_oppositeCapFaces; }
    void SetOppositeCapFaces(const AQVList<int>& faces) { Replace(m_oppositeCapFaces, faces); }
    AQVList<int> GetOpenWallFaces() const { return m_openWallFaces; }
    void SetOpenWallFaces(const AQVList<int>& faces) { Replace(m_openWallFaces, faces); }
    AQVList<int> GetOpenCapFaces() const { return m_openCapFaces; }
    void SetOpenCapFaces(const AQVList<int>& faces) { Replace(m_openCapFaces, faces); }
    AQVList<int> GetLateralEdges() const { return m_lateralEdges; }
    void SetLateralEdges(const AQVList<int>& edges) { Replace(m_lateralEdges, edges); }

    QVVector GetSweepVector() const { return m_sweepVector; }
    void SetSweepVector(const QVVector& sweep) { m_sweepVector = sweep; }
    double GetTaperAngle() const { return m_taperAngle; }
    void SetTaperAngle(double angle) { m_taperAngle = angle; }
    // The length of the sweep vector.
    double GetDepth() const;

    // Assigns the source to the destination, then gives the destination kernel copies of the
    // source's feature and profile bodies, so that the two records can be destroyed apart. Returns 0.
    // The destination's own bodies, if it held any, are not deleted: give it an empty record.
    static int CopyWithBodies(const QVExtrudedFaceSet& source, QVExtrudedFaceSet& destination);

    // ---- Profile classification and the feature body ------------------------------------------
    // Sorts the start face and the faces across the profile coedges into caps, walls, opposite caps
    // and border faces and replaces those four lists; the start face (unless it is an opposite cap)
    // and the walls are appended to `faces`. sense: 1 when the sweep vector and the start face's
    // normal point the same way, -1 when opposite. Always success.
    QVOutcome ClassifyProfileFaces(int startFace, const QVTagList& profile, int sense, int mode, AQVList<int>& faces);
    // Takes the sheet as the profile body and sweeps a copy of it along the sweep vector with the
    // taper angle into the feature body: success, or "IQV_ERROR_sweep_failed" with the feature body
    // unchanged.
    QVOutcome MakeFeatureBody(int profileSheet);

private:
    static void Replace(AQVList<int>& field, const AQVList<int>& items);

    int m_featureBody;
    int m_profileBody;
    AQVList<int> m_featureFaces;
    AQVList<int> m_wallFaces;
    AQVList<int> m_capFaces;
    AQVList<int> m_borderFaces;
    AQVList<int> m_oppositeCapFaces;
    AQVList<int> m_openWallFaces;
    AQVList<int> m_openCapFaces;
    AQVList<int> m_lateralEdges;
    QVVector m_sweepVector;
    double m_taperAngle;
};

// The registry code of entry `index` of the "Iqv" category (0 "IQV_ERROR_wrong_inputs" ...
// 7 "IQV_ERROR_deletefaces_volume_check_failed").
int IqvErrorCode(int index);
enum QVIqvError {
    kIqvWrongInputs = 0,
    kIqvDraftAngleCheckFailed = 1,
    kIqvHeightCheckFailed = 2,
    kIqvGeometryCheckFailed = 3,
    kIqvBooleanFailed = 4,
    kIqvSweepFailed = 5,
    kIqvCreateFeatureSolidFailed = 6,
    kIqvDeleteFacesVolumeCheckFailed = 7,
};
