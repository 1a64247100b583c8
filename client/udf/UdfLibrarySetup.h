// The kernel attribute definitions of the user-defined feature library, made when the library is
// initialized and deleted when it ends, with the reference body they are created on; and the three
// attributes that mark templates and their faces on a body.
#pragma once

#include "MIL/para/MDL/MILAttrib.h"
#include "udf/UdfTemplateOptions.h"

// Names a template that a body represents; on the body's first face.
class UdfTemplateNameAttrib : public MOD_ATTRIB {
public:
    UdfTemplateNameAttrib(const MILEntity& owner, const char* name, const UdfFacesetTemplateOptions& options);
    ~UdfTemplateNameAttrib() override;
    const char* GetTemplateName() const { return m_name; }
    const UdfFacesetTemplateOptions& GetTemplateOptions() const { return m_options; }

private:
    char* m_name = nullptr;
    UdfFacesetTemplateOptions m_options;
};

// Its presence marks a template face.
class UdfTemplateFaceAttrib : public MOD_ATTRIB {
public:
    explicit UdfTemplateFaceAttrib(const MILEntity& owner);
};

// A clue face of a template, with its text.
class UdfTemplateClueFaceAttrib : public MOD_ATTRIB {
public:
    UdfTemplateClueFaceAttrib(const MILEntity& owner, const char* text);
    ~UdfTemplateClueFaceAttrib() override;
    const char* GetClueText() const { return m_text; }

private:
    char* m_text = nullptr;
};

// Sends PRE_GENAQV_GET_MODELER, makes the reference body (a block from (-5, -5, -5) to (5, 5, 5))
// and, on its first face, the definitions that do not exist yet: part links, template faces,
// template names, user-feature attributes, clue faces and entity ids. 0 when the reference body or
// a kernel definition cannot be made (no kernel session runs); what was made is then still there,
// for TermUdfAttributeDefinitions to delete.
int InitUdfAttributeDefinitions();
// Deletes the definitions that exist and the reference body; nothing without them.
void TermUdfAttributeDefinitions();
// The reference body's tag; 0 while the library is not set up.
int GetUdfReferenceBody();

UdfTemplateNameAttrib* FindTemplateNameAttrib(int body);
// Null when the body's first face is no entity or the definition does not exist.
UdfTemplateNameAttrib* CreateTemplateNameAttrib(int body, const char* name, const UdfFacesetTemplateOptions& options);
// Takes the kernel attribute off the first face (the object is not deleted).
void RemoveTemplateNameAttrib(int body);
// The face's attribute, made when there is none; null for a tag that names no entity.
UdfTemplateFaceAttrib* GetTemplateFaceAttrib(int face);
void RemoveTemplateFaceAttrib(int face);
// An existing attribute keeps its text.
UdfTemplateClueFaceAttrib* GetTemplateClueFaceAttrib(int face, const char* text);
void RemoveTemplateClueFaceAttrib(int face);
