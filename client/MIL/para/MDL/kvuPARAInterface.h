// The kernel session object of the add-on: it starts the kernel session, receives part files, puts
// their bodies into the host's scene (one smooth body entity per solid body with a faceted face
// entity per face and a polyline entity per edge, a compound body of edge polylines for sheet and
// wire bodies, one group per assembly instance), draws wireframe previews of part files, and offers
// the kernel services that the add-on's documents and presenters need.
//
// The add-on's application object makes one without a scene to start the session and draw previews;
// each model document makes one bound to its scene. Failures are shown in message boxes with the
// texts quoted below and answered with 0; nothing is thrown. Everything runs on the host's
// user-interface thread: the session state, the preview flag and the object the graphical output
// draws through are process-wide and unguarded.
#pragma once

#include <map>
#include <vector>

#include "afx/afx.h"
#include "afx/afxwin.h"
#include "interfaces/IKIVUInterface.h"
#include "interfaces/kvuMaterial.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

class IKIVUApp;
class IKIVUEnt;
class IKIVUScene;

// The two host objects a session object works with.
class KernelInterface {
public:
    KernelInterface(IKIVUScene* scene, IKIVUApp* app) : m_pScene(scene), m_pApp(app) {}
    virtual ~KernelInterface() {}

    IKIVUScene* GetScene() const { return m_pScene; }
    IKIVUApp* GetApp() const { return m_pApp; }

protected:
    IKIVUScene* m_pScene; // may be null
    IKIVUApp* m_pApp;
};

// The add-on's full kernel interface. Arrays handed out (int**) are new int[] arrays that the caller
// frees with delete[]; none is handed out when the count is 0.
class IKIVUPARAInterface : public IKIVUInterface {
public:
    int CloseDocument() override { return 1; }

    // Starts the kernel session once per process; 1 while it runs, 0 when the start failed.
    virtual int StartSession() = 0;
    // Receives the file without drawing; lists every body part, and every body part of every
    // assembly, in order. The number of bodies; the parts stay in the session.
    virtual int ReceiveBodies(const char* fileName, int** bodies) = 0;
    // Saves the body as a text part file under the name; ".x_t" is appended to the caller's string.
    virtual int SavePart(CString& fileName, int body) = 0;
    // Flag 0: the identifier of the entity (-1 when it has none); flag 1: the entity of the class
    // with that identifier in the part (0 when none).
    virtual int MapIdentifier(int tagOrIdentifier, int flag, int entityClass, int part) = 0;
    // Deletes the faces under a partition mark; 0 on success, else the kernel's error code.
    virtual int DeleteFaces(int* faces, int count, int option, int flagA, int flagB, int* newFaceCount,
                            int* firstFault) = 0;
    virtual int AskParts(int* count, int** parts) = 0;
    // A new copy of the listed body; 0 when the index is outside the body list.
    virtual int CopyListedBody(int index) = 0;
    // Hands the listed bodies to the caller and keeps fresh copies of them in the list.
    virtual int TakeBodyList(int** bodies) = 0;
    virtual int GetBodyList(int** bodies) = 0;
    // Instances of the instance's part whose own part is an assembly (kind non-zero) or a body (0).
    virtual int GetChildInstances(int kind, int instance, int** instances) = 0;
    // An empty assembly holding one instance of the part, without a transform.
    virtual int CreateInstance(int part, int* instance) = 0;
    // 1, or 0 when the kernel cannot check the body; faults set the text to the first fault's state.
    virtual int CheckBody(int body, int* faultCount, CString& text) = 0;
    // Draws the body's faces and their edges (or, for RenderBodyEdges, its edges alone) into a new
    // scene entity; with the flag set the body's old entity is deleted first.
    virtual IKIVUEnt* RenderBodyFaces(int body, int replace, const kvuMaterial* material) = 0;
    virtual IKIVUEnt* RenderBodyEdges(int body, int replace, const kvuMaterial* material) = 0;
    virtual int ReservedOperation20() = 0;
    virtual int CopyEntity(int tag, int* copy) = 0;
    virtual int DeleteEntities(int count, const int* tags) = 0;
};

class kvuPARAInterface : public KernelInterface, public IKIVUPARAInterface {
public:
    // Copies the scene's default colours into the current material.
    kvuPARAInterface(IKIVUScene* scene, IKIVUApp* app);
    // Leaves the kernel's parts and the scene's entities alone.
    ~kvuPARAInterface() override;
    kvuPARAInterface(const kvuPARAInterface&) = delete;
    kvuPARAInterface& operator=(const kvuPARAInterface&) = delete;

    int ReadPart(const char* fileName, IKIVUAddOnDoc* document, int& flag) override;
    int ReservedOperation3() override { return 0; }
    int PreviewPart(const char* fileName, CDC* device, const RECT* rect) override;
    int GetEntityBox(IKIVUEnt* entity, double* box) override;

