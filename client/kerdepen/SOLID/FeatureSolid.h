// Feature solids: the body that fills the volume of one atomic form feature (AQV_AFF), made so
// that the recognition core can take the feature off the working body. Four methods build it,
// each in its own way, and each can then tell which face of the new solid stands for which face
// entry of the record (the entry's otherFace). The dispatcher chooses the methods in turn from the
// record's kind and shape and falls back to the next one when a method makes nothing.
//
// Record fields read (AQV_AFF): the first list (the feature's own faces) and the second list (the
// faces that close the volume) with their counts; kind (1 to 8); category (0 blind, 1 double
// blind, 2 through); sense (0 depression, 1 protrusion, 2 undetermined; also the ends flag of the
// dispatcher); chainValue; angleFlag and angle (the taper of the sweep, radians). The dispatcher
// writes solidMethod. Per entry: face (a face of the working body, with its part link), otherFace
// (the matched face of the solid, 0 until map_faces sets it), type (the role) and the flags
// IsExtend, IsReverse, IsEndFace (fixed) and IsExcluded (skipped).
#pragma once

#include <vector>

class AQV_AFF;
class AQV_AFF_FACE;
class AQV_Lin_List;
class QVLoop;
class QVVector;

// The method codes written into the record's solidMethod.
enum FscMethodCode {
    FSC_SWEEP_METHOD = 1,
    FSC_KERNEL_METHOD = 2,
    FSC_DELFS_METHOD = 3,
    FSC_BREAK_CHAIN_METHOD = 4,
    FSC_GENERIC_METHOD = 5,
};

// A feature-solid creation method for one record, used once: construct, create_solid, read the
// solid, map_faces only for a solid that is not 0, delete. The method never deletes a solid it
// hands out; the caller takes it over (TakeFeatureSolid).
class FSC_METHOD {
public:
    explicit FSC_METHOD(AQV_AFF* aff) : m_aff(aff) {}
    virtual ~FSC_METHOD() = default;
    FSC_METHOD(const FSC_METHOD&) = delete;
    FSC_METHOD& operator=(const FSC_METHOD&) = delete;

    // Builds the feature solid; 1 on success, 0 on failure (callers go by the solid). A failed
    // attempt leaves no body of its own making in the kernel.
    virtual int create_solid() = 0;
    // After a successful create_solid: fills the otherFace of the record's entries with the
    // matched solid faces; 1 when the matching is complete enough, else 0.
    virtual int map_faces() = 0;

    int GetFeatureSolid() const { return m_solid; }
    // The solid's tag, which the object then no longer holds.
    int TakeFeatureSolid() {
        const int solid = m_solid;
        m_solid = 0;
        return solid;
    }
    AQV_AFF* GetRecord() const { return m_aff; }

protected:
    AQV_AFF* m_aff;    // not owned
    int m_solid = 0;   // body tag
};

// Lets the kernel close the feature faces into a solid.
class FSC_KERNL : public FSC_METHOD {
public:
    using FSC_METHOD::FSC_METHOD;
    int create_solid() override;
    int map_faces() override;
};

// Deletes the feature faces from a copy of the working body and subtracts.
class FSC_DELFS : public FSC_METHOD {
public:
    using FSC_METHOD::FSC_METHOD;
    int create_solid() override;
    int map_faces() override;
};

// Sweeps a loop of the first end face to the level of the second, tapered by the record's angle.
class FSC_SWEEP : public FSC_METHOD {
public:
    using FSC_METHOD::FSC_METHOD;
    int create_solid() override;
    int map_faces() override;
    int GetStartCap() const { return m_startCap; }
    int GetEndCap() const { return m_endCap; }

protected:
    int m_startCap = 0;  // face of the solid: the swept profile
    int m_endCap = 0;    // face of the solid: the other cap
};

// The last resort: the volume's region cut by the planes of the closing faces, less (or, for a
// protrusion, within) the part, the piece bounded by the feature's faces.
class FSC_GENERIC : public FSC_METHOD {
public:
    using FSC_METHOD::FSC_METHOD;
    int create_solid() override;
    int map_faces() override;

protected:
    int m_startCap = 0;  // kept 0
    int m_endCap = 0;    // kept 0
};

// 1 when the entry exists, the mode is not 1 and the entry's role is not 1 (the second argument
// is not read).
int IsNonRoleOneFace(const AQV_AFF_FACE* entry, const void* unused, int mode);

// The entries of the first list, then of the second, in list order, without the excluded ones
// (those left out of the solid).
void CollectUnskippedFaces(const AQV_AFF* aff, std::vector<AQV_AFF_FACE*>& out);

// The feature solid of the record (the caller owns it), also written to *solid when solid is not
// null; 0 when every method tried failed, the face matching failed or the record is null. The
// record's solidMethod holds the code of the last method constructed.
int CreateFeatureSolid(int* solid, AQV_AFF* aff);
inline int CreateFeatureSolid(AQV_AFF* aff) { return CreateFeatureSolid(nullptr, aff); }

// 1 when the dispatcher tries the kernel method first for the record: a record whose last method
// was then the kernel method got its answer from that method alone (a solid that the face matching
// refused), which depends only on the record's faces.
int KernelMethodComesFirst(const AQV_AFF* aff);
// The dispatcher's plan for the record: twice the code of its first method, plus 1 when the record may
// be swept (the sweep method is among those tried); -1 when the dispatcher refuses the record. Records
// of one plan that may not be swept are tried by methods that read their first faces and sense only.
int FeatureSolidPlan(const AQV_AFF* aff);

// The solid of the kernel method (or, for kind 3 or side types that CheckSideTypes refuses, of the
// generic method), falling back to the generic method; no face matching. 0 when none was made.
int CreateFeatureSolidFallback(int* solid, AQV_AFF* aff);

// The break chain. A chain record (kind 1, chain value set) with its feature solid and the solid
// face of every entry is split into one record per segment, in chain order, each with the solid
// cut from the chain's at the junctions by planes normal to the chain; the pieces are appended to
// out and the chain record is freed (1). On failure nothing is appended and the chain record is
// untouched (0). A chain that starts at a cone's apex is not broken.
int IsBreakChainCandidate(const AQV_AFF* aff);
int BreakAffChain(AQV_AFF* parent, AQV_Lin_List* out);
// The normal of a loop that lies in one plane and turns one way (from five points on each
// coedge): 1 with it in out, 0 for a loop of straight edges or one off a plane.
int GetLoopNormal(const QVLoop& loop, QVVector& out);
