#include "addon/YMResources.h"

#include <vector>

#include "addon/CYMDialogResources.h"

namespace ym {

namespace {

std::vector<AfxMenuTemplateLine> YMHelpPopup() {
    return {{AFX_MENU_POPUP, 0, "&Help"},
            {AFX_MENU_ITEM, ID_HELP_TOPICS, "Help &Topics"},
            {AFX_MENU_ITEM, ID_USER_GUIDE, "Corvane User Guide"},
            {AFX_MENU_ITEM, ID_APP_ABOUT, "&About Corvane"},
            {AFX_MENU_END, 0, ""}};
}

std::vector<AfxMenuTemplateLine> YMChildMenu() {
    std::vector<AfxMenuTemplateLine> lines = {
        {AFX_MENU_POPUP, 0, "&Recognize Features"},
        {AFX_MENU_POPUP, 0, "&Milling Features"},
        {AFX_MENU_ITEM, ID_RECOGNIZE_AUTOMATIC, "&Automatic All"},
        {AFX_MENU_ITEM, ID_AUTOMATIC_SELECTIVE, "Automatic &Selective"},
        {AFX_MENU_SEPARATOR, 0, ""},
        {AFX_MENU_ITEM, ID_LOCAL_ALL, "&Local All"},
        {AFX_MENU_ITEM, ID_LOCAL_SELECTIVE, "Lo&cal Selective"},
        {AFX_MENU_SEPARATOR, 0, ""},
        {AFX_MENU_POPUP, 0, "&Interactive Recognition"},
        {AFX_MENU_ITEM, ID_INTERACTIVE_SWEEP, "&Sweep Feature"},
        {AFX_MENU_POPUP, 0, "&Pocket Feature"},
        {AFX_MENU_ITEM, 14680, "From &Shell Faces"},
        {AFX_MENU_ITEM, 14682, "From Shell Faces and &Edges"},
        {AFX_MENU_END, 0, ""},
        {AFX_MENU_END, 0, ""},
        {AFX_MENU_ITEM, ID_SIMILAR_FEATURES, "Recognize Similar Features"},
        {AFX_MENU_END, 0, ""},
        {AFX_MENU_POPUP, 0, "Mill&Turn Features"},
        {AFX_MENU_ITEM, ID_MILLTURN_AUTOMATIC, "&Automatic All"},
        {AFX_MENU_ITEM, ID_MILLTURN_SELECTIVE, "Automatic &Selective"},
        {AFX_MENU_SEPARATOR, 0, ""},
        {AFX_MENU_ITEM, ID_MAKE_REGIONS, "Make &Regions"},
        {AFX_MENU_ITEM, ID_RECOGNIZE_TURNS, "&Turn Features"},
        {AFX_MENU_END, 0, ""},
        {AFX_MENU_END, 0, ""},
        {AFX_MENU_POPUP, 0, "Recognition &Options"},
        {AFX_MENU_ITEM, ID_FEATURE_OPTIONS, "&Feature Options"},
        {AFX_MENU_END, 0, ""},
    };
    for (const AfxMenuTemplateLine& line : YMHelpPopup())
        lines.push_back(line);
    return lines;
}

struct YMPrompt {
    UINT id;
    const char* text;
};

const YMPrompt kYMPrompts[] = {
    {ID_APP_ABOUT, "About Corvane\nAbout Corvane"},
    {ID_HELP_TOPICS, "Help on Yarlo\nHelp"},
    {ID_RECOGNIZE_AUTOMATIC, "Recognise Automatically\nRecognise All features Automatically"},
    {ID_RECOGNIZE_AUTOMATIC_BAR, "Recognize Features Automatically\n Recognize Features Automatically"},
    {ID_AUTOMATIC_SELECTIVE, "Recognise selectively\nRecognise the features selectively"},
    {ID_AUTOMATIC_SELECTIVE_2, "Recognises features as  selected\nRecognize Selective"},
    {ID_LOCAL_ALL, "Recognize Locally \n Recognize Locally"},
    {ID_LOCAL_ALL_BAR, "Recognize Features Locally\nRecognize Features Locally"},
    {ID_LOCAL_SELECTIVE, "Recognoize Selective\nRecognizeSelective"},
    {ID_LOCAL_GENERIC_HOLES, "Recognize GenericHoles Locally\nRecognize GenericHoles Locally"},
    {ID_LOCAL_COMPOUND_HOLES, "Recognize Compound Holes Locally\nRecognize Compound Holes Locally"},
    {ID_LOCAL_FILLETED_POCKETS, "Recognize Pockets Locally\nRecognize Pockets Locally"},
    {ID_LOCAL_GENERIC_MILLING, "Recognize Generic Milling Locally \n Recognize Generic Milling Locally"},
    {ID_MAKE_REGIONS, "Recognize Regions\nRecognize Regions"},
    {ID_RECOGNIZE_TURNS, "Recognize Turn Features \n Recognize Turn Features"},
    {ID_POCKET_OPTIONS, "Pocket Options\n Pocket Options"},
    {ID_MILLTURN_AUTOMATIC,
     "Recognizes regions automatically and performs feature recognition\nAuto MillTurn Recognition"},
    {ID_GENERATE_INTERACTIONS, "Find Interactions\n Find Interactions"},
    {ID_RESET_TREE_VIEW, "Reset Tree View\n Reset "},
    {ID_DELETE_FEATURE, "Delete Feature"},
    {ID_ZOOM_TO_FEATURE, "Zoom To Feature"},
    // Tips of the feature options dialog's buttons.
    {1314, "Click on OK to set feature options."},
    {1315, "Click on Cancel to discard changes made."},
    {1316, "Click on Reset All to set all default feature options."},
    // Tips of the selection dialogs.
    {1295, "Click Ok to start recognition"},
    {1296, "Click Cancel to exit"},
    {1287, "Check this to recognize compound hole feature"},
    {1288, "Check this to recognize generic hole feature"},
    {1289, "Check this to recognize pocket feature"},
    {1290, "Check this to recognize filleted pocket\nFor this above selection must be enabled"},
    {1291, "Check this to recognize pattern of\nsingle recognized feature"},
    {1292, "Check this to recognize fillet feature"},
    {1293, "Check this to recognize chamfer feature"},
    {1294, "Check this to recognize edge feature"},
    {14707, "Allow generic milling recognition from automatic selective"},
    {1281, "Click here to recognize McVolume feature"},
    {1282, "Click here to recognize McVolume Slab feature"},
    {1284, "Enter here path to the blank part file"},
    {1283, "Click here for selecting blank part file"},
};

AfxDialogTemplate YMAbortTemplate() {
    AfxDialogTemplate t;
    t.caption = "Abort Dialog";
    t.cx = 142;
    t.cy = 68;
    t.controls = {{AFX_CTRL_PUSHBUTTON, IDCANCEL, "Cancel", 40, 38, 50, 14},
                  {AFX_CTRL_STATIC, -1, "Feature Recognition in Progress", 20, 14, 108, 8},
                  {AFX_CTRL_STATIC, -1, "Press Cancel to Discontinue", 24, 25, 90, 8}};
    return t;
}

AfxDialogTemplate YMSelectionTemplate() {
    AfxDialogTemplate t;
    t.caption = "Corvane Recognition Options";
    t.cx = 226;
    t.cy = 184;
    t.controls = {
        {AFX_CTRL_DEFPUSHBUTTON, IDOK, "OK", 112, 163, 50, 14},
        {AFX_CTRL_PUSHBUTTON, IDCANCEL, "Cancel", 169, 163, 50, 14},
        {AFX_CTRL_GROUPBOX, -1, "Feature Type", 7, 7, 212, 96},
        {AFX_CTRL_CHECKBOX, 1091, "Recognize Compound Holes", 14, 18, 100, 10},
        {AFX_CTRL_CHECKBOX, 1089, "Recognize Generic Holes", 14, 31, 100, 10},
        {AFX_CTRL_CHECKBOX, 1090, "Recognize Pockets", 14, 44, 100, 10},
        {AFX_CTRL_CHECKBOX, 1116, "Include Filleted Pockets", 24, 57, 92, 10},
        {AFX_CTRL_CHECKBOX, 1349, "Recognize Perimeter Feature", 14, 70, 100, 10},
        {AFX_CTRL_CHECKBOX, 1199, "Recognize Patterns", 118, 18, 96, 10},
        {AFX_CTRL_CHECKBOX, 1309, "Recognize Fillets", 118, 31, 96, 10},
        {AFX_CTRL_CHECKBOX, 1310, "Recognize Chamfers", 118, 44, 96, 10},
        {AFX_CTRL_CHECKBOX, 1311, "Recognize Edge Feature", 118, 57, 96, 10},
        {AFX_CTRL_CHECKBOX, 1330, "Recognize Generic Milling", 118, 70, 96, 10},
        {AFX_CTRL_GROUPBOX, 1213, "McVolume", 7, 106, 212, 52},
        {AFX_CTRL_CHECKBOX, 1209, "Recognize McVolume Features", 14, 117, 110, 10},
        {AFX_CTRL_CHECKBOX, 1210, "Recognize McVolume Slab Features", 14, 129, 130, 10},
        {AFX_CTRL_EDIT, 1211, "", 14, 141, 140, 12, WS_DISABLED},
        {AFX_CTRL_PUSHBUTTON, 1212, "Blank Browes", 160, 140, 52, 14, WS_DISABLED},
    };
    return t;
}

AfxDialogTemplate YMSelectionTurnTemplate() {
    AfxDialogTemplate t;
    t.caption = "Mill Turn Recognition Options";
    t.cx = 272;
    t.cy = 143;
    t.fontName = "MS Shell Dlg";
    t.controls = {
        {AFX_CTRL_DEFPUSHBUTTON, IDOK, "OK", 158, 122, 50, 14},
        {AFX_CTRL_PUSHBUTTON, IDCANCEL, "Cancel", 215, 122, 50, 14},
        {AFX_CTRL_GROUPBOX, -1, "Feature Type", 7, 7, 258, 108},
        {AFX_CTRL_CHECKBOX, 1335, "Recognize Compound Holes", 14, 20, 110, 10},
        {AFX_CTRL_CHECKBOX, 1334, "Recognize Generic Holes", 14, 34, 110, 10},
        {AFX_CTRL_CHECKBOX, 1333, "Recognize Pockets", 14, 48, 110, 10},
        {AFX_CTRL_CHECKBOX, 1343, "Include Filleted Pockets", 24, 62, 100, 10},
        {AFX_CTRL_CHECKBOX, 1331, "Recognize Generic Milling", 14, 76, 110, 10},
        {AFX_CTRL_CHECKBOX, 1332, "Recognize C Axis Feature", 140, 20, 110, 10},
        {AFX_CTRL_CHECKBOX, 1336, "Recognize Patterns", 140, 34, 110, 10},
        {AFX_CTRL_CHECKBOX, 1337, "Recognize Fillets", 140, 48, 110, 10},
        {AFX_CTRL_CHECKBOX, 1338, "Recognize Chamfers", 140, 62, 110, 10},
    };
    return t;
}

// The tree icons 1 to 20: small squares, each of its own colour, so that the kinds of node can be
// told apart.
AfxIconResource YMTreeIcon(int n) {
    AfxIconResource icon;
    icon.width = 16;
    icon.height = 16;
    const std::uint32_t r = static_cast<std::uint32_t>((n * 97) % 200 + 40);
    const std::uint32_t g = static_cast<std::uint32_t>((n * 57) % 200 + 40);
    const std::uint32_t b = static_cast<std::uint32_t>((n * 31) % 200 + 40);
    const std::uint32_t fill = 0xff000000u | (r << 16) | (g << 8) | b;
    icon.pixels.assign(256, 0u);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            icon.pixels[static_cast<std::size_t>(y * 16 + x)] = (x == 2 || x == 13 || y == 2 || y == 13) ? 0xff202020u : fill;
    return icon;
}

} // namespace

void RegisterAddOnResources(HINSTANCE module) {
    AfxRegisterMenu(module, IDR_MAINMENU, YMHelpPopup());
    AfxRegisterMenu(module, IDR_CHILDMENU, YMChildMenu());
    AfxRegisterToolBar(module, IDR_TOOLBAR,
                       AfxToolBarResource{18, 18,
                                          {14621, 14646, 0, 14649, 14648, 14650, 14708, 14689, 0, 14668, 0, 14628}});
    for (const YMPrompt& prompt : kYMPrompts)
        AfxRegisterString(module, prompt.id, prompt.text);
    AfxRegisterDialog(module, IDD_ABORT, YMAbortTemplate());
    AfxRegisterDialog(module, IDD_MODULE_SELECTION, YMSelectionTemplate());
    AfxRegisterDialog(module, IDD_MODULE_SELECTION_TURN, YMSelectionTurnTemplate());
    for (int n = 1; n <= 20; ++n)
        AfxRegisterIcon(module, static_cast<UINT>(n), YMTreeIcon(n));
    CYMRegisterDialogResources(module);
}

} // namespace ym
