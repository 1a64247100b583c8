// The list box through which a dialog takes faces from the host view's selection: the user selects
// faces and clicks into the list (or clicks into the list first and then picks). Each entry reads
// "Face<tag> NodeId<identifier>"; the entries are shown sorted by text while the tags are kept in
// the order the view gave them, and everything that reads faces uses the tags.
#pragma once

#include "afx/afxctrls.h"

class CFaceSelectionListBox : public CListBox {
public:
    // Sorted, as the list boxes of every template that uses it.
    CFaceSelectionListBox() { SetSorted(TRUE); }
    ~CFaceSelectionListBox() override;

    // The most faces the list takes; 0 means no limit.
    void SetMaxFaces(int count) { m_maxFaces = count; }
    int GetMaxFaces() const { return m_maxFaces; }
    // 1 while the list has been clicked or holds the focus.
    int IsActive() const { return m_active; }
    // 1 when the list was active as its dialog lost the activation (the user went on to pick in
    // the view); cleared when the list loses the focus otherwise or is filled again.
    int WasActive() const { return m_wasActive; }
    // Rebuilds the list from the host view's selection: its face entities in selection order, up to
    // the maximum; other entities are skipped.
    void FillFromSelection();
    // Appends the held tags to the array; the number held.
    int GetFaces(CUIntArray& faces) const;
    int GetFaceCount() const { return static_cast<int>(m_faceTags.GetSize()); }
    // Empties the entries and the tags.
    void Clear();
    // Appends one face (entry and tag); FALSE when the list is full.
    BOOL AddFace(int tag);

    // The entry text of a face: "Face<%d> NodeId<%d>" with the tag and the kernel identifier (-1
    // when the kernel has none for the tag).
    static CString EntryText(int tag);

protected:
    void OnMouseActivate() override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnWindowDeactivated() override;

private:
    int m_active = 0;
    int m_wasActive = 0;
    int m_maxFaces = 0;
    CUIntArray m_faceTags;
};
