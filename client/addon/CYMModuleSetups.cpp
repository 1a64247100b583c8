// The recognition module's set-up and region bookkeeping: the machining set-ups of the result tree
// with the features of each set-up, the faces no feature owns split into connected regions, the
// machining-volume branch in the blank part's tree and the blank part that a reset closes.
#include <algorithm>

#include "addon/CYMApp.h"
#include "addon/CYMCompHoleModule.h"
#include "addon/CYMDoc.h"
#include "addon/CYMModelDoc.h"
#include "addon/CYMModule.h"
#include "addon/YMQVModule.h"
#include "addon/YMResources.h"
#include "containers/AQVList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUDoc.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"
#include "interfaces/IKIVUView.h"
#include "profiles/QVRegion.h"

namespace {

const float kYMSetupsUnanalysedColour[4] = {0.36f, 0.25f, 0.2f, 1.0f};
const float kYMSetupsRegionGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};

IKIVUApp* YMSetupsHost() { return GetHostApp(); }

// The pointer refers to a control inside the document's tree view, so it must not be kept beyond
// the life of that view.
CTreeCtrl* YMSetupsTreeOf(IKIVUDoc* doc) {
    return doc && doc->GetTreeView() ? &doc->GetTreeView()->GetTreeCtrl() : nullptr;
}

// True while the host still has the document open.
bool YMSetupsHostHasDoc(IKIVUApp* host, IKIVUDoc* doc) {
    // The document pointer is compared but never dereferenced here, so a stale pointer to a closed
    // document can be passed in. Callers rely on this before they use m_pBlankDoc or m_pPartDoc.
    if (!host || !doc)
        return false;
    CPtrList documents;
    host->GetAllDocs(documents);
    return documents.Find(doc) != nullptr;
}

} // namespace

// Adds the faces of the shown features to the list without clearing it first. The result is the
// size of the whole list, including faces the caller had already put there.
int CYMModule::CollectFeatureFaces(AQVList<int>& faces) {
    for (CMfgFeature* feature : m_shown) {
        if (!feature)
            continue;
        const int type = feature->GetType();
        // Milling features of these four types can carry islands, whose faces are collected as
        // well as the feature's own; otherwise they would be missing from the result.
        if (type == 4 || type == 5 || type == 6 || type == 8) {
            if (auto* milling = dynamic_cast<CMfgMillingFeature*>(feature)) {
                CMfgPtrList islands;
                milling->GetIslands(islands);
                for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
                    auto* island = static_cast<CMfgFeature*>(islands.GetNext(pos));
                    if (!island)
                        continue;
                    AQVList<int> own;
                    island->GetFaces(own);
                    // The unique add keeps a face that is shared by several features or islands
                    // from being counted twice.
                    faces.AddAllUnique(own);
                }
            }
        }
        AQVList<int> own;
        feature->GetFaces(own);
        faces.AddAllUnique(own);
    }
    return faces.GetCount();
}

// Works in the tree and scene of the active document and returns null when either is absent.
// Without a parent the item goes to the root of the tree.
HTREEITEM CYMModule::AddUnanalysedFaces(HTREEITEM parent, const AQVList<int>& faces) {
    IKIVUApp* host = YMSetupsHost();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    CTreeCtrl* tree = YMSetupsTreeOf(host ? host->GetActiveDoc() : nullptr);
    if (!scene || !tree)
        return nullptr;
    IKIVUEnt* group = MakeGroup(20, kYMSetupsUnanalysedColour);
    HTREEITEM item = tree->InsertItem("Unanalysed Faces", 0, 0, parent ? parent : TVI_ROOT, TVI_LAST);
    // The group travels as the item's data and may be null; the item is made and the faces are
    // coloured all the same.
    tree->SetItemData(item, reinterpret_cast<DWORD_PTR>(group));
    for (int i = 0; i < faces.GetCount(); ++i) {
        // A face number that the scene does not know is skipped, so the group can hold fewer faces
        // than the list.
        if (IKIVUEnt* face = scene->FindEntity(faces[i])) {
            face->SetColor(kYMSetupsUnanalysedColour);
            if (group)
                group->AddMembers(1, &face);
        }
    }
    return item;
}

