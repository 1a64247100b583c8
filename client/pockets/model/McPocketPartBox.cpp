/*
 * Tracks the current run through one static pointer: a scope saves the pointer it finds, installs
 * its own record or null, and restores the saved one, so scopes must close in reverse order.
 */
#include "pockets/model/McPocketPartBox.h"

#include "MIL/para/MDL/QVBody.h"

namespace {

McPocketPartBox*& ActivePartBox() {
    static McPocketPartBox* active = nullptr;
    return active;
}

} // namespace

McPocketPartBox::Scope::Scope(int body) : m_previous(ActivePartBox()) {
    if (body != 0)
        m_own = new McPocketPartBox(body);
    ActivePartBox() = m_own;
}

McPocketPartBox::Scope::~Scope() {
    // Restored before the delete, so the pointer is not left on a freed record.
    ActivePartBox() = m_previous;
    delete m_own;
}

QVBox McPocketPartBox::Of(const QVBody& body) {
    McPocketPartBox* run = ActivePartBox();
    if (!run || body.IsNull() || body.GetTag() != run->m_body)
        return body.GetBox();
    if (!run->m_known) {
        run->m_box = body.GetBox();
        run->m_known = true;
    }
    return run->m_box;
}
