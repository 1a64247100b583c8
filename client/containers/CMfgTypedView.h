// A typed view over the untyped pointer list: the items as T*, walked with a range for, taken by
// index or copied out in order, and deleted as T once each when the list owns them. The view
// holds no items of its own; it reads the list as it is at each call.
#pragma once

#include <unordered_set>
#include <vector>

#include "containers/CMfgPtrList.h"

template <class T>
class CMfgTypedView {
public:
    class iterator {
    public:
        explicit iterator(CMfgPtrList::POSITION pos) : pos(pos) {}
        T* operator*() const { return static_cast<T*>(pos->data); }
        iterator& operator++() {
            pos = pos->pNext;
            return *this;
        }
        bool operator==(const iterator& other) const { return pos == other.pos; }
        bool operator!=(const iterator& other) const { return pos != other.pos; }

    private:
        CMfgPtrList::POSITION pos;
    };

    explicit CMfgTypedView(const CMfgPtrList& list) : list(&list) {}

    iterator begin() const { return iterator(list->GetHeadPosition()); }
    iterator end() const { return iterator(nullptr); }
    int GetCount() const { return list->GetCount(); }

    // The item at index from the head; null when the index is out of range.
    T* At(int index) const {
        CMfgPtrList::POSITION pos = list->FindIndex(index);
        return pos ? static_cast<T*>(list->GetAt(pos)) : nullptr;
    }
    // The items in order, null entries included.
    std::vector<T*> Items() const {
        std::vector<T*> items;
        items.reserve(static_cast<size_t>(list->GetCount()));
        for (T* item : *this) items.push_back(item);
        return items;
    }
    // The items in order, null entries left out.
    std::vector<T*> NonNullItems() const {
        std::vector<T*> items;
        for (T* item : *this)
            if (item) items.push_back(item);
        return items;
    }

    // Empties a list that owns its items, deleting each distinct item once as a T (an item held
    // twice is not deleted twice; null entries are dropped).
    static void DeleteAll(CMfgPtrList& owned) {
        std::unordered_set<void*> deleted;
        while (!owned.IsEmpty()) {
            void* item = owned.RemoveHead();
            if (item && deleted.insert(item).second) delete static_cast<T*>(item);
        }
    }

private:
    const CMfgPtrList* list;
};