    int StartSession() override;
    int ReceiveBodies(const char* fileName, int** bodies) override;
    int SavePart(CString& fileName, int body) override;
    int MapIdentifier(int tagOrIdentifier, int flag, int entityClass, int part) override;
    int DeleteFaces(int* faces, int count, int option, int flagA, int flagB, int* newFaceCount,
                    int* firstFault) override;
    int AskParts(int* count, int** parts) override;
    int CopyListedBody(int index) override;
    int TakeBodyList(int** bodies) override;
    int GetBodyList(int** bodies) override;
    int GetChildInstances(int kind, int instance, int** instances) override;
    int CreateInstance(int part, int* instance) override;
    int CheckBody(int body, int* faultCount, CString& text) override;
    IKIVUEnt* RenderBodyFaces(int body, int replace, const kvuMaterial* material) override;
    IKIVUEnt* RenderBodyEdges(int body, int replace, const kvuMaterial* material) override;
    int ReservedOperation20() override { return 0; }
    int CopyEntity(int tag, int* copy) override;
    int DeleteEntities(int count, const int* tags) override;

    // What the graphical output reads and sets while this object is current.
    const RECT& GetPreviewRect() const { return m_previewRect; }
    void SetPreviewPlacement(double scale, int xOffset, int yOffset);
    double GetPreviewScale() const { return m_previewScale; }
    int GetPreviewXOffset() const { return m_previewXOffset; }
    int GetPreviewYOffset() const { return m_previewYOffset; }
    CDC* GetPreviewDevice() const { return m_pPreviewDevice; }
    // The device that preview lines go to; PreviewPart sets it for the time of its drawing.
    void SetPreviewDevice(CDC* device) { m_pPreviewDevice = device; }
    const kvuMaterial& GetCurrentMaterial() const { return m_material; }
    PK_TOPOL_render_facet_o_t& FacetRenderOptions() { return m_facetOptions; }
    const PK_TOPOL_render_facet_o_t& FacetRenderOptions() const { return m_facetOptions; }
    const PK_PART_receive_o_t& ReceiveOptions() const { return m_receiveOptions; }
    const PK_TOPOL_render_line_o_t& LineRenderOptions() const { return m_lineOptions; }

    // The options of CheckBody's kernel check: record version 1, at most 10 faults, and the nine
    // check tokens 18284, 18291, 18303, 18311, 18321, 18331, 18341, 18351, 18361.
    static void FillBodyCheckOptions(PK_BODY_check_o_t& options);

    // The body-check state tokens and their names (each name between double quotes).
    static constexpr int kCheckStateCount = 34;
    int GetCheckStateValue(int index) const;
    const CString& GetCheckStateName(int index) const;

private:
    // The transmit format for the file's extension (".x_t" text, ".x_b" binary, in any case), or 0.
    static int FormatOfName(const char* fileName);
    // The message of ReadPart and ReceiveBodies: extension check, session start, receive. The parts
    // received (freed by the caller with PK_MEMORY_free), or -1 after a failure was shown.
    int ReceiveFile(const char* fileName, PK_PART_t** parts);
    void FillCheckStates();

    int DrawBody(int body, std::vector<int>* bodies);
    int DrawBodyFaces(int body, const kvuMaterial* material);
    int DrawFaceEdges(int face, const kvuMaterial* material);
    int DrawBodyEdges(int body, const kvuMaterial* material);
    int DrawEdge(int edge, int curve, const PK_INTERVAL_t& interval, const kvuMaterial* material);
    void ExtendSceneBox(int body);
    // Moves the body by the transform; 0 or the kernel's error code.
    static int TransformBody(int body, int transform);
    // Expands an assembly into one group per instance; `transforms` are those of the enclosing
    // instances, outermost first.
    void ExpandAssembly(int assembly, std::vector<int>& transforms);
    // Adds the assembly's body parts to the list, descending into sub-assemblies; each part once.
    void CollectBodyParts(int assembly, std::vector<int>& bodies, std::vector<int>& seen) const;

    RECT m_previewRect;
    int m_previewXOffset;
    int m_previewYOffset;
    double m_previewScale;
    CDC* m_pPreviewDevice;
    int m_previewTransform;
    PK_PART_receive_o_t m_receiveOptions;
    PK_TOPOL_render_line_o_t m_lineOptions;
    std::vector<int> m_bodies;
    PK_TOPOL_render_facet_o_t m_facetOptions;
    kvuMaterial m_material;
    int m_checkStates[kCheckStateCount];
    CString m_checkStateNames[kCheckStateCount];
};

// A new session object for the scene (may be null) and application; null unless kind is 0.
IKIVUInterface* CreateKernelInterface(int kind, IKIVUScene* scene, IKIVUApp* app);

// With flag 0: deletes every part of the session, shuts the delta store down and stops the kernel
// session, so that a later StartSession starts a new one. Answers 1.
int TerminateKernelSession(int flag);
