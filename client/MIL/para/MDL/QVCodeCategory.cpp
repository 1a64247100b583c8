/*
 * Maps per-module tables of names to one flat range of integer codes and back. The objects at the
 * bottom are constructed from top to bottom during start-up, and each counts its table and appends
 * itself to the array in the unnamed namespace. Composing and splitting a code both rest on the
 * shared base K, so the two directions agree only once registration has ended. CodeOf goes from
 * name to code, while LookupCode goes back through GetCategoryOfCode, GetCategoryAt and GetEntry.
 */
#include "MIL/para/MDL/QVCodeCategory.h"

#include <cstring>

namespace {

// The registry: constant-initialised, so it is empty before any category registers.
QVCodeCategory** g_categories = nullptr;
// Slots in use, which is also the id the next category receives. It never exceeds g_capacity; when
// the two are equal, AddCategory grows the array before it stores.
int g_length = 0;
int g_capacity = 0;
// K, the width of the block of codes each category owns. It is 0 until the first registration,
// which GetCategoryOfCode checks before dividing, and it only ever grows.
int g_codeBase = 0;

}  // namespace

// The id stays -1 until the last statement. Both pointers are kept as given, so the name and the
// table must outlive the object, as string literals and static tables do.
QVCodeCategory::QVCodeCategory(const char* name, const QVCodeEntry* entries)
    : m_id(-1), m_name(name), m_count(0), m_entries(entries) {
    // A null table leaves the count at 0, so GetEntry finds nothing in it. Otherwise the scan
    // stops at the first null name: s_QvBaseEntries stops it at index 3, giving a count of 3.
    // Without that closing entry it would read past the table's end.
    if (m_entries)
        while (m_entries[m_count].name) ++m_count;
    // Has to follow the count, since AddCategory compares GetCount with K. With the count still 0,
    // a table of 16 could leave K at 10 and run into the next category's codes.
    m_id = AddCategory(this);
}

// Tears down shared state, not just this object: after the first destructor, LookupCode finds no
// entry for any code but 0. K keeps its value, so a category that is still alive composes the same
// codes as before.
QVCodeCategory::~QVCodeCategory() {
    if (g_categories) {
        delete[] g_categories;
        // Lets the destructors that follow skip this block. With the length at 0 as well,
        // GetCategoryAt rejects each position before it touches the null array.
        g_categories = nullptr;
        g_length = 0;
        g_capacity = 0;
    }
    m_name = nullptr;
}

// The index often comes from splitting a code, so the range check is what turns an unused code
// into an empty answer. Only the two pointers are copied; the strings stay those of the table.
QVCodeEntry QVCodeCategory::GetEntry(int index) const {
    if (index < 0 || index >= m_count) return QVCodeEntry{nullptr, nullptr};
    return m_entries[index];
}

// K is settled before the category is stored: it goes from 0 to 10, then 100, 1000 and so on while
// the count is not below it. A first category of 3 entries stops at 10, and a later one of 16
// moves on to 100. The same pointer given twice takes two positions, as no search is made. The
// caller has to keep the returned position, which the constructor does in m_id.
int AddCategory(QVCodeCategory* category) {
    if (!category) return -1;
    while (category->GetCount() >= g_codeBase) g_codeBase = g_codeBase == 0 ? 10 : g_codeBase * 10;
    if (g_length == g_capacity) {
        QVCodeCategory** grown = new QVCodeCategory*[g_capacity + 10];
        for (int i = 0; i < g_length; ++i) grown[i] = g_categories[i];
        // The pointers are already copied, so the old block can go; on the first call it is null,
        // and delete[] on null does nothing.
        delete[] g_categories;
        g_categories = grown;
        g_capacity += 10;
    }
    // Keeps the address, not a copy, so the category must stay where it is as long as the registry
    // is used.
    g_categories[g_length] = category;
    return g_length++;
}

