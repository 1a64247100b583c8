/*
 * Turns JSON text into a tree of values and lists the differences between two such trees, each as
 * a line of text led by a path. Parsing is recursive descent with one cursor into the text, and
 * the first failure is the one reported. The comparison recurses over both trees at once and
 * appends to one shared list, whose size against the limit decides when to stop descending. For
 * recognition results, the features of each body are first given a text key on either side, then
 * paired by that key, and links by id are turned into keys before they are compared.
 */
#include "GoldenJson.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace goldentest {

Json::Json() = default;
Json::Json(const Json&) = default;
Json::Json(Json&&) noexcept = default;
Json& Json::operator=(const Json&) = default;
Json& Json::operator=(Json&&) noexcept = default;
Json::~Json() = default;

// Scans in document order, so of two fields with the same key the first is found. The pointer
// leads into this object's own fields and is good until they change or the object goes away. A
// value parsed as anything but an object has no fields and gives null.
const Json* Json::Find(const std::string& key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

namespace {

// Holds a reference to the text, which must outlive the reader. Methods returning bool leave the
// cursor just past what they read on success; on false the whole parse is given up.
struct Reader {
    const std::string& s;
    size_t i = 0;
    std::string error;

    void Space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    }
    // Returns false so that a caller can report and leave in one statement. The first message is
    // kept, and with it the offset where reading really stopped.
    bool Fail(const std::string& what) {
        if (error.empty()) error = what + " at offset " + std::to_string(i);
        return false;
    }
    // The compare stops at the end of the text, so a cut-off "tru" is a mismatch and not a read
    // beyond it. What follows the word is left to the caller: "truex" reads as true, and the x
    // then fails there.
    bool Literal(const char* word) {
        const std::string w(word);
        if (s.compare(i, w.size(), w) != 0) return Fail("expected " + w);
        i += w.size();
        return true;
    }
    // Starts on the opening quote and ends past the closing one. Characters are appended, so the
    // target must come in empty, as a fresh key or the text of a fresh value does.
    bool Str(std::string& out) {
        if (i >= s.size() || s[i] != '"') return Fail("expected a string");
        ++i;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            // The backslash and the character after it are taken together, which keeps an escaped
            // quote from ending the loop.
            if (c == '\\') {
                if (i >= s.size()) return Fail("unterminated escape");
                const char e = s[i++];
                switch (e) {
                    case 'n': c = '\n'; break;
                    case 't': c = '\t'; break;
                    case 'r': c = '\r'; break;
                    case 'b': c = '\b'; break;
                    case 'f': c = '\f'; break;
                    case 'u': {
                        if (i + 4 > s.size()) return Fail("short \\u escape");
                        c = static_cast<char>(std::strtol(s.substr(i, 4).c_str(), nullptr, 16));
                        i += 4;
                        break;
                    }
                    // Quote, backslash and slash stand for themselves. An unlisted letter does
                    // too, so \q gives q.
                    default: c = e; break;
                }
            }
            out += c;
        }
        if (i >= s.size()) return Fail("unterminated string");
        ++i;
        return true;
    }
    // The first character after blanks decides the kind. The value must come in fresh, because
    // fields, items and text are appended to it. Blanks after the value stay unread, so callers
    // skip them before looking for a comma or a bracket.
    bool Value(Json& v, int depth) {
        // Bounds the recursion and so the stack. The root has depth 0, so 65 values inside one
        // another pass and the 66th fails.
        if (depth > 64) return Fail("nesting too deep");
        Space();
        if (i >= s.size()) return Fail("unexpected end");
        const char c = s[i];
        if (c == '{') {
            v.kind = Json::Object;
            ++i;
            Space();
            // The empty object is settled before the loop, since each round of the loop demands a
            // key. For the same reason {"a": 1,} fails: after the comma a string is expected and
            // the brace is found.
            if (i < s.size() && s[i] == '}') return ++i, true;
            while (true) {
                Space();
                std::string key;
                if (!Str(key)) return false;
                Space();
                if (i >= s.size() || s[i] != ':') return Fail("expected ':'");
                ++i;
                Json item;
                if (!Value(item, depth + 1)) return false;
                // Repeated keys are all kept, in order. Moving the item spares a deep copy of its
                // subtree.
                v.fields.emplace_back(std::move(key), std::move(item));
                Space();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}') return ++i, true;
                return Fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.kind = Json::Array;
            ++i;
            Space();
            // As with objects, the empty array is settled first; in [1,] the bracket after the
            // comma is then read as a value and refused.
            if (i < s.size() && s[i] == ']') return ++i, true;
            while (true) {
                Json item;
                if (!Value(item, depth + 1)) return false;
                v.items.push_back(std::move(item));
                Space();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']') return ++i, true;
                return Fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.kind = Json::String;
            return Str(v.text);
        }
        // The comma operators set kind and value before the word itself is checked. On a mismatch
        // they stay set, but the parse returns false.
        if (c == 't') return v.kind = Json::Bool, v.boolean = true, Literal("true");
        if (c == 'f') return v.kind = Json::Bool, v.boolean = false, Literal("false");
        if (c == 'n') return v.kind = Json::Null, Literal("null");
        char* end = nullptr;
        // Any other first character must begin a number. The buffer ends in a null character,
        // which stops strtod at the end of the text, and an end pointer that has not moved means
        // no number was there.
        v.number = std::strtod(s.c_str() + i, &end);
        if (end == s.c_str() + i) return Fail("unexpected character");
        v.kind = Json::Number;
        i = static_cast<size_t>(end - s.c_str());
        return true;
    }
};

