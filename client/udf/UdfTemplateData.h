// What a faceset template knows about its faces: the body they lie on, the feature faces the user
// picked, the base faces around them, two face subsets with relaxed angles, the template options
// and the maps that give every template face a numeric entity id.
//
// Two kinds of data exist: the selection data, made on the user's part from the picked faces and
// used once; and the template's own data, built from it by BuildTemplateBody on a private copy of
// the part, the template body, whose template faces and their edges carry entity ids (map 0) and
// whose feature faces are marked with the template's name. Map 2 gives the part entity of each id.
// The template's own data owns the template body (ReleaseTemplateBody deletes it).
#pragma once

#include <cstdint>

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "udf/UdfTemplateBase.h"
#include "udf/UdfTemplateOptions.h"

// Owning handle of an insertion-ordered map from a positive 64-bit entity id to an entity tag; no
// map until the first insertion or copy. Id 0 stands for no id.
class UdfEntityIdMap {
public:
    typedef std::int64_t Id;

    UdfEntityIdMap() = default;
    UdfEntityIdMap(const UdfEntityIdMap& other);
    UdfEntityIdMap& operator=(const UdfEntityIdMap& other);
    ~UdfEntityIdMap() { Release(); }

    void Release();
    int HasMap() const { return m_map ? 1 : 0; }
    // The tag stored under the id; 0 when absent.
    int GetTag(Id id) const;
    // The id of the first entry, in insertion order, whose tag is the given one; 0 when none.
    Id GetId(int tag) const;
    // A new id is appended; an existing id keeps its place and gets the new tag.
    void Set(Id id, int tag);
    int GetCount() const { return m_map ? m_map->GetCount() : 0; }
    int RemoveId(Id id);
    int RemoveTag(int tag) { return RemoveId(GetId(tag)); }
    // All ids (tags) in insertion order into the caller's array; the count.
    int GetIds(Id* out) const;
    int GetTags(int* out) const;

private:
    AQVOrderedMap<Id, int>* m_map = nullptr;
};

class UdfFacesetTemplateData : public UdfTemplateDataBase {
public:
    UdfFacesetTemplateData() = default;
    // Selection data: copies the name (when given), the feature faces and the options (when given;
    // else the defaults), computes the base faces and takes its template id map from `ids` (empty
    // when null).
    UdfFacesetTemplateData(int body, const AQVList<int>& featureFaces, const char* name,
                           const UdfFacesetTemplateOptions* options, const UdfEntityIdMap* ids);
    UdfFacesetTemplateData(const UdfFacesetTemplateData& other);
    ~UdfFacesetTemplateData() override;

    int GetBody() const { return m_body; }
    void GetFeatureFaces(AQVList<int>& out) const { out = m_featureFaces; }
    void GetBaseFaces(AQVList<int>& out) const { out = m_baseFaces; }
    void GetTargetGraphEdges(AQVList<int>& out) const { out = m_targetGraphEdges; }
    void SetTargetGraphEdges(const AQVList<int>& edges) { m_targetGraphEdges = edges; }
    // Takes the handle; the caller releases the one it replaces (GetIdMap(1) before the call).
    void SetTargetGraphIds(UdfEntityIdMap* ids) { m_targetGraphIds = ids; }
    void SetStartFace(int face) { m_startFace = face; }
    int GetStartFace() const { return m_startFace; }
    int GetFeatureFaceCount() const { return m_featureFaces.GetCount(); }
    UdfFacesetTemplateOptions& GetOptions() { return m_options; }
    const UdfFacesetTemplateOptions& GetOptions() const { return m_options; }
    // Kind 0 template entities, 1 target graph, 2 part entities; null for any other kind or when
    // the map was never made.
    UdfEntityIdMap* GetIdMap(int kind) const;
    int GetMarksReleased() const { return m_marksReleased; }
    void SetMarksReleased(int value) { m_marksReleased = value; }
    int GetMarkFaces() const { return m_markFaces; }
    void SetMarkFaces(int value) { m_markFaces = value; }
    void SetAngleFaceSets(const AQVList<int>& reference, const AQVList<int>& variable) {
        m_referenceFaces = reference;
        m_variableAngleFaces = variable;
    }
    void GetAngleFaceSets(AQVList<int>& reference, AQVList<int>& variable) const {
        reference = m_referenceFaces;
        variable = m_variableAngleFaces;
    }

    // 1 when the feature faces form exactly one set connected through shared edges; 0 for an
    // empty list.
    int IsConnected() const;
    // The template's own data on a copy of the body (the caller owns both); null when the body is
    // 0, there is no template id map or the copy fails. The part's faces keep the user-feature
    // attributes they had.
    UdfFacesetTemplateData* BuildTemplateBody();
    // Takes the template's marks off its feature faces unless a recognized seed released them,
    // then deletes the template body.
    void ReleaseTemplateBody();

private:
    // The faces adjacent to the feature faces across all their loops, each once, feature faces
    // left out; with ignore-inner-loop-pockets, the faces across an inner loop without a concave
    // edge are not taken from that feature face.
    void ComputeBaseFaces();

    int m_body = 0;
    AQVList<int> m_featureFaces;
    AQVList<int> m_baseFaces;
    AQVList<int> m_targetGraphEdges;
    UdfFacesetTemplateOptions m_options;
    UdfEntityIdMap* m_templateIds = nullptr;
    UdfEntityIdMap* m_targetGraphIds = nullptr;
    UdfEntityIdMap* m_partIds = nullptr;
    int m_startFace = 0;
    int m_marksReleased = 0;
    int m_markFaces = 0;
    AQVList<int> m_referenceFaces;
    AQVList<int> m_variableAngleFaces;
};