// Each category owns the codes from K * (id + 1) to just below K * (id + 2), which leaves 0 free
// for success and 1 to K - 1 without a category. With K = 100, entry 3 of id 8 is 3 + 100 * 9 =
// 903.
int make_category_error_code(const QVCodeCategory* category, int index) {
    if (!category) return -1;
    // An index outside the table is not caught: 100 with id 0 gives 200, which reads back as entry
    // 0 of id 1.
    return index + g_codeBase * (category->GetId() + 1);
}

int make_category_error_code(const QVCodeCategory& category, int index) {
    return make_category_error_code(&category, index);
}

// Can rise with each registration, so a value read during start-up may be out of date afterwards.
int GetCodeBase() { return g_codeBase; }

int GetCategoryCount() { return g_length; }

// The check is against the length, not the capacity, because slots beyond the length are allocated
// but not yet set.
QVCodeCategory* GetCategoryAt(int position) {
    if (position < 0 || position >= g_length) return nullptr;
    return g_categories[position];
}

// Undoes the composition by integer division: 1201 / 100 - 1 = 11, WHL_STATUS_CATEGORY. The entry
// part is not checked, so 1250 gives the same category although it has 2 entries.
QVCodeCategory* GetCategoryOfCode(int code) {
    if (code == 0 || g_codeBase == 0) return nullptr;
    // Codes 1 to 99 give position -1 and negative codes give -1 or less, so both yield null. With
    // twenty categories, 2100 gives position 20, past the last, and null too.
    return GetCategoryAt(code / g_codeBase - 1);
}

// A code in no category's block and a code past the end of its category's table give the same
// empty entry. Test the name, not the description, for failure, since SUCCESS has a null
// description too.
QVCodeEntry LookupCode(int code) {
    if (code == 0) return QVCodeEntry{"SUCCESS", nullptr};
    const QVCodeCategory* category = GetCategoryOfCode(code);
    if (!category) return QVCodeEntry{nullptr, nullptr};
    // With K = 100, code 517 leaves 17, QVMCPOCKET_END_BLIND_POCKET_RECOGNIZER, while 550 leaves
    // 50, beyond the 24 entries, and gives nulls. A category was found, so K is not 0 and the
    // remainder is not negative.
    return category->GetEntry(code % g_codeBase);
}

// Searches one category only, so the name must be paired with the right table: UDF_START is 400 in
// UDF_EVENT_CATEGORY but gives -1 with UDF_ERROR_CATEGORY, although both are named UDF.
int CodeOf(const QVCodeCategory& category, const char* name) {
    if (!name) return -1;
    const int n = category.GetCount();
    for (int i = 0; i < n; ++i) {
        const QVCodeEntry entry = category.GetEntry(i);
        // The comparison is exact, including case, and the first match wins if a name stands twice
        // in a table.
        if (entry.name && std::strcmp(entry.name, name) == 0) return make_category_error_code(category, i);
    }
    return -1;
}

// Starts from the code instead of the name, so a code of another category is refused by arithmetic
// with no string compared. Code -1 is treated apart: it matches when the name is null or not in
// the table.
bool IsCodeOf(int code, const QVCodeCategory& category, const char* name) {
    // CodeOf gives -1 or a code of the category's own range; only a code whose entry bears the name
    // can be the code of the name, and then only if no earlier entry bears it too.
    if (code == -1) return CodeOf(category, name) == -1;
    if (!name) return false;
    // Subtracting the code of entry 0 gives the place within the block. For UDF_ERROR_CATEGORY,
    // 903 gives 3, 406 gives a negative index, and 1003 gives 103, which is not below 12; the last
    // two are refused next.
    const int index = code - make_category_error_code(category, 0);
    if (index < 0 || index >= category.GetCount()) return false;
    const QVCodeEntry entry = category.GetEntry(index);
    if (!entry.name || std::strcmp(entry.name, name) != 0) return false;
    // Needed for repeated names: if entries 2 and 5 shared one, the code of entry 5 would pass the
    // tests above, yet CodeOf gives that of entry 2, so the answer is false.
    return CodeOf(category, name) == code;
}

