// Shared set-up of the option page and dialog tests: the offscreen widget application, the add-on's
// dialog resources under a test module, a recorder of message boxes, and planar and curved faces.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "afx/afxarray.h"
#include "afx/afxwin.h"

namespace uitest {

// The widget application on the offscreen platform, made once.
void EnsureApplication();
// Registers the add-on's dialog resources once and makes their module the resource handle.
void EnsureResources();

// Records every message box while alive and answers IDOK.
class MessageBoxes {
public:
    MessageBoxes();
    ~MessageBoxes();
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;
    const std::vector<std::string>& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

private:
    static int Record(const char* text, UINT type);
    std::vector<std::string> m_texts;
    AfxMessageBoxHook m_previous;
};

// Faces of small bodies made in the kernel session (started on first use).
struct Faces {
    int top;        // planar, outward normal +z
    int side;       // planar, outward normal +x
    int cylinder;   // not planar
    int inverted;   // planar face of a sheet whose normals point towards the sheet's middle
};
const Faces& TestFaces();

void Tags(CUIntArray& array, std::initializer_list<int> tags);

}  // namespace uitest
