// The registry of event and error codes: the built-in tables, pinned whole, and the composition and
// lookup of codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVCodeCategory.h"

namespace {

// One row of a pinned table. The code is written out as a literal instead of being computed, so a
// row inserted, removed or moved in a registered table shows up as a mismatch.
struct ExpectedEntry {
    int code;
    const char* name;
    const char* description;
};

// Identifies a category by its position and by its object. The name alone wouldn't do, because
// several categories share one: "WHL" stands at positions 1, 11, 12 and 17.
struct ExpectedCategory {
    int id;
    const char* name;
    QVCodeCategory* category;
    std::vector<ExpectedEntry> entries;
};

// The expected contents of the registry, listed in order of position. With a code base of 100, a
// code is 100 * (position + 1) + index: entry 12 of category 5 has code 612, and entry 0 of
// category 19 has code 2000. Inserting a row therefore shifts the codes after it in the same
// category, and inserting a category shifts those of the categories behind it.
const std::vector<ExpectedCategory>& BuiltInTables() {
    // Built on the first call and kept, so the returned reference stays usable. Only the addresses
    // of the category objects are stored here, and these don't depend on the objects' contents.
    static const std::vector<ExpectedCategory> tables = {
    {0, "QV_BASE", &QV_BASE_CATEGORY, {
        {100, "QV_FAILED", "The given function failed due to unknown reason"},
        {101, "QV_EXCEPTION", "An unknown exception occured during execution"},
        {102, "QV_INCORRECT_SETUP", "An incorrect setup direction found during execution"},
    }},
    {1, "WHL", &WHL_EVENT_CATEGORY, {
        {200, "QVHOLE_FACE_PROCESSED", ""},
        {201, "QVHOLE_POST_FEATURE_RECOG", ""},
        {202, "QVHOLE_CHAIN_FEATURE_PROCESSED", ""},
        {203, "QVHOLE_POST_CHAIN_CREATE", ""},
        {204, "QVHOLE_POST_SUPPRESS_LAYER", ""},
        {205, "QVHOLE_POST_SUPPRESS_CHAIN", ""},
        {206, "QVHOLE_FACES_TO_PROCESS", ""},
        {207, "QVHOLE_CHAINS_TO_PROCESS", ""},
        {208, "QVHOLE_LAYERS_TO_PROCESS", ""},
        {209, "QVHOLE_FEATURES_TO_PROCESS", ""},
        {210, "QVHOLE_LAYER_CREATED", ""},
        {211, "QVHOLE_LAYERS_TO_PROCESS_FOR_COAXIALITY", ""},
        {212, "QVHOLE_LAYER_PROCESSED_FOR_COAXIALITY", ""},
        {213, "QVHOLE_COAXCHAIN_CREATED", ""},
        {214, "QVHOLE_FACES_PROCESSED", ""},
        {215, "QVHOLE_POST_SUPPRESS", ""},
    }},
    {2, "CORVANE", &CORVANE_ERROR_CATEGORY, {
        {300, "MFG_MILLING_FEATURE_CLIFF_FILLETED", "non-extrusion milling feature as it is cliff filleted"},
        {301, "MFG_UDF_ERROR_CANNOT_CREATE_TEMPLATE", "Failed in create Template for UDF recognition"},
        {302, "MFG_UDF_ERROR_DISCONNECTED_FACE_TEMPLATE", "Disconnected faces found in UDF template"},
        {303, "MFG_UDF_ERROR_ZERO_FACE_TEMPLATE", "No faces set for creating UDF template"},
        {304, "MFG_ERROR_INPUT_SURFACE_BODY", "Input part is a surface body, not handled in Corvane"},
        {305, "MFG_ERROR_INPUT_WIRE_BODY", "Input part is a wire body, not handled in Corvane"},
        {306, "MFG_ERROR_INPUT_NON_MANIFOLD_BODY", "Input part is a non manifold body, not handled in Corvane"},
        {307, "MFG_ERROR_INPUT_BODY_IS_NULL", "Input body is found to be NULL"},
        {308, "MFG_ERROR_ZERO_FEATURES_FOUND", "No features recognized for the input body"},
        {309, "MFG_ERROR_EXCEPTION_CAUGHT", "Encountered exception while feature recognition in Corvane"},
    }},
    {3, "UDF", &UDF_EVENT_CATEGORY, {
        {400, "UDF_START", ""},
        {401, "UDF_CALLBACK", ""},
        {402, "UDF_POST_ONE_RECOGNITION", ""},
        {403, "UDF_POST_ONE_SUPPRESSION", ""},
        {404, "UDF_POST_RECOGNITION", ""},
        {405, "UDF_POTENTIAL_FEAT_COUNT", ""},
        {406, "UDF_END", ""},
    }},
    {4, "MCPOCKET", &MCPOCKET_EVENT_CATEGORY, {
        {500, "QVMCPOCKET_FACE_PROCESSED", ""},
        {501, "QVMCPOCKET_POST_FEATURE_RECOG", ""},
        {502, "QVMCPOCKET_POST_CHAIN_CREATE", ""},
        {503, "QVMCPOCKET_LOCAL_PROFILE_DONE", ""},
        {504, "QVMCPOCKET_SHEET_MODEL_DONE", ""},
        {505, "QVMCPOCKET_FINAL_PROFILE_DONE", ""},
        {506, "QVMCPOCKET_PRE_FEAT_SUPPRESS", ""},
        {507, "QVMCPOCKET_POST_FEAT_SUPPRESS", ""},
        {508, "QVMCPOCKET_START_THROUGH_POCKET_RECOGNIZER", ""},
        {509, "QVMCPOCKET_THROUGH_CLUES_TO_PROCESS", ""},
        {510, "QVMCPOCKET_THROUGH_CLUE_PROCESSED", ""},
        {511, "QVMCPOCKET_END_THROUGH_POCKET_RECOGNIZER", ""},
        {512, "QVMCPOCKET_START_BLIND_POCKET_RECOGNIZER", ""},
        {513, "QVMCPOCKET_BLIND_PHASEONE_FACES_TO_PROCESS", ""},
        {514, "QVMCPOCKET_BLIND_PHASEONE_FACE_PROCESSED", ""},
        {515, "QVMCPOCKET_BLIND_PHASETWO_FACES_TO_PROCESS", ""},
        {516, "QVMCPOCKET_BLIND_PHASETWO_FACE_PROCESSED", ""},
        {517, "QVMCPOCKET_END_BLIND_POCKET_RECOGNIZER", ""},
        {518, "QVMCPOCKET_START_PROFILER", ""},
        {519, "QVMCPOCKET_PROFILER_CLUSTERS_TO_PROCESS", ""},
        {520, "QVMCPOCKET_PROFILER_CLUSTER_PROCESSED", ""},
        {521, "QVMCPOCKET_END_PROFILER", ""},
        {522, "QVMCPOCKET_START_VIRTUAL_BLIND_POCKET_RECOGNIZER", ""},
        {523, "QVMCPOCKET_END_VIRTUAL_BLIND_POCKET_RECOGNIZER", ""},
    }},
    {5, "Common", &COMMON_EVENT_CATEGORY, {
        {600, "DEBUG_SOLID", ""},
        {601, "DEBUG_APPLICATION", ""},
        {602, "POST_ONE_FEATURE_EXTRACT", ""},
        {603, "POST_RECOGNITION", ""},
        {604, "AQV_BODY_DEBUG_CALLBACK", ""},
        {605, "POST_SUPPRESSION", ""},
        {606, "AQV_EXCEPTION", ""},
        {607, "PRE_GENAQV_GET_PARTDOC", ""},
        {608, "PRE_GENAQV_GET_MODELER", ""},
        {609, "POST_GENAQV_RELEASE_PARTDOC", ""},
        {610, "POST_GENAQV_RELEASE_MODELER", ""},
        {611, "TEST_GENAQV_UPDATE_DOC_SOLID", ""},
        {612, "AQV_CALLBACK_MESSAGE", ""},
        {613, "GET_MODELDOC", ""},
        {614, "RELEASE_MODELDOC", ""},
        {615, "ABORT_STATUS", ""},
        {616, "GET_HOST_CAD_APP", ""},
    }},
    {6, "AQV", &AQV_EVENT_CATEGORY, {
        {700, "PRE_INIT", ""},
        {701, "POST_INIT", ""},
        {702, "PRE_FEATURE_EXTRACT", ""},
        {703, "AQV_UPDATION_FAILURE", ""},
        {704, "AFF_POTENTIAL_FEAT_COUNT", ""},
        {705, "AQV_VOLUME_INTRUSION_TEST", ""},
        {706, "CHAMFIL_FACES_TO_PROCESS", ""},
        {707, "CHAMFIL_POST_FACE_PROCESSED", ""},
        {708, "CHAMFIL_POST_CHAMFER_RECOG", ""},
        {709, "CHAMFIL_POST_FILLET_RECOG", ""},
        {710, "CHAMFIL_POST_SUPPRESS", ""},
        {711, "CHAMFIL_POST_MIGRATE_TO_EDGE", ""},
        {712, "CHAMFIL_POST_SUPPRESS_CHAIN", ""},
        {713, "CHAMFIL_POST_CHAMFIL_RECOG_ONE", ""},
        {714, "PRESUPPRESS_ATOMIC_FORM_FEATURE", ""},
    }},
    {7, "Pattern", &PATTERN_EVENT_CATEGORY, {
        {800, "PATTERN_START", ""},
        {801, "PATTERN_CALLBACK", ""},
        {802, "PATTERN_POST_RECOGNITION", ""},
        {803, "PATTERN_POST_ONE_SUPPRESSION", ""},
        {804, "PATTERN_POST_ONE_SOLID_CREATE", ""},
        {805, "PATTERN_CREATE_ONE_FEATURE", ""},
        {806, "PATTERN_END", ""},
    }},
    {8, "UDF", &UDF_ERROR_CATEGORY, {
        {900, "UDF_ERROR_exception", "Exception encountered in UDF module"},
        {901, "UDF_ERROR_initialize_failed", "Failed in initializing UDF"},
        {902, "UDF_ERROR_cannot_create_template", "Failed in Template Creation"},
        {903, "UDF_ERROR_invalid_part", "Input part invalid"},
        {904, "UDF_ERROR_clue_finder_failed", "Failed in clue finder"},
        {905, "UDF_ERROR_graph_matcher_failed", "Failed in graph matcher"},
        {906, "UDF_ERROR_interact_feature_failed", "Failed due to feature interactions"},
        {907, "UDF_ERROR_create_feature_solid_failed", "Failed in feature solid creation"},
        {908, "UDF_ERROR_feature_suppress_failed", "Failed in feature suppression"},
        {909, "UDF_ERROR_terminate_failed", "Failed in terminating UDF"},
        {910, "UDF_ERROR_disconnected_face_template", "Disconnected faces found in template"},
        {911, "UDF_ERROR_zero_face_template", "No faces set for creating template"},
    }},
    {9, "CFL", &CFL_SUPPRESSION_ERROR_CATEGORY, {
        {1000, "CFL_ERROR_exception", "An unknown exception occured in CFL"},
        {1001, "CFL_SUPPRESSION_NO_CROSS_CURVE_REASON", "No reason could be found for a cross curve"},
        {1002, "CFL_SUPPRESSION_CROSS_DELETE_FAILED", "Could not collapse a cross edge"},
        {1003, "CFL_SUPPRESSION_FACE_DELETE_FAILED", "Could not collapse the fillet face"},
        {1004, "CFL_SUPPRESSION_VBL_DELETE_FAILED", "Could not collapse vertex fillet face"},
        {1005, "CFL_SUPPRESSION_EDGE_COMPUTE_FAILED", "Could not compute geometry of edge"},
        {1006, "CFL_SUPPRESSION_VERTEX_COMPUTE_FAILED", "Could not compute geometry of vertex"},
        {1007, "CFL_SUPPRESSION_INTERACTIONS", "Could not suppress due to interactions"},
        {1008, "CFL_SUPPRESSION_CUT_FAILED", "Could not make cuts while suppression"},
        {1009, "CFL_SUPPRESSION_DELFACE_FAILED", "Could not delete faces during suppression"},
        {1010, "CFL_SUPPRESSION_COMPUTE_GEOM_FAILED", "Could not compute geometry"},
        {1011, "CFL_SUPPRESSION_SET_FINAL_GEOM_FAILED", "Could not set final geometry after suppression"},
        {1012, "CFL_SUPPRESSION_CLIFF_EDGE_FILLET_FAILED", "Could not suppress cliff edge fillet"},
    }},
    {10, "CFL", &CFL_REJECTION_CATEGORY, {
        {1100, "CFL_FILLET_PLANE_FACE", "A planner face can not be a fillet face."},
        {1101, "CFL_FILLET_NO_SMOOTH_EDGE", "Face does not have any smooth edge."},
        {1102, "CFL_FILLET_NO_SPRING_EDGE", "Face does not have any spring edge."},
        {1103, "CFL_FILLET_SUPPORT_AND_FILLET_FACE_SAME_RADIUS", "Radius of fillet face is same as of support face which indicates that it is a split face not a fillet face."},
        {1104, "CFL_FILLET_ACROSS_CURV_MORE_THAN_ALONG_CURV", "Across curvature of face is more than the along curvature of face."},
        {1105, "CFL_FILLET_RADIUS_MORE", "Fillet radius is more than the value set by user."},
        {1106, "CFL_FILLET_ANGLE_MORE", "Fillet angle is more than the value set by user."},
        {1107, "CFL_CHAMFER_WIDTH_MORE", "Chamfer width is more than the value set by user."},
        {1108, "CFL_CHAMFER_WIDTHRATIO_MORE", "Chamfer width ratio is more than the value set by user."},
        {1109, "CFL_CHAMFER_SUPPORT_ANGLE_OUT_OF_RANGE", "Chamfer angle between support faces is not within the range set by user."},
        {1110, "CFL_CHAMFER_EDGE_ANGLE_OUT_OF_RANGE", "Chamfer edge angle is not within the range set by user."},
        {1111, "CFL_CHAMFER_CLIFF_CHAMFER", "Chamfer is a cliff chamfer which has only one support face."},
        {1112, "CFL_CHAMFER_VARIABLE_ANGLE", "Chamfer angle is not constant."},
        {1113, "CFL_CHAMFER_NON_PARALLEL_SPRING_COEDGES", "Opposite edges of chamfer are not parallel. "},
    }},
    {11, "WHL", &WHL_STATUS_CATEGORY, {
        {1200, "QVHOLE_ERROR_exception", "An unknown exception occured in WHL"},
        {1201, "QVHOLE_ERROR_termination", "Process has been Terminated/Abort by User"},
    }},
    {12, "WHL", &WHL_DIAGNOSIS_CATEGORY, {
        {1300, "WHL_PLANE_FACE", "A planner face can not be a Hole."},
        {1301, "WHL_HOLE_DIAMETER_IS_MORE", "Hole Diameter is more than the value set by user."},
        {1302, "WHL_PROTRUSION_IN_HOLE", "There is a protrusion on hole face."},
        {1303, "WHL_PARTIAL_HOLE_INTERACTION", "Partial hole is interacting with other feature."},
        {1304, "WHL_SPLINE_FACE", "It is a spline face and it can not be Simplified into any kind of axe-symetric face (Since holes are always axe-symetric)."},
        {1305, "WHL_SPHERICAL_HOLE", "It is a spherical hole."},
        {1306, "WHL_PARTIAL_HOLE", "It is a partial hole."},
        {1307, "WHL_MIXED_VOLUME_HOLE", "It is a Mixed volume hole which consist of depression and protrusion both."},
        {1308, "WHL_VOLUME_TYPE_UNKOWN", "Volume type is not determined whether it is a depression or not."},
    }},
    {13, "Tqv", &TQV_ERROR_CATEGORY, {
        {1400, "TQV_ERROR_exception", "An unknown exception occured in TQV"},
        {1401, "TQV_REGION_Axis_Null", "Axis is Null for Region finding in TQV"},
        {1402, "TQV_REGION_not_created", "Regions could not be created"},
        {1403, "TQV_REGION_not_turn_region", "Not a turn region"},
        {1404, "TQV_BLOCKPROFILE_failed", "Unable to create block profile"},
        {1405, "TQV_ERROR_invalid_args", "Invalid arguments"},
        {1406, "TQV_MILLTURN_failed", "Unable to create turn sheet body"},
        {1407, "TQV_ERROR_INPUT_SURFACE_BODY", "Input part is a surface body, not handled in TQV"},
        {1408, "TQV_ERROR_INPUT_WIRE_BODY", "Input part is a wire body, not handled in TQV"},
        {1409, "TQV_ERROR_INPUT_BODY_IS_NULL", "Input body is found to be NULL"},
    }},
    {14, "CFL", &CFL_EVENT_CATEGORY, {
        {1500, "CFL_FACES_TO_PROCESS", ""},
        {1501, "CFL_POST_FACE_PROCESSED", ""},
        {1502, "CFL_POST_CHAMFER_RECOG", ""},
        {1503, "CFL_POST_FILLET_RECOG", ""},
        {1504, "CFL_POST_SUPPRESS", ""},
        {1505, "CFL_POST_MIGRATE_TO_EDGE", ""},
        {1506, "CFL_POST_SUPPRESS_CHAIN", ""},
        {1507, "CFL_POST_CHAMFIL_RECOG_ONE", ""},
        {1508, "FILLET_REC_START", ""},
        {1509, "FILLET_REC_END", ""},
        {1510, "CHAMFER_REC_START", ""},
        {1511, "CHAMFER_REC_END", ""},
        {1512, "CFL_CHAINS_TO_PROCESS", ""},
        {1513, "CFL_SUPPRESSION_OVER", ""},
        {1514, "CFL_PRE_SUPPRESS_CHAIN", ""},
        {1515, "CFL_SUPPRESS_ATTEMPT", ""},
    }},
    {15, "MCPOCKET", &MCPOCKET_ERROR_CATEGORY, {
        {1600, "MCPOCKET_ERROR_exception", "An unknown exception occured in McPockets"},
        {1601, "MCPOCKET_RECOGNITION_FAILED_insufficient_data", "Could not recognize due to insufficient data"},
    }},
    {16, "Pattern", &PATTERN_ERROR_CATEGORY, {
        {1700, "LINEAR_PATTERN_RECOGNITION_FAILED", "no instances satisfy linear pattern requirements"},
        {1701, "RECTANGULAR_PATTERN_RECOGNITION_FAILED", "no instances satisfy rectangular pattern requirements"},
        {1702, "CIRCULAR_PATTERN_RECOGNITION_FAILED", "no instances satisfy circular pattern requirements"},
        {1703, "POLAR_PATTERN_RECOGNITION_FAILED", "no instances satisfy polar pattern requirements"},
        {1704, "LINEAR_PATTERN_RECOGNITION_OPTIMAL_FAILED", "no instances satisfy optimal linear pattern requirements"},
        {1705, "RECT_PATTERN_RECOGNITION_OPTIMAL_FAILED", "no instances satisfy optimal rect pattern requirements"},
        {1706, "CIRC_PATTERN_RECOGNITION_OPTIMAL_FAILED", "no instances satisfy optimal circ pattern requirements"},
        {1707, "EXPECTION_DURING_PATTERN_RECOGNITION", "expection encountered during pattern recognition"},
    }},
    {17, "WHL", &WHL_CHAIN_EVENT_CATEGORY, {
        {1800, "WHL_POST_RECOG", ""},
        {1801, "WHL_POST_COAX_CHAIN_RECOG", ""},
        {1802, "WHL_POST_COAX_CHAIN_SUPPRESS", ""},
        {1803, "WHL_POST_COAX_CHAIN_COPY_CREATION", ""},
        {1804, "WHL_POST_INTERACTION_INFO_GENERATION", ""},
        {1805, "WHL_POST_LAYER_SUPPRESS", ""},
    }},
    {18, "Iqv", &IQV_ERROR_CATEGORY, {
        {1900, "IQV_ERROR_wrong_inputs", "IQV_ERROR_wrong_inputs"},
        {1901, "IQV_ERROR_draft_angle_check_failed", "IQV_ERROR_draft_angle_check_failed"},
        {1902, "IQV_ERROR_height_check_failed", "IQV_ERROR_height_check_failed"},
        {1903, "IQV_ERROR_geometry_check_failed", "IQV_ERROR_geometry_check_failed"},
        {1904, "IQV_ERROR_boolean_failed", "IQV_ERROR_boolean_failed"},
        {1905, "IQV_ERROR_sweep_failed", "IQV_ERROR_sweep_failed"},
        {1906, "IQV_ERROR_create_feature_solid_failed", "IQV_ERROR_create_feature_solid_failed"},
        {1907, "IQV_ERROR_deletefaces_volume_check_failed", "IQV_ERROR_deletefaces_volume_check_failed"},
    }},
    {19, "QVUtil", &QVUTIL_EVENT_CATEGORY, {
        {2000, "QV_SUPPRESSION_POST_SUPPRESS", "The feature has been suppressed"},
    }},
    };
    return tables;
}

// Walks each table in both directions: from category and index to the code, and from the code back
// to the entry and its category.
TEST(QVCodeRegistry, HoldsTheBuiltInTablesInRegistrationOrder) {
    // The literal codes hold only for this base, so a different one stops the test at once instead
    // of failing on each of the 200 entries.
    ASSERT_EQ(GetCodeBase(), 100);
    // Also guards the loop below, which asks for positions 0 to 19.
    ASSERT_EQ(GetCategoryCount(), 20);
    for (const ExpectedCategory& expected : BuiltInTables()) {
        SCOPED_TRACE(expected.id);
        const QVCodeCategory* category = GetCategoryAt(expected.id);
        // The addresses are compared, which tells categories of the same name apart. It is an
        // assert because the pointer is used right after it.
        ASSERT_EQ(category, expected.category);
        EXPECT_EQ(category->GetId(), expected.id);
        EXPECT_STREQ(category->GetName(), expected.name);
        // Has to be an assert: the loop runs to the registry's count and indexes the expected rows
        // with it, so a longer registered table would read past the end of the vector.
        ASSERT_EQ(category->GetCount(), static_cast<int>(expected.entries.size()));
        for (int i = 0; i < category->GetCount(); ++i) {
            const ExpectedEntry& entry = expected.entries[i];
            SCOPED_TRACE(entry.name);
            // Composes the code from category and index. For the UDF errors at position 8, index
            // 11 gives 100 * 9 + 11 = 911.
            EXPECT_EQ(make_category_error_code(category, i), entry.code);
            const QVCodeEntry byIndex = category->GetEntry(i);
            EXPECT_STREQ(byIndex.name, entry.name);
            EXPECT_STREQ(byIndex.description, entry.description);
            // The way back splits the code again: 911 leaves 11 after the hundreds, and 9 - 1 is
            // position 8. Both ways must arrive at the same name and description.
            const QVCodeEntry byCode = LookupCode(entry.code);
            EXPECT_STREQ(byCode.name, entry.name);
            EXPECT_STREQ(byCode.description, entry.description);
            EXPECT_EQ(GetCategoryOfCode(entry.code), category);
        }
    }
}

// Covers lookups that find no entry. They answer with null fields instead of failing, so a caller
// has to test the name before printing it.
TEST(QVCodeRegistry, CodesThatNameNoEntryLookUpAsNothing) {
    // Code 0 is the one special case: it has a name but no description, and it belongs to no
    // category, so it can't be composed from a category and an index.
    const QVCodeEntry success = LookupCode(0);
    EXPECT_STREQ(success.name, "SUCCESS");
    EXPECT_EQ(success.description, nullptr);
    EXPECT_EQ(GetCategoryOfCode(0), nullptr);

    // Past a category's last entry, below the first category, past the last one, negative.
    for (int code : {216, 1013, 103, 50, 99, 2001, 2100, 2150, 99999, -5, -100}) {
        // 216, 1013, 103 and 2001 are each one past the last entry of an existing category, so
        // checking the category alone isn't enough. 50 and 99 lie below the first code, 100. 2100,
        // 2150 and 99999 would need a category at position 20 or beyond. The negative codes make
        // sure that the division and remainder aren't used as an index unchecked.
        SCOPED_TRACE(code);
        const QVCodeEntry entry = LookupCode(code);
        EXPECT_EQ(entry.name, nullptr);
        EXPECT_EQ(entry.description, nullptr);
    }
    // These codes lie outside the range of each registered category. Codes such as 216 and 2001
    // aren't asked for here, because they fall within the hundred of a category that exists, even
    // though no entry has them.
    for (int code : {50, 2100, 99999, -100}) EXPECT_EQ(GetCategoryOfCode(code), nullptr) << code;
    // Valid positions run from 0 to 19, so these two are the nearest ones outside at either end.
    EXPECT_EQ(GetCategoryAt(-1), nullptr);
    EXPECT_EQ(GetCategoryAt(20), nullptr);

    // The category has three entries, at indexes 0 to 2. Index 3 is the first one past them and
    // must give a null entry, just as -1 does.
    const QVCodeEntry outside = QV_BASE_CATEGORY.GetEntry(3);
    EXPECT_EQ(outside.name, nullptr);
    EXPECT_EQ(QV_BASE_CATEGORY.GetEntry(-1).name, nullptr);
}

// Covers the lookup from a name to its code. It searches a single category, so the caller must
// know which table a name belongs to; a name that isn't there gives -1, which can't be mistaken
// for a code, as those start at 100.
TEST(QVCodeRegistry, NamesFindTheirCodesWithinTheirOwnCategory) {
    struct Case {
        const QVCodeCategory* category;
        const char* name;
        // The code expected from the lookup. -1 means that the name isn't found, and -2 is a
        // marker private to this test, meaning that the expected code is worked out in the loop.
        int code;
    };
    const Case cases[] = {
        {&COMMON_EVENT_CATEGORY, "AQV_CALLBACK_MESSAGE", -2},  // looked up below
        {&QV_BASE_CATEGORY, "no such entry", -1},
        {&QV_BASE_CATEGORY, "", -1},
        {&QV_BASE_CATEGORY, nullptr, -1},
        {&QVUTIL_EVENT_CATEGORY, "QV_SUPPRESSION_POST_SUPPRESS", 2000},
        // A name of another category is not found in this one.
        {&AQV_EVENT_CATEGORY, "QV_SUPPRESSION_POST_SUPPRESS", -1},
    };
    for (const Case& c : cases) {
        // A null name is one of the cases, so it needs a printable substitute for the trace.
        SCOPED_TRACE(c.name ? c.name : "(null)");
        int expected = c.code;
        if (expected == -2) {
            // The marker is replaced by -1 before the search, so a name missing from the table
            // fails the assert below instead of being compared as if it were a proper expectation.
            expected = -1;
            for (int i = 0; i < c.category->GetCount(); ++i)
                if (std::string(c.category->GetEntry(i).name) == c.name) {
                    // The expected code is found by walking the table by hand, without CodeOf. For
                    // AQV_CALLBACK_MESSAGE the walk stops at index 12 of category 5, which gives
                    // 612.
                    expected = make_category_error_code(c.category, i);
                    break;
                }
            ASSERT_GT(expected, 0);
        }
        EXPECT_EQ(CodeOf(*c.category, c.name), expected);
    }
    // Every entry of every built-in table is found under its own name (the first entry of that
    // name when a table repeats one).
    for (const ExpectedCategory& expected : BuiltInTables())
        for (const ExpectedEntry& entry : expected.entries) {
            const int code = CodeOf(*expected.category, entry.name);
            ASSERT_GT(code, 0) << entry.name;
            // The names are compared, not the codes: if a table repeated a name, the lookup would
            // give the earlier code, which still leads back to the same name.
            EXPECT_STREQ(LookupCode(code).name, entry.name);
        }
}

// The quick test of a code against a name answers as the comparison with the name's code does, for
// every category, every name of every table and odd names, and codes of every
// entry with their neighbours, the codes around each category's range, 0 and -1.
TEST(QVCodeRegistry, TellingWhetherACodeIsANamesAnswersAsComparingWithItsCode) {
    // The odd names come first, and the loop below adds the name of each entry. "SUCCESS" is what
    // looking up code 0 gives, yet no built-in table holds it, so as a name it must count as
    // unknown.
    std::vector<const char*> names = {nullptr, "", "no such entry", "SUCCESS"};
    // -1 matters most here, because CodeOf also gives -1 for a name it can't find.
    std::vector<int> codes = {-1, 0, 1, -2};
    for (int p = 0; p < GetCategoryCount(); ++p) {
        const QVCodeCategory* c = GetCategoryAt(p);
        const int first = make_category_error_code(c, 0);
        // Takes each code of the category plus two on either side. Category 0 has codes 100 to 102
        // and contributes 98 to 104. The extra codes catch a range check that is off by one at
        // either end.
        for (int i = -2; i <= c->GetCount() + 1; ++i) codes.push_back(first + i);
        for (int i = 0; i < c->GetCount(); ++i) names.push_back(c->GetEntry(i).name);
    }
    int compared = 0, differing = 0;
    std::string firstDifference;
    for (int p = 0; p < GetCategoryCount(); ++p) {
        const QVCodeCategory& category = *GetCategoryAt(p);
        // Each name is tried in each category, not just in its own, so a match on the name alone
        // without regard to the category would be noticed.
        for (const char* name : names)
            for (int code : codes) {
                ++compared;
                // The comparison is the definition of the right answer, also for unknown names.
                // With code -1 and a name that isn't in the category, both sides are -1, so
                // IsCodeOf must answer true; a shortcut returning false for each unknown name
                // would differ here.
                if (IsCodeOf(code, category, name) == (code == CodeOf(category, name))) continue;
                // Only the first difference is described and the rest are counted, since a fault
                // could otherwise print a message for each of a great many combinations.
                if (differing++ == 0)
                    firstDifference = std::to_string(code) + " " + (name ? name : "(null)") + " in " + std::to_string(p);
            }
    }
    // Makes sure the loops really ran, as zero differences would also come from empty lists. The
    // 200 built-in entries give 204 names and 284 codes, and over 20 categories that makes
    // 1,158,720 comparisons, well above the limit.
    EXPECT_GT(compared, 100000);
    EXPECT_EQ(differing, 0) << firstDifference;
}

// Registers a table that repeats a name and tells whether the name has the code of its first entry
// only.
bool ARepeatedNameHasItsFirstCode() {
    // Both objects are static because constructing a category registers it, and the registry lasts
    // as long as the process. The entry with the null name ends the table and isn't counted as an
    // entry.
    static const QVCodeEntry entries[] = {{"A", ""}, {"B", ""}, {"A", ""}, {nullptr, nullptr}};
    static QVCodeCategory repeating("Repeating", entries);
    // As the 21st category it would start at 2100, so the entries have the codes 2100, 2101 and
    // 2102. "A" must answer to 2100 only, although the entry at 2102 carries the same name, and
    // "B" to 2101.
    const int first = make_category_error_code(repeating, 0);
    return CodeOf(repeating, "A") == first && IsCodeOf(first, repeating, "A") && !IsCodeOf(first + 2, repeating, "A") &&
           IsCodeOf(first + 1, repeating, "B") && !IsCodeOf(first + 1, repeating, "A");
}

// The registry is process-wide, so the table is registered in a child process.
TEST(QVCodeRegistryDeathTest, ARepeatedNameIsTheCodeOfItsFirstEntryOnly) {
    // The result has to cross a process boundary, so it is turned into an exit code: 0 for
    // success, 1 for failure. The exit ends the child, and the extra category goes with it.
    EXPECT_EXIT(std::exit(ARepeatedNameHasItsFirstCode() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// Null is refused with -1 and takes up no position. The two counts also confirm that the
// categories registered by the death tests stayed in their child processes, on which the other
// tests rely.
TEST(QVCodeRegistry, RegisteringNothingChangesNothing) {
    EXPECT_EQ(AddCategory(nullptr), -1);
    EXPECT_EQ(GetCategoryCount(), 20);
    EXPECT_EQ(GetCodeBase(), 100);
}

// A category of 100 or more entries raises the code base to 1000 for every code composed after it;
// the registry is process-wide, so this runs in a child process.
TEST(QVCodeRegistryDeathTest, ALargeCategoryRaisesTheCodeBase) {
    // The new category gets position 20, so its last entry has the code 1000 * 21 + 99 = 21099.
    // Older categories move too: entry 1 of WHL_STATUS_CATEGORY, at position 11, changes from 1201
    // to 1000 * 12 + 1 = 12001. Codes must therefore not be kept across such a registration. The
    // names are all stored before any c_str pointer is taken, because a growing vector may move
    // its strings and leave earlier pointers dangling.
    EXPECT_EXIT(
        {
            static std::vector<std::string> names;
            static std::vector<QVCodeEntry> entries;
            for (int i = 0; i < 100; ++i) names.push_back("ENTRY_" + std::to_string(i));
            for (const std::string& name : names) entries.push_back(QVCodeEntry{name.c_str(), ""});
            entries.push_back(QVCodeEntry{nullptr, nullptr});
            static QVCodeCategory large("Large", entries.data());
            const bool ok = large.GetId() == 20 && large.GetCount() == 100 && GetCodeBase() == 1000 &&
                            make_category_error_code(WHL_STATUS_CATEGORY, 1) == 12001 &&
                            make_category_error_code(large, 99) == 21099 && LookupCode(21099).name == names[99] &&
                            GetCategoryCount() == 21;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