const char* KindName(Json::Kind k) {
    // Indexed by the enumerator's value, so the names must keep the order of Json::Kind, and a new
    // kind needs its name here.
    static const char* names[] = {"null", "boolean", "number", "string", "array", "object"};
    return names[k];
}

void Compare(const Json& e, const Json& a, const std::string& path, double tol, const std::vector<std::string>& skipped,
             size_t limit, std::vector<std::string>& out) {
    // Checked on entry to each level, so once the list is full the remaining recursion returns at
    // once.
    if (out.size() >= limit) return;
    // Values of different kinds give one line and no descent. The cases below rely on equal kinds,
    // as each reads just the members that its kind fills.
    if (e.kind != a.kind) {
        out.push_back(path + ": " + KindName(e.kind) + " expected, " + KindName(a.kind) + " found");
        return;
    }
    switch (e.kind) {
        case Json::Null: return;
        case Json::Bool:
            if (e.boolean != a.boolean) out.push_back(path + ": boolean differs");
            return;
        case Json::Number: {
            // The floor of 1 makes the tolerance absolute for small numbers and relative for large
            // ones. With 1e-6, 0.02 may be off by 0.000001, while 2000 may be off by 0.002.
            const double scale = std::max(1.0, std::max(std::fabs(e.number), std::fabs(a.number)));
            if (std::fabs(e.number - a.number) > tol * scale)
                out.push_back(path + ": " + std::to_string(e.number) + " expected, " + std::to_string(a.number) + " found");
            return;
        }
        case Json::String:
            if (e.text != a.text) out.push_back(path + ": \"" + e.text + "\" expected, \"" + a.text + "\" found");
            return;
        case Json::Array:
            if (e.items.size() != a.items.size())
                out.push_back(path + ": " + std::to_string(e.items.size()) + " items expected, " +
                              std::to_string(a.items.size()) + " found");
            // Elements are paired by position up to the shorter length; the surplus shows up in
            // the count line alone.
            for (size_t k = 0; k < std::min(e.items.size(), a.items.size()); ++k)
                Compare(e.items[k], a.items[k], path + "[" + std::to_string(k) + "]", tol, skipped, limit, out);
            return;
        case Json::Object:
            for (const auto& [key, value] : e.fields) {
                // Names are matched against the bare key, not the path, so a skipped name applies
                // at every depth.
                if (std::find(skipped.begin(), skipped.end(), key) != skipped.end()) continue;
                const Json* other = a.Find(key);
                if (!other) {
                    out.push_back(path + "." + key + ": missing");
                    continue;
                }
                Compare(value, *other, path + "." + key, tol, skipped, limit, out);
            }
            for (const auto& [key, value] : a.fields)
                if (!e.Find(key) && out.size() < limit) out.push_back(path + "." + key + ": not expected");
            return;
    }
}

}  // namespace

