// Test doubles of the host for the kernel session object and its graphical output: a scene and
// display entities that record every call, a host application that records its status, progress
// and message calls, a drawing device that records its lines, and a recorder of message boxes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MIL/para/MDL/kvuGraphicalOutput.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "afx/afx.h"
#include "afx/afxwin.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"
#include "pk/api/pk.h"

namespace sessiontest {

// One display entity; the scene that made it owns it.
class RecordedEntity : public IKIVUEnt {
public:
    // The material is copied, so the caller's object need not outlive this call. With a null
    // pointer hasMaterial stays false and the material member keeps its default state, which lets
    // a test tell an entity made without a material from one made with it.
    RecordedEntity(std::string kind, long long id, const kvuMaterial* material)
        : kind(std::move(kind)), id(id) {
        if (material) {
            hasMaterial = true;
            // The parameter hides the member of the same name, so the member has to be reached
            // through this.
            this->material = *material;
        }
    }

    void Draw() override {}
    // Replaces the stored copy but leaves hasMaterial as the constructor set it, so that flag
    // tells only whether a material came with the creation. A null pointer keeps the old material.
    void SetMaterial(const kvuMaterial* m) override {
        if (m)
            material = *m;
    }
    // A null pointer stores 0.48, 0.48, 0.48 and 1. colourSet turns true in that case too: it
    // records that the call was made, not what it was given.
    void SetColor(const float* rgba) override {
        colourSet = true;
        for (int i = 0; i < 4; ++i)
            colour[i] = rgba ? rgba[i] : (i == 3 ? 1.0f : 0.48f);
    }
    void SetHighlightColor(const float*) override {}
    void SetDrawMode(int) override {}
    void SetOwnMaterial(int flag) override { ownMaterial = flag; }
    long long GetId() const override { return id; }
    // Changes the entity's own number only. The scene's byId map keeps the key from the creation,
    // so Find still answers to the old identifier.
    void SetId(long long value) override { id = value; }
    void* GetData() const override { return data; }
    void SetData(void* value) override { data = value; }
    void SetData2(void*) override {}
    void* GetData2() const override { return nullptr; }
    int IsKindOf(int kindCode) const override { return KindCode() == kindCode ? 1 : 0; }
    int GetType() const override { return KindCode(); }
    IKIVUEnt* CreateSketchEntity(int, const double*) override { return nullptr; }
    int GetPoints(double*) const override { return 0; }
    // Only a group takes members; another kind answers 0 and stays unchanged. Null entries are
    // skipped without failing the call: for {a, null, b} the group gains two members and the
    // answer is still 1. The pointers are borrowed, not owned.
    int AddMembers(int count, IKIVUEnt* const* entities) override {
        if (kind != "Group")
            return 0;
        for (int i = 0; i < count; ++i)
            if (entities[i])
                members.push_back(entities[i]);
        return 1;
    }
    int RemoveMember(IKIVUEnt*) override { return 0; }
    // With two members, indexes 0 and 1 give an entity, while -1 and 2 give null.
    IKIVUEnt* GetMemberAt(int index) const override {
        return index >= 0 && index < static_cast<int>(members.size())
                   ? members[static_cast<std::size_t>(index)]
                   : nullptr;
    }
    IKIVUEnt* FindMember(long long) const override { return nullptr; }
    void RemoveAllMembers() override { members.clear(); }
    int GetMembers(CObList&) const override { return 0; }

    // IsKindOf and GetType both rest on this. Kinds without a branch of their own, such as Face,
    // Vertex and the bodies, share code 2, so only the kind string tells those apart.
    int KindCode() const {
        if (kind == "SmoothFace")
            return 3;
        if (kind == "Edge")
            return 4;
        if (kind == "Group")
            return 7;
        return 2;
    }

