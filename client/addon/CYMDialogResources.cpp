// The templates are laid out as one column of rows: group boxes frame the rows that follow them,
// a labelled edit, list or combo box stands beside its label.
#include "addon/CYMDialogResources.h"

#include <cstdint>
#include <vector>

namespace {

// Builds one template row by row.
class CYMTemplateBuilder {
public:
    CYMTemplateBuilder(const char* caption, int cx, int cy, const char* font) {
        m_template.caption = caption;
        m_template.cx = cx;
        m_template.cy = cy;
        m_template.fontName = font;
        m_template.fontSize = 8;
    }
    void Group(const char* text, int id = -1) {
        CloseGroup();
        m_group = static_cast<int>(m_template.controls.size());
        Add(AFX_CTRL_GROUPBOX, id, text, 4, m_y, m_template.cx - 8, 10, 0);
        m_y += 10;
    }
    void Check(int id, const char* text, DWORD style = 0) { Row(AFX_CTRL_CHECKBOX, id, text, style); }
    void Radio(int id, const char* text, DWORD style = 0) { Row(AFX_CTRL_RADIOBUTTON, id, text, style); }
    void Button(int id, const char* text, DWORD style = 0) { Row(AFX_CTRL_PUSHBUTTON, id, text, style); }
    void DefaultButton(int id, const char* text) { Row(AFX_CTRL_DEFPUSHBUTTON, id, text, 0); }
    void Labelled(AfxControlKind kind, int id, const char* label, DWORD style, int labelId = -1, int height = 12) {
        const int half = (m_template.cx - 24) * 3 / 5;
        Add(AFX_CTRL_STATIC, labelId, label, 10, m_y + 2, half, 8, 0);
        Add(kind, id, "", 12 + half, m_y, m_template.cx - 24 - half, height, style);
        m_y += height + 2;
    }
    void Area(AfxControlKind kind, int id, int cx, int cy) {
        Add(kind, id, "", 10, m_y, cx, cy, 0);
        m_y += cy + 2;
    }
    // The template grows down to hold its last row: rows laid out one under another may need more
    // room than the size the dialog was drawn at, and a control below the bottom edge is lost.
    AfxDialogTemplate Finish() {
        CloseGroup();
        if (m_y + 4 > m_template.cy)
            m_template.cy = m_y + 4;
        return m_template;
    }

private:
    void Row(AfxControlKind kind, int id, const char* text, DWORD style) {
        Add(kind, id, text, 10, m_y, m_template.cx - 20, 10, style);
        m_y += 11;
    }
    void Add(AfxControlKind kind, int id, const char* text, int x, int y, int cx, int cy, DWORD style) {
        AfxDialogControl control{kind, id, text, x, y, cx, cy, style};
        m_template.controls.push_back(control);
    }
    void CloseGroup() {
        if (m_group < 0) return;
        AfxDialogControl& group = m_template.controls[static_cast<std::size_t>(m_group)];
        group.cy = m_y - group.y + 2;
        m_y += 4;
        m_group = -1;
    }

