// The user template registries of CMfgProcess: user compound-hole templates, read by the hole and
// turn feature mappers, and user feature templates, read by the user-feature mapper. Each registry
// is a library list that owns its templates and an active list that refers to library items.
#include <cstring>
#include <memory>

#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVTolerance.h"
#include "holes/compound/QVCompoundHoleTemplate.h"
#include "process/CMfgProcess.h"
#include "process/RecognitionLibrary.h"
#include "process/UdfTemplateDefinition.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

namespace {

// A raw pointer, unlike the other three lists, because the library call that frees the hole
// templates takes the address of the list pointer.
AQV_Lin_List* g_holeLibrary = nullptr;
std::unique_ptr<AQV_Lin_List> g_activeHoles;
// The list holds untyped pointers, so resetting it does not delete the templates;
// EndUserFeatureTemplates deletes them one by one first.
std::unique_ptr<AQV_Lin_List> g_featureLibrary;
std::unique_ptr<AQV_Lin_List> g_activeFeatures;

// Entries of the CORVANE error category.
constexpr int kCannotCreateTemplate = 1;
constexpr int kDisconnectedTemplate = 2;
constexpr int kZeroFaceTemplate = 3;

QVOutcome Corvane(int index) { return QVOutcome(make_category_error_code(CORVANE_ERROR_CATEGORY, index)); }

// An exact comparison in which case counts. Null matches nothing, not even another null, so an
// empty entry or a template without a name cannot be picked by name.
int SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0 ? 1 : 0; }

const char* HoleTemplateName(void* item) { return item ? static_cast<QVCompoundHoleTemplate*>(item)->name : nullptr; }

const char* FeatureTemplateName(void* item) {
    return item ? static_cast<UdfFacesetTemplate*>(item)->GetFeatureName() : nullptr;
}

// Puts the pointer of the first library item with that name on the active list, without copying
// the template. It does not look whether the item is active already, so a second call adds a
// second entry; the user-feature mapper reduces such repeats to one when it gathers its templates.
template <class NameOf>
int Activate(AQV_Lin_List* library, AQV_Lin_List* active, const char* name, NameOf nameOf) {
    if (!library || !active || !name) return 0;
    for (int i = 0; i < library->num_entry(); ++i) {
        void* item = (*library)[i];
        if (!SameName(nameOf(item), name)) continue;
        active->push(item);
        return 1;
    }
    return 0;
}

// Takes out the first entry with that name only, so an item activated twice stays active once. The
// template itself remains in the library and can be activated again.
template <class NameOf>
int Deactivate(AQV_Lin_List* active, const char* name, NameOf nameOf) {
    if (!active || !name) return 0;
    for (int i = 0; i < active->num_entry(); ++i) {
        if (!SameName(nameOf((*active)[i]), name)) continue;
        active->remove(i);
        return 1;
    }
    return 0;
}

// A template with fewer feature faces ranks before one with more: 4 against 7 gives -1.
int CompareTemplates(void* a, void* b) {
    auto* x = static_cast<UdfFacesetTemplate*>(a);
    auto* y = static_cast<UdfFacesetTemplate*>(b);
    if (!x || !y || !x->GetFacesetData() || !y->GetFacesetData()) return 0;
    return x->GetFeatureFaceCount() < y->GetFeatureFaceCount() ? -1 : 1;
}