// ---------------------------------------------------------------------------------------------
// The built-in tables.
// ---------------------------------------------------------------------------------------------

namespace {

// 0: general failures, codes 100-102.
const QVCodeEntry s_QvBaseEntries[] = {
    {"QV_FAILED", "The given function failed due to unknown reason"},
    {"QV_EXCEPTION", "An unknown exception occured during execution"},
    {"QV_INCORRECT_SETUP", "An incorrect setup direction found during execution"},
    {nullptr, nullptr}};

// 1: hole recognition progress events, codes 200-215.
const QVCodeEntry s_WhlEventEntries[] = {
    {"QVHOLE_FACE_PROCESSED", ""},
    {"QVHOLE_POST_FEATURE_RECOG", ""},
    {"QVHOLE_CHAIN_FEATURE_PROCESSED", ""},
    {"QVHOLE_POST_CHAIN_CREATE", ""},
    {"QVHOLE_POST_SUPPRESS_LAYER", ""},
    {"QVHOLE_POST_SUPPRESS_CHAIN", ""},
    {"QVHOLE_FACES_TO_PROCESS", ""},
    {"QVHOLE_CHAINS_TO_PROCESS", ""},
    {"QVHOLE_LAYERS_TO_PROCESS", ""},
    {"QVHOLE_FEATURES_TO_PROCESS", ""},
    {"QVHOLE_LAYER_CREATED", ""},
    {"QVHOLE_LAYERS_TO_PROCESS_FOR_COAXIALITY", ""},
    {"QVHOLE_LAYER_PROCESSED_FOR_COAXIALITY", ""},
    {"QVHOLE_COAXCHAIN_CREATED", ""},
    {"QVHOLE_FACES_PROCESSED", ""},
    {"QVHOLE_POST_SUPPRESS", ""},
    {nullptr, nullptr}};

// 2: add-on application errors, codes 300-309.
const QVCodeEntry s_CorvaneErrorEntries[] = {
    {"MFG_MILLING_FEATURE_CLIFF_FILLETED", "non-extrusion milling feature as it is cliff filleted"},
    {"MFG_UDF_ERROR_CANNOT_CREATE_TEMPLATE", "Failed in create Template for UDF recognition"},
    {"MFG_UDF_ERROR_DISCONNECTED_FACE_TEMPLATE", "Disconnected faces found in UDF template"},
    {"MFG_UDF_ERROR_ZERO_FACE_TEMPLATE", "No faces set for creating UDF template"},
    {"MFG_ERROR_INPUT_SURFACE_BODY", "Input part is a surface body, not handled in Corvane"},
    {"MFG_ERROR_INPUT_WIRE_BODY", "Input part is a wire body, not handled in Corvane"},
    {"MFG_ERROR_INPUT_NON_MANIFOLD_BODY", "Input part is a non manifold body, not handled in Corvane"},
    {"MFG_ERROR_INPUT_BODY_IS_NULL", "Input body is found to be NULL"},
    {"MFG_ERROR_ZERO_FEATURES_FOUND", "No features recognized for the input body"},
    {"MFG_ERROR_EXCEPTION_CAUGHT", "Encountered exception while feature recognition in Corvane"},
    {nullptr, nullptr}};

// 3: user-defined feature progress events, codes 400-406.
const QVCodeEntry s_UdfEventEntries[] = {
    {"UDF_START", ""},
    {"UDF_CALLBACK", ""},
    {"UDF_POST_ONE_RECOGNITION", ""},
    {"UDF_POST_ONE_SUPPRESSION", ""},
    {"UDF_POST_RECOGNITION", ""},
    {"UDF_POTENTIAL_FEAT_COUNT", ""},
    {"UDF_END", ""},
    {nullptr, nullptr}};

// 4: pocket recognition progress events, codes 500-523.
const QVCodeEntry s_McpocketEventEntries[] = {
    {"QVMCPOCKET_FACE_PROCESSED", ""},
    {"QVMCPOCKET_POST_FEATURE_RECOG", ""},
    {"QVMCPOCKET_POST_CHAIN_CREATE", ""},
    {"QVMCPOCKET_LOCAL_PROFILE_DONE", ""},
    {"QVMCPOCKET_SHEET_MODEL_DONE", ""},
    {"QVMCPOCKET_FINAL_PROFILE_DONE", ""},
    {"QVMCPOCKET_PRE_FEAT_SUPPRESS", ""},
    {"QVMCPOCKET_POST_FEAT_SUPPRESS", ""},
    {"QVMCPOCKET_START_THROUGH_POCKET_RECOGNIZER", ""},
    {"QVMCPOCKET_THROUGH_CLUES_TO_PROCESS", ""},
    {"QVMCPOCKET_THROUGH_CLUE_PROCESSED", ""},
    {"QVMCPOCKET_END_THROUGH_POCKET_RECOGNIZER", ""},
    {"QVMCPOCKET_START_BLIND_POCKET_RECOGNIZER", ""},
    {"QVMCPOCKET_BLIND_PHASEONE_FACES_TO_PROCESS", ""},
    {"QVMCPOCKET_BLIND_PHASEONE_FACE_PROCESSED", ""},
    {"QVMCPOCKET_BLIND_PHASETWO_FACES_TO_PROCESS", ""},
    {"QVMCPOCKET_BLIND_PHASETWO_FACE_PROCESSED", ""},
    {"QVMCPOCKET_END_BLIND_POCKET_RECOGNIZER", ""},
    {"QVMCPOCKET_START_PROFILER", ""},
    {"QVMCPOCKET_PROFILER_CLUSTERS_TO_PROCESS", ""},
    {"QVMCPOCKET_PROFILER_CLUSTER_PROCESSED", ""},
    {"QVMCPOCKET_END_PROFILER", ""},
    {"QVMCPOCKET_START_VIRTUAL_BLIND_POCKET_RECOGNIZER", ""},
    {"QVMCPOCKET_END_VIRTUAL_BLIND_POCKET_RECOGNIZER", ""},
    {nullptr, nullptr}};

// 5: common events and requests to the application, codes 600-616.
const QVCodeEntry s_CommonEventEntries[] = {
    {"DEBUG_SOLID", ""},
    {"DEBUG_APPLICATION", ""},
    {"POST_ONE_FEATURE_EXTRACT", ""},
    {"POST_RECOGNITION", ""},
    {"AQV_BODY_DEBUG_CALLBACK", ""},
    {"POST_SUPPRESSION", ""},
    {"AQV_EXCEPTION", ""},
    {"PRE_GENAQV_GET_PARTDOC", ""},
    {"PRE_GENAQV_GET_MODELER", ""},
    {"POST_GENAQV_RELEASE_PARTDOC", ""},
    {"POST_GENAQV_RELEASE_MODELER", ""},
    {"TEST_GENAQV_UPDATE_DOC_SOLID", ""},
    {"AQV_CALLBACK_MESSAGE", ""},
    {"GET_MODELDOC", ""},
    {"RELEASE_MODELDOC", ""},
    {"ABORT_STATUS", ""},
    {"GET_HOST_CAD_APP", ""},
    {nullptr, nullptr}};

// 6: recognition core progress events, codes 700-714.
const QVCodeEntry s_AqvEventEntries[] = {
    {"PRE_INIT", ""},
    {"POST_INIT", ""},
    {"PRE_FEATURE_EXTRACT", ""},
    {"AQV_UPDATION_FAILURE", ""},
    {"AFF_POTENTIAL_FEAT_COUNT", ""},
    {"AQV_VOLUME_INTRUSION_TEST", ""},
    {"CHAMFIL_FACES_TO_PROCESS", ""},
    {"CHAMFIL_POST_FACE_PROCESSED", ""},
    {"CHAMFIL_POST_CHAMFER_RECOG", ""},
    {"CHAMFIL_POST_FILLET_RECOG", ""},
    {"CHAMFIL_POST_SUPPRESS", ""},
    {"CHAMFIL_POST_MIGRATE_TO_EDGE", ""},
    {"CHAMFIL_POST_SUPPRESS_CHAIN", ""},
    {"CHAMFIL_POST_CHAMFIL_RECOG_ONE", ""},
    {"PRESUPPRESS_ATOMIC_FORM_FEATURE", ""},
    {nullptr, nullptr}};

// 7: pattern progress events, codes 800-806.
const QVCodeEntry s_PatternEventEntries[] = {
    {"PATTERN_START", ""},
    {"PATTERN_CALLBACK", ""},
    {"PATTERN_POST_RECOGNITION", ""},
    {"PATTERN_POST_ONE_SUPPRESSION", ""},
    {"PATTERN_POST_ONE_SOLID_CREATE", ""},
    {"PATTERN_CREATE_ONE_FEATURE", ""},
    {"PATTERN_END", ""},
    {nullptr, nullptr}};

// 8: user-defined feature errors, codes 900-911.
const QVCodeEntry s_UdfErrorEntries[] = {
    {"UDF_ERROR_exception", "Exception encountered in UDF module"},
    {"UDF_ERROR_initialize_failed", "Failed in initializing UDF"},
    {"UDF_ERROR_cannot_create_template", "Failed in Template Creation"},
    {"UDF_ERROR_invalid_part", "Input part invalid"},
    {"UDF_ERROR_clue_finder_failed", "Failed in clue finder"},
    {"UDF_ERROR_graph_matcher_failed", "Failed in graph matcher"},
    {"UDF_ERROR_interact_feature_failed", "Failed due to feature interactions"},
    {"UDF_ERROR_create_feature_solid_failed", "Failed in feature solid creation"},
    {"UDF_ERROR_feature_suppress_failed", "Failed in feature suppression"},
    {"UDF_ERROR_terminate_failed", "Failed in terminating UDF"},
    {"UDF_ERROR_disconnected_face_template", "Disconnected faces found in template"},
    {"UDF_ERROR_zero_face_template", "No faces set for creating template"},
    {nullptr, nullptr}};

// 9: chamfer and fillet suppression errors, codes 1000-1012.
const QVCodeEntry s_CflSuppressionErrorEntries[] = {
    {"CFL_ERROR_exception", "An unknown exception occured in CFL"},
    {"CFL_SUPPRESSION_NO_CROSS_CURVE_REASON", "No reason could be found for a cross curve"},
    {"CFL_SUPPRESSION_CROSS_DELETE_FAILED", "Could not collapse a cross edge"},
    {"CFL_SUPPRESSION_FACE_DELETE_FAILED", "Could not collapse the fillet face"},
    {"CFL_SUPPRESSION_VBL_DELETE_FAILED", "Could not collapse vertex fillet face"},
    {"CFL_SUPPRESSION_EDGE_COMPUTE_FAILED", "Could not compute geometry of edge"},
    {"CFL_SUPPRESSION_VERTEX_COMPUTE_FAILED", "Could not compute geometry of vertex"},
    {"CFL_SUPPRESSION_INTERACTIONS", "Could not suppress due to interactions"},
    {"CFL_SUPPRESSION_CUT_FAILED", "Could not make cuts while suppression"},
    {"CFL_SUPPRESSION_DELFACE_FAILED", "Could not delete faces during suppression"},
    {"CFL_SUPPRESSION_COMPUTE_GEOM_FAILED", "Could not compute geometry"},
    {"CFL_SUPPRESSION_SET_FINAL_GEOM_FAILED", "Could not set final geometry after suppression"},
    {"CFL_SUPPRESSION_CLIFF_EDGE_FILLET_FAILED", "Could not suppress cliff edge fillet"},
    {nullptr, nullptr}};

// 10: chamfer and fillet rejection reasons, codes 1100-1113.
const QVCodeEntry s_CflRejectionEntries[] = {
    {"CFL_FILLET_PLANE_FACE", "A planner face can not be a fillet face."},
    {"CFL_FILLET_NO_SMOOTH_EDGE", "Face does not have any smooth edge."},
    {"CFL_FILLET_NO_SPRING_EDGE", "Face does not have any spring edge."},
    {"CFL_FILLET_SUPPORT_AND_FILLET_FACE_SAME_RADIUS", "Radius of fillet face is same as of support face which indicates that it is a split face not a fillet face."},
    {"CFL_FILLET_ACROSS_CURV_MORE_THAN_ALONG_CURV", "Across curvature of face is more than the along curvature of face."},
    {"CFL_FILLET_RADIUS_MORE", "Fillet radius is more than the value set by user."},
    {"CFL_FILLET_ANGLE_MORE", "Fillet angle is more than the value set by user."},
    {"CFL_CHAMFER_WIDTH_MORE", "Chamfer width is more than the value set by user."},
    {"CFL_CHAMFER_WIDTHRATIO_MORE", "Chamfer width ratio is more than the value set by user."},
    {"CFL_CHAMFER_SUPPORT_ANGLE_OUT_OF_RANGE", "Chamfer angle between support faces is not within the range set by user."},
    {"CFL_CHAMFER_EDGE_ANGLE_OUT_OF_RANGE", "Chamfer edge angle is not within the range set by user."},
    {"CFL_CHAMFER_CLIFF_CHAMFER", "Chamfer is a cliff chamfer which has only one support face."},
    {"CFL_CHAMFER_VARIABLE_ANGLE", "Chamfer angle is not constant."},
    {"CFL_CHAMFER_NON_PARALLEL_SPRING_COEDGES", "Opposite edges of chamfer are not parallel. "},
    {nullptr, nullptr}};

// 11: hole recognition errors, codes 1200-1201.
const QVCodeEntry s_WhlStatusEntries[] = {
    {"QVHOLE_ERROR_exception", "An unknown exception occured in WHL"},
    {"QVHOLE_ERROR_termination", "Process has been Terminated/Abort by User"},
    {nullptr, nullptr}};

// 12: hole rejection reasons, codes 1300-1308.
const QVCodeEntry s_WhlDiagnosisEntries[] = {
    {"WHL_PLANE_FACE", "A planner face can not be a Hole."},
    {"WHL_HOLE_DIAMETER_IS_MORE", "Hole Diameter is more than the value set by user."},
    {"WHL_PROTRUSION_IN_HOLE", "There is a protrusion on hole face."},
    {"WHL_PARTIAL_HOLE_INTERACTION", "Partial hole is interacting with other feature."},
    {"WHL_SPLINE_FACE", "It is a spline face and it can not be Simplified into any kind of axe-symetric face (Since holes are always axe-symetric)."},
    {"WHL_SPHERICAL_HOLE", "It is a spherical hole."},
    {"WHL_PARTIAL_HOLE", "It is a partial hole."},
    {"WHL_MIXED_VOLUME_HOLE", "It is a Mixed volume hole which consist of depression and protrusion both."},
    {"WHL_VOLUME_TYPE_UNKOWN", "Volume type is not determined whether it is a depression or not."},
    {nullptr, nullptr}};

// 13: turn recognition errors, codes 1400-1409.
const QVCodeEntry s_TqvErrorEntries[] = {
    {"TQV_ERROR_exception", "An unknown exception occured in TQV"},
    {"TQV_REGION_Axis_Null", "Axis is Null for Region finding in TQV"},
    {"TQV_REGION_not_created", "Regions could not be created"},
    {"TQV_REGION_not_turn_region", "Not a turn region"},
    {"TQV_BLOCKPROFILE_failed", "Unable to create block profile"},
    {"TQV_ERROR_invalid_args", "Invalid arguments"},
    {"TQV_MILLTURN_failed", "Unable to create turn sheet body"},
    {"TQV_ERROR_INPUT_SURFACE_BODY", "Input part is a surface body, not handled in TQV"},
    {"TQV_ERROR_INPUT_WIRE_BODY", "Input part is a wire body, not handled in TQV"},
    {"TQV_ERROR_INPUT_BODY_IS_NULL", "Input body is found to be NULL"},
    {nullptr, nullptr}};

// 14: chamfer and fillet progress events, codes 1500-1515.
const QVCodeEntry s_CflEventEntries[] = {
    {"CFL_FACES_TO_PROCESS", ""},
    {"CFL_POST_FACE_PROCESSED", ""},
    {"CFL_POST_CHAMFER_RECOG", ""},
    {"CFL_POST_FILLET_RECOG", ""},
    {"CFL_POST_SUPPRESS", ""},
    {"CFL_POST_MIGRATE_TO_EDGE", ""},
    {"CFL_POST_SUPPRESS_CHAIN", ""},
    {"CFL_POST_CHAMFIL_RECOG_ONE", ""},
    {"FILLET_REC_START", ""},
    {"FILLET_REC_END", ""},
    {"CHAMFER_REC_START", ""},
    {"CHAMFER_REC_END", ""},
    {"CFL_CHAINS_TO_PROCESS", ""},
    {"CFL_SUPPRESSION_OVER", ""},
    {"CFL_PRE_SUPPRESS_CHAIN", ""},
    {"CFL_SUPPRESS_ATTEMPT", ""},
    {nullptr, nullptr}};

// 15: pocket recognition errors, codes 1600-1601.
const QVCodeEntry s_McpocketErrorEntries[] = {
    {"MCPOCKET_ERROR_exception", "An unknown exception occured in McPockets"},
    {"MCPOCKET_RECOGNITION_FAILED_insufficient_data", "Could not recognize due to insufficient data"},
    {nullptr, nullptr}};

// 16: pattern recognition errors, codes 1700-1707.
const QVCodeEntry s_PatternErrorEntries[] = {
    {"LINEAR_PATTERN_RECOGNITION_FAILED", "no instances satisfy linear pattern requirements"},
    {"RECTANGULAR_PATTERN_RECOGNITION_FAILED", "no instances satisfy rectangular pattern requirements"},
    {"CIRCULAR_PATTERN_RECOGNITION_FAILED", "no instances satisfy circular pattern requirements"},
    {"POLAR_PATTERN_RECOGNITION_FAILED", "no instances satisfy polar pattern requirements"},
    {"LINEAR_PATTERN_RECOGNITION_OPTIMAL_FAILED", "no instances satisfy optimal linear pattern requirements"},
    {"RECT_PATTERN_RECOGNITION_OPTIMAL_FAILED", "no instances satisfy optimal rect pattern requirements"},
    {"CIRC_PATTERN_RECOGNITION_OPTIMAL_FAILED", "no instances satisfy optimal circ pattern requirements"},
    {"EXPECTION_DURING_PATTERN_RECOGNITION", "expection encountered during pattern recognition"},
    {nullptr, nullptr}};

// 17: hole chain progress events, codes 1800-1805.
const QVCodeEntry s_WhlChainEventEntries[] = {
    {"WHL_POST_RECOG", ""},
    {"WHL_POST_COAX_CHAIN_RECOG", ""},
    {"WHL_POST_COAX_CHAIN_SUPPRESS", ""},
    {"WHL_POST_COAX_CHAIN_COPY_CREATION", ""},
    {"WHL_POST_INTERACTION_INFO_GENERATION", ""},
    {"WHL_POST_LAYER_SUPPRESS", ""},
    {nullptr, nullptr}};

// 18: interactive recognition errors, codes 1900-1907.
const QVCodeEntry s_IqvErrorEntries[] = {
    {"IQV_ERROR_wrong_inputs", "IQV_ERROR_wrong_inputs"},
    {"IQV_ERROR_draft_angle_check_failed", "IQV_ERROR_draft_angle_check_failed"},
    {"IQV_ERROR_height_check_failed", "IQV_ERROR_height_check_failed"},
    {"IQV_ERROR_geometry_check_failed", "IQV_ERROR_geometry_check_failed"},
    {"IQV_ERROR_boolean_failed", "IQV_ERROR_boolean_failed"},
    {"IQV_ERROR_sweep_failed", "IQV_ERROR_sweep_failed"},
    {"IQV_ERROR_create_feature_solid_failed", "IQV_ERROR_create_feature_solid_failed"},
    {"IQV_ERROR_deletefaces_volume_check_failed", "IQV_ERROR_deletefaces_volume_check_failed"},
    {nullptr, nullptr}};

// 19: suppression events, codes 2000.
const QVCodeEntry s_QvutilEventEntries[] = {
    {"QV_SUPPRESSION_POST_SUPPRESS", "The feature has been suppressed"},
    {nullptr, nullptr}};

}  // namespace