    AfxDialogTemplate m_template;
    int m_y = 4;
    int m_group = -1;
};

struct CYMStringEntry {
    UINT id;
    const char* text;
};

const CYMStringEntry kYMDialogStrings[] = {
    {1250, "Recognize fillet feature"},
    {1251, "Recognize chamfer feature"},
    {1254, "Recognize over hangs feature\nand multilevel through pocket feature"},
    {1253, "Recognize edge feature"},
    {1259, "Recognize C-Axis features"},
    {1317, "Recognize Generic Milling Features"},
    {14730, "Recognize perimeter feature"},
    {1255, "Allow quick recognition without using\nsuppression based techniques"},
    {1258, "Allow correction of axis for through features"},
    {14695, "Allow recognition of features with minimum\nnumber of setup directions"},
    {1257, "Allow merging of intersecting pocket/slot feature"},
    {1256, "Allow use of simplified geometry\nIf unchecked then recognition will use\nkernel tolerance to simplify geometry\nand if checked then it will use well tested\nQV tolerance (relaxed kernel tolerance)\nis used for simplification of geometry"},
    {1203, "Allow checking protrusion of islands of child feature into its parent feature"},
    {1260, "Allow use of wall chain information for milling and hole features "},
    {1261, "Set here the angle for isolated fillet feature\nIt is the angle fillet is making with the support faces"},
    {1262, "Set here the number of ray firing points"},
    {1321, "Displays the type of Edge-Edge Map to use"},
    {1278, "Set here the body sense flag"},
    {1279, "Select a face on part and click\non this list to use that face\nas clue face for surface orientation\nThis available only in Surface models "},
    {1263, "Click here to set default Corvane feature recognition options"},
    {14609, "Optionally recognize spherical hole feature"},
    {14610, "Optionally recognize partial hole feature"},
    {14613, "Optionally recognize hole feature with protrusion"},
    {14614, "Optionally recognize partial hole feature \nwhich is interacting with other features"},
    {14620, "Optionally recognize coaxial hole chains across layers "},
    {14611, "Optionally recognize boss feature"},
    {14612, "Optionally recognize partial boss feature"},
    {14615, "Optionally recognize user defined compound hole feature"},
    {14616, "Optionally recognize mixed type hole feature"},
    {14617, "Optionally recognize void regions"},
    {14622, "Optionally combine matching coaxial hole features"},
    {14623, "Optionally combine the hole features split by other hole features"},
    {14624, "Optionally combine disconnected hole features"},
    {14625, "Allow vertex propagation while chaining"},
    {14627, "Allow splitting of hole chains with diverging shape"},
    {14626, "Allow correction of hole chain axis"},
    {14629, "Allow association of chamfer/fillet feature information with hole feature"},
    {14631, "Set here position tolerance\nThe tolerance is used by drilling feature recongition module"},
    {14633, "Set here angle tolerance \nThe tolerance is used by drilling feature recongition module"},
    {14635, "Set here upper limit diameter for hole feature recognition"},
    {14643, "Set here tolerance factor\nIn case of very small holes the tolerances will be\nchanged dynamically\nThis is required for chaining hole features"},
    {14652, "Set here minimum wrap angle in case of partial hole recognition(in Degree) "},
    {14653, "Set here the number of obstruction check samples\nto recognize coaxial hole chains"},
    {14654, "Click here to set default hole feature recognition options"},
    {1297, "Check this to recognize Compound hole feature\nlocally from selected faces of part"},
    {1298, "Check this to recognize Generic hole feature\nlocally from selected faces of part"},
    {1299, "Check this to recognize Pocket feature\nlocally from selected faces of part"},
    {1300, "Check this to include filleted pocket feature\nfor local recognition"},
    {14705, "Allow local Generic Milling Recognition."},
    {1301, "Allow recognition of feature(s) from selected faces only"},
    {1302, "Allow recognition of feature(s) from selected faces and\nfaces selected using Smart face pick meathod"},
    {1303, "Allow recognition of feature(s) from selected faces and\ntheir neighbouring faces of part "},
    {14726, ""},
    {14725, ""},
    {1304, "Start local recognition"},
    {1305, "Exit from local recognition"},
    {1237, "Set here the cutoff diameter for holes\nHoles with diameter greater than the\ncutoff diameter then it will be given as\nid elements\nID elements with diameter less than\nthe cutoff diameter will be returned\nas hole feature"},
    {1238, "Set here the minimum angle for lock seat feature"},
    {1239, "Set here the maximum angle for lock seat feature"},
    {1240, "Enables check on maximum angle of Vee groove\nVee Groove will not be recognized if its\nangle is more than the value you have set "},
    {1242, "Enables check on maximum base width\nof OD of a Face groove with the given value\nGroove will not be recognized if its base-width\nis more than the value you have set"},
    {1243, "Enables check on maximum base width\nof ID of a groove with the given value\nGroove will not be recognized if its base-width\nis more than the value you have set"},
    {1244, "Enables check on maximum base width\nof OD of a groove with the given value\nGroove will not be recognized if its base-width\nis more than the value you have set"},
    {1245, "Set here the file path containing turn profiles definitions "},
    {1246, "Click here to browse for QV turn profile defination file"},
    {1247, "Click here to save values you have set"},
    {1248, "Click here to discard values you have set"},
    {1196, "Recognize open slot feature with islands"},
    {1198, "Recognize stepped pocket feature as island feature "},
    {1197, "Recognize corner protusion in slot feature"},
    {1199, "Recognize Base-Body feature"},
    {1200, "Allow generic protrusion(islands) in recognition"},
    {1205, "Allow corner islands in pocket feature recognition"},
    {1201, "Allow islands addition in an open slot recursively"},
    {1206, "Allow corner islands in slot feature recognition"},
    {1202, "Allow non uniform drafted pockets"},
    {1207, "Allow MillTurn flats in recognition"},
    {1204, "Allow isolated corner protrusion in recognition"},
    {1249, "Recognize Mc Corner through pocket"},
    {1208, "Create profile for open cliff slot feature"},
    {1209, "Ignore other direction features\nUse this along with the Setup Direction Clues"},
    {1211, "Use setup provided only as a filter"},
    {1210, "Allow filtering of pockets which do not have proper profile sheet information"},
    {1212, "Select face on model and click on this list\nto use this face as setup clue face"},
    {1213, "Select different faces on model and click on this list\nto use these all faces as setup direction clues"},
    {1214, "Click here to set default pocket feature recognition options"},
    {1215, "Recognize Vee grooves"},
    {1216, "Recognize Radious grooves"},
    {1217, "Recognize Dove tail grooves"},
    {1218, "Recognize Contour grooves"},
    {1219, "Recognize Generic grooves"},
    {1220, "Recognize Uniform groove cluster"},
    {1221, "Recognize Lock seats"},
    {1222, "Recognize Spherical seats"},
    {1223, "Recognize Face feature"},
    {1224, "Recognize Mill Turn Flats"},
    {1225, "Recognize grooves with multiple children"},
    {1226, "Recognize user defined compound\nhole in turn ID"},
    {1227, "Allow grouping of turn features in blocks"},
    {1228, "Allow suppression of fillet/chamfer feature"},
    {1229, "Allow suppression of 45 degree chamfers\nFor enabling first enable suppression\nof fillet/chamfer feature"},
    {1230, "Allow joining of disconnected\nID profile segments"},
    {1231, "Enables check on maximum base width\nof a groove with the given value\nGroove will not be recognized if its base-width is\nmore than the value you have set"},
    {1232, "It can be used to resolve ambiguity in the case\nwhere a groove has large chamfer/s inside it\nIf the ratio exceeds the set limit\nthen such a groove will not be formed"},
    {1233, "Set here the concave angle for groove signatures\nThe concave angle that must be conidered for\nconvex end vertices of the groove signatures "},
    {1234, "Enables check on lead angle of a groove\nwith the given value\nGroove will not be recognized if its lead Angle is\nmore than the value you have set"},
    {1235, "Click here to set more turn controls"},
    {1236, "Click here to set default turn feature recognition options"},
    {1274, "Recognize End Cut milling features"},
    {1275, "Recognize End Slot milling features"},
    {1276, "Recognize locking features in milling features"},
    {1280, "Select a face on part and click on\nthis list to set extrude direction"},
    {1277, "Click here to set default structural feature recognition options"},
    {1264, "Set here the tolerance to be used in\nrecognition of the sweep feature"},
    {1265, "Set here the volume type for the sweep feature\nCut or Boss sweep feature"},
    {1266, "Click here to set default sweep feature recognition options"},
    {1270, "Recognize linear patterns"},
    {1271, "Recognize rectangular patterns"},
    {1272, "Recognize circular patterns"},
    {1273, "Click here to set default pattern recognition options"},
    {1268, "Relaxes the surroundings of the feature\ntemplate while recognizing features"},
    {1267, "Relaxes the geometry of the feature template while recognizing features"},
    {1318, "Allow Ignore Inner Loop Pockets during User Defined Feature Recognition"},
    {1319, "Recognize only same size and same shape features by UDF Recognition"},
    {1320, "Allow Computation of Orientation of User Defined Features"},
    {14729, "Recognize similar features and mark those which are same sized."},
    {1269, "Click here to set default User Defined Feature\nrecognition options"},
    {1306, "Recognize boss sweep feature"},
    {1307, "Recognize cut sweep feature"},
    {1308, "Add shell faces of sweep feature\nTo add shell faces click on this list\nand click on the face of the part"},
    {1309, "Add end face of sweep feature\nTo add end face click on this list\nand then click on the end face on part"},
    {1310, "Check this to allow chainingof the\nshell faces of sweep feature"},
    {1311, "Start Interactive sweep recognition"},
    {1312, "Exit from Interactive sweep recogntion"},
};

// The About box's background picture: a soft blue gradient, lighter towards the bottom.
AfxIconResource CYMAboutPicture() {
    AfxIconResource picture;
    picture.width = 96;
    picture.height = 64;
    picture.pixels.reserve(static_cast<std::size_t>(picture.width * picture.height));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t shade = static_cast<std::uint32_t>(160 + (y * 80) / picture.height);
            picture.pixels.push_back(0xFF000000u | (shade << 16) | (shade << 8) | 0xFFu);
        }
    return picture;
}

}  // namespace

