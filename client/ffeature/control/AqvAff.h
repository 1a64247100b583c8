// The atomic form feature record: one feature volume that the recognition core found and took off
// the working body, with the faces that bound it in three lists (volume faces, bounding faces,
// blend faces), its kind, category and sense, the kernel solid made for the volume and its links
// to other features. Plain data: the face entries form singly linked chains.
#pragma once

#include "containers/AQVLinList.h"
#include "geometry/QVBox.h"

// The per-face flags the feature-solid creation reads.
struct AQV_AFF_FACE_INFO {
    ~AQV_AFF_FACE_INFO() { delete adjacentTags; }
    int extend = 0;
    int reverse = 0;
    int endFace = 0;
    AQV_Lin_List* adjacentTags = nullptr;  // face tags, owned, made on first addition
    int excluded = 0;
};

class AQV_AFF_FACE {
public:
    AQV_AFF_FACE(int face, int type);
    AQV_AFF_FACE(int face, int otherFace, int type);
    ~AQV_AFF_FACE();
    AQV_AFF_FACE(const AQV_AFF_FACE&) = delete;
    AQV_AFF_FACE& operator=(const AQV_AFF_FACE&) = delete;

    void SetExcluded();
    void SetExtend(int v);
    void SetReverse(int v);
    void SetEndFace(int v);
    int IsExtend() const { return info ? info->extend : 0; }
    int IsReverse() const { return info ? info->reverse : 0; }
    int IsEndFace() const { return info ? info->endFace : 0; }
    int IsExcluded() const { return info ? info->excluded : 0; }
    // Appends the tag to the adjacent-tag list unless it is there.
    void AddAdjacentTag(const int* tag);
    // 1 when the faces share an edge or either lists the other as adjacent.
    int IsAdjacentTo(const AQV_AFF_FACE* other) const;
    int IsBoundingType() const { return type >= 2 && type <= 10 ? 1 : 0; }
    int IsVolumeType() const { return type == 0 || type == 1 || type == 11 ? 1 : 0; }
    int HasAdjacentTag(int tag) const;

    int face;
    int otherFace;
    int type;
    AQV_AFF_FACE* next = nullptr;
    AQV_AFF_FACE_INFO* info;
    AqvLinkList<int>* tags1;
    AqvLinkList<int>* tags2;
};

class AQV_AFF;

struct AQV_AFF_LINK {
    int GetCode() const { return code; }
    // 1 when the shared faces bound this feature and are volume faces of the partner.
    int IsBoundingSide() const { return code < 4 ? 1 : 0; }

    AQV_AFF* partner = nullptr;  // not owned
    AQV_Lin_List shared;         // AQV_AFF_FACE* of the creating feature, not owned
    AQV_AFF_LINK* next = nullptr;
    int code = 0;
};

class AQV_AFF {
public:
    // Sets every field to its initial value and the id; returns the record.
    AQV_AFF* Init(int id);
    // Deletes the solid from the kernel (when set), the links and every entry; the counts stay.
    void FreeContents();

    AQV_AFF_FACE* AddFirstFace(int face, int type);
    AQV_AFF_FACE* AddFirstFace(int face, int otherFace, int type);
    AQV_AFF_FACE* AddSecondFace(int face, int type);
    AQV_AFF_FACE* AddSecondFace(int face, int otherFace, int type);
    AQV_AFF_FACE* AddBlendFace(int face, int type);
    AQV_AFF_FACE* AddBlendFace(int face, int otherFace, int type);
    // Selector 1 the first list, 2 the second, 0 both; anything else finds nothing.
    AQV_AFF_FACE* FindFace(int face, int selector) const;
    void FinishFaceInfo();
    void SetAngle(int flag, double value) {
        angleFlag = flag;
        angle = value;
    }
    void SetKind(int v) { kind = v; }
    void SetCategory(int v) { category = v; }
    void SetSense(int v) { sense = v; }
    void SetChainValue(int v) { chainValue = v; }
    void SetSolid(const int* tag) { solid = tag ? *tag : 0; }
    AQV_AFF_FACE* GetFirstFaces() const { return firstFaces; }
    AQV_AFF_FACE* GetBlendFaces() const { return blendFaces; }
    int GetCategory() const { return category; }
    int GetKind() const { return kind; }
    int GetSense() const { return sense; }

    AQV_AFF_FACE* GetFirstEnd() const;
    AQV_AFF_FACE* GetSecondEnd() const;
    AQV_AFF_FACE* GetSweepStart() const;
    AQV_AFF_FACE* GetSweepEnd() const;
    int CheckSideTypes() const;
    void CollectSideTypes3And8(AQV_Lin_List* out) const;
    QVBox GetBox(int withSecond) const;
    // Puts the link at the front of the chain; 0 for null or a link already in the chain.
    int AddLink(AQV_AFF_LINK* link);

    AQV_AFF_FACE* firstFaces = nullptr;
    int firstCount = 0;
    AQV_AFF_FACE* secondFaces = nullptr;
    int secondCount = 0;
    AQV_AFF_FACE* blendFaces = nullptr;
    int blendCount = 0;
    int kind = 1;
    int category = 1;
    int sense = 1;
    int solidMethod = 0;
    // The feature-solid methods the last attempt tried, one bit (1 << code) each, and whether the
    // delete-faces method among them was refused by the healing's deletion of the feature's faces.
    int solidMethodsTried = 0;
    int deletionRefused = 0;
    int solid = 0;
    int id = 0;
    int chainId = 0;
    int chainValue = 0;
    int angleFlag = 1;
    double angle = 0.0;
    AQV_AFF_LINK* links = nullptr;
};

// The box of a null record is empty.
QVBox aqv_aff_box(const AQV_AFF* aff, int withSecond);