    std::string kind;
    long long id;
    bool hasMaterial = false;
    kvuMaterial material;
    std::vector<double> values;
    std::vector<long long> children; // identifiers attached with AttachChild, in order
    std::vector<IKIVUEnt*> members;
    bool colourSet = false;
    float colour[4] = {0, 0, 0, 0};
    int ownMaterial = 0;
    void* data = nullptr;
};

// A scene that records its factories and list operations in call order.
class RecordingScene : public IKIVUScene {
public:
    // The two colours differ in each of the first three channels (0.25 against 0, 0.75 and 0.5),
    // so a material that took the wrong one of them shows up in a comparison.
    RecordingScene() {
        defaultColour[0] = defaultColour[1] = defaultColour[2] = 0.25f;
        defaultColour[3] = 1.0f;
        defaultHighlight[0] = 0.0f;
        defaultHighlight[1] = 0.75f;
        defaultHighlight[2] = 0.5f;
        defaultHighlight[3] = 1.0f;
    }

    IKIVUEnt* CreateBody(long long id, const kvuMaterial* m) override { return Make("Body", id, m); }
    IKIVUEnt* CreateSmoothBody(long long id, const kvuMaterial* m) override {
        return Make("SmoothBody", id, m);
    }
    IKIVUEnt* CreateCompBody(long long id, const kvuMaterial* m) override { return Make("CompBody", id, m); }
    IKIVUEnt* CreateFacelessBody(long long id, int n, const double* v, const kvuMaterial* m) override {
        return Make("FacelessBody", id, m, n, v);
    }
    IKIVUEnt* CreateFacetBody(long long id, int n, const double* v, const kvuMaterial* m) override {
        return Make("FacetBody", id, m, n, v);
    }
    IKIVUEnt* CreateFace(long long id, int n, const double* v, const kvuMaterial* m) override {
        return Make("Face", id, m, n, v);
    }
    IKIVUEnt* CreateSmoothFace(long long id, int n, const double* v, const kvuMaterial* m) override {
        return Make("SmoothFace", id, m, n, v);
    }
    IKIVUEnt* CreateEdge(long long id, int n, const double* v, const kvuMaterial* m) override {
        return Make("Edge", id, m, n, v);
    }
    // A point has three coordinates, hence the fixed count of 3. A null point leaves values empty.
    IKIVUEnt* CreateVertex(long long id, const double* p, const kvuMaterial* m) override {
        return Make("Vertex", id, m, 3, p);
    }
    // The group is registered first and filled afterwards. A null array gives an empty group, and
    // null entries are dropped by AddMembers, so the group can hold fewer members than count.
    IKIVUEnt* CreateGroup(long long id, int count, IKIVUEnt* const* entities, const kvuMaterial* m) override {
        RecordedEntity* group = Make("Group", id, m);
        if (entities)
            group->AddMembers(count, entities);
        return group;
    }
    // The call is logged before the lookup, so an attempt with an unknown identifier shows in
    // calls although it answers 0.
    int AddToGroup(long long groupId, int count, IKIVUEnt* const* entities) override {
        calls.push_back("AddToGroup " + std::to_string(groupId));
        RecordedEntity* group = Find(groupId);
        if (!group || group->kind != "Group")
            return 0;
        return group->AddMembers(count, entities);
    }
    IKIVUEnt* CreateCopyEntity(IKIVUEnt*, const kvuMaterial*) override { return nullptr; }
    IKIVUEnt* FindEntity(long long id) override { return Find(id); }
    // Both identifiers must be registered, or the answer is 0 and children stays as it was.
    // Repeats are kept, because tests compare the number and order of the attachments with the
    // kernel's own list.
    int AttachChild(long long parentId, long long childId) override {
        calls.push_back("AttachChild " + std::to_string(parentId) + " " + std::to_string(childId));
        RecordedEntity* parent = Find(parentId);
        if (!parent || !Find(childId))
            return 0;
        parent->children.push_back(childId);
        return 1;
    }
    // Adding an entity a second time succeeds but keeps one entry, and DeleteEntityById relies on
    // that. This form leaves no text in calls; AddToBaseListById does.
    int AddToBaseList(IKIVUEnt* e) override {
        if (!e)
            return 0;
        for (IKIVUEnt* in : baseList)
            if (in == e)
                return 1;
        baseList.push_back(e);
        return 1;
    }
    int AddToBaseListById(long long id) override {
        calls.push_back("AddToBaseListById " + std::to_string(id));
        return AddToBaseList(Find(id));
    }
    int AddToAuxList(IKIVUEnt*) override { return 0; }
    int AddToAuxListById(long long) override { return 0; }
    int ClearLists(int, int) override { return 1; }
    int DeleteAllEntities(int, int) override { return 1; }
    int DeleteEntities(CObList&) override { return 1; }
    int DeleteEntity(IKIVUEnt*) override { return 0; }
    // Takes the entity out of baseList and, when unregister is not 0, out of byId. The object
    // itself stays alive in all, so pointers a test took earlier remain valid and Made still lists
    // it. With unregister 0, Find goes on returning it.
    int DeleteEntityById(long long id, int unregister) override {
        calls.push_back("DeleteEntityById " + std::to_string(id) + " " + std::to_string(unregister));
        RecordedEntity* e = Find(id);
        if (!e)
            return 0;
        // Erasing shifts the later entries down, and the loop then steps past one of them. No
        // match is lost, since an entity is in baseList once at most.
        for (std::size_t i = 0; i < baseList.size(); ++i)
            if (baseList[i] == e)
                baseList.erase(baseList.begin() + static_cast<long>(i));
        if (unregister)
            byId.erase(id);
        return 1;
    }
    void GetViewVolume(double* v) override {
        for (int i = 0; i < 6; ++i)
            v[i] = volume[i];
    }
    int SetViewVolume(double a, double b, double c, double d, double e, double f) override {
        const double v[6] = {a, b, c, d, e, f};
        for (int i = 0; i < 6; ++i)
            volume[i] = v[i];
        return 1;
    }
    // Logs the six numbers and leaves volume alone, so a test sees each requested extension as it
    // came and not a merged box.
    int ExtendViewVolume(double a, double b, double c, double d, double e, double f) override {
        extends.push_back({a, b, c, d, e, f});
        return 1;
    }
    void ApplyMaterial(const kvuMaterial*) override {}
    void GetDefaultColor(float* rgba) override {
        for (int i = 0; i < 4; ++i)
            rgba[i] = defaultColour[i];
    }
    void SetDefaultColor(const float*) override {}
    void GetDefaultHighlightColor(float* rgba) override {
        for (int i = 0; i < 4; ++i)
            rgba[i] = defaultHighlight[i];
    }
    void SetDefaultHighlightColor(const float*) override {}