void CYMRegisterDialogResources(HINSTANCE module) {
    AfxRegisterBitmap(module, 247, CYMAboutPicture());
    {
        // The feature options dialog: the sheet is laid over the frame 1321, the buttons below it.
        AfxDialogTemplate t;
        t.caption = "Feature Options";
        t.cx = 283;
        t.cy = 378;
        t.fontName = "MS Sans Serif";
        t.fontSize = 8;
        t.controls = {{AFX_CTRL_GROUPBOX, 1321, "", 0, 0, 283, 345, 0},
                      {AFX_CTRL_PUSHBUTTON, 1322, "&Reset All", 7, 354, 60, 16, 0},
                      {AFX_CTRL_DEFPUSHBUTTON, 1, "&OK", 160, 354, 55, 16, 0},
                      {AFX_CTRL_PUSHBUTTON, 2, "&Cancel", 221, 354, 55, 16, 0}};
        AfxRegisterDialog(module, 249, t);
    }
    for (const CYMStringEntry& entry : kYMDialogStrings) AfxRegisterString(module, entry.id, entry.text);
    {
        CYMTemplateBuilder b("Corvane Options", 253, 284, "MS Sans Serif");
        b.Group("Recognize");
        b.Check(1215, "Fillets");
        b.Check(1216, "Chamfers");
        b.Check(1288, "Overhangs And Multilevel Through Pocket");
        b.Check(1225, "Edge Features");
        b.Check(1218, "C-Axis Features ");
        b.Check(1323, "Generic Milling Feature");
        b.Check(1350, "Perimeter Feature");
        b.Group("Allow");
        b.Check(1289, "Fast Recognition");
        b.Check(1290, "Feature Axis Correction");
        b.Check(1320, "Milling Interpretation Correction");
        b.Check(1217, "Merge Intersecting Pocket/Slot Features");
        b.Check(1291, "Simplified Geometry");
        b.Check(1262, "Checking Of Child/Parent Feature In Islands");
        b.Check(14727, "Extend Slot Feature Profile");
        b.Group("Other Options");
        b.Check(1287, "Use Wall-Chain Information For Milling and Hole Feature");
        b.Labelled(AFX_CTRL_EDIT, 1292, "Isolated Fillet Angle", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1293, "Number Of Firing Points", 0, -1);
        b.Labelled(AFX_CTRL_COMBOBOX, 1327, "Edge-Edge Map type", CBS_DROPDOWN);
        b.Check(14732, "Group Features In Setup Direction");
        b.Group("Body Orientation Options");
        b.Check(1307, "Body Sense");
        b.Labelled(AFX_CTRL_LISTBOX, 1308, "Surface Orientation", 0, -1, 24);
        b.Button(1294, "&Default");
        AfxRegisterDialog(module, 235, b.Finish());
    }
    {
        CYMTemplateBuilder b("Hole Feature Options", 253, 274, "MS Sans Serif");
        b.Group("Recognize", 1231);
        b.Check(1233, "Spherical Hole");
        b.Check(1234, "Partial Hole");
        b.Check(1238, "Hole With Protrusion");
        b.Check(1239, "Partial Hole With Interaction");
        b.Check(1241, "Coaxial Hole Chains Across Layers");
        b.Check(1331, "Inaccessible Holes As Grooves");
        b.Check(1236, "Boss");
        b.Check(1237, "Partial Boss");
        b.Check(1235, "User Defined Compound Hole");
        b.Check(1240, "Mixed Type Hole");
        b.Check(1223, "Void Region ");
        b.Group("Combine", 1242);
        b.Check(1243, "Matching Coaxial Holes");
        b.Check(1244, "Split Holes");
        b.Check(1245, "Disconnected Holes");
        b.Group("Allow", 1246);
        b.Check(1247, "Vertex Propagation");
        b.Check(1248, "Split Inaccessible Hole Chain");
        b.Check(1228, "Correct Hole Chain Axis");
        b.Check(1254, "Associate Fillet Information");
        b.Group("Tolerances and Factors", 1249);
        b.Labelled(AFX_CTRL_EDIT, 1097, "Hole Position Tolerance", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1096, "Angle Tolerance", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1169, "Hole Upper Limit Diameter", 0, 1168);
        b.Labelled(AFX_CTRL_EDIT, 1250, "Tolerance Factor", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1251, "Minimum Wrap Angle", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1252, "Number Of Obstruction Check Samples ", 0, -1);
        b.Button(1253, "&Default");
        AfxRegisterDialog(module, 174, b.Finish());
    }
    {
        CYMTemplateBuilder b("Pocket Feature Options", 267, 301, "MS Sans Serif");
        b.Group("Recognize", 1255);
        b.Check(1182, "Open Slots With Islands");
        b.Check(1256, "Stepped Pocket As Island");
        b.Check(1259, "Corner Protrusion");
        b.Check(1270, "Base Body");
        b.Group("Allow", 1257);
        b.Check(1183, "Generic Protrusions");
        b.Check(1165, "Corner Islands in Pockets");
        b.Check(1258, "Recursive Islands");
        b.Check(1166, "Corner Islands in Slots");
        b.Check(1260, "Non Uniform Draft Angle");
        b.Check(1261, "Mill Turn Flats");
        b.Check(1271, "Isolated Corner Protrusions");
        b.Check(1286, "McCorner Through Pocket");
        b.Check(1346, "Recognize Through Slot");
        b.Check(1352, "Profile Merging");
        b.Check(1355, "Recognize TEE Groove");
        b.Check(1354, "Obstructed Feature");
        b.Check(1359, "Partial Visible Feature");
        b.Group("Other Options");
        b.Check(1263, "Create Open Cliff Slot Profile");
        b.Check(1264, "Ignore Other Clue Directions");
        b.Check(1190, "Use Setup As &Filter");
        b.Check(1269, "Filter Pocket Without Profile");
        b.Group("Setup Direction Clues");
        b.Labelled(AFX_CTRL_LISTBOX, 1176, "Setup Clue Face", 0, -1, 24);
        b.Labelled(AFX_CTRL_LISTBOX, 1178, "Preferred Directions", 0, -1, 24);
        b.Button(1268, "&Default");
        AfxRegisterDialog(module, 200, b.Finish());
    }
    {
        CYMTemplateBuilder b("Turn Feature Options", 253, 290, "MS Sans Serif");
        b.Group("Recognize");
        b.Check(1186, "Vee Grooves");
        b.Check(1191, "Radius Grooves");
        b.Check(1196, "DoveTail Grooves");
        b.Check(1188, "Contour Grooves");
        b.Check(1187, "Generic Grooves");
        b.Check(1147, "Uniform Groove Cluster");
        b.Check(1344, "Ordered Groove Profile");
        b.Check(1189, "Lock Seats");
        b.Check(1197, "Spherical Seats");
        b.Check(1272, "Face Feature");
        b.Check(1198, "Mill Turn Flats");
        b.Check(1145, "Grooves With Multiple Children");
        b.Check(1273, "User Defined Compound Hole In Turn ID");
        b.Group("Allow");
        b.Check(1181, "Group Turn Features In Block");
        b.Check(1179, "Suppress Fillets And Chamfers");
        b.Check(1146, "Suprress Only 45-Degree Chamfers", WS_DISABLED);
        b.Check(1193, "Join Disconnected ID Profile Segments");
        b.Group("Values");
        b.Labelled(AFX_CTRL_EDIT, 1184, "Max Groove Base Width", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1149, "Chamfer To Groove Depth Ratio", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1157, "Concave &angle for  groove signature", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1185, "Groove Lead Angle", 0, -1);
        b.Button(1275, "&Advanced...");
        b.Button(1276, "&Default");
        AfxRegisterDialog(module, 227, b.Finish());
    }
    {
        CYMTemplateBuilder b("Structural Feature Options", 253, 270, "MS Sans Serif");
        b.Group("Recognize");
        b.Check(1219, "End Cut ");
        b.Check(1221, "End Slots");
        b.Check(1220, "Locking Features");
        b.Group("Set Extrude Direction");
        b.Labelled(AFX_CTRL_LISTBOX, 1306, "Extrude Direction", 0, -1, 24);
        b.Button(1305, "&Default");
        AfxRegisterDialog(module, 236, b.Finish());
    }
    {
        CYMTemplateBuilder b("Sweep Feature Options", 253, 270, "MS Sans Serif");
        b.Group("Tolerances");
        b.Labelled(AFX_CTRL_EDIT, 1295, "Sweep Tolerance", 0, -1);
        b.Labelled(AFX_CTRL_COMBOBOX, 1296, "Sweep Volume Type", 0);
        b.Button(1297, "&Default");
        AfxRegisterDialog(module, 241, b.Finish());
    }
    {
        CYMTemplateBuilder b("Pattern Recognition Options", 253, 270, "MS Sans Serif");
        b.Group("Recognize");
        b.Check(1301, "Linear Pattern");
        b.Check(1302, "Recatangular Pattern");
        b.Check(1303, "Circular Pattern");
        b.Button(1304, "&Default");
        AfxRegisterDialog(module, 243, b.Finish());
    }
    {
        CYMTemplateBuilder b("User Defined Feature Options", 253, 270, "Microsoft Sans Serif");
        b.Group("Allow");
        b.Check(1298, "Relax Surrounding Geometry");
        b.Check(1206, "Relax Geometry");
        b.Check(1324, "Ignore Inner Loop Pockets");
        b.Check(1325, "Recognize Same Size Features");
        b.Check(1326, "Compute Feature Orientation");
        b.Check(1347, "Mark Same Sized Similar Features");
        b.Button(1300, "&Default");
        AfxRegisterDialog(module, 242, b.Finish());
    }
    {
        CYMTemplateBuilder b("Debug Options", 176, 147, "MS Sans Serif");
        b.Check(1119, "Use McPocket");
        b.Check(1123, "Enable Fast Recognition");
        b.Check(1192, "Overhangs And Multi-Level Thru Pocket");
        b.Check(1194, "McCornerThrough Pocket");
        b.Check(1224, "Stepped Pocket As Island");
        b.Check(1226, "Perform Axis Correction");
        b.Check(1227, "Island Protrusion");
        b.DefaultButton(1, "OK");
        b.Button(2, "Cancel");
        AfxRegisterDialog(module, 211, b.Finish());
    }
    {
        CYMTemplateBuilder b("", 236, 150, "MS Sans Serif");
        b.Group("Advanced Turn Options");
        b.Labelled(AFX_CTRL_EDIT, 1277, "Maximum Diameter For Hole Feature", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1278, "Minimum Lock Seat Angle", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1279, "Maximum Lock Seat Angle", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1280, "Maximum Vee Groove Angle", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1281, "Maximum Face Groove Base Width", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1282, "Maximum Base Width Of ID Of A Groove ", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1283, "Maximum Base Width Of OD Of A Groove ", 0, -1);
        b.Labelled(AFX_CTRL_EDIT, 1284, "QV Turn Profile Defination", 0, -1);
        b.Button(1285, "...");
        b.DefaultButton(1, "OK");
        b.Button(2, "Cancel");
        AfxRegisterDialog(module, 240, b.Finish());
    }
    {
        CYMTemplateBuilder b("Local Recognition Options", 150, 226, "MS Sans Serif");
        b.Group("Feature Type");
        b.Check(1112, "Recognize Compound Holes");
        b.Check(1113, "Recognize Generic Holes");
        b.Check(1114, "Recognize Pockets");
        b.Check(1118, "Include Filleted Pockets");
        b.Check(1329, "Recognize Generic Milling");
        b.Group("Selection Type");
        b.Radio(1115, "Face Pick", WS_GROUP);
        b.Radio(1116, "Smart Face Pick");
        b.Radio(1117, "Include Neighbours");
        b.Radio(1120, "Single Level Recognition");
        b.Radio(1119, "Multi Level Recognition");
        b.DefaultButton(1, "OK");
        b.Button(2, "Cancel");
        AfxRegisterDialog(module, 205, b.Finish());
    }
    {
        CYMTemplateBuilder b("Region Selection", 340, 121, "MS Sans Serif");
        b.Group("Recognized Regions");
        b.Area(AFX_CTRL_CUSTOM, -1, 120, 70);
        b.Group("Region Type");
        b.Radio(1150, "Mill Type", WS_GROUP);
        b.Radio(1151, "Turn Type");
        b.Radio(1152, "Mill-Turn Type");
        b.Radio(1163, "Turn and C Axis Mill Type");
        b.Radio(1164, "Turn and C Axis/Y Axis Mill Type");
        b.Button(1153, "Set");
        b.Group("Selected Regions");
        b.Button(1143, ">>");
        b.Button(1144, "<<");
        b.Area(AFX_CTRL_LISTBOX, 1142, 100, 50);
        b.DefaultButton(1, "OK");
        b.Button(2, "Cancel");
        AfxRegisterDialog(module, 226, b.Finish());
    }
    {
        CYMTemplateBuilder b("Interactive sweep recognition", 142, 162, "MS Sans Serif");
        b.Group("Sweep Feature Type");
        b.Radio(1158, "&Boss sweep", WS_GROUP);
        b.Radio(1159, "&Cut sweep");
        b.Group("Shell Faces");
        b.Area(AFX_CTRL_LISTBOX, 1160, 120, 30);
        b.Group("End Face");
        b.Area(AFX_CTRL_LISTBOX, 1161, 120, 14);
        b.Check(1162, "&Chain faces for sweep feature", WS_GROUP);
        b.DefaultButton(1, "OK");
        b.Button(2, "Cancel");
        AfxRegisterDialog(module, 228, b.Finish());
    }
    {
        CYMTemplateBuilder b("Direction Controls", 131, 130, "MS Sans Serif");
        b.Group("Setup Clue Face");
        b.Area(AFX_CTRL_LISTBOX, 1176, 110, 14);
        b.Check(1190, "Use setup as &filter");
        b.Group("Preferred Directions");
        b.Area(AFX_CTRL_LISTBOX, 1178, 110, 30);
        b.Check(1130, "Ignore All Other Directions");
        b.DefaultButton(1, "OK");
        b.Button(2, "Cancel");
        AfxRegisterDialog(module, 221, b.Finish());
    }
    {
        // The About box: the text at the top left, the buttons at the bottom right, and the
        // middle of the dialog left to the background picture, which is drawn centred.
        AfxDialogTemplate t;
        t.cx = 279;
        t.cy = 159;
        t.fontName = "MS Sans Serif";
        t.fontSize = 8;
        t.controls = {{AFX_CTRL_STATIC, 1319, "", 8, 4, 198, 54, 0},
                      {AFX_CTRL_PUSHBUTTON, 1174, "Corvane", 166, 138, 50, 14, 0},
                      {AFX_CTRL_DEFPUSHBUTTON, 1, "OK", 222, 138, 50, 14, 0}};
        AfxRegisterDialog(module, 162, t);
    }
}