// Returns 0 without a part, scene, tree or parent item, and otherwise 1, even when the region list
// is empty.
int CYMModule::AddUnanalysedRegions(HTREEITEM parent, AQVList<QVRegion*>& regions) {
    IKIVUApp* host = YMSetupsHost();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    CTreeCtrl* tree = YMSetupsTreeOf(host ? host->GetActiveDoc() : nullptr);
    if (!GetActivePart() || !scene || !tree || !parent)
        return 0;
    for (int i = 0; i < regions.GetCount(); ++i) {
        if (!regions[i])
            continue;
        IKIVUEnt* group = MakeGroup(20, kYMSetupsRegionGreen);
        CString text;
        // The number is the place in the list, and a null entry uses one up: for a region, a null
        // and a region the nodes are "Region 1" and "Region 3".
        text.Format("Region %d", i + 1);
        HTREEITEM item = tree->InsertItem(text, 0, 0, parent, TVI_LAST);
        tree->SetItemData(item, reinterpret_cast<DWORD_PTR>(group));
        // Item and group point at each other: the item's data is the group and the group's second
        // data is the item.
        if (group)
            group->SetData2(item);
        const AQVList<int>& faces = regions[i]->GetFaceList();
        for (int j = 0; j < faces.GetCount(); ++j) {
            if (IKIVUEnt* face = scene->FindEntity(faces[j])) {
                // Just the highlight colour is set, so the face keeps the normal colour it had,
                // such as the one from AddUnanalysedFaces.
                face->SetHighlightColor(kYMSetupsRegionGreen);
                if (group)
                    group->AddMembers(1, &face);
            }
        }
    }
    return 1;
}

// Numbers the nodes by place in the set-up and returns how many features had a presenter. With
// three features and no presenter for the second, the nodes get 1 and 3 and the result is 2.
int CYMModule::AddSetupFeatures(const CMfgPtrList& features, HTREEITEM parent) {
    unsigned number = 0;
    int count = 0;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        ++number;
        YMQVModule* presenter = GetPresenter(feature);
        if (!presenter)
            continue;
        // Compound holes are listed without their relation headings inside a set-up.
        CYMSetupListingScope listing(dynamic_cast<CYMCompHoleModule*>(presenter));
        // The listing scope above lives to the end of this loop pass, so it has to be declared
        // before this call to cover it.
        presenter->AddFeatureNode(feature, parent, number);
        ++count;
    }
    return count;
}

// Deletes the groups behind the set-up branch, then the branch itself. The tree items must go
// last, because their item data is the way to the groups. If the active document's tree no longer
// holds the branch, just the handle is cleared.
void CYMModule::RemoveSetupNodes() {
    IKIVUApp* host = YMSetupsHost();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    CTreeCtrl* tree = YMSetupsTreeOf(host ? host->GetActiveDoc() : nullptr);
    if (tree && scene && m_hSetups && tree->ItemExists(m_hSetups)) {
        // The groups of the presenters' nodes under each set-up; the set-up groups are the module's.
        for (HTREEITEM setup = tree->GetChildItem(m_hSetups); setup; setup = tree->GetNextSiblingItem(setup))
            for (HTREEITEM node = tree->GetChildItem(setup); node; node = tree->GetNextSiblingItem(node)) {
                auto* group = reinterpret_cast<IKIVUEnt*>(tree->GetItemData(node));
                // The features group and groups listed in m_nodeGroups are spared here, since they
                // are not a presenter's to lose with its node.
                if (group && group != m_pFeaturesGroup &&
                    std::find(m_nodeGroups.begin(), m_nodeGroups.end(), group) == m_nodeGroups.end())
                    scene->DeleteEntity(group);
            }
        for (HTREEITEM setup = tree->GetChildItem(m_hSetups); setup; setup = tree->GetNextSiblingItem(setup)) {
            auto* group = reinterpret_cast<IKIVUEnt*>(tree->GetItemData(setup));
            auto it = std::find(m_nodeGroups.begin(), m_nodeGroups.end(), group);
            if (group && it != m_nodeGroups.end()) {
                // The entry leaves m_nodeGroups before the entity is deleted, so that the list
                // keeps no pointer to a deleted group.
                m_nodeGroups.erase(it);
                scene->DeleteEntity(group);
            }
        }
        tree->DeleteItem(m_hSetups);
    }
    m_hSetups = nullptr;
}

// Rebuilds the whole branch and returns the number of entries in the list, null ones included, or
// 0 without an active part. RemoveSetupNodes searches the active document's tree, so the tree
// passed in has to be that one for the old branch to go.
int CYMModule::AddMachiningSetups(AQVList<CMfgSetup*>& setups, CTreeCtrl& tree, IKIVUScene& scene) {
    (void)scene;
    CYMDoc* part = GetActivePart();
    if (!part)
        return 0;
    // One "Machining Setups" node: the one of an earlier build lists set-ups that are gone.
    RemoveSetupNodes();
    m_hSetups = tree.InsertItem("Machining Setups", 1, 1, part->GetTreeItem(), TVI_LAST);
    tree.SetItemData(m_hSetups, reinterpret_cast<DWORD_PTR>(m_pFeaturesGroup));
    for (int i = 0; i < setups.GetCount(); ++i) {
        IKIVUEnt* group = MakeGroup(11, nullptr);
        CString text;
        text.Format("Setup %d", i + 1);
        HTREEITEM item = tree.InsertItem(text, 0, 0, m_hSetups, TVI_LAST);
        tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(group));
        if (group)
            group->SetData2(item);
        // A null set-up keeps its numbered node but gets no children, so later set-ups still match
        // their place in the list.
        if (!setups[i])
            continue;
        CMfgPtrList features;
        setups[i]->GetFeatures(features);
        AddSetupFeatures(features, item);
    }
    return setups.GetCount();
}