// A solid cylinder of radius 1 and height 1 along x from the origin; 0 when the kernel fails.
int CreateUnitCylinder() {
    return CreateSolidCylinder(1.0, 1.0, QVPosition(0.0, 0.0, 0.0), QVVector(1.0, 0.0, 0.0), QVVector(0.0, 1.0, 0.0));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// User compound-hole templates
// ---------------------------------------------------------------------------------------------

void CMfgProcess::CreateUserHoleTemplateLists() {
    // Each list is made only when it is missing, so a repeated call keeps the templates already
    // defined or active.
    if (!g_holeLibrary) g_holeLibrary = new AQV_Lin_List;
    if (!g_activeHoles) g_activeHoles = std::make_unique<AQV_Lin_List>();
}

int CMfgProcess::DefineUserHoleTemplate(int, const AQVList<int>& faces, const char* name, int kind) {
    // CreateUserHoleTemplateLists has to run first; until then every definition is refused with 0.
    if (!g_holeLibrary) return 0;
    // A library name set earlier is kept; the default fills in only when there is none.
    if (!aqv_get_library_name()) aqv_set_library_name("Corvane");
    return aqv_create_compound_hole_template(g_holeLibrary, name, faces, kind);
}

int CMfgProcess::ActivateUserHoleTemplate(const char* name) {
    return Activate(g_holeLibrary, g_activeHoles.get(), name, HoleTemplateName);
}

int CMfgProcess::DeactivateUserHoleTemplate(const char* name) {
    return Deactivate(g_activeHoles.get(), name, HoleTemplateName);
}

void CMfgProcess::DeleteUserHoleTemplateLists() {
    if (g_holeLibrary) aqv_free_compound_hole_templates(&g_holeLibrary);
    g_holeLibrary = nullptr;
    // The active entries point to templates that were just freed, so this list has to go together
    // with the library.
    g_activeHoles.reset();
}

AQV_Lin_List* CMfgProcess::GetUserHoleTemplateLibrary() { return g_holeLibrary; }
AQV_Lin_List* CMfgProcess::GetActiveUserHoleTemplates() { return g_activeHoles.get(); }

// ---------------------------------------------------------------------------------------------
// User feature templates
// ---------------------------------------------------------------------------------------------

void CMfgProcess::StartUserFeatureTemplates() {
    // The cylinder only serves as the body on which recognition is started.
    int cylinder = CreateUnitCylinder();
    aqv_begin_body_recognition(cylinder, "TRXL-AQV");
    udf_initialize();
    // As with the hole lists, a second start keeps existing templates.
    if (!g_featureLibrary) g_featureLibrary = std::make_unique<AQV_Lin_List>();
    if (!g_activeFeatures) g_activeFeatures = std::make_unique<AQV_Lin_List>();
    // Recognition is closed while the cylinder still exists, and the body is deleted only
    // afterwards. When the kernel made no cylinder the tag is 0 and there is nothing to delete.
    aqv_end_body_recognition(cylinder);
    if (cylinder) QVBody(cylinder).DeleteBody();
}

QVOutcome CMfgProcess::CreateUserFeatureTemplate(const UdfTemplateDefinition& definition) {
    if (!g_featureLibrary) return Corvane(kCannotCreateTemplate);
    UdfRecognitionOptions udf;
    // Options carried by the definition come first; the process's own options are used only when
    // it gives none.
    if (!definition.GetOptions(udf)) options.GetUdfOptions(udf);

    const UdfFacesetTemplateOptions templateOptions = UdfFacesetTemplateOptions::FromSettings(udf);

    // A name without characters goes to the library as null.
    const char* name = definition.GetName()[0] ? definition.GetName() : nullptr;
    UdfFacesetTemplateData data(definition.GetBody(), definition.GetFaces(), name, &templateOptions, nullptr);
    data.SetMarkFaces(1);
    data.SetAngleFaceSets(definition.GetFirstFurtherFaces(), definition.GetSecondFurtherFaces());

    // The library reports an empty or disconnected selection as an invalid part; the user is told
    // which of the two it was.
    if (data.GetFeatureFaceCount() == 0) return Corvane(kZeroFaceTemplate);
    if (!data.IsConnected()) return Corvane(kDisconnectedTemplate);
    UdfFacesetTemplate* made = nullptr;
    const QVOutcome created = udf_create_template(&data, &made);
    if (created.IsOk() && made) {
        // From here the library list is responsible for the template, and EndUserFeatureTemplates
        // deletes it.
        g_featureLibrary->push(made);
        return QVOutcome();
    }
    // Reached when the call failed or made nothing. A template handed back despite a failure never
    // got into the library, so it is deleted here; deleting null does nothing.
    delete made;
    return Corvane(kCannotCreateTemplate);
}

QVOutcome CMfgProcess::CreateUserFeatureTemplate(int body, const AQVList<int>& faces, const char* name) {
    UdfTemplateDefinition definition;
    definition.SetBody(body);
    definition.SetFaces(faces);
    definition.SetName(name);
    return CreateUserFeatureTemplate(definition);
}

int CMfgProcess::ActivateUserFeatureTemplate(const char* name) {
    return Activate(g_featureLibrary.get(), g_activeFeatures.get(), name, FeatureTemplateName);
}

int CMfgProcess::DeactivateUserFeatureTemplate(const char* name) {
    return Deactivate(g_activeFeatures.get(), name, FeatureTemplateName);
}

void CMfgProcess::SortActiveUserFeatureTemplates() {
    if (g_activeFeatures) g_activeFeatures->qsort2(CompareTemplates, 0, -1);
}

AQV_Lin_List* CMfgProcess::GetSelectedFacesetTemplates() { return g_activeFeatures.get(); }
AQV_Lin_List* CMfgProcess::GetUserFeatureTemplateLibrary() { return g_featureLibrary.get(); }

void CMfgProcess::EndUserFeatureTemplates() {
    if (g_featureLibrary) {
        // The list is the way to reach the templates, so they are deleted before it is reset. The
        // active list owns nothing and is simply dropped.
        for (int i = 0; i < g_featureLibrary->num_entry(); ++i)
            udf_delete_template(static_cast<UdfFacesetTemplate*>((*g_featureLibrary)[i]));
        g_featureLibrary.reset();
    }
    g_activeFeatures.reset();
    // Comes last, when the templates made through the library have already been deleted.
    udf_terminate();
}
