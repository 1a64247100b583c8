/*
 * Reads user-written profile definitions from a text file into lists of line and arc segments. The
 * text is first cut into words that remember their line, then a block reader consumes the words of
 * one definition at a time, sharing its position with the outer loop so that scanning resumes
 * behind the block. Finished definitions wait in a private list and reach the caller's list only
 * when the whole file has been read without an error. Any failure deletes them and produces one
 * message with the file and line.
 */
#include "millturn/grooves/recognizer/TurnProfileDefinitions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

// The definition owns its names and segments, so deleting it also frees the segments appended
// through Segments().
QVTurnProfileDef::~QVTurnProfileDef() {
    FreeNames();
    for (int i = 0; i < m_segments.GetCount(); ++i) delete m_segments[i];
    m_segments.RemoveAll();
}

void QVTurnProfileDef::FreeNames() {
    for (int i = 0; i < m_nameCount; ++i) delete[] m_names[i];
    delete[] m_names;
    m_names = nullptr;
    m_nameCount = 0;
}

void QVTurnProfileDef::SetNames(int count, const char* const* names) {
    // The old names are freed before the new ones are copied, so the argument must not point at
    // this object's own names.
    FreeNames();
    if (count <= 0 || !names) return;
    m_names = new char*[count];
    for (int i = 0; i < count; ++i) {
        // A null entry becomes an empty name, which keeps the later indices unchanged.
        const char* n = names[i] ? names[i] : "";
        m_names[i] = new char[std::strlen(n) + 1];
        std::strcpy(m_names[i], n);
    }
    // The count is set last, once every slot holds a string, because FreeNames deletes as many
    // entries as it says.
    m_nameCount = count;
}

namespace aaqv {

namespace {

constexpr long kMaxFileBytes = 4L * 1024 * 1024;
// The word limits are inclusive: 271 characters pass and 272 fail.
constexpr std::size_t kMaxWord = 271;  // block keywords and names
constexpr std::size_t kMaxTrimWord = 63;
constexpr std::size_t kMaxConvexityWord = 15;
constexpr int kMaxNames = 1000;

struct Word {
    std::string text;
    int line;
};

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The words of the file with their lines; false with the line of a NUL byte (binary content).
bool SplitWords(const std::string& text, std::vector<Word>& words, int& badLine) {
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\0') {
            badLine = line;
            return false;
        }
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        // Carriage returns count as white space, so files with CR LF line ends split into the same
        // words, and only the line feed advances the line number.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        std::size_t j = i;
        // The word also ends at a NUL byte, which the next round of the outer loop then reports as
        // binary content.
        while (j < text.size() && text[j] != '\0' && text[j] != ' ' && text[j] != '\t' && text[j] != '\r' &&
               text[j] != '\n' && text[j] != '\f' && text[j] != '\v')
            ++j;
        words.push_back({text.substr(i, j - i), line});
        i = j;
    }
    return true;
}

// A finite number: "nan" and "inf" read as numbers but would make every comparison of the matcher fail.
bool ParseNumber(const std::string& s, double& out) {
    // strtof sets errno only on failure, so an old value has to be cleared first.
    errno = 0;
    char* end = nullptr;
    // Values are read in single precision and then widened: 0.1 is stored as about 0.1000000015,
    // and 1e40 is refused as out of range although a double could hold it.
    const float v = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    out = static_cast<double>(v);
    return true;
}

bool ParseInt(const std::string& s, long& out) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The whole word must be a number: "3x" fails, and out stays untouched, which the optional
    // flag of LINE relies on.
    if (end == s.c_str() || *end != '\0' || errno == ERANGE) return false;
    out = v;
    return true;
}

class BlockReader {
public:
    // Both arguments are held by reference, so the word list must outlive the reader and must not
    // change while it is in use.
    BlockReader(const std::vector<Word>& words, std::size_t& at) : m_words(words), m_at(at) {}

