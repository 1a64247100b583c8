// Compound-hole templates and the segment codes they are written in.
//
// A chain of coaxial hole segments is read as a short word over a fixed alphabet of segment
// symbols; a template is a name, a word, a shape test and a parameter filler. Templates live in
// template lists (AQV_Lin_List of template pointers in append order, which is the order in which
// the matcher tries them); a list owns its templates.
//
// Segment symbols: "EMPTY_STRING" 0, "UNDEFINED_SYMBOL" 1, "CYL" 2, "CONE" 3, "COND" 4 (a cone whose
// radius does not grow along the reading), "CONI" 5 (one whose radius grows), "CONAPX" 6 (a cone
// ending in a point), "+" 7 (an open end), "-" 8 (a closed or partly closed end). Every other name
// ("TOR", "SPH", the empty sign) is 1.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVVector.h"

class QVCompoundHole;
class QVCompoundHoleTemplate;
class WQHoleInfoInterface;

// Shape test of a template: 1 accepts the holes read along the direction.
typedef int (*QVHoleShapeTest)(WQHoleInfoInterface* info, AQV_Lin_List* holes, const QVVector& direction,
                               QVCompoundHoleTemplate* pattern);
// Parameter filler of a template: writes the named values of an accepted match.
typedef int (*QVHoleParameterFiller)(WQHoleInfoInterface* info, QVCompoundHole* match, QVCompoundHoleTemplate* pattern);
// The application's callbacks of templates added with aqv_add_compound_hole_template.
typedef int (*QVHoleTemplatePredicate)(AQV_Lin_List* holes);
typedef int (*QVHoleTemplateFiller)(QVCompoundHole* match);

// The table of segment symbols, one static instance built with the library.
class QVHoleSymbolTable {
public:
    static constexpr int kNameSize = 20;
    static constexpr int kEntryCount = 9;

    QVHoleSymbolTable();
    // The code of the entry with exactly this name, else 1 (also for null).
    int GetCode(const char* name) const;
    // A new array (delete[]) of the codes after the first two, in table order; count 7.
    int* GetAlphabet(int* count) const;
    const char* GetName(int code) const;

private:
    struct Entry {
        char name[kNameSize];
        int code;
    };
    Entry m_entries[kEntryCount];
};

int GetSegmentSymbolCode(const char* name);
int* GetSegmentAlphabet(int* count);

// A code sequence made from code names.
class QVSegmentCodes {
public:
    QVSegmentCodes() = default;
    QVSegmentCodes(const char* const* names, int count);
    QVSegmentCodes(const QVSegmentCodes&) = delete;
    QVSegmentCodes& operator=(const QVSegmentCodes&) = delete;
    ~QVSegmentCodes() { Free(); }
    void Free();

    int* codes = nullptr;  // owned
    int count = 0;
};

class QVCompoundHoleTemplate {
public:
    // Copies the name (null: an empty name), builds the codes and clears both user callbacks.
    QVCompoundHoleTemplate(const char* name, const char* const* codeNames, int count, QVHoleShapeTest shapeTest,
                           QVHoleParameterFiller filler, int open);
    QVCompoundHoleTemplate(const QVCompoundHoleTemplate&) = delete;
    QVCompoundHoleTemplate& operator=(const QVCompoundHoleTemplate&) = delete;
    ~QVCompoundHoleTemplate() { Release(); }

    // Frees the name and the code array.
    void Release();

    const char* GetName() const { return name; }
    int GetCodeCount() const { return codes.count; }
    const int* GetCodes() const { return codes.codes; }

    // The name comes first: the template list readers take it as the template's name.
    char* name = nullptr;
    QVSegmentCodes codes;
    // 0: matches a code sequence of exactly its length; otherwise every sequence that begins with
    // its codes, read as sign, shape, sign triplets.
    int open = 0;
    QVHoleShapeTest shapeTest = nullptr;
    QVHoleParameterFiller filler = nullptr;
    QVHoleTemplatePredicate userTest = nullptr;
    QVHoleTemplateFiller userFiller = nullptr;
};