    // Identifier 0 stands for an entity that is not registered, so it gives null. Such entities
    // are reached through all or Made instead.
    RecordedEntity* Find(long long id) const {
        auto it = byId.find(id);
        return it == byId.end() || id == 0 ? nullptr : it->second;
    }
    // Every entity made of the kind, in creation order.
    std::vector<RecordedEntity*> Made(const std::string& kind) const {
        std::vector<RecordedEntity*> out;
        for (const auto& e : all)
            if (e->kind == kind)
                out.push_back(e.get());
        return out;
    }
    int Count(const std::string& kind) const { return static_cast<int>(Made(kind).size()); }

    std::vector<std::unique_ptr<RecordedEntity>> all;
    // Borrowed pointers into all. They survive its growth because the vector holds unique_ptr, so
    // the entities themselves do not move.
    std::map<long long, RecordedEntity*> byId;
    std::vector<IKIVUEnt*> baseList;
    std::vector<std::string> calls;
    std::vector<std::vector<double>> extends;
    double volume[6] = {0, 0, 0, 0, 0, 0};
    float defaultColour[4];
    float defaultHighlight[4];

private:
    // The common end of the factories: it logs the call, gives the entity to all and registers it.
    // When an identifier is used again, as for a body drawn twice, byId points at the newest
    // entity while the older one lives on in all.
    RecordedEntity* Make(const std::string& kind, long long id, const kvuMaterial* m, int n = 0,
                         const double* v = nullptr) {
        calls.push_back("Create" + kind + " " + std::to_string(id));
        all.push_back(std::make_unique<RecordedEntity>(kind, id, m));
        RecordedEntity* e = all.back().get();
        if (v && n > 0)
            e->values.assign(v, v + n);
        if (id != 0)
            byId[id] = e;
        return e;
    }
};

// The host application: records status texts, messages, message icons and progress calls.
class RecordingApp : public IKIVUApp {
public:
    IKIVUView* GetActiveView() override { return nullptr; }
    IKIVUDoc* GetActiveDoc() override { return nullptr; }
    int GetAllDocs(CPtrList&) override { return 0; }
    IKIVUScene* GetActiveScene() override { return nullptr; }
    IKIVUAddOnDoc* GetActiveAddOnDoc() override { return nullptr; }
    IKIVUAddOnDoc* GetFirstAddOnDoc() override { return nullptr; }
    IKIVUAddOnDoc* GetLastAddOnDoc() override { return nullptr; }
    IKIVUDoc* GetFirstDoc() override { return nullptr; }
    IKIVUDoc* GetLastDoc() override { return nullptr; }
    IKIVUDoc* OpenFile(const char*) override { return nullptr; }
    void ActivateDoc(IKIVUDoc*) override {}
    BOOL SendCommand(UINT) override { return FALSE; }
    // The order {mode, range, step} matters to Steps, which picks its entries by the first number.
    BOOL SetProgress(int mode, int range, int step) override {
        progress.push_back({mode, range, step});
        return TRUE;
    }
    // Forwards to the other overload, so a text is recorded once whichever of the two is called.
    BOOL SetStatusText(const CString& text, int pane) override {
        return SetStatusText(text.GetString(), pane);
    }
    // The pane comes first: the text "Ready" for pane 1 is kept as "1:Ready".
    BOOL SetStatusText(const char* text, int pane) override {
        status.push_back(std::to_string(pane) + ":" + text);
        return TRUE;
    }
    void SetMessageIcon(int icon) override { icons.push_back(icon); }
    int SetMessage(const CString& text, int unused) override { return SetMessage(text.GetString(), unused); }
    int SetMessage(const char* text, int) override {
        messages.push_back(text);
        return 1;
    }

