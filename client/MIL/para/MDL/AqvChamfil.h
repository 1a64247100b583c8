// The chamfer or fillet record that the chamfer and fillet attribute of a blend face or edge
// points to: the face, its two spring coedges, how it was found and two named measurements that
// the subclasses compute. The attribute's detach operations destroy a record through its virtual
// destructor. A record made without a face holds nothing and measures nothing.
#pragma once

#include <cstdio>

#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"

class AqvChamfil {
public:
    AqvChamfil() = default;
    // The face, its springs and the origin (0 a first test, 1 a second test, 2 a corner blend); the
    // anchor is the middle of the shorter spring (the second unless the first is shorter by more
    // than QV_RESABS).
    AqvChamfil(int face, int spring1, int spring2, int origin);
    // Deletes the sheet body made from the face.
    virtual ~AqvChamfil();
    AqvChamfil(const AqvChamfil&) = delete;
    AqvChamfil& operator=(const AqvChamfil&) = delete;

    // Measures the two parameters; nothing in the base.
    virtual void Compute() {}
    // 1 fillet, 2 chamfer; 0 in the base.
    virtual int GetType() const { return 0; }
    virtual int GetParameterCount() const { return 0; }
    // A new string the caller frees (delete[]), or null.
    virtual char* GetParameterName(int) const { return nullptr; }
    virtual double GetParameterValue(int) const { return 0.0; }
    // "Parameter %d, Name %s, Val %f\n" per parameter, then an empty line; nothing without a file.
    virtual void Print(FILE* file) const;

    // Convex unless the neighbours across the springs turn against the first spring's direction.
    void ComputeConvexity();

    int GetFace() const { return m_face; }
    int GetSpring1() const { return m_spring1; }
    int GetSpring2() const { return m_spring2; }
    int GetOrigin() const { return m_origin; }
    int IsSecondary() const { return m_secondary; }
    int IsConvex() const { return m_convex; }
    const QVPosition& GetAnchor() const { return m_anchor; }
    int GetSheet() const { return m_sheet; }
    int IsTangentEverywhere() const { return m_tangentEverywhere; }
    void SetTangentEverywhere(int mark) { m_tangentEverywhere = mark; }

protected:
    // Takes ownership of a sheet body made from the face.
    void SetSheet(int sheet) { m_sheet = sheet; }

private:
    int m_face = 0;
    int m_edge = 0;
    int m_sheet = 0;
    int m_spring1 = 0;
    int m_spring2 = 0;
    int m_convex = 0;
    int m_secondary = 0;
    int m_reserved1 = 0;
    int m_origin = 0;
    int m_reserved2 = 0;
    AQV_Lin_List m_list;
    void* m_pointer = nullptr;
    int m_faceId = 0;
    QVPosition m_anchor;
    int m_reserved3 = 0;
    int m_tangentEverywhere = 0;
};
