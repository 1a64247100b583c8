// The frame that the fillet and chamfer recognizers share: the walk over the faces of a body in two
// passes (edge blends, then vertex blends) with its progress events, the runs on given faces with
// their five selection strategies, the building of a blend for every accepted face, the faces
// excluded from building, and the filing of rejection reasons and their grouping by reason.
//
// Selection strategies (input kinds) of a run on given faces: 0 the given faces only; 1 and 2 grow
// across the cross edges of accepted faces (2: of every visited face); 3 grows to every face next
// to an accepted face; 4 follows a blend along its length before turning to its support faces.
// Any other kind selects nothing.
#pragma once

#include <vector>

#include "Chamfil/Recognise/CflWorkAttribs.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/CflRecords.h"

// The rejection table entry of a refused face (name and description of the CFL rejection table).
typedef QVCodeEntry CflRejectionReason;

// Faces for which no feature is made (unless they were accepted as fillets); shared by the
// recognizers alive together and cleared by each one's destructor.
extern FaceProxyList cfl_excluded_faces;

// Indexes of the CFL rejection table.
enum CflRejectionIndex {
    CFL_REJECT_FILLET_PLANE_FACE = 0,
    CFL_REJECT_FILLET_NO_SMOOTH_EDGE = 1,
    CFL_REJECT_FILLET_NO_SPRING_EDGE = 2,
    CFL_REJECT_FILLET_SAME_RADIUS = 3,
    CFL_REJECT_FILLET_ACROSS_CURVATURE = 4,
    CFL_REJECT_FILLET_RADIUS_MORE = 5,
    CFL_REJECT_FILLET_ANGLE_MORE = 6,
    CFL_REJECT_CHAMFER_WIDTH_MORE = 7,
    CFL_REJECT_CHAMFER_WIDTHRATIO_MORE = 8,
    CFL_REJECT_CHAMFER_SUPPORT_ANGLE = 9,
    CFL_REJECT_CHAMFER_EDGE_ANGLE = 10,
    CFL_REJECT_CHAMFER_CLIFF = 11,
    CFL_REJECT_CHAMFER_VARIABLE_ANGLE = 12,
    CFL_REJECT_CHAMFER_NON_PARALLEL = 13,
    CFL_REJECT_COUNT = 14
};

// The diagnosis map: face lists (on the heap) grouped under the reason they were refused for.
struct CflDiagnosisGroup {
    AQVList<int>* faces;
    CflRejectionReason reason;
};

class CflRecognizer {
public:
    CflRecognizer() = default;
    CflRecognizer(const CflRecognizer&) = delete;
    CflRecognizer& operator=(const CflRecognizer&) = delete;
    // Clears the excluded faces; the diagnosis lists are not freed (they belong to whoever took
    // them, see TakeDiagnosis).
    virtual ~CflRecognizer();

    // Every face of the body: pass 1 edge blends, pass 2 vertex blends, post-processing, building.
    // Sends "CFL_FACES_TO_PROCESS" and "CFL_POST_FACE_PROCESSED" per face and pass; a reply of 0
    // ends the pass. Returns 1.
    virtual int RecognizeBody(int body, AQVList<CflFeature*>& out);
    // The given faces by the input kind; files and groups rejection reasons of the given faces.
    virtual void RecognizeEntities(const AQVList<int>& faces, AQVList<CflFeature*>& out, const int& kind);
    // Removes the working attributes of every face of the body and of their edges; in a work scope
    // that holds the runs' data (CflWorkScope.h), those the run made.
    void CleanUpBody(int body);
    void CleanUpFace(int face);

    // The grouped reasons of the last run on given faces; the caller owns the lists taken.
    std::vector<CflDiagnosisGroup> TakeDiagnosis();
    // The grouped reasons of the last run keyed by the index of the reason in the CFL rejection
    // table, in grouping order. The lists stay the recognizer's until they are taken.
    AQVOrderedMap<int, AQVList<int>*> GetDiagnosisMap() const;

protected:
    // First-pass test (edge blends), second-pass test (vertex blends), alternative first-pass test.
    virtual int IsCandidate(const FaceProxy& face) = 0;
    virtual int IsVertexCandidate(const FaceProxy& face) = 0;
    virtual int IsCandidateByNeighbours(const FaceProxy&) { return 0; }
    // The geometry of an accepted face; null builds no feature.
    virtual CflGeom* MakeGeometry(const FaceProxy& face, const CoEdgeProxyList& side1, const CoEdgeProxyList& side2,
                                  const CoEdgeProxyList& cross) = 0;
    virtual void PostProcess(int, FaceProxyList&) {}

    // Files the reason of the rejection table index for the face, replacing an earlier one.
    void FileRejection(int face, int index);
    // Strategy 4 over one face (used by a recognizer's own pre-pass).
    void SelectFromFaceWithNeighbours(int face, FaceProxyList& candidates);
    int FirstPassAccepts(const FaceProxy& face);

    // Shared candidate selection by input kind.
    void SelectByKind(const AQVList<int>& faces, int kind, FaceProxyList& candidates);

private:
    void SelectGiven(const AQVList<int>& faces, FaceProxyList& candidates);
    void SelectFromFaceGrowing(int face, int strategy, FaceProxyList& candidates);
    void CollectFeatures(const FaceProxyList& candidates, AQVList<CflFeature*>& out);
    CflFeature* BuildFeature(const FaceProxy& face);
    void MarkBlendNeighbours(const FaceProxyList& candidates, AQVList<CflFeature*>& out);
    void RestrictRejections(const AQVList<int>& faces);
    void ForgetRejectionsOfFeatures(const AQVList<CflFeature*>& features);
    void GroupRejections();
    AQVList<int>* TakeRejectedFaces(const char* name);

    // Rejected face tags with their reasons, in filing order (a face once, its last reason).
    std::vector<std::pair<int, CflRejectionReason>> m_rejections;
    std::vector<CflDiagnosisGroup> m_diagnosis;
};

// Sends a CFL event (index of the CFL event table) with the data pointer; the application's reply.
int CflNotify(int eventIndex, void* data);
// 1 when the blend face has a hole, or a fillet's boundary turns against the face at a corner next
// to a spring; chamfers without holes are never blocked.
int CflHasBlockedBoundary(const CflFeature& feature);
