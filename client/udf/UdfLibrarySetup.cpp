/*
 * Creates the attribute definitions with which the library marks faces, and attaches, finds and
 * removes the attributes of three of them. InitUdfAttributeDefinitions builds a block as reference
 * body and fills the file-wide definition pointers, which the attribute constructors and the
 * functions at the end read, so it has to run before attributes are made. A template's name
 * belongs to a body but is kept on that body's first face. Null entities and undefined attributes
 * lead to null results or to no action.
 */
#include "udf/UdfLibrarySetup.h"

#include <cstring>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVBox.h"
#include "udf/UdfAttribute.h"
#include "udf/UdfPartLink.h"
#include "udf/graph/UdfFaceValues.h"

namespace {

// Entry 8 of the "Common" event category.
constexpr int kPreGetModeler = 8;

// Tag of the reference block, 0 while there is none. It is kept across repeated set-up calls, so
// only one block exists at a time.
int g_referenceBody = 0;
MOD_ATTRIB_DEF* g_nameDef = nullptr;
MOD_ATTRIB_DEF* g_faceDef = nullptr;
MOD_ATTRIB_DEF* g_clueDef = nullptr;

// Gives the attribute its own text, which its destructor frees with delete[]. The count includes
// the terminator: "rib" takes 4 bytes. Null stays null, which delete[] accepts.
char* SetupCopyText(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

MILEntity SetupFaceEntity(int face) { return face ? QVFace(face).MILFace::GetEntity() : MILEntity(); }

MILEntity FirstFaceEntity(int body) {
    if (body == 0) return MILEntity();
    QVTagList faces;
    QVBody(body).MDLBody::GetAllFaces(faces);
    // The face that GetAllFaces lists first stands for the body. A name attribute is therefore
    // found or removed only while the face that carries it is still the first one.
    return faces.GetCount() > 0 ? SetupFaceEntity(faces[0]) : MILEntity();
}

template <class T>
T* FindSetupAttrib(const MILEntity& entity, MOD_ATTRIB_DEF* definition) {
    if (!definition || entity.IsNull()) return nullptr;
    // The cast gives null when the entity has no such attribute, and also when the one found is of
    // another class.
    return dynamic_cast<T*>(FindAttrib(entity, definition));
}

void RemoveSetupAttrib(const MILEntity& entity, MOD_ATTRIB_DEF* definition) {
    if (definition && !entity.IsNull()) RemoveAttrib(entity, definition);
}

}  // namespace

UdfTemplateNameAttrib::UdfTemplateNameAttrib(const MILEntity& owner, const char* name,
                                             const UdfFacesetTemplateOptions& options)
    : MOD_ATTRIB(owner, g_nameDef), m_name(SetupCopyText(name)), m_options(options) {}

UdfTemplateNameAttrib::~UdfTemplateNameAttrib() { delete[] m_name; }

UdfTemplateFaceAttrib::UdfTemplateFaceAttrib(const MILEntity& owner) : MOD_ATTRIB(owner, g_faceDef) {}

UdfTemplateClueFaceAttrib::UdfTemplateClueFaceAttrib(const MILEntity& owner, const char* text)
    : MOD_ATTRIB(owner, g_clueDef), m_text(SetupCopyText(text)) {}

UdfTemplateClueFaceAttrib::~UdfTemplateClueFaceAttrib() { delete[] m_text; }

int InitUdfAttributeDefinitions() {
    int data = 0;
    // Sent before the block is made, the first modeling call of this function.
    aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, kPreGetModeler), &data);
    if (g_referenceBody == 0) {
        QVModelOps ops;
        // A cube with edges of 10, centred on the origin. Only its first face is used here, as the
        // entity for the definitions below.
        const QVBox box(QVInterval(-5, 5), QVInterval(-5, 5), QVInterval(-5, 5));
        g_referenceBody = ops.CreateBlockBodyFromBox(QVUnitVector(0, 0, 1), box).GetTag();
    }
    const MILEntity entity = FirstFaceEntity(g_referenceBody);
    DefineUdfPartLinkAttribute(entity);
    // The definitions below are created only into empty slots, so a repeated call keeps the
    // existing ones and the attributes that depend on them.
    if (!g_faceDef) g_faceDef = CreateModAttribDef("UdfTemplateFaceAttrib");
    if (!g_nameDef) g_nameDef = CreateModAttribDef("UdfTemplateNameAttrib");
    DefineUdfAttribute(entity);
    if (!g_clueDef) g_clueDef = CreateModAttribDef("UdfTemplateClueFaceAttrib");
    InitUdfEntityIdAttribDef();
    // Without a kernel session there is no reference body and no kernel definition behind the
    // slots: marks then cannot be set, and every template made would lose its faces.
    for (const MOD_ATTRIB_DEF* definition : {g_faceDef, g_nameDef, g_clueDef})
        if (!definition || definition->GetTag() == 0) return 0;
    // The definitions alone are not enough: without a face on the reference body the result is 0,
    // and udf_initialize then releases everything again.
    return !entity.IsNull();
}

