// A small JSON reader for the golden results and the field-by-field comparison of two documents.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace goldentest {

struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<Json> items;                           // arrays
    std::vector<std::pair<std::string, Json>> fields;  // objects, in their order
    const Json* Find(const std::string& key) const;

    // Defined where Json is complete: the field pairs hold a Json, which a member of Json itself
    // cannot destroy or copy inline.
    Json();
    Json(const Json&);
    Json(Json&&) noexcept;
    Json& operator=(const Json&);
    Json& operator=(Json&&) noexcept;
    ~Json();
};

// Parses a whole document; false with a message saying where it stopped.
bool ParseJson(const std::string& text, Json& out, std::string& error);

// The differences of actual from expected, one line each with the path to the field (at most
// `limit`): kinds, texts, booleans, array lengths and object keys must agree exactly, numbers
// within tolerance (absolute, or relative to the larger magnitude). Fields named in `skipped`
// are not compared.
std::vector<std::string> CompareJson(const Json& expected, const Json& actual, double tolerance,
                                     const std::vector<std::string>& skipped, size_t limit = 20);

// The differences of one recognition result from another, one line each (at most `limit`): the
// document's fields as CompareJson compares them, the bodies by position, and within a body its
// features by identity (class, faces by index, edge by index) rather than by their place in the list,
// so that a reordering is no difference. A feature present on one side only is a line of its own
// ("added", "removed"); the fields of a feature found on both sides are compared as CompareJson does,
// its ids left out and its links (parent, children, islands, members, member_of) compared as the
// identities of the features they name.
std::vector<std::string> CompareResults(const Json& expected, const Json& actual, double tolerance,
                                        const std::vector<std::string>& skipped, size_t limit = 40);

}  // namespace goldentest