    // 1 accepted, 0 malformed (with the reason and its line).
    int Read(QVTurnProfileDef& def) {
        for (;;) {
            if (m_at >= m_words.size()) return Fail(m_words.empty() ? 1 : m_words.back().line, "no END_PRF_DEF");
            const Word& w = m_words[m_at++];
            if (w.text.size() > kMaxWord) return Fail(w.line, "word too long");
            if (Same(w.text, "END_PRF_DEF")) return 1;
            if (Same(w.text, "NAME")) {
                const Word* name = Next(kMaxWord);
                if (!name) return 0;
                const char* names[] = {name->text.c_str()};
                def.SetNames(1, names);
            } else if (Same(w.text, "NAMES")) {
                const Word* count = Next(kMaxWord);
                long n = 0;
                if (!count) return 0;
                if (!ParseInt(count->text, n) || n < 0 || n > kMaxNames) return Fail(count->line, "bad NAMES count");
                std::vector<const char*> names;
                for (long k = 0; k < n; ++k) {
                    const Word* name = Next(kMaxWord);
                    if (!name) return 0;
                    names.push_back(name->text.c_str());
                }
                // The pointers refer to text inside the word list; SetNames makes the copies that
                // outlast it. A later NAME or NAMES in the block replaces these names.
                def.SetNames(static_cast<int>(n), names.data());
            } else if (Same(w.text, "LINE")) {
                double v[4];
                if (!Numbers(v, 4)) return 0;
                // The trim word is not optional: whatever follows the four numbers is consumed as
                // such, and an unknown word counts as no trimming.
                const Word* trim = Next(kMaxTrimWord);
                if (!trim) return 0;
                long fixed = 1;
                if (m_at < m_words.size() && ParseInt(m_words[m_at].text, fixed)) ++m_at;
                auto* s = new QVGenericProfileSegmentDef;
                s->start = QVPosition(v[0], v[1], 0.0);
                s->end = QVPosition(v[2], v[3], 0.0);
                s->kind = 0;
                s->trimLocation = trim->text == "TRIM_POINT_LOCATION_START" ? 1
                                  : trim->text == "TRIM_POINT_LOCATION_END" ? 2
                                                                            : 0;
                s->freeLength = fixed == 0 ? 1 : 0;
                def.Segments().Append(s);
            } else if (Same(w.text, "ARC")) {
                double v[5];
                if (!Numbers(v, 5)) return 0;
                const Word* word = Next(kMaxConvexityWord);
                if (!word) return 0;
                // The word is tested before the segment is allocated, so this failure leaves
                // nothing to free.
                if (word->text != "CONVEX" && word->text != "CONCAVE")
                    return Fail(word->line, "ARC needs CONVEX or CONCAVE");
                auto* s = new QVGenericProfileSegmentDef;
                s->start = QVPosition(v[0], v[1], 0.0);
                s->end = QVPosition(v[2], v[3], 0.0);
                s->kind = 1;
                s->radius = v[4];
                s->convexity = word->text == "CONVEX" ? 1 : 0;
                def.Segments().Append(s);
            }
        }
    }

    int line = 0;
    const char* reason = nullptr;

private:
    int Fail(int at, const char* why) {
        line = at;
        reason = why;
        return 0;
    }
    const Word* Next(std::size_t limit) {
        if (m_at >= m_words.size()) {
            Fail(m_words.empty() ? 1 : m_words.back().line, "no END_PRF_DEF");
            return nullptr;
        }
        const Word* w = &m_words[m_at++];
        if (w->text.size() > limit) {
            Fail(w->line, "word too long");
            return nullptr;
        }
        return w;
    }
    bool Numbers(double* v, int n) {
        for (int k = 0; k < n; ++k) {
            const Word* w = Next(kMaxWord);
            if (!w) return false;
            if (!ParseNumber(w->text, v[k])) {
                Fail(w->line, "not a number");
                return false;
            }
        }
        return true;
    }

    const std::vector<Word>& m_words;
    std::size_t& m_at;
};

}  // namespace

int ReadProfileDefinitions(const char* path, AQVList<QVTurnProfileDef*>& list, std::string& message) {
    message.clear();
    if (!path || !*path) return list.GetCount();
    std::FILE* file = std::fopen(path, "r");
    if (!file) return list.GetCount();
    std::string text;
    char buffer[65536];
    bool tooLarge = false;
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, n);
        // The size is tested after each chunk, so reading stops soon after the limit; a file of
        // exactly 4194304 bytes still passes.
        if (static_cast<long>(text.size()) > kMaxFileBytes) {
            tooLarge = true;
            break;
        }
    }
    std::fclose(file);
    const auto report = [&](int line, const char* why) {
        message = std::string(path) + ":" + std::to_string(line) + ": " + why +
                  "; the turn profile definitions of this file are not used";
    };
    if (tooLarge) {
        report(1, "file larger than 4 MB");
        return list.GetCount();
    }
    std::vector<Word> words;
    int badLine = 0;
    if (!SplitWords(text, words, badLine)) {
        report(badLine, "binary content");
        return list.GetCount();
    }
    std::size_t at = 0;
    while (at < words.size() && !Same(words[at].text, "START_PRF_DEFS")) ++at;
    if (at >= words.size()) return list.GetCount();
    ++at;
    AQVList<QVTurnProfileDef*> read;
    while (at < words.size()) {
        if (!Same(words[at++].text, "START_PRF_DEF")) continue;
        auto* def = new QVTurnProfileDef;
        BlockReader reader(words, at);
        // On failure the half-filled definition and the earlier ones of this file are deleted,
        // while entries that were in the caller's list before stay.
        if (!reader.Read(*def)) {
            delete def;
            for (int i = 0; i < read.GetCount(); ++i) delete read[i];
            report(reader.line, reader.reason ? reader.reason : "malformed");
            return list.GetCount();
        }
        read.Append(def);
    }
    // From here the caller owns the definitions; the local list gives up only pointers.
    for (int i = 0; i < read.GetCount(); ++i) list.Append(read[i]);
    return list.GetCount();
}

}  // namespace aaqv
