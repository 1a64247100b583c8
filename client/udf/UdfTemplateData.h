// What a faceset template knows about its faces: the body they lie on, the feature faces the user
// picked, the base faces around them, two face subsets with relaxed angles, the template options
// and the maps that give every template face a numeric entity id.
//
// The template's own data is built from the selection data by BuildTemplateBody. It refers to the
// part body the template was made on: no private copy of the body is made, so the template's faces
// are the part's own faces and its id maps 0 (template entities) and 2 (part entities) hold the
// same pairs. Only faces are numbered; edges get no ids.
#pragma once

#include <cstdint>

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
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

class UdfTemplateDataBase {
public:
    UdfTemplateDataBase() = default;
    UdfTemplateDataBase(const UdfTemplateDataBase& other);
    UdfTemplateDataBase& operator=(const UdfTemplateDataBase&) = delete;
    virtual ~UdfTemplateDataBase();

    // A new copy of the text; null changes nothing.
    void SetFeatureName(const char* text);
    void CopyFeatureName(const UdfTemplateDataBase& other) { SetFeatureName(other.m_name); }
    const char* GetFeatureName() const { return m_name; }

private:
    char* m_name = nullptr;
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
    // The template's own data (the caller owns it); null when the body is 0 or there is no
    // template id map.
    UdfFacesetTemplateData* BuildTemplateBody() const;

private:
    // The faces adjacent to the feature faces across all their loops, each once, feature faces
    // left out. The ignore-inner-loop-pockets option does not thin them out yet: faces across a
    // pocket-like inner loop stay base faces.
    void ComputeBaseFaces();

    int m_body = 0;
    AQVList<int> m_featureFaces;
    AQVList<int> m_baseFaces;
    UdfFacesetTemplateOptions m_options;
    UdfEntityIdMap* m_templateIds = nullptr;
    UdfEntityIdMap* m_targetGraphIds = nullptr;
    UdfEntityIdMap* m_partIds = nullptr;
    int m_marksReleased = 0;
    int m_markFaces = 0;
    AQVList<int> m_referenceFaces;
    AQVList<int> m_variableAngleFaces;
};
