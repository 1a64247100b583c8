// The registry of event and error codes.
//
// Every module reports progress events, questions and errors to the application as plain integer
// codes. Each module's codes are the entries of a named table (a category); a category is
// registered once while the library loads, which gives it its id (its position in the registry,
// from 0). The global code of entry `index` of a category is
//     index + K * (id + 1),
// K the smallest power of ten, at least 10, greater than every registered category's entry count
// (100 with the built-in categories). Code 0 means success.
//
// The built-in categories are registered in a fixed order, which fixes every code; they are
// declared below. The registry is filled during start-up and only read afterwards; nothing is
// locked.
#pragma once

// One entry of a category: a symbolic name and a description (empty in the event categories).
struct QVCodeEntry {
    const char* name;
    const char* description;
};

class QVCodeCategory {
public:
    // Stores the name and the entry array (not owned; closed by an entry whose name is null),
    // counts the entries and registers the category, keeping the id it is given.
    QVCodeCategory(const char* name, const QVCodeEntry* entries);
    // At program exit: releases the registry's array (the first category destroyed does it) and
    // clears the name.
    ~QVCodeCategory();
    QVCodeCategory(const QVCodeCategory&) = delete;
    QVCodeCategory& operator=(const QVCodeCategory&) = delete;

    int GetId() const { return m_id; }
    const char* GetName() const { return m_name; }
    int GetCount() const { return m_count; }
    // A copy of entry `index`; {null, null} when the index is negative or not below the count.
    QVCodeEntry GetEntry(int index) const;

private:
    int m_id;
    const char* m_name;
    int m_count;
    const QVCodeEntry* m_entries;
};

// Appends a category to the registry and returns its position; -1 (nothing changes) for null.
// Raises the code base K until it exceeds the category's count: every code composed afterwards
// changes with it.
int AddCategory(QVCodeCategory* category);
// index + K * (id + 1) with the current K; no range check. -1 for a null category.
int make_category_error_code(const QVCodeCategory* category, int index);
int make_category_error_code(const QVCodeCategory& category, int index);
// The code base K.
int GetCodeBase();
// The number of registered categories.
int GetCategoryCount();
// The category at a position; null when the position is negative or not below the count.
QVCodeCategory* GetCategoryAt(int position);
// The category of a code; null for code 0 and for a code of no registered category.
QVCodeCategory* GetCategoryOfCode(int code);
// The entry of a code: {"SUCCESS", null} for 0; {null, null} when the code names no entry.
QVCodeEntry LookupCode(int code);
// The code of the category's first entry with that name; -1 when no entry has it or the name is
// null.
int CodeOf(const QVCodeCategory& category, const char* name);
// Whether `code` == CodeOf(category, name), found without looking through the category's names
// unless the code's own entry has that name.
bool IsCodeOf(int code, const QVCodeCategory& category, const char* name);

// The built-in categories, in registration order (id: name, kind, codes with K = 100).
extern QVCodeCategory QV_BASE_CATEGORY;  // 0 "QV_BASE": general failures (100-102)
extern QVCodeCategory WHL_EVENT_CATEGORY;  // 1 "WHL": hole recognition progress events (200-215)
extern QVCodeCategory CORVANE_ERROR_CATEGORY;  // 2 "CORVANE": add-on application errors (300-309)
extern QVCodeCategory UDF_EVENT_CATEGORY;  // 3 "UDF": user-defined feature progress events (400-406)
extern QVCodeCategory MCPOCKET_EVENT_CATEGORY;  // 4 "MCPOCKET": pocket recognition progress events (500-523)
extern QVCodeCategory COMMON_EVENT_CATEGORY;  // 5 "Common": common events and requests to the application (600-616)
extern QVCodeCategory AQV_EVENT_CATEGORY;  // 6 "AQV": recognition core progress events (700-714)
extern QVCodeCategory PATTERN_EVENT_CATEGORY;  // 7 "Pattern": pattern progress events (800-806)
extern QVCodeCategory UDF_ERROR_CATEGORY;  // 8 "UDF": user-defined feature errors (900-911)
extern QVCodeCategory CFL_SUPPRESSION_ERROR_CATEGORY;  // 9 "CFL": chamfer and fillet suppression errors (1000-1012)
extern QVCodeCategory CFL_REJECTION_CATEGORY;  // 10 "CFL": chamfer and fillet rejection reasons (1100-1113)
extern QVCodeCategory WHL_STATUS_CATEGORY;  // 11 "WHL": hole recognition errors (1200-1201)
extern QVCodeCategory WHL_DIAGNOSIS_CATEGORY;  // 12 "WHL": hole rejection reasons (1300-1308)
extern QVCodeCategory TQV_ERROR_CATEGORY;  // 13 "Tqv": turn recognition errors (1400-1409)
extern QVCodeCategory CFL_EVENT_CATEGORY;  // 14 "CFL": chamfer and fillet progress events (1500-1515)
extern QVCodeCategory MCPOCKET_ERROR_CATEGORY;  // 15 "MCPOCKET": pocket recognition errors (1600-1601)
extern QVCodeCategory PATTERN_ERROR_CATEGORY;  // 16 "Pattern": pattern recognition errors (1700-1707)
extern QVCodeCategory WHL_CHAIN_EVENT_CATEGORY;  // 17 "WHL": hole chain progress events (1800-1805)
extern QVCodeCategory IQV_ERROR_CATEGORY;  // 18 "Iqv": interactive recognition errors (1900-1907)
extern QVCodeCategory QVUTIL_EVENT_CATEGORY;  // 19 "QVUtil": suppression events (2000)