bool ParseJson(const std::string& text, Json& out, std::string& error) {
    Reader r{text, 0, {}};
    // The reader appends, so whatever the caller's object held must go first. After a failure it
    // holds the part read so far.
    out = Json{};
    if (!r.Value(out, 0)) {
        error = r.error;
        return false;
    }
    r.Space();
    // One value may be followed by blanks and nothing else: "{} x" fails at offset 3.
    if (r.i != text.size()) {
        error = "text after the document at offset " + std::to_string(r.i);
        return false;
    }
    return true;
}

std::vector<std::string> CompareJson(const Json& expected, const Json& actual, double tolerance,
                                     const std::vector<std::string>& skipped, size_t limit) {
    std::vector<std::string> out;
    Compare(expected, actual, "$", tolerance, skipped, limit, out);
    return out;
}

namespace {

// A feature's identity: its class, its faces by index in the order listed, and its edge by index.
std::string Identity(const Json& feature) {
    std::string key;
    if (const Json* c = feature.Find("class"); c && c->kind == Json::String) key = c->text;
    key += " faces [";
    if (const Json* faces = feature.Find("faces"); faces && faces->kind == Json::Array) {
        std::vector<long> indices;
        for (const Json& f : faces->items)
            if (const Json* i = f.Find("index"); i && i->kind == Json::Number) indices.push_back(std::lround(i->number));
        // Sorting makes the key independent of the order in which faces are listed: indices 5 and
        // 4 of a CMfgSlot give "CMfgSlot faces [4, 5]".
        std::sort(indices.begin(), indices.end());
        for (size_t k = 0; k < indices.size(); ++k) key += (k ? ", " : "") + std::to_string(indices[k]);
    }
    key += "]";
    if (const Json* edge = feature.Find("edge"); edge && edge->kind == Json::Object)
        if (const Json* i = edge->Find("index"); i && i->kind == Json::Number) key += " edge " + std::to_string(std::lround(i->number));
    return key;
}

// The features of one body keyed by identity; features alike in identity are told apart by their
// order among themselves ("#2" for the second).
struct Keyed {
    // The keys carry the "#2" suffixes and keep list order, which fixes the order of the reported
    // lines. The pointers in byKey lead into the parsed document, so it must outlive this struct.
    std::vector<std::string> keys;              // by position
    std::map<long, std::string> keyOfId;        // "id" -> key
    std::map<std::string, const Json*> byKey;
};

Keyed KeyFeatures(const Json* features) {
    Keyed k;
    // A missing or non-array list counts as empty, so every feature of the other side is then
    // reported as added or removed.
    if (!features || features->kind != Json::Array) return k;
    std::map<std::string, int> seen;
    for (const Json& f : features->items) {
        std::string key = Identity(f);
        // Counting is done on the identity before the suffix is added, so a third twin becomes
        // "#3".
        if (const int n = ++seen[key]; n > 1) key += " #" + std::to_string(n);
        k.keys.push_back(key);
        k.byKey[key] = &f;
        if (const Json* id = f.Find("id"); id && id->kind == Json::Number) k.keyOfId[std::lround(id->number)] = key;
    }
    return k;
}

const std::vector<std::string>& LinkFields() {
    static const std::vector<std::string> links = {"parent", "children", "islands", "members", "member_of"};
    return links;
}

// A link field as the sorted identities of the features it names.
std::string LinkText(const Json* value, const Keyed& k) {
    // A missing link and a null one both read "none" and so agree, whereas an empty array reads
    // "{}" and differs from them.
    if (!value || value->kind == Json::Null) return "none";
    std::vector<std::string> named;
    auto add = [&](const Json& v) {
        if (v.kind != Json::Number) return named.push_back("?");
        const auto it = k.keyOfId.find(std::lround(v.number));
        named.push_back(it == k.keyOfId.end() ? "unknown id " + std::to_string(std::lround(v.number)) : it->second);
    };
    if (value->kind == Json::Array)
        for (const Json& v : value->items) add(v);
    else
        add(*value);
    // Ids and their order may differ between two runs, so the names are sorted. A lone id takes
    // the same form as an array holding just that id.
    std::sort(named.begin(), named.end());
    std::string out = "{";
    for (size_t i = 0; i < named.size(); ++i) out += (i ? "; " : "") + named[i];
    return out + "}";
}

void CompareFeatures(const Json* expected, const Json* actual, const std::string& path, double tol,
                     const std::vector<std::string>& skipped, size_t limit, std::vector<std::string>& out) {
    const Keyed e = KeyFeatures(expected), a = KeyFeatures(actual);
    for (const std::string& key : e.keys)
        if (!a.byKey.count(key) && out.size() < limit) out.push_back(path + ": removed " + key);
    for (const std::string& key : a.keys)
        if (!e.byKey.count(key) && out.size() < limit) out.push_back(path + ": added " + key);
    std::vector<std::string> leftOut = skipped;
    // Ids are mere numbering and would differ after a renumbering. The link fields hold such ids,
    // so they are kept from the plain comparison and handled in the loop below.
    leftOut.push_back("id");
    leftOut.insert(leftOut.end(), LinkFields().begin(), LinkFields().end());
    for (const std::string& key : e.keys) {
        const auto other = a.byKey.find(key);
        if (other == a.byKey.end()) continue;
        const Json& fe = *e.byKey.at(key);
        const Json& fa = *other->second;
        Compare(fe, fa, path + " " + key, tol, leftOut, limit, out);
        for (const std::string& link : LinkFields()) {
            if (std::find(skipped.begin(), skipped.end(), link) != skipped.end()) continue;
            const Json* le = fe.Find(link);
            const Json* la = fa.Find(link);
            if (!le && !la) continue;
            // Each side is resolved through its own id table. Id 3 on one side and id 1 on the
            // other agree if both name the same feature key.
            const std::string te = LinkText(le, e), ta = LinkText(la, a);
            if (te != ta && out.size() < limit) out.push_back(path + " " + key + "." + link + ": " + te + " expected, " + ta + " found");
        }
    }
}

}  // namespace

