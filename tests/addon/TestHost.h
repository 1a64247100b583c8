// A host for tests: the host interfaces (application, documents, views, scenes and display
// entities) far enough to load the add-on library with dlopen, merge its menus, open part files
// through it and send it the commands of its menus. Messages, message boxes and redraws are
// recorded for the tests to read; modal dialogs are answered by a test's function.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "interfaces/IKIVUAddOn.h"
#include "interfaces/IKIVUAddOnDoc.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUDoc.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUInterface.h"
#include "interfaces/IKIVUScene.h"
#include "interfaces/IKIVUView.h"

namespace kivu::test {

class TestEnt : public IKIVUEnt {
public:
    TestEnt(int kind, long long id) : m_kind(kind), m_id(id) {}
    void Draw() override {}
    void SetMaterial(const kvuMaterial*) override {}
    void SetColor(const float* rgba) override;
    void SetHighlightColor(const float* rgba) override;
    void SetDrawMode(int) override {}
    void SetOwnMaterial(int) override {}
    long long GetId() const override { return m_id; }
    void SetId(long long id) override { m_id = id; }
    void* GetData() const override { return m_data; }
    void SetData(void* data) override { m_data = data; }
    void SetData2(void* data) override { m_data2 = data; }
    void* GetData2() const override { return m_data2; }
    int IsKindOf(int kind) const override { return kind == 1 || kind == m_kind ? 1 : 0; }
    int GetType() const override { return m_kind; }
    IKIVUEnt* CreateSketchEntity(int, const double*) override { return nullptr; }
    int GetPoints(double*) const override { return 0; }
    int AddMembers(int count, IKIVUEnt* const* entities) override;
    int RemoveMember(IKIVUEnt* entity) override;
    IKIVUEnt* GetMemberAt(int index) const override;
    IKIVUEnt* FindMember(long long value) const override;
    void RemoveAllMembers() override { m_members.clear(); }
    int GetMembers(CObList& list) const override;

    std::vector<IKIVUEnt*> m_members;
    float m_color[4] = {0.48f, 0.48f, 0.48f, 1.0f};
    float m_highlight[4] = {0.0f, 0.9f, 0.0f, 1.0f};

private:
    int m_kind;
    long long m_id;
    void* m_data = nullptr;
    void* m_data2 = nullptr;
};

class TestScene : public IKIVUScene {
public:
    ~TestScene() override;
    IKIVUEnt* CreateBody(long long id, const kvuMaterial*) override { return Make(2, id); }
    IKIVUEnt* CreateSmoothBody(long long id, const kvuMaterial*) override { return Make(2, id); }
    IKIVUEnt* CreateCompBody(long long id, const kvuMaterial*) override { return Make(2, id); }
    IKIVUEnt* CreateFacelessBody(long long id, int, const double*, const kvuMaterial*) override { return Make(2, id); }
    IKIVUEnt* CreateFacetBody(long long id, int, const double*, const kvuMaterial*) override { return Make(2, id); }
    IKIVUEnt* CreateFace(long long id, int, const double*, const kvuMaterial*) override { return Make(3, id); }
    IKIVUEnt* CreateSmoothFace(long long id, int, const double*, const kvuMaterial*) override { return Make(3, id); }
    IKIVUEnt* CreateEdge(long long id, int, const double*, const kvuMaterial*) override { return Make(4, id); }
    IKIVUEnt* CreateVertex(long long id, const double*, const kvuMaterial*) override { return Make(6, id); }
    IKIVUEnt* CreateGroup(long long id, int count, IKIVUEnt* const* entities, const kvuMaterial*) override;
    int AddToGroup(long long groupId, int count, IKIVUEnt* const* entities) override;
    IKIVUEnt* CreateCopyEntity(IKIVUEnt* source, const kvuMaterial*) override;
    IKIVUEnt* FindEntity(long long id) override;
    int AttachChild(long long parentId, long long childId) override;
    int AddToBaseList(IKIVUEnt* entity) override;
    int AddToBaseListById(long long id) override { return AddToBaseList(FindEntity(id)); }
    int AddToAuxList(IKIVUEnt* entity) override;
    int AddToAuxListById(long long id) override { return AddToAuxList(FindEntity(id)); }
    int ClearLists(int base, int auxiliary) override;
    int DeleteAllEntities(int base, int auxiliary) override;
    int DeleteEntities(CObList& entities) override;
    int DeleteEntity(IKIVUEnt* entity) override;
    int DeleteEntityById(long long id, int unregister) override;
    void GetViewVolume(double* volume) override;
    int SetViewVolume(double, double, double, double, double, double) override { return 1; }
    int ExtendViewVolume(double, double, double, double, double, double) override { return 1; }
    void ApplyMaterial(const kvuMaterial*) override {}
    void GetDefaultColor(float* rgba) override;
    void SetDefaultColor(const float*) override {}
    void GetDefaultHighlightColor(float* rgba) override;
    void SetDefaultHighlightColor(const float*) override {}