    // Progress steps (mode 2) recorded.
    int Steps() const {
        int n = 0;
        for (const auto& p : progress)
            if (p[0] == 2)
                ++n;
        return n;
    }

    std::vector<std::vector<int>> progress;
    std::vector<std::string> status;
    std::vector<std::string> messages;
    std::vector<int> icons;
};

// A device that records MoveTo and LineTo in order.
class RecordingDevice : public CDC {
public:
    struct Stroke {
        bool move;
        int x;
        int y;
    };
    // The stroke is recorded and then passed on to the base device, so the caller still gets the
    // answer of CDC. The qualified name is needed, since an unqualified call would come back here
    // without end.
    CPoint MoveTo(int x, int y) override {
        strokes.push_back({true, x, y});
        return CDC::MoveTo(x, y);
    }
    BOOL LineTo(int x, int y) override {
        strokes.push_back({false, x, y});
        return CDC::LineTo(x, y);
    }
    std::vector<Stroke> strokes;
};

// Records every message box for its lifetime and answers IDOK.
class MessageBoxRecorder {
public:
    // Keeps the hook it replaces and the destructor puts that one back, so nested recorders must
    // end in reverse order, as scoped objects do. The texts are shared: a new recorder clears what
    // an outer one has collected.
    MessageBoxRecorder() : m_previous(AfxSetMessageBoxHook(&Record)) { Texts().clear(); }
    ~MessageBoxRecorder() { AfxSetMessageBoxHook(m_previous); }
    // The destructor of a copy would put the old hook back while this recorder is still in use.
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // The hook is a plain function with no object to reach, so the texts live in static storage.
    // They outlast the recorder, until the next one clears them.
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }

private:
    static int Record(const char* text, UINT) {
        Texts().push_back(text);
        return IDOK;
    }
    AfxMessageBoxHook m_previous;
};

