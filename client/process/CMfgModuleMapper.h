// The base of the family mappers: an object that runs one feature family's recognizers on a body
// and maps their results into machining-feature objects. The processes create the mappers they
// need, link each to the process of the run and call them one after the other with one mapping
// context.
//
// Contract of every family mapper:
//   - a null context gives 0; a mapper that reads the options also gives 0 without the process
//     link of the entry called;
//   - the out body tag is set to the working body tag before any work; a mapper that replaces the
//     working body writes the new tag there and stores a face map keyed by the new body's faces in
//     the context;
//   - face tags of created features are translated to the reference body through a copy of the
//     context's face map taken at entry;
//   - created features are appended to the caller's list and never deleted by the mapper;
//   - nonzero when the mapper produced its result; 0 when it produced nothing, was stopped, or a
//     recognizer failed;
//   - the destructor of every concrete mapper empties the recognizers' global caches; the base
//     destructor does it for all of them (ClearMapperCaches), so that no cached answer about
//     a body outlives the mapper that asked, whichever family it belongs to.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"

class CMfgMappingContext;
class CMfgProcess;

// Empties the library's process-wide recognition caches in this order: face properties, face
// co-edge lists and face points, the geometry record and surface record tables, then the pocket
// marks by pocket number (the global id map).
void ClearMapperCaches();

class CMfgModuleMapper {
public:
    CMfgModuleMapper() = default;
    CMfgModuleMapper(const CMfgModuleMapper&) = delete;
    CMfgModuleMapper& operator=(const CMfgModuleMapper&) = delete;
    // Empties the recognizers' global caches, clears the process links, sets the body sense back
    // to 1 and forgets the input features (which it never owned).
    virtual ~CMfgModuleMapper();

    // Recognizes the family on the whole working body.
    virtual int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) = 0;
    // Recognizes the family on the given faces only; the base changes nothing and returns 1.
    virtual int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                         CMfgMappingContext* context);
    virtual void SetLocalMode(int mode) { m_localMode = mode; }
    virtual int GetLocalMode() { return m_localMode; }

    // ---- Set-up axis and leftover generic features of the local process ----
    // The set-up axis (direction and a point) for a mapper that recognizes against it, and the
    // switch that makes the mapper use it; families without such recognition ignore both.
    virtual void SetSetupAxis(const double direction[3], const double point[3]) {
        (void)direction;
        (void)point;
    }
    virtual void SetUseDirection(int value) { (void)value; }
    // Takes the generic milling features (category 4) of the list out of it and deletes them; a
    // family that makes no such features leaves the list as it is.
    virtual void RemoveGenericFeatures(CMfgPtrList& features) { (void)features; }

    // Appends every pointer of the list to the input features.
    void AddInputFeatures(const CMfgPtrList& features) { m_inputFeatures.AddTailList(&features); }
    void SetAutomaticProcess(CMfgProcess* process) { m_automaticProcess = process; }
    void SetLocalProcess(CMfgProcess* process) { m_localProcess = process; }
    void SetMillTurnProcess(CMfgProcess* process) { m_millTurnProcess = process; }
    void SetInteractiveProcess(CMfgProcess* process) {
        m_interactiveProcess = process;
        m_interactiveProcess2 = process;
    }
    void SetBodySense(int sense) { m_bodySense = sense; }
    int GetBodySense() const { return m_bodySense; }

protected:
    CMfgProcess* m_automaticProcess = nullptr;
    CMfgProcess* m_localProcess = nullptr;
    CMfgProcess* m_millTurnProcess = nullptr;
    CMfgPtrList m_inputFeatures;
    int m_localMode = 0;
    CMfgProcess* m_interactiveProcess = nullptr;
    CMfgProcess* m_interactiveProcess2 = nullptr;
    int m_bodySense = 1;
};
