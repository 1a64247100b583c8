// Base of the recognizers' result objects: a named-value list made on first use, so objects that
// never store a value carry no list.
#pragma once

#include "containers/QVValueList.h"

class QVObject {
public:
    QVObject() = default;
    QVObject(const QVObject&) = delete;
    QVObject& operator=(const QVObject&) = delete;
    // Deletes the list with its values.
    virtual ~QVObject();

    // The object's list, created empty on the first call; the same list on every later call.
    QVValueList* GetValueList();
    // 1 when the list has been made.
    int HasValueList() const { return m_pValueList ? 1 : 0; }

private:
    QVValueList* m_pValueList = nullptr;
};