void TermUdfAttributeDefinitions() {
    DeleteUdfPartLinkDefinition();
    DeleteUdfAttributeDefinition();
    FreeUdfEntityIdAttribDef();
    DeleteModAttribDef(g_faceDef);
    DeleteModAttribDef(g_nameDef);
    DeleteModAttribDef(g_clueDef);
    // The block goes last, after the definitions that were set up with one of its faces. Zeroing
    // the tag makes the next set-up build a new block.
    if (g_referenceBody != 0) {
        QVBody(g_referenceBody).DeleteBody();
        g_referenceBody = 0;
    }
}

int GetUdfReferenceBody() { return g_referenceBody; }

UdfTemplateNameAttrib* FindTemplateNameAttrib(int body) {
    return FindSetupAttrib<UdfTemplateNameAttrib>(FirstFaceEntity(body), g_nameDef);
}

UdfTemplateNameAttrib* CreateTemplateNameAttrib(int body, const char* name, const UdfFacesetTemplateOptions& options) {
    const MILEntity entity = FirstFaceEntity(body);
    // Null before the set-up or for a body without faces. An attribute already present is not
    // looked for here; FindTemplateNameAttrib does that.
    if (!g_nameDef || entity.IsNull()) return nullptr;
    return new UdfTemplateNameAttrib(entity, name, options);
}

void RemoveTemplateNameAttrib(int body) { RemoveSetupAttrib(FirstFaceEntity(body), g_nameDef); }

UdfTemplateFaceAttrib* GetTemplateFaceAttrib(int face) {
    const MILEntity entity = SetupFaceEntity(face);
    if (!g_faceDef || entity.IsNull()) return nullptr;
    // Finds or creates: a second call for the same face returns the attribute made by the first,
    // so a face is not marked twice.
    if (auto* found = FindSetupAttrib<UdfTemplateFaceAttrib>(entity, g_faceDef)) return found;
    return new UdfTemplateFaceAttrib(entity);
}

void RemoveTemplateFaceAttrib(int face) { RemoveSetupAttrib(SetupFaceEntity(face), g_faceDef); }

UdfTemplateClueFaceAttrib* GetTemplateClueFaceAttrib(int face, const char* text) {
    const MILEntity entity = SetupFaceEntity(face);
    if (!g_clueDef || entity.IsNull()) return nullptr;
    // An existing attribute keeps its text. After a call with "a", a call with "b" on the same
    // face returns the attribute that still holds "a"; to change the text, remove the attribute
    // first.
    if (auto* found = FindSetupAttrib<UdfTemplateClueFaceAttrib>(entity, g_clueDef)) return found;
    return new UdfTemplateClueFaceAttrib(entity, text);
}

void RemoveTemplateClueFaceAttrib(int face) { RemoveSetupAttrib(SetupFaceEntity(face), g_clueDef); }
