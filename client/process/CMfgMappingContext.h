// The record a recognition process hands to each family mapper: the face map from the current
// working body to the reference body (the user's body), its reverse, the reference body and the
// options of the run. With it every mapper rewrites the face lists of the features it creates so
// that all features of a run name reference-body faces.
//
// Faces of two related bodies (a body and its copy) correspond by their position in the bodies'
// face lists. A periodic face that is one face in the working body and several pieces in the
// reference body maps to all pieces.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"

class CMfgFeature;
class CMfgRecognitionOptions;
class QVHoleChain;
class QVHoleFeature;
class QVHoleGrooveFeature;

typedef AQVOrderedMap<int, int> CMfgFaceMap;

class CMfgMappingContext {
public:
    CMfgMappingContext() = default;
    explicit CMfgMappingContext(int referenceBody) : m_referenceBody(referenceBody) {}
    ~CMfgMappingContext() { m_options = nullptr; }
    CMfgMappingContext(const CMfgMappingContext&) = delete;
    CMfgMappingContext& operator=(const CMfgMappingContext&) = delete;

    void SetFaceMap(CMfgFaceMap map) { m_faceMap = map; }
    CMfgFaceMap GetFaceMap() const { return m_faceMap; }
    CMfgFaceMap GetReverseFaceMap() const { return m_reverseMap; }
    int GetReferenceBody() const { return m_referenceBody; }
    void SetOptions(CMfgRecognitionOptions* options) { m_options = options; }
    CMfgRecognitionOptions* GetOptions() const { return m_options; }

    // The i-th face of the from-body to the i-th face of the to-body, over the shorter face list.
    CMfgFaceMap BuildFaceMap(int* fromBody, int* toBody);
    // Moves each entry keyed by the old body's i-th face to the new body's i-th face; entries
    // keyed by no face of the old body stay.
    void RekeyFaceMap(CMfgFaceMap& map, int* oldBody, int* newBody);
    // Appends, in the to-body's face order and without repeats, the counterparts of the faces.
    void TranslateFaceList(int* fromBody, int* toBody, AQVList<int> faces, AQVList<int>& out);
    // Appends, without repeats, the mapped tag of every listed face the map holds, and the other
    // reference pieces of a periodic face split there; with record 1 each pair is also entered in
    // the reverse map. The in list's count.
    int MapFaceTags(const CMfgFaceMap& map, const AQVList<int>& in, AQVList<int>& out, int record);

    void TranslateHoleChains(const CMfgFaceMap& map, AQVList<QVHoleChain*>& chains);
    void TranslateHoleFeatures(const CMfgFaceMap& map, AQVList<QVHoleFeature*>& holes);
    void TranslateHoleGrooves(const CMfgFaceMap& map, AQVList<QVHoleGrooveFeature*>& grooves);
    // Turned features and their members, each face list once; nothing is recorded.
    void TranslateTurnFeatures(const CMfgFaceMap& map, CMfgPtrList& features);
    void TranslateGrooveFaces(const CMfgFaceMap& map, CMfgFeature* feature);
    void TranslateFilletFaces(const CMfgFaceMap& map, CMfgPtrList& fillets);
    // Milling-type features with their interpretation chains and islands (an island shared by
    // several pockets, slots or bosses is translated once); generic milling kinds 48 to 54 alone.
    void TranslateFeatureList(const CMfgFaceMap& map, CMfgPtrList& features);
    // Every face list of one feature, its fillet features and face tapers, and the profile id
    // maps (kept in the profile bodies' edge order, edges whose face has no counterpart dropped).
    void TranslateMillingFeature(const CMfgFaceMap& map, CMfgFeature* feature);