// The sign name of an end code: 0, 2, 5 "+"; 1, 3, 6 "-"; every other value the empty name.
const char* EndCodeSign(int endCode);
// 1 when the cone does not widen along the direction ("COND"), 0 when it does ("CONI") or without
// an interface.
int IsNarrowingCone(WQHoleInfoInterface* info, void* hole, const QVUnitVector& direction);
// One shape code per hole (a new array, delete[]), or null when a segment cannot be read.
int* BuildShapeCodes(WQHoleInfoInterface* info, AQV_Lin_List* holes, const QVUnitVector& direction);
// Sign, shape and sign codes per hole (a new array, delete[]) with its length, or null when a
// segment cannot be read. A hole without end codes adds nothing.
int* BuildSignedCodes(WQHoleInfoInterface* info, AQV_Lin_List* groups, AQV_Lin_List* holes,
                      const QVUnitVector& direction, int* count, int reversed);

// The template list of the running match, which candidate selection reads.
void SetCurrentTemplateList(AQV_Lin_List* templates);
AQV_Lin_List* GetCurrentTemplateList();
// A new list of the current list's templates that accept the code sequence, in list order.
AQV_Lin_List* FindCandidateTemplates(const int* codes, int count);
void FindShapeCandidates(AQV_Lin_List* out, WQHoleInfoInterface* info, AQV_Lin_List* holes,
                         const QVUnitVector& direction);
void FindSignedCandidates(AQV_Lin_List* out, WQHoleInfoInterface* info, AQV_Lin_List* groups, AQV_Lin_List* holes,
                          const QVUnitVector& direction, int reversed);

// The forwarders of templates with application callbacks: the predicate answers 0 without a
// template, 1 without an application predicate, else what the predicate answers; the filler
// answers 0 without a template, else calls the application filler when there is one and answers 1.
// The callbacks read segments as recognized hole features: over any other hole source the
// predicate answers 0 and the filler calls nothing.
int aqv_call_template_predicate(WQHoleInfoInterface* info, AQV_Lin_List* holes, const QVVector& direction,
                                QVCompoundHoleTemplate* pattern);
int aqv_call_template_filler(WQHoleInfoInterface* info, QVCompoundHole* match, QVCompoundHoleTemplate* pattern);

// Appends a template made from the name, the symbol names and the application callbacks to the
// list the pointer holds. 0 when the pointer holds no list or the template cannot be made (an
// exception is reported to the application first), else 1.
int aqv_add_compound_hole_template(AQV_Lin_List** list, const char* name, const char* const* symbols, int count,
                                   QVHoleTemplatePredicate test, QVHoleTemplateFiller filler, int open);
// Appends one built-in template per code 1 to 12 under its name (other codes add nothing), making
// the list when the pointer holds none. 1, or 0 after a reported exception.
int aqv_add_compound_hole_templates(AQV_Lin_List** list, int count, const int* codes, const char* const* names);
// The same on a new list, stored in the pointer only after the last entry (a list the pointer
// held is neither used nor freed).
int aqv_create_compound_hole_templates(AQV_Lin_List** list, int count, const int* codes, const char* const* names);
// A new list of the twelve built-in kinds in code order, named "HOLE" or "HOLECTRBORE".
int aqv_create_default_compound_hole_templates(AQV_Lin_List** list);
// Deletes every template of the list and the list; 0 when there is none. The pointer itself is
// not cleared.
int aqv_free_compound_hole_templates(AQV_Lin_List** list);
int aqv_delete_compound_hole_templates(AQV_Lin_List** list);
// Template `index` of the list and its name (when the template is not null); 0 for a null list or
// an index outside it.
int aqv_get_compound_hole_template(AQV_Lin_List* list, int index, QVCompoundHoleTemplate** out, const char** name);
// 0 when the library holds no list; otherwise 1 when a user template was made from the faces
// under the name and appended.
int aqv_create_compound_hole_template(AQV_Lin_List* library, const char* name, const AQVList<int>& faces, int open);
// Makes a user template from a face set that forms exactly one hole chain and appends it to the
// list the holder points to (made when missing); 1 when a template was appended, else 0 with the
// list unchanged.
int CreateCompoundHoleTemplateFromFaces(AQV_Lin_List** holder, const char* name, const AQVList<int>& faces, int open);

// The same entries under the names the hole mapping uses.
int aqv_new_compound_hole_templates(AQV_Lin_List** list, int count, const int* codes, const char* const* names);
int aqv_append_compound_hole_templates(AQV_Lin_List** list, int count, const int* codes, const char* const* names);