// Registration order fixes every code: keep it.
QVCodeCategory QV_BASE_CATEGORY("QV_BASE", s_QvBaseEntries);
// With 16 entries this one raises K from 10 to 100. QV_FAILED composed before this point would be
// 10; from here on it is 100.
QVCodeCategory WHL_EVENT_CATEGORY("WHL", s_WhlEventEntries);
QVCodeCategory CORVANE_ERROR_CATEGORY("CORVANE", s_CorvaneErrorEntries);
QVCodeCategory UDF_EVENT_CATEGORY("UDF", s_UdfEventEntries);
// The longest built-in table, with 24 entries. K stays at 100 until some table reaches 100
// entries, and then the codes of all categories change.
QVCodeCategory MCPOCKET_EVENT_CATEGORY("MCPOCKET", s_McpocketEventEntries);
QVCodeCategory COMMON_EVENT_CATEGORY("Common", s_CommonEventEntries);
QVCodeCategory AQV_EVENT_CATEGORY("AQV", s_AqvEventEntries);
QVCodeCategory PATTERN_EVENT_CATEGORY("Pattern", s_PatternEventEntries);
// Shares the name UDF with category 3. Names are not checked for duplicates, so GetName alone does
// not identify a category; the id does.
QVCodeCategory UDF_ERROR_CATEGORY("UDF", s_UdfErrorEntries);
QVCodeCategory CFL_SUPPRESSION_ERROR_CATEGORY("CFL", s_CflSuppressionErrorEntries);
QVCodeCategory CFL_REJECTION_CATEGORY("CFL", s_CflRejectionEntries);
QVCodeCategory WHL_STATUS_CATEGORY("WHL", s_WhlStatusEntries);
QVCodeCategory WHL_DIAGNOSIS_CATEGORY("WHL", s_WhlDiagnosisEntries);
QVCodeCategory TQV_ERROR_CATEGORY("Tqv", s_TqvErrorEntries);
QVCodeCategory CFL_EVENT_CATEGORY("CFL", s_CflEventEntries);
QVCodeCategory MCPOCKET_ERROR_CATEGORY("MCPOCKET", s_McpocketErrorEntries);
QVCodeCategory PATTERN_ERROR_CATEGORY("Pattern", s_PatternErrorEntries);
QVCodeCategory WHL_CHAIN_EVENT_CATEGORY("WHL", s_WhlChainEventEntries);
QVCodeCategory IQV_ERROR_CATEGORY("Iqv", s_IqvErrorEntries);
// The twentieth category fills the second block of ten slots; one more makes AddCategory grow the
// array to 30. A new category belongs after this line, since one placed earlier would shift the
// ids and codes of those that follow it.
QVCodeCategory QVUTIL_EVENT_CATEGORY("QVUtil", s_QvutilEventEntries);