// Adds nodes for the machining volumes (type 7) from the zero-based position first onwards, so a
// later run can append to the branch. Returns 0 without a blank part, scene or blank tree, else 1
// even if no volume was found.
int CYMModule::AddMcVolumeFeatures(int first) {
    CYMDoc* blank = GetBlankPart();
    IKIVUApp* host = YMSetupsHost();
    IKIVUScene* scene = host ? host->GetActiveScene() : nullptr;
    // The blank's document may have been closed by now, so its pointer is checked against the
    // host's list before its tree is asked for.
    CTreeCtrl* tree = YMSetupsTreeOf(YMSetupsHostHasDoc(host, m_pBlankDoc) ? m_pBlankDoc : nullptr);
    if (!blank || !scene || !tree)
        return 0;
    EnsureHeadingGroup(m_pMcVolumeGroup, *scene);
    if (EnsureHeadingItem(m_hMcVolume, *tree, "McVolume Features", blank->GetTreeItem(), m_pMcVolumeGroup)) {
        // Both parts are drawn as wires so that the volumes show inside the blank.
        if (YMSetupsHostHasDoc(host, m_pPartDoc) && m_pPartView)
            m_pPartView->SetMode(1, 0);
        if (YMSetupsHostHasDoc(host, m_pBlankDoc) && m_pBlankView)
            m_pBlankView->SetMode(1, 0);
    }
    int j = 0;
    for (CMfgPtrList::POSITION pos = m_features.GetHeadPosition(); pos; ++j) {
        auto* feature = static_cast<CMfgFeature*>(m_features.GetNext(pos));
        if (j < first || !feature || feature->GetType() != 7)
            continue;
        // The number counts all features, not just volumes: with first = 3 and volumes at
        // positions 3 and 5 the numbers are 4 and 6.
        const unsigned number = static_cast<unsigned>(j + 1);
        YMQVModule* presenter = GetPresenter(feature);
        if (presenter && presenter->AddMcVolumeNode(feature, m_hMcVolume, number))
            continue;
        // A machining volume whose presenter makes no node of its own gets a plain one.
        CString text;
        text.Format("McVolume %u", number);
        IKIVUEnt* group = AddPlainFeatureNode(feature, text, m_hMcVolume, *tree, *scene);
        if (group && m_pMcVolumeGroup)
            m_pMcVolumeGroup->AddMembers(1, &group);
    }
    scene->ClearLists(0, 1);
    tree->Expand(m_hMcVolume, TVE_EXPAND);
    if (m_pMcVolumeGroup)
        scene->AddToAuxList(m_pMcVolumeGroup);
    return 1;
}

// Closes the blank's document and returns to the part's. Nothing happens unless the active model
// has a blank part and the module knows its part document.
void CYMModule::CloseBlankPart() {
    IKIVUApp* host = YMSetupsHost();
    CYMModelDoc* model = GetActiveModelDoc();
    if (!host || !model || !model->m_pBlankPart || !m_pPartDoc)
        return;
    if (m_pBlankDoc) {
        model->m_pBlankPart = nullptr;
        // A blank the user closed meanwhile is not closed again.
        if (YMSetupsHostHasDoc(host, m_pBlankDoc)) {
            // The close command carries no document, so the blank has to be the active one before
            // it is sent.
            host->ActivateDoc(m_pBlankDoc);
            host->SendCommand(ym::ID_FILE_CLOSE);
        }
        // Both pointers are cleared even if the document was already gone, so later calls do not
        // reach a closed blank.
        m_pBlankDoc = nullptr;
        m_pBlankView = nullptr;
    }
    if (!YMSetupsHostHasDoc(host, m_pPartDoc))
        return;
    host->ActivateDoc(m_pPartDoc);
    // The part's own view, now the active one, goes back to shaded drawing in a maximised frame.
    if (IKIVUView* view = host->GetActiveView()) {
        view->SetMode(3, 0);
        m_pPartDoc->MaximizeFrame();
    }
}