    // Reorders the faces into a closed chain in which each face shares an edge with the next and
    // the last with the first. 1 on success; 0 when some face has no adjacent successor (the list
    // then keeps the moves made so far).
    static int OrderFaceChain(AQVList<int>& faces);
    // Where two neighbours of the chain (the last and the first included) share no edge, inserts
    // between them the faces that bridge them at a common vertex and are not in the chain yet;
    // each inserted face is also added, without repeats, to `added`.
    static void FillFaceChainGaps(AQVList<int>& faces, AQVList<int>& added);
    // Adds, without repeats, every face at a vertex that both faces have (the last such vertex)
    // that lies on the surface of either face, the two faces included.
    static void FindBridgingFaces(int face, int other, AQVList<int>& faces);

    // Moves the VSFs that lie within the feature's depth band to its CSFs.
    static void MoveInnerSideFaces(CMfgFeature* feature);
    // 1 when the face reaches above the feature's top or below its maximum depth; 0 when it lies
    // within the band or the feature has no top reference.
    static int IsFaceOutsideDepthBand(int face, CMfgFeature* feature);
    // Reduces the SEFs of a through feature to its two outermost end faces along its direction,
    // and, when the bottom profile lies at one of them, makes that end the second end face list
    // and the other end the first.
    static void SplitThroughEndFaces(CMfgFeature* feature);
    // Orders the faces into a closed ring of faces that share edges; 1 on success, 0 with the
    // list as it was.
    static int ReorderFaceRing(AQVList<int>& faces);
    // The face that joins two walls that share no edge at a vertex where more than 3 edges meet:
    // of the faces across the side wall's two edges at that vertex, the one the feature does not
    // classify (the one more along the feature direction when neither is classified). 1 when found.
    static int FindConnectingFace(int face, int other, CMfgFeature* feature, AQVList<int> walls, int& connecting);
    // The ring of wall faces of a blind pocket found by walking the reference body along its profile
    // (side 0 the bottom profile, 1 the top one) from the first wall the profile's id map names
    // among the CSFs; on success it becomes the feature's profile sheet faces (reversed for the
    // bottom) and the answer is 1. 0, with the feature as it was, for anything else.
    static int FindProfileWalls(int profileBody, const CMfgFaceMap& map, CMfgFeature* feature,
                                const AQVOrderedMap<int, int>& ids, int side);
    // Re-keys the profile's id map to reference faces in the profile body's edge order (edges whose
    // face has no counterpart are dropped); with rebuild 1 the walls along it, each once in a row,
    // are then rebuilt into the feature's profile sheet faces. 0 for a null body or feature.
    int TranslateProfile(int profileBody, const CMfgFaceMap& map, CMfgFeature* feature, AQVOrderedMap<int, int>& ids,
                         int rebuild);
    // Rebuilds the ring of wall faces along a profile: walls that do not meet get the face that
    // joins them put in between (and added to the SSFs), and the ring is put in order when it
    // closes; the result becomes the feature's profile sheet faces.
    static void RebuildProfileWalls(CMfgFeature* feature, AQVList<int> walls);

private:
    // Replaces the list by its translation.
    void Translate(const CMfgFaceMap& map, AQVList<int>& list, int record);
    // Translates one face list that is read and written back through a feature's accessors.
    template <class Feature, class Get, class Set>
    void TranslateThrough(const CMfgFaceMap& map, Feature* feature, Get get, Set set) {
        AQVList<int> faces;
        (feature->*get)(faces);
        Translate(map, faces, 0);
        (feature->*set)(faces);
    }
    void TranslateTurnLists(const CMfgFaceMap& map, CMfgFeature* feature);
    void TranslateGrooveFillets(const CMfgFaceMap& map, CMfgFeature* feature);
    void TranslateChain(const CMfgFaceMap& map, CMfgFeature* first);
    // Re-keys the id map in the profile body's edge order, dropping edges whose face has no
    // counterpart; walls (when given) receives the reference faces in that order, without a face
    // repeated next to itself.
    void TranslateProfileMap(const CMfgFaceMap& map, int profileBody, AQVOrderedMap<int, int>& ids,
                             AQVList<int>* walls = nullptr);

    CMfgFaceMap m_faceMap;
    CMfgFaceMap m_reverseMap;
    int m_referenceBody = 0;
    CMfgRecognitionOptions* m_options = nullptr;
};
