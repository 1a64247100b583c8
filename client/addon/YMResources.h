// The add-on's resources: numbers of its menus, tool bar, dialog templates, strings and tree icons,
// and the call that registers them under the add-on's module handle.
#pragma once

#include "afx/afxwin.h"

namespace ym {

constexpr UINT IDR_MAINMENU = 14610;
constexpr UINT IDR_CHILDMENU = 210;
constexpr UINT IDR_TOOLBAR = 176;
constexpr UINT IDD_ABORT = 229;
constexpr UINT IDD_MODULE_SELECTION = 166;
constexpr UINT IDD_MODULE_SELECTION_TURN = 250;
constexpr UINT IDD_FEATURE_OPTIONS = 249;

// Commands of the application object.
constexpr UINT ID_APP_ABOUT = 14640;
constexpr UINT ID_HELP_TOPICS = 14618;
constexpr UINT ID_USER_GUIDE = 14692;

// Commands of the part document.
constexpr UINT ID_RECOGNIZE_AUTOMATIC = 14637;
constexpr UINT ID_RECOGNIZE_AUTOMATIC_BAR = 14621;
constexpr UINT ID_AUTOMATIC_SELECTIVE = 14639;
constexpr UINT ID_AUTOMATIC_SELECTIVE_2 = 14634;
constexpr UINT ID_LOCAL_ALL = 14644;
constexpr UINT ID_LOCAL_ALL_BAR = 14646;
constexpr UINT ID_LOCAL_SELECTIVE = 14642;
constexpr UINT ID_LOCAL_SELECTIVE_2 = 14647;
constexpr UINT ID_LOCAL_GENERIC_HOLES = 14648;
constexpr UINT ID_LOCAL_GENERIC_HOLES_VIEW = 14652;
constexpr UINT ID_LOCAL_COMPOUND_HOLES = 14649;
constexpr UINT ID_LOCAL_COMPOUND_HOLES_VIEW = 14653;
constexpr UINT ID_LOCAL_POCKETS = 14651;
constexpr UINT ID_LOCAL_FILLETED_POCKETS = 14650;
constexpr UINT ID_LOCAL_FILLETED_POCKETS_VIEW = 14654;
constexpr UINT ID_LOCAL_GENERIC_MILLING = 14708;
constexpr UINT ID_LOCAL_GENERIC_MILLING_VIEW = 14706;
constexpr UINT ID_MAKE_REGIONS = 14671;
constexpr UINT ID_RECOGNIZE_TURNS = 14672;
constexpr UINT ID_POCKET_OPTIONS = 14655;
constexpr UINT ID_MILLTURN_AUTOMATIC = 14689;
constexpr UINT ID_MILLTURN_SELECTIVE = 14715;
constexpr UINT ID_SIMILAR_FEATURES = 14695;
constexpr UINT ID_SIMILAR_FEATURES_LOCAL = 14731;
constexpr UINT ID_INTERACTIVE_SWEEP = 14687;
constexpr UINT ID_FEATURE_OPTIONS = 14701;
constexpr UINT ID_GENERATE_INTERACTIONS = 14668;
constexpr UINT ID_RESET_TREE_VIEW = 14628;
constexpr UINT ID_DELETE_FEATURE = 14670;
constexpr UINT ID_ZOOM_TO_FEATURE = 14728;
constexpr UINT ID_REVERSE_FEATURE = 14665;
constexpr UINT ID_GROUP_STEPPED_GROOVES = 14683;

// The host's command that closes the active document; the add-on answers its state while a
// recognition run is inside the library.
constexpr UINT ID_FILE_CLOSE = 0xE102;

// Registers every resource of the add-on under the module handle.
void RegisterAddOnResources(HINSTANCE module);

} // namespace ym
