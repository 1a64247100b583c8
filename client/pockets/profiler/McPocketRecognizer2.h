// The second-generation pocket recognizer: the body seen along the machining direction from a
// viewpoint beyond it (the face projection of genmill), and one sheet feature per flat visible face
// (a pocket floor or a top face), per visible face that nothing covers and per raised island
// inside a sunk floor. Each sheet carries its visible faces, the step edges where it meets nearer
// faces, the faces beyond them, the blends around it and its level.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/McPocketSheetRecords.h"

class CflFeature;
class QVFin;

namespace genmill {
class QVVisibilityInfo;
}

// The projection record of a second-generation run over the face projection it came from: the
// visible faces and edges name the projection sheet's regions and edges (marked with the
// visible-face and visible-edge marks), and the record owns the projection, whose sheet is the
// viewing body. Deleting it takes the marks off, deletes the records and then the projection with
// its sheets.
class McPocketVisibilityRecord2 : public QVVisibilityRecord {
public:
    // Takes the projection over (null makes an empty record). With a body, a visible face that
    // nothing covers but that lies over the body along the direction (see AbsorbGaps) joins the
    // neighbour showing the face it lies over.
    explicit McPocketVisibilityRecord2(genmill::QVVisibilityInfo* projection, const QVBody& body = QVBody(),
                                       const QVUnitVector& direction = QVUnitVector(0, 0, 1));
    ~McPocketVisibilityRecord2() override;

    // The planar sheet at the viewpoint whose regions the visible faces hold; 0 without one.
    int GetViewingBody() const;

    // 1 when a ray along the direction from an inner point of one of the face's regions meets
    // the body; the nearest hit goes to `hit`.
    static int LiesOverBody(const QVVisibleFace* face, const QVBody& body, const QVUnitVector& direction,
                            QVPosition& hit);

private:
    // The projected outlines of curved faces are traced approximations: where those of two
    // neighbouring faces fall short of each other, the projection leaves a gap that no face covers
    // although the body lies behind it. Each such face joins the neighbour across one of its
    // visible edges whose cover faces pass nearest the point where the ray from the gap meets the
    // body; the edges between the two become inner edges (no faces), the others pass to the
    // neighbour, nearer face first. Gaps without a covered neighbour stay as they are.
    void AbsorbGaps(const QVBody& body, const QVUnitVector& direction);

    genmill::QVVisibilityInfo* m_projection = nullptr; // owned
};

class McPocketRecognizer2 {
public:
    explicit McPocketRecognizer2(const McPocketRecognitionSettings& settings);
    McPocketRecognizer2(const McPocketRecognizer2&) = delete;
    McPocketRecognizer2& operator=(const McPocketRecognizer2&) = delete;
    // Takes the pocket chamfer/fillet marks off every face of the body.
    virtual ~McPocketRecognizer2();

    // The run: empties the sheet list (without deleting its sheets), projects the faces along the
    // machining direction and builds the sheets into the list. 1 when sheets were built (the list
    // may still be empty), 0 when the projection made no record or no visible face. The record is
    // handed out whenever one was made; the caller deletes it.
    int Recognize(int* body, AQVList<int>& faces, AQVList<McPocketSheetFeature*>& sheets,
                  QVVisibilityRecord*& record);

    // The projection of the faces from a viewpoint beyond the body's box against the machining
    // direction (1.1 times the box's extent along it past the box's farthest corner); null when
    // the direction is no direction or the projection fails.
    McPocketVisibilityRecord2* ComputeVisibility(const AQVList<int>& faces);
    // The sheets of the record, in the order of the sorted information records; 0 without record.
    int BuildSheets(QVVisibilityRecord* record, AQVList<McPocketSheetFeature*>& sheets);

    // The steps of one information record.
    void ProcessWallInfo(McPocketSheetFeatureInfo* info, AQVList<McPocketSheetFeature*>& sheets);
    void ProcessLevelInfo(McPocketSheetFeatureInfo* info, AQVList<McPocketSheetFeature*>& sheets);
    void ProcessIslandLoops(McPocketSheetFeatureInfo* info, const AQVList<AQVList<QVFin*>*>& innerLoops,
                            AQVList<McPocketSheetFeature*>& sheets);
    // 1 when an edge of the record's outer loop has a near face nearer than the record's face.
    int IsRaisedLoop(const McPocketSheetFeatureInfo* info) const;
    // 1 when the visible face shows a through opening of the body along the direction: a ray
    // along it through an inner point of each of the face's regions misses the body. A face that
    // nothing covers only because the projected outlines of its neighbours leave a gap between
    // them (the traced outlines of curved faces are approximations) lies over the body and is no
    // opening. Without a body under recognition every face passes.
    int IsThroughOpening(const QVVisibleFace* face, const QVUnitVector& direction) const;
    void CollectBlendNeighbours(McPocketSheetFeatureInfo* info);
    void BuildProfileLoop(McPocketSheetFeatureInfo* info);
    void SplitProfileEdges(McPocketSheetFeatureInfo* info);
    void CollectOuterFaces(McPocketSheetFeatureInfo* info);
    void CollectAcrossFaces(McPocketSheetFeatureInfo* info);

    const AQVList<QVVisibleFace*>& GetUsedFaces() const { return m_usedFaces; }
    double GetViewpointFactor() const { return m_viewpointFactor; }

private:
    QVBody m_body;
    McPocketRecognitionSettings m_settings;
    double m_viewpointFactor = 1.1;
    QVVisibilityRecord* m_visibility = nullptr; // not owned
    McPocketRecognitionContext m_context;
    AQVList<QVVisibleFace*> m_usedFaces;
};
