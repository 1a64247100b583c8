// The face-set record of a generic milling feature: two ints and eight face lists (L1 to L8 in
// record order), each with unique items. Each list is copied out whole and replaced whole, so that
// a caller never holds a reference into the record. The first int is the tag of a reference body
// (0 for none) that a feature volume must lie inside.
#pragma once

#include "containers/AQVList.h"

class GenericMillFaceSet {
public:
    GenericMillFaceSet() = default;
    GenericMillFaceSet(const GenericMillFaceSet&) = default;
    GenericMillFaceSet& operator=(const GenericMillFaceSet&) = default;
    virtual ~GenericMillFaceSet() = default;

    int GetFirstValue() const { return m_first; }
    void SetFirstValue(int value) { m_first = value; }
    int GetSecondValue() const { return m_second; }
    void SetSecondValue(int value) { m_second = value; }

    // Copies list n (1 to 8) into out, replacing what out held; an n out of range gives an empty
    // list.
    void GetList(int n, AQVList<int>& out) const;
    // Replaces list n (1 to 8) with the items of in, each once; an n out of range changes nothing.
    void SetList(int n, const AQVList<int>& in);

    void GetList1(AQVList<int>& out) const { GetList(1, out); }
    void GetList2(AQVList<int>& out) const { GetList(2, out); }
    void GetList3(AQVList<int>& out) const { GetList(3, out); }
    void GetList4(AQVList<int>& out) const { GetList(4, out); }
    void GetList5(AQVList<int>& out) const { GetList(5, out); }
    void GetList6(AQVList<int>& out) const { GetList(6, out); }
    void GetList7(AQVList<int>& out) const { GetList(7, out); }
    void GetList8(AQVList<int>& out) const { GetList(8, out); }
    void SetList1(const AQVList<int>& in) { SetList(1, in); }
    void SetList2(const AQVList<int>& in) { SetList(2, in); }
    void SetList3(const AQVList<int>& in) { SetList(3, in); }
    void SetList4(const AQVList<int>& in) { SetList(4, in); }
    void SetList5(const AQVList<int>& in) { SetList(5, in); }
    void SetList6(const AQVList<int>& in) { SetList(6, in); }
    void SetList7(const AQVList<int>& in) { SetList(7, in); }
    void SetList8(const AQVList<int>& in) { SetList(8, in); }

private:
    int m_first = 0;
    int m_second = 0;
    AQVList<int> m_lists[8];
};
