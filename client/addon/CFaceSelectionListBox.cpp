#include "addon/CFaceSelectionListBox.h"

#include <cstdio>

#include "MIL/para/MDL/KernelGeometryOps.h"
#include "addon/CYMHostAccess.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUView.h"

CFaceSelectionListBox::~CFaceSelectionListBox() = default;

CString CFaceSelectionListBox::EntryText(int tag) {
    // The kernel gives no identifier 0; that answer means the query failed.
    int identifier = GetEntityIdentifier(tag);
    if (identifier == 0) identifier = -1;
    char text[64];
    std::snprintf(text, sizeof text, "Face<%d> NodeId<%d>", tag, identifier);
    return text;
}

void CFaceSelectionListBox::Clear() {
    if (GetSafeHwnd()) ResetContent();
    m_faceTags.RemoveAll();
}

BOOL CFaceSelectionListBox::AddFace(int tag) {
    if (m_maxFaces != 0 && GetFaceCount() >= m_maxFaces) return FALSE;
    if (GetSafeHwnd()) AddString(EntryText(tag));
    m_faceTags.Add(static_cast<UINT>(tag));
    return TRUE;
}

void CFaceSelectionListBox::FillFromSelection() {
    Clear();
    IKIVUApp* host = CYMGetHostApp();
    IKIVUView* view = host ? host->GetActiveView() : nullptr;
    if (!view) return;
    CObList selected;
    view->GetSelectedEntities(selected);
    for (POSITION pos = selected.GetHeadPosition(); pos;) {
        IKIVUEnt* entity = dynamic_cast<IKIVUEnt*>(selected.GetNext(pos));
        if (!entity || !entity->IsKindOf(3)) continue;
        AddFace(static_cast<int>(entity->GetId()));
        if (m_maxFaces != 0 && GetFaceCount() >= m_maxFaces) break;
    }
}

int CFaceSelectionListBox::GetFaces(CUIntArray& faces) const {
    for (int i = 0; i < GetFaceCount(); ++i) faces.Add(m_faceTags[i]);
    return GetFaceCount();
}

void CFaceSelectionListBox::OnMouseActivate() { m_active = 1; }

void CFaceSelectionListBox::OnSetFocus() {
    FillFromSelection();
    m_active = 1;
}

void CFaceSelectionListBox::OnKillFocus() {
    m_active = 0;
    m_wasActive = 0;
}

void CFaceSelectionListBox::OnWindowDeactivated() {
    m_wasActive = m_active;
    m_active = 0;
}
