/*
 * Plays the host application for the add-on tests: it loads the client library, gives it
 * documents, scenes and views kept in plain containers, and records what the add-on does.
 * TestHost::Load has to succeed before OpenFile can work; OpenFile then pairs a TestDoc with the
 * add-on's own document and makes it active, and SendCommand passes menu commands on. Message
 * boxes and modal dialogs do not wait for a user, because EnsureApplication installs hooks that
 * record or answer them. The state behind those hooks is shared by the whole process, while
 * entities belong to the TestScene that made them.
 */
#include "TestHost.h"

#include <dlfcn.h>

#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>

namespace kivu::test {

namespace {

// Texts of the boxes shown since the last TakeMessageBoxes, oldest first.
std::vector<std::string> g_boxes;
// While this is empty, modal dialogs are cancelled.
std::function<INT_PTR(CDialog*)> g_modalAnswer;

// A null text is stored as an empty string, so the box still leaves an entry. The answer is IDOK
// whatever buttons the flags ask for.
int RecordBox(const char* text, UINT) {
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

INT_PTR AnswerModal(CDialog* dialog) {
    if (g_modalAnswer)
        return g_modalAnswer(dialog);
    // Cancel is sent through the dialog's own command handler first, so its closing code runs as
    // it would for a click, and only then is the code returned.
    dialog->OnCommand(IDCANCEL, BN_CLICKED);
    return IDCANCEL;
}

// The host application object of the class library; it records help requests instead of
// opening a viewer.
class RecordingWinApp : public CWinApp {
public:
    RecordingWinApp() : CWinApp("TestHost") {}
    void WinHelp(DWORD data, UINT command) override {
        // Takes the help file path as it is at this moment. A later request overwrites this one,
        // so only the last can be read.
        lastHelp = HelpRequest{m_strHelpFilePath.Str(), data, command};
    }
    HelpRequest lastHelp;
};

// Built on first use, which EnsureApplication arranges right after the Qt application exists.
RecordingWinApp& HostWinApp() {
    static RecordingWinApp app;
    return app;
}

// Writes the item before its children, indented by two spaces for each level, and uses only the
// text of the first column.
void AddTreeLines(QTreeWidgetItem* item, int depth, std::vector<std::string>& lines) {
    lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + item->text(0).toStdString());
    for (int i = 0; i < item->childCount(); ++i)
        AddTreeLines(item->child(i), depth + 1, lines);
}

} // namespace

void EnsureApplication() {
    // QApplication keeps references to argc and argv for as long as it lives, so they must be
    // static and not locals of a single call.
    static int argc = 1;
    static char name[] = "test_addon";
    static char* argv[] = {name, nullptr};
    // Made once and never deleted, so it is not torn down among the other static objects at exit.
    static QApplication* app = [] {
        // Has to be set before the constructor runs, since that is where Qt picks its platform.
        // The last argument replaces a value already in the environment, so no display is needed.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    (void)app;
    HostWinApp();
    // Unlike the application, the hooks are set again on each call, so constructing a TestHost
    // brings back the defaults after a test has swapped them.
    AfxSetMessageBoxHook(RecordBox);
    AfxSetModalDialogHook(AnswerModal);
}

HelpRequest LastHelpRequest() {
    return HostWinApp().lastHelp;
}

std::vector<std::string> TakeMessageBoxes() {
    std::vector<std::string> taken;
    // The swap empties the record as it hands it over, so a second call returns only boxes shown
    // in between.
    taken.swap(g_boxes);
    return taken;
}

void SetModalAnswer(std::function<INT_PTR(CDialog*)> answer) {
    // The answer stays in force for later dialogs until it is replaced. Passing an empty function
    // brings back the default cancel.
    g_modalAnswer = std::move(answer);
}

// ---------------------------------------------------------------------------------------------

void TestEnt::SetColor(const float* rgba) {
    // Null means back to the default, with the same grey that GetDefaultColor reports. Otherwise
    // four floats are read from the pointer.
    static const float reset[4] = {0.48f, 0.48f, 0.48f, 1.0f};
    std::copy(rgba ? rgba : reset, (rgba ? rgba : reset) + 4, m_color);
}

void TestEnt::SetHighlightColor(const float* rgba) {
    // The same green as in GetDefaultHighlightColor; the two have to stay in step.
    static const float reset[4] = {0.0f, 0.9f, 0.0f, 1.0f};
    std::copy(rgba ? rgba : reset, (rgba ? rgba : reset) + 4, m_highlight);
}

int TestEnt::AddMembers(int count, IKIVUEnt* const* entities) {
    // Kind 7 is the group kind, as CreateGroup makes it. Other kinds refuse members. Null entries
    // are skipped without changing the result: three entries with one null add two members and
    // return 1.
    if (m_kind != 7)
        return 0;
    for (int i = 0; i < count; ++i)
        if (entities && entities[i])
            m_members.push_back(entities[i]);
    return 1;
}

int TestEnt::RemoveMember(IKIVUEnt* entity) {
    auto it = std::find(m_members.begin(), m_members.end(), entity);
    // A non-member is simply reported with 0. DeleteEntity counts on that, because it calls this
    // on each entity in the scene.
    if (it == m_members.end())
        return 0;
    m_members.erase(it);
    return 1;
}

// Returns null for a negative index or one past the end, so callers can probe for a member without
// knowing the count.
IKIVUEnt* TestEnt::GetMemberAt(int index) const {
    return index >= 0 && index < static_cast<int>(m_members.size()) ? m_members[static_cast<std::size_t>(index)]
                                                                     : nullptr;
}

// Compares the data pointer as a number, which suits callers that store an index there, such as 0
// for the first feature. The first match wins.
IKIVUEnt* TestEnt::FindMember(long long value) const {
    for (IKIVUEnt* member : m_members)
        if (reinterpret_cast<long long>(member->GetData()) == value)
            return member;
    return nullptr;
}

// Appends to the list without clearing it. The result counts this entity's members, not the length
// of the list.
int TestEnt::GetMembers(CObList& list) const {
    for (IKIVUEnt* member : m_members)
        list.AddTail(member);
    return static_cast<int>(m_members.size());
}

// ---------------------------------------------------------------------------------------------

TestScene::~TestScene() = default;

// The scene owns the entity through m_entities. The returned pointer survives growth of that
// vector, because only the unique_ptrs move. Id 0 means no id and is not registered; a repeated id
// makes the map point to the newer entity.
TestEnt* TestScene::Make(int kind, long long id) {
    m_entities.push_back(std::make_unique<TestEnt>(kind, id));
    TestEnt* entity = m_entities.back().get();
    if (id != 0)
        m_byId[id] = entity;
    return entity;
}

// Only addresses are compared, so the pointer passed in is not dereferenced.
bool TestScene::Owns(IKIVUEnt* entity) const {
    return std::any_of(m_entities.begin(), m_entities.end(), [entity](const auto& e) { return e.get() == entity; });
}

IKIVUEnt* TestScene::CreateGroup(long long id, int count, IKIVUEnt* const* entities, const kvuMaterial*) {
    TestEnt* group = Make(7, id);
    group->AddMembers(count, entities);
    return group;
}

int TestScene::AddToGroup(long long groupId, int count, IKIVUEnt* const* entities) {
    IKIVUEnt* group = FindEntity(groupId);
    return group && group->IsKindOf(7) ? group->AddMembers(count, entities) : 0;
}

// The copy shares only the kind of its source. It gets id 0, so FindEntity cannot return it, and
// it starts without the source's members.
IKIVUEnt* TestScene::CreateCopyEntity(IKIVUEnt* source, const kvuMaterial*) {
    return source ? Make(source->GetType(), 0) : nullptr;
}

IKIVUEnt* TestScene::FindEntity(long long id) {
    if (id == 0)
        return nullptr;
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

int TestScene::AttachChild(long long parentId, long long childId) {
    IKIVUEnt* parent = FindEntity(parentId);
    IKIVUEnt* child = FindEntity(childId);
    if (!parent || !child)
        return 0;
    // Goes straight to the member list and so bypasses the group check in AddMembers: a parent of
    // another kind can have children this way. The cast holds because the id map is filled only by
    // Make, which creates TestEnt objects.
    static_cast<TestEnt*>(parent)->m_members.push_back(child);
    return 1;
}

int TestScene::AddToBaseList(IKIVUEnt* entity) {
    if (!entity)
        return 0;
    // The list holds a plain pointer and does not own the entity. Adding the same entity twice
    // lists it twice.
    m_base.push_back(entity);
    return 1;
}

int TestScene::AddToAuxList(IKIVUEnt* entity) {
    if (!entity)
        return 0;
    m_aux.push_back(entity);
    return 1;
}

// Empties only the display lists chosen by the flags. The entities themselves live on and can
// still be found by id.
int TestScene::ClearLists(int base, int auxiliary) {
    if (base)
        m_base.clear();
    if (auxiliary)
        m_aux.clear();
    return 1;
}

int TestScene::DeleteAllEntities(int, int) {
    // The plain pointers go first and the owners last, so no list or map refers to a destroyed
    // entity in between. Both arguments are ignored.
    m_base.clear();
    m_aux.clear();
    m_byId.clear();
    m_entities.clear();
    return 1;
}

int TestScene::DeleteEntities(CObList& entities) {
    int deleted = 0;
    for (POSITION pos = entities.GetHeadPosition(); pos;)
        deleted += DeleteEntity(dynamic_cast<IKIVUEnt*>(entities.GetNext(pos)));
    return deleted;
}

int TestScene::DeleteEntity(IKIVUEnt* entity) {
    if (!entity || !Owns(entity))
        return 0;
    // References are removed in turn from both lists, the groups and the id map. The owning
    // pointer is erased last, because that destroys the object.
    m_base.erase(std::remove(m_base.begin(), m_base.end(), entity), m_base.end());
    m_aux.erase(std::remove(m_aux.begin(), m_aux.end(), entity), m_aux.end());
    for (auto& e : m_entities)
        e->RemoveMember(entity);
    // Erasing returns the iterator that follows, so the loop never steps from an erased element.
    for (auto it = m_byId.begin(); it != m_byId.end();)
        it = it->second == entity ? m_byId.erase(it) : std::next(it);
    m_entities.erase(std::remove_if(m_entities.begin(), m_entities.end(),
                                    [entity](const auto& e) { return e.get() == entity; }),
                     m_entities.end());
    return 1;
}

int TestScene::DeleteEntityById(long long id, int) {
    // An id that is not found becomes null, for which DeleteEntity returns 0.
    return DeleteEntity(FindEntity(id));
}

void TestScene::GetViewVolume(double* volume) {
    // The caller's array must have room for six doubles.
    std::fill(volume, volume + 6, 0.0);
}

void TestScene::GetDefaultColor(float* rgba) {
    const float c[4] = {0.48f, 0.48f, 0.48f, 1.0f};
    std::copy(c, c + 4, rgba);
}

void TestScene::GetDefaultHighlightColor(float* rgba) {
    const float c[4] = {0.0f, 0.9f, 0.0f, 1.0f};
    std::copy(c, c + 4, rgba);
}

int TestScene::CountOfKind(int kind) const {
    return static_cast<int>(std::count_if(m_entities.begin(), m_entities.end(),
                                          [kind](const auto& e) { return e->GetType() == kind; }));
}

// ---------------------------------------------------------------------------------------------

int TestView::GetSelectedEntities(CObList& entities) {
    for (IKIVUEnt* e : m_selection)
        entities.AddTail(e);
    return static_cast<int>(m_selection.size());
}

int TestView::GetSelectedIds(CList<long long, long long>& ids) {
    for (IKIVUEnt* e : m_selection)
        ids.AddTail(e->GetId());
    return static_cast<int>(m_selection.size());
}

int TestView::SelectEntity(IKIVUEnt* entity) {
    if (!entity)
        return 0;
    m_selection.push_back(entity);
    return 1;
}

// ---------------------------------------------------------------------------------------------

TestDoc::TestDoc(const std::string& path) : m_scene(std::make_unique<TestScene>()), m_path(path.c_str()) {
    // The title is the part after the last slash: "/parts/blank.x_t" gives "blank.x_t". A path
    // without a slash is used whole.
    const std::size_t slash = path.find_last_of('/');
    m_title = (slash == std::string::npos ? path : path.substr(slash + 1)).c_str();
    // Both views are created without a parent window.
    m_tree.CreateView(nullptr);
    m_panel.CreateView(nullptr);
}

TestDoc::~TestDoc() = default;

// ---------------------------------------------------------------------------------------------

TestHost::TestHost() {
    // Runs before documents exist, because their views need the Qt application.
    EnsureApplication();
}

TestHost::~TestHost() {
    Unload();
}

bool TestHost::Load() {
    // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the load with a
    // message instead of failing at some later call. RTLD_LOCAL keeps its symbols from being used
    // by libraries loaded afterwards.
    m_library = dlopen(KIVU_CLIENT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        m_loadError = dlerror();
        return false;
    }
    using InitFn = IKIVUAddOn* (*)(IKIVUApp*, int);
    auto init = reinterpret_cast<InitFn>(dlsym(m_library, "KivuClientInit"));
    // Both exports are required, though only KivuClientInit is called here.
    if (!init || !dlsym(m_library, "GetClientHandle")) {
        m_loadError = "the library does not export KivuClientInit and GetClientHandle";
        return false;
    }
    m_addOn = init(this, 0);
    if (!m_addOn) {
        m_loadError = "the add-on must return an IKIVUAddOn";
        return false;
    }
    // The main menu's pop-ups are appended to the host's menu bar once, right after loading.
    m_mainMenu = CreateMenu();
    if (HMENU added = m_addOn->GetMainMenu()) {
        ++m_mainMenuMerges;
        for (int i = 0; i < GetMenuItemCount(added); ++i) {
            CString text;
            CMenu::FromHandle(added)->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            HMENU popup = GetSubMenu(added, i);
            // DestroyMenu also destroys the pop-ups still attached to a menu. Detaching this one
            // lets it live on in the host's menu once the add-on's menu is destroyed below. The
            // item itself stays, so the loop's count does not change.
            added->items[static_cast<std::size_t>(i)].popup = nullptr; // moves to the host's bar
            AppendMenu(m_mainMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text);
        }
        DestroyMenu(added);
    }
    return true;
}

// Closes documents from the newest to the oldest, and only then lets go of the library, whose code
// CloseModel runs. A second call finds the lists empty and the pointers null, so the destructor
// may follow an explicit Unload.
void TestHost::Unload() {
    while (!m_docs.empty()) {
        // Each document is made active before it is closed, so an add-on that asks for the active
        // document during CloseModel gets the one being closed.
        m_active = m_docs.back().get();
        if (m_active->m_addOnDoc)
            m_active->m_addOnDoc->CloseModel();
        m_docs.pop_back();
    }
    m_active = nullptr;
    if (m_mainMenu) {
        DestroyMenu(m_mainMenu);
        m_mainMenu = nullptr;
    }
    if (m_library) {
        // Kept loaded when asked, so that a leak checker can still name the library's frames.
        if (!std::getenv("KIVU_KEEP_CLIENT_LOADED"))
            dlclose(m_library);
        m_library = nullptr;
    }
    m_addOn = nullptr;
}

int TestHost::GetAllDocs(CPtrList& documents) {
    for (auto& doc : m_docs)
        documents.AddTail(doc.get());
    return documents.GetCount();
}

IKIVUDoc* TestHost::OpenFile(const char* path) {
    if (!m_addOn || !path)
        return nullptr;
    auto doc = std::make_unique<TestDoc>(path);
    TestDoc* previous = m_active;
    // The document is listed and active before ReadModel starts, so calls back into the host
    // during reading can find it. If reading fails, it is closed and removed, and the previous
    // document becomes active again.
    m_active = doc.get();
    m_docs.push_back(std::move(doc));
    m_active->m_addOnDoc = m_addOn->CreateAddOnDoc();
    if (!m_active->m_addOnDoc || !m_active->m_addOnDoc->ReadModel(path, &m_active->m_session)) {
        if (m_active->m_addOnDoc)
            m_active->m_addOnDoc->CloseModel();
        m_docs.pop_back();
        m_active = previous;
        return nullptr;
    }
    // The tree pane's first update builds the model tree.
    m_active->m_addOnDoc->BuildModelTree();
    return m_active;
}

// A pointer that matches no open document leaves the active one unchanged.
void TestHost::ActivateDoc(IKIVUDoc* document) {
    for (auto& doc : m_docs)
        if (doc.get() == document)
            m_active = doc.get();
}

bool TestHost::IsEnabled(UINT id) {
    if (!m_addOn)
        return false;
    CCmdUI state;
    state.m_nID = id;
    // A command that the add-on does not handle counts as enabled. Only a handled update can
    // switch it off, through m_bEnabled.
    if (!m_addOn->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr))
        return true;
    return state.m_bEnabled != FALSE;
}

BOOL TestHost::SendCommand(UINT id) {
    // The host's own close command closes the active document.
    if (id == 0xE102)
        return CloseActive() ? TRUE : FALSE;
    // The main frame hands the add-on's command range to the add-on.
    if (!m_addOn || id < 10000 || id > 20000)
        return FALSE;
    if (!IsEnabled(id))
        return FALSE;
    return m_addOn->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

bool TestHost::CloseActive(bool force) {
    if (!m_active)
        return false;
    // With force set, the add-on is not asked whether closing is allowed.
    if (!force && !IsEnabled(0xE102))
        return false;
    // The pointer is kept apart from m_active so that the erase below removes this document,
    // whatever is active by then.
    TestDoc* doc = m_active;
    if (doc->m_addOnDoc)
        doc->m_addOnDoc->CloseModel();
    doc->m_addOnDoc = nullptr;
    m_docs.erase(std::remove_if(m_docs.begin(), m_docs.end(), [doc](const auto& d) { return d.get() == doc; }),
                 m_docs.end());
    // The most recently opened of the remaining documents takes over: with A, B and C open and B
    // closed, C becomes active.
    m_active = m_docs.empty() ? nullptr : m_docs.back().get();
    return true;
}

int TestHost::SetMessage(const char* text, int) {
    // The text is recorded before the callback runs, so a callback that looks at m_messages
    // already finds it there. Null is stored as an empty string.
    m_messages.push_back(text ? text : "");
    if (m_onMessage)
        m_onMessage(m_messages.back());
    return 1;
}

std::vector<std::string> TestHost::TreeLines() {
    std::vector<std::string> lines;
    if (!m_active)
        return lines;
    QTreeWidget* tree = m_active->m_tree.GetTreeCtrl().GetTreeWidget();
    // The tree pointer is tested in the loop condition, so a view without a widget gives no lines,
    // just as having no active document does.
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        AddTreeLines(tree->topLevelItem(i), 0, lines);
    return lines;
}

} // namespace kivu::test
