// Compound-hole templates: a name, a word over the alphabet of hole segment symbols, and a shape
// test and parameter filler. Templates live in template lists (AQV_Lin_List of template pointers
// in append order) that own them.
//
// User templates taught by example are made from a face set that forms one hole chain. Hole
// recognition is not part of this build, so no template can be made from faces yet:
// CreateCompoundHoleTemplateFromFaces answers 0 and adds nothing.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"

class QVCompoundHoleTemplate;

// The segment symbols: "EMPTY_STRING" 0, "UNDEFINED_SYMBOL" 1, "CYL" 2, "CONE" 3, "COND" 4,
// "CONI" 5, "CONAPX" 6, "+" 7, "-" 8. A name not in the table (and null) gives 1.
int GetSegmentSymbolCode(const char* name);

typedef int (*QVHoleTemplatePredicate)(AQV_Lin_List* holes);
typedef int (*QVHoleTemplateFiller)(void* match);

class QVCompoundHoleTemplate {
public:
    // Copies the name (null: an empty name) and looks up the code names.
    QVCompoundHoleTemplate(const char* name, const char* const* codeNames, int count, int open);
    QVCompoundHoleTemplate(const QVCompoundHoleTemplate&) = delete;
    QVCompoundHoleTemplate& operator=(const QVCompoundHoleTemplate&) = delete;
    ~QVCompoundHoleTemplate() { Release(); }

    // Frees the name and the code array.
    void Release();

    // The name comes first: the template list readers take it as the template's name.
    char* name = nullptr;
    int* codes = nullptr;
    int count = 0;
    int open = 0;
    QVHoleTemplatePredicate userTest = nullptr;
    QVHoleTemplateFiller userFiller = nullptr;
    void* userValue = nullptr;
};

// Appends a template made from the name, the symbol names and the application callbacks to the
// list the pointer holds. 0 when the pointer holds no list or the template cannot be made (an
// exception is reported to the application first), else 1.
int aqv_add_compound_hole_template(AQV_Lin_List** list, const char* name, const char* const* symbols, int count,
                                   QVHoleTemplatePredicate test, QVHoleTemplateFiller filler, void* userValue);
// Deletes every template of the list and the list; 0 when there is none. The pointer itself is
// not cleared.
int aqv_free_compound_hole_templates(AQV_Lin_List** list);
// Template `index` of the list and its name (when the template is not null); 0 for a null list or
// an index outside it.
int aqv_get_compound_hole_template(AQV_Lin_List* list, int index, QVCompoundHoleTemplate** out, const char** name);
// 0 when the library holds no list; otherwise 1 when a user template was made from the faces
// under the name and appended.
int aqv_create_compound_hole_template(AQV_Lin_List* library, const char* name, const AQVList<int>& faces, int open);
// 1 when a template was appended to the list the holder points to; see above.
int CreateCompoundHoleTemplateFromFaces(AQV_Lin_List** holder, const char* name, const AQVList<int>& faces, int open);
