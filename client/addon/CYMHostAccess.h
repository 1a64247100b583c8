// The add-on's ways to the host and to the active part's recognition state, for the dialogs and
// presenters: the add-on's application object and its active part document, unless a host or an
// access of their own was set (programs and tests that drive the dialogs without the application).
#pragma once

class CMfgRecognitionOptions;
class CMfgFeatureContainer;
class IKIVUApp;
class CYMChainAxisCache;
class IKIVUPARAInterface;
class CYMDoc;

// What the dialogs and presenters use of the active part document.
struct CYMActivePart {
    CMfgRecognitionOptions* options = nullptr;  // the options record of its recognition module
    int* genericMilling = nullptr;              // the module's generic-milling flag
    CMfgFeatureContainer* container = nullptr;  // the feature container of its manager, if any
    CYMChainAxisCache* chainAxes = nullptr;     // the module's chain-axis cache
    IKIVUPARAInterface* session = nullptr;       // the part's kernel session object, if known
    struct _TREEITEM* partItem = nullptr;        // the part's item in the model tree
    CYMDoc* document = nullptr;                  // the part document itself (its display state)
};
// Fills the record for the active part document; false when there is none.
typedef bool (*CYMActivePartAccess)(CYMActivePart& part);

// Fills the record from the application object's active part document: its module's options,
// flag, container and chain-axis cache, the part's kernel session object and its tree item.
bool CYMFillActivePartOfApplication(CYMActivePart& part);

// Null goes back to the application object's host.
void CYMSetHostApp(IKIVUApp* host);
// The host application the add-on was given at start; null before.
IKIVUApp* CYMGetHostApp();
// Null goes back to the application object's active part document.
void CYMSetActivePartAccess(CYMActivePartAccess access);
// Fills the record for the active part document; false when there is none.
bool CYMGetActivePart(CYMActivePart& part);
// The recognition options of the active part document; null without one.
CMfgRecognitionOptions* CYMGetActiveOptions();
// The active part's recognition-module flag of generic milling; null without one.
int* CYMGetActiveGenericMillingFlag();
