#include "GoldenJson.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace goldentest {

Json::Json() = default;
Json::Json(const Json&) = default;
Json::Json(Json&&) noexcept = default;
Json& Json::operator=(const Json&) = default;
Json& Json::operator=(Json&&) noexcept = default;
Json::~Json() = default;

const Json* Json::Find(const std::string& key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

namespace {

struct Reader {
    const std::string& s;
    size_t i = 0;
    std::string error;

    void Space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    }
    bool Fail(const std::string& what) {
        if (error.empty()) error = what + " at offset " + std::to_string(i);
        return false;
    }
    bool Literal(const char* word) {
        const std::string w(word);
        if (s.compare(i, w.size(), w) != 0) return Fail("expected " + w);
        i += w.size();
        return true;
    }
    bool Str(std::string& out) {
        if (i >= s.size() || s[i] != '"') return Fail("expected a string");
        ++i;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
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
                    default: c = e; break;
                }
            }
            out += c;
        }
        if (i >= s.size()) return Fail("unterminated string");
        ++i;
        return true;
    }
    bool Value(Json& v, int depth) {
        if (depth > 64) return Fail("nesting too deep");
        Space();
        if (i >= s.size()) return Fail("unexpected end");
        const char c = s[i];
        if (c == '{') {
            v.kind = Json::Object;
            ++i;
            Space();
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
        if (c == 't') return v.kind = Json::Bool, v.boolean = true, Literal("true");
        if (c == 'f') return v.kind = Json::Bool, v.boolean = false, Literal("false");
        if (c == 'n') return v.kind = Json::Null, Literal("null");
        char* end = nullptr;
        v.number = std::strtod(s.c_str() + i, &end);
        if (end == s.c_str() + i) return Fail("unexpected character");
        v.kind = Json::Number;
        i = static_cast<size_t>(end - s.c_str());
        return true;
    }
};

const char* KindName(Json::Kind k) {
    static const char* names[] = {"null", "boolean", "number", "string", "array", "object"};
    return names[k];
}

void Compare(const Json& e, const Json& a, const std::string& path, double tol, const std::vector<std::string>& skipped,
             size_t limit, std::vector<std::string>& out) {
    if (out.size() >= limit) return;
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
            for (size_t k = 0; k < std::min(e.items.size(), a.items.size()); ++k)
                Compare(e.items[k], a.items[k], path + "[" + std::to_string(k) + "]", tol, skipped, limit, out);
            return;
        case Json::Object:
            for (const auto& [key, value] : e.fields) {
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
    out = Json{};
    if (!r.Value(out, 0)) {
        error = r.error;
        return false;
    }
    r.Space();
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

}  // namespace goldentest