    // Live entities of the scene (owned).
    std::vector<std::unique_ptr<TestEnt>> m_entities;
    std::map<long long, TestEnt*> m_byId;
    std::vector<IKIVUEnt*> m_base;
    std::vector<IKIVUEnt*> m_aux;
    int CountOfKind(int kind) const;

private:
    TestEnt* Make(int kind, long long id);
    bool Owns(IKIVUEnt* entity) const;
};

class TestView : public IKIVUView {
public:
    int Redraw(int, int, int) override {
        ++m_redraws;
        return 1;
    }
    int SetDrawModes(int, int) override { return 1; }
    int GetSolidDrawMode() override { return 0; }
    int GetAuxDrawMode() override { return 0; }
    IKIVUSketchMan* GetSketchManager() override { return nullptr; }
    int GetSelectedEntities(CObList& entities) override;
    int GetSelectedIds(CList<long long, long long>& ids) override;
    void ClearSelection() override { m_selection.clear(); }
    int DeselectById(long long) override { return 0; }
    int DeselectEntity(IKIVUEnt*) override { return 0; }
    int SelectEntity(IKIVUEnt* entity) override;
    int SelectById(long long) override { return 0; }
    void SetMultiplePicking(int) override {}
    int SetTransparentPicking(int) override { return 0; }
    void ClearSketches() override {}
    void FitScene() override {}
    int SetStandardView(int) override { return 0; }
    void FitEntities(CObList& entities, const double*) override { m_fitted = entities.GetCount(); }
    float GetPixelSize() override { return 1.0f; }
    int SetMode(int solidMode, int auxiliaryMode) override {
        m_modes.emplace_back(solidMode, auxiliaryMode);
        return 1;
    }

    std::vector<IKIVUEnt*> m_selection;
    int m_redraws = 0;
    int m_fitted = -1;
    // The (solid, auxiliary) pairs of every SetMode call.
    std::vector<std::pair<int, int>> m_modes;
};

class TestDoc : public IKIVUDoc {
public:
    TestDoc(const std::string& path);
    ~TestDoc() override;
    IKIVUAddOnDoc* GetAddOnDoc() override { return m_addOnDoc; }
    IKIVUScene* GetScene() override { return m_scene.get(); }
    CTreeView* GetTreeView() override { return &m_tree; }
    CListView* GetPanelView() override { return &m_panel; }
    CListView* GetLogView() override { return nullptr; }
    void ShowLogPane(int) override {}
    const CString* GetTitle() override { return &m_title; }
    const CString* GetPathName() override { return &m_path; }
    int MaximizeFrame() override {
        ++m_maximized;
        return 1;
    }
    void SetDisplayState(int state) override { m_displayStates.push_back(state); }
    int GetDisplayState() override { return m_displayStates.empty() ? 0 : m_displayStates.back(); }

    IKIVUAddOnDoc* m_addOnDoc = nullptr;
    IKIVUInterface* m_session = nullptr;
    std::unique_ptr<TestScene> m_scene;
    TestView m_view;
    CTreeView m_tree;
    CListView m_panel;
    CString m_title;
    CString m_path;
    int m_maximized = 0;
    // Every display state the add-on set, in order.
    std::vector<int> m_displayStates;
};

class TestHost : public IKIVUApp {
public:
    TestHost();
    ~TestHost() override;

    // dlopen, KivuClientInit, the main menu merged; false with the reason in m_loadError.
    bool Load();
    void Unload();

    IKIVUView* GetActiveView() override { return m_active ? &m_active->m_view : nullptr; }
    IKIVUDoc* GetActiveDoc() override { return m_active; }
    int GetAllDocs(CPtrList& documents) override;
    IKIVUScene* GetActiveScene() override { return m_active ? m_active->GetScene() : nullptr; }
    IKIVUAddOnDoc* GetActiveAddOnDoc() override { return m_active ? m_active->m_addOnDoc : nullptr; }
    IKIVUAddOnDoc* GetFirstAddOnDoc() override { return m_docs.empty() ? nullptr : m_docs.front()->m_addOnDoc; }
    IKIVUAddOnDoc* GetLastAddOnDoc() override { return m_docs.empty() ? nullptr : m_docs.back()->m_addOnDoc; }
    IKIVUDoc* GetFirstDoc() override { return m_docs.empty() ? nullptr : m_docs.front().get(); }
    IKIVUDoc* GetLastDoc() override { return m_docs.empty() ? nullptr : m_docs.back().get(); }
    IKIVUDoc* OpenFile(const char* path) override;
    void ActivateDoc(IKIVUDoc* document) override;
    BOOL SendCommand(UINT id) override;
    BOOL SetProgress(int, int, int) override { return TRUE; }
    BOOL SetStatusText(const CString&, int) override { return TRUE; }
    BOOL SetStatusText(const char*, int) override { return TRUE; }
    void SetMessageIcon(int icon) override { m_icons.push_back(icon); }
    int SetMessage(const CString& text, int unused) override { return SetMessage(text.GetString(), unused); }
    int SetMessage(const char* text, int) override;

    // Closes the active document the way the host's close command does; false when the add-on
    // keeps the command disabled (unless forced, as a host that does not ask would).
    bool CloseActive(bool force = false);
    // Whether the add-on leaves the command enabled.
    bool IsEnabled(UINT id);
    // The texts of the tree's items, depth first, indented by two blanks a level.
    std::vector<std::string> TreeLines();
    TestDoc* Active() { return m_active; }

    IKIVUAddOn* m_addOn = nullptr;
    HMENU m_mainMenu = nullptr;
    int m_mainMenuMerges = 0;
    std::string m_loadError;
    std::vector<std::string> m_messages;
    std::vector<int> m_icons;
    // Called with each message; may throw to test the add-on's guards.
    std::function<void(const std::string&)> m_onMessage;

private:
    void* m_library = nullptr;
    std::vector<std::unique_ptr<TestDoc>> m_docs;
    TestDoc* m_active = nullptr;
};

// A help request of the add-on: the help-file path at the time, the context and the command.
struct HelpRequest {
    std::string path;
    DWORD data = 0;
    UINT command = 0;
};
HelpRequest LastHelpRequest();

// The widget application the tests need (offscreen).
void EnsureApplication();
// Message boxes shown since the last call, and the answer the next boxes give.
std::vector<std::string> TakeMessageBoxes();
// Answers the next modal dialogs (null: Cancel).
void SetModalAnswer(std::function<INT_PTR(CDialog*)> answer);

} // namespace kivu::test
