// The common shape of every entity handle of the kernel interface layers.
//
// A handle holds one kernel tag (a 32-bit signed int, 0 the null tag) and nothing else: no
// virtual operations, no ownership. Creating, copying or destroying a handle does nothing in the
// kernel. Handles of one kind compare equal exactly when they hold the same tag; handles of
// different kinds do not compare at all.
//
// Each entity kind has three layers: MDLx calls the kernel, MILx : MDLx derives geometry and
// QVx : MILx serves the recognizers. A handle moves between layers only through its tag (or the
// QV constructor from the MIL handle of the same kind).
#pragma once

class MDLTagHandle {
public:
    MDLTagHandle() = default;
    MDLTagHandle(int tag) : m_tag(tag) {}

    int GetTag() const { return m_tag; }
    // 1 when the tag is not 0.
    int IsValid() const { return m_tag != 0 ? 1 : 0; }
    // 1 when the tag is 0.
    int IsNull() const { return m_tag == 0 ? 1 : 0; }
    // 1 when the handle holds that tag (TagEquals(0) is a null test).
    int TagEquals(int tag) const { return m_tag == tag ? 1 : 0; }

protected:
    void SetTag(int tag) { m_tag = tag; }

private:
    int m_tag = 0;
};

// Comparison of handles of one kind D (every layer of D compares through it).
template <class D>
class MDLKindHandle : public MDLTagHandle {
public:
    MDLKindHandle() = default;
    MDLKindHandle(int tag) : MDLTagHandle(tag) {}

    friend int operator==(const D& a, const D& b) { return a.GetTag() == b.GetTag() ? 1 : 0; }
    friend int operator!=(const D& a, const D& b) { return a.GetTag() != b.GetTag() ? 1 : 0; }
    // 1 when the handle holds another tag.
    friend int operator!=(const D& a, int tag) { return a.GetTag() != tag ? 1 : 0; }
};

// Declares the constructors and assignments that every MDL handle class has.
#define MDL_HANDLE_BASICS(Class)                        \
    Class() = default;                                  \
    Class(int tag) : MDLKindHandle<Class>(tag) {}       \
    Class(const Class&) = default;                      \
    Class& operator=(const Class&) = default;           \
    Class& operator=(int tag) {                         \
        SetTag(tag);                                    \
        return *this;                                   \
    }

// The same for a MIL or QV handle built on the handle Base of the layer below.
#define MIL_HANDLE_BASICS(Class, Base)                  \
    Class() = default;                                  \
    Class(int tag) : Base(tag) {}                       \
    Class(const Class&) = default;                      \
    Class& operator=(const Class&) = default;           \
    Class& operator=(int tag) {                         \
        SetTag(tag);                                    \
        return *this;                                   \
    }