std::vector<std::string> CompareResults(const Json& expected, const Json& actual, double tolerance,
                                        const std::vector<std::string>& skipped, size_t limit) {
    std::vector<std::string> out;
    std::vector<std::string> rest = skipped;
    // The bodies are taken out here because a plain comparison would pair their features by
    // position.
    rest.push_back("parts");
    Compare(expected, actual, "$", tolerance, rest, limit, out);
    const Json* pe = expected.Find("parts");
    const Json* pa = actual.Find("parts");
    if (!pe || !pa || pe->kind != Json::Array || pa->kind != Json::Array) {
        // Reached when the bodies cannot be paired. An absent side is stood in for by a null
        // value, giving a line such as "$.parts: array expected, null found"; if both are absent
        // there is nothing to say.
        if (pe || pa) Compare(pe ? *pe : Json{}, pa ? *pa : Json{}, "$.parts", tolerance, skipped, limit, out);
        return out;
    }
    if (pe->items.size() != pa->items.size())
        out.push_back("$.parts: " + std::to_string(pe->items.size()) + " bodies expected, " +
                      std::to_string(pa->items.size()) + " found");
    std::vector<std::string> bodySkipped = skipped;
    // Leaves the feature list to CompareFeatures, while the body's other fields are compared
    // plainly.
    bodySkipped.push_back("features");
    for (size_t b = 0; b < std::min(pe->items.size(), pa->items.size()) && out.size() < limit; ++b) {
        const std::string path = "body " + std::to_string(b);
        Compare(pe->items[b], pa->items[b], path, tolerance, bodySkipped, limit, out);
        CompareFeatures(pe->items[b].Find("features"), pa->items[b].Find("features"), path, tolerance, skipped, limit, out);
    }
    return out;
}

}  // namespace goldentest