// A sample part file of the shared data folder.
inline std::string DataPath(const std::string& relative) {
    return std::string(KIVU_DATA_DIR) + "/" + relative;
}

// Answers -1 when the kernel refuses, so that a failure is not taken for an empty session. The
// array is the kernel's memory and goes back through PK_MEMORY_free, not delete[].
inline int SessionPartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_SESSION_ask_parts(&n, &parts) != PK_ERROR_no_errors)
        return -1;
    PK_MEMORY_free(parts);
    return n;
}

// Makes sure that the kernel session runs with this library's graphical output registered (other
// tests of the program may have started a session of their own).
inline bool EnsureSession() {
    PK_LOGICAL_t running = PK_LOGICAL_false;
    PK_SESSION_is_running(&running);
    PK_SESSION_frustrum_t frustrum;
    // The frustrum is asked for only when a session runs. Its segment function identifies the
    // session, which is then left alone together with the parts and tags in it.
    if (running && PK_SESSION_ask_frustrum(&frustrum) == PK_ERROR_no_errors &&
        frustrum.goopsg == &kvuGoOpenSegment)
        return true;
    // Reached when no session runs as well as when another one does. The kernel takes its frustrum
    // before the start, so a running session has to end first. The starter is a local object, and
    // the session must outlive it.
    TerminateKernelSession(0);
    kvuPARAInterface starter(nullptr, nullptr);
    return starter.StartSession() == 1;
}

} // namespace sessiontest

namespace sessiontest {

// A fresh folder for files a test writes, removed with the object.
class TempFolder {
public:
    TempFolder() {
        // The process number separates programs that run side by side, the counter separates
        // folders of one program. In process 4711 the first folder is kivu-session-4711-1 and the
        // second ends in -2.
        m_path = std::filesystem::temp_directory_path() /
                 ("kivu-session-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        // The form with an error code does not throw on a failed removal; an exception that left
        // the destructor would end the program.
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Only builds the path and creates nothing, so a test can also check that a file is absent.
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    static int& Counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path m_path;
};

// The tags are copied before the kernel's array is freed. A body without faces gives an empty
// vector.
inline std::vector<int> FacesOf(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(body, &n, &faces);
    std::vector<int> out(faces, faces + n);
    PK_MEMORY_free(faces);
    return out;
}

// An edge between two faces is listed for both of them, so a walk over all faces of a body meets
// it twice, unlike EdgesOfBody.
inline std::vector<int> EdgesOfFace(int face) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    PK_FACE_ask_edges(face, &n, &edges);
    std::vector<int> out(edges, edges + n);
    PK_MEMORY_free(edges);
    return out;
}

// Keeps the kernel's order, with which the render test compares the attached children.
inline std::vector<int> EdgesOfBody(int body) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    PK_BODY_ask_edges(body, &n, &edges);
    std::vector<int> out(edges, edges + n);
    PK_MEMORY_free(edges);
    return out;
}

// The listed bodies of a session object.
inline std::vector<int> BodyList(kvuPARAInterface& session) {
    int* bodies = nullptr;
    const int n = session.GetBodyList(&bodies);
    // A null array gives an empty list whatever n says. Unlike the kernel's arrays above, this one
    // is released with delete[].
    std::vector<int> out(bodies, bodies + (bodies ? n : 0));
    delete[] bodies;
    return out;
}

} // namespace sessiontest
