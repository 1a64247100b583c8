/*
 * Turns the host's settings into one flat run of bytes and back. Serialize and Deserialize walk
 * the same field order through CfgWriter and CfgReader; nothing in the bytes names a field, so a
 * change to one method needs the matching change in the other. The default material, view colours
 * and tree colour are shared objects that both methods reach directly, while the working directory
 * and favourites are members. Load puts defaults into the shared objects before Deserialize
 * overwrites them, and Save ends in ReplaceFile.
 */
#include "host/CKIVUData.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/kvuScene.h"

namespace {

const float kCfgGreen[4] = {0.0f, 0.9f, 0.0f, 1.0f};

// Little-endian writing in the archive's forms.
class CfgWriter {
public:
    void U8(std::uint8_t v) { m_bytes.push_back(v); }
    void U16(std::uint16_t v) { Raw(&v, 2); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void U64(std::uint64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void I32(std::int32_t v) { Raw(&v, 4); }
    // The length prefix grows with the string: 5 characters give the byte 05, 300 give FF 2C 01.
    // The 16-bit form stops below 0xFFFE because CfgReader::Length takes that value as the
    // wide-string marker and 0xFFFF as the sign that a 32-bit length follows. A string of 65534
    // bytes therefore starts FF FF FF FE FF 00 00.
    void String(const std::string& s) {
        const std::uint64_t n = s.size();
        if (n < 255) {
            U8(static_cast<std::uint8_t>(n));
        } else if (n < 0xFFFE) {
            U8(0xFF);
            U16(static_cast<std::uint16_t>(n));
        } else {
            U8(0xFF);
            U16(0xFFFF);
            if (n < 0xFFFFFFFFull) {
                U32(static_cast<std::uint32_t>(n));
            } else {
                U32(0xFFFFFFFFu);
                U64(n);
            }
        }
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    }
    // Moves the buffer out, so the writer is finished after this call.
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    void Raw(const void* p, std::size_t n) {
        // The host is little-endian (x86-64 and arm64 Linux).
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    std::vector<std::uint8_t> m_bytes;
};

// Thrown by CfgReader when the bytes run out or a length is malformed. Deserialize catches it, so
// it does not reach the callers of Load.
struct CfgShort : std::runtime_error {
    CfgShort() : std::runtime_error("short configuration file") {}
};

// Reads the forms CfgWriter produces, and also wide strings, which the writer does not make. It
// keeps a reference to the bytes, so the vector must outlive the reader. m_at never passes the
// end, which keeps the subtraction m_bytes.size() - m_at from wrapping.
class CfgReader {
public:
    explicit CfgReader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    std::uint8_t U8() { return Take<std::uint8_t>(); }
    std::uint16_t U16() { return Take<std::uint16_t>(); }
    std::uint32_t U32() { return Take<std::uint32_t>(); }
    std::uint64_t U64() { return Take<std::uint64_t>(); }
    float F32() { return Take<float>(); }
    std::int32_t I32() { return Take<std::int32_t>(); }

    // A length prefix; sets wide when the wide-string marker came first.
    std::uint64_t Length(bool& wide) {
        wide = false;
        // A second pass happens only after the wide marker: FF FE FF 05 sets wide, and the next
        // round returns 5. For a wide string the result counts 16-bit units, not bytes.
        for (;;) {
            const std::uint8_t b = U8();
            if (b < 0xFF)
                return b;
            const std::uint16_t w = U16();
            if (w == 0xFFFE) {
                if (wide)
                    throw CfgShort(); // two markers: malformed
                wide = true;
                continue;
            }
            if (w < 0xFFFF)
                return w;
            const std::uint32_t d = U32();
            if (d < 0xFFFFFFFFu)
                return d;
            return U64();
        }
    }

    std::string String() {
        bool wide = false;
        const std::uint64_t n = Length(wide);
        const std::uint64_t bytes = wide ? n * 2 : n;
        // The first test bounds n by the buffer size, so a huge length from a damaged file is
        // refused even if n * 2 wrapped around. The second test compares with what is left, before
        // anything is allocated or copied.
        if (n > m_bytes.size() || bytes > m_bytes.size() - m_at)
            throw CfgShort();
        std::string out;
        if (!wide) {
            out.assign(reinterpret_cast<const char*>(m_bytes.data() + m_at), static_cast<std::size_t>(n));
        } else {
            // The characters are copied into a char16_t buffer because their position in the file
            // need not be aligned for 16-bit access.
            std::u16string u(static_cast<std::size_t>(n), u'\0');
            std::memcpy(u.data(), m_bytes.data() + m_at, static_cast<std::size_t>(bytes));
            out = QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size())).toLocal8Bit().toStdString();
        }
        m_at += static_cast<std::size_t>(bytes);
        return out;
    }

private:
    template <class T>
    T Take() {
        if (m_bytes.size() - m_at < sizeof(T))
            throw CfgShort();
        T v;
        std::memcpy(&v, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return v;
    }
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_at = 0;
};

} // namespace

// Built on first use, with the lambda setting the colours once. The background is not set here and
// keeps the white of its member initialiser. Callers get a reference to the one shared object, so
// a change shows wherever the colours are read next.
CKIVUViewColors& KivuViewColors() {
    static CKIVUViewColors colors = [] {
        CKIVUViewColors c;
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float grey[4] = {0.48f, 0.48f, 0.48f, 1.0f};
        c.wireframe.SetColor(black);
        c.wireframe.SetHighlightColor(kCfgGreen);
        c.shade.SetColor(grey);
        c.shade.SetHighlightColor(kCfgGreen);
        return c;
    }();
    return colors;
}

void ResetViewColors() {
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float grey[4] = {0.48f, 0.48f, 0.48f, 1.0f};
    KivuViewColors().wireframe.SetColor(black);
    KivuViewColors().wireframe.SetHighlightColor(kCfgGreen);
    KivuViewColors().shade.SetColor(grey);
    KivuViewColors().shade.SetHighlightColor(kCfgGreen);
}

// The default has 0xFF in all three colour bytes, which is white.
std::uint32_t& KivuTreeColor() {
    static std::uint32_t color = 0x00FFFFFFu;
    return color;
}

std::string CKIVUData::ConfigFile(const char* name) {
    // Qt builds this folder from the application's organisation and name, so both must be set
    // before the path is asked for; a CKIVUData made earlier keeps the earlier path.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(QString::fromUtf8(name)).toStdString();
}

CKIVUData::CKIVUData() : m_path(ConfigFile("KIVU.cfg")) {}

void CKIVUData::SetFavorites(std::vector<std::string> names, std::vector<std::string> dirs) {
    // Serialize indexes m_dirs with positions from m_names, so lists of unequal length are refused
    // and the old favourites stay.
    if (names.size() != dirs.size())
        return; // the lists go in pairs
    m_names = std::move(names);
    m_dirs = std::move(dirs);
}

// The colours and the tree background fill a fixed block that the reader takes as 92 bytes: 8
// floats of material, 12 of view colours and 3 integers. The strings and the favourites count
// follow it.
std::vector<std::uint8_t> CKIVUData::Serialize() {
    CfgWriter w;
    const kvuMaterial& scene = kvuScene::DefaultMaterial();
    for (float v : scene.m_color)
        w.F32(v);
    for (float v : scene.m_highlight)
        w.F32(v);
    const CKIVUViewColors& c = KivuViewColors();
    // The three colours are interleaved by component: the red of background, wireframe and shade,
    // then their greens, and so on. The wireframe and shade highlights are not stored.
    for (int i = 0; i < 4; ++i) {
        w.F32(c.background[i]);
        w.F32(c.wireframe.m_color[i]);
        w.F32(c.shade.m_color[i]);
    }
    const std::uint32_t tree = KivuTreeColor();
    // Each colour byte takes a full 32-bit integer, red first: 0x00FF8000 is written as 0, 128,
    // 255.
    w.I32(static_cast<std::int32_t>(tree & 0xFF));
    w.I32(static_cast<std::int32_t>((tree >> 8) & 0xFF));
    w.I32(static_cast<std::int32_t>((tree >> 16) & 0xFF));
    w.String(m_workingDirectory);
    w.I32(static_cast<std::int32_t>(m_names.size()));
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        w.String(m_names[i]);
        w.String(m_dirs[i]);
    }
    return w.Take();
}

void CKIVUData::Deserialize(const std::vector<std::uint8_t>& bytes) {
    CfgReader r(bytes);
    // The favourites are emptied first, so a second call replaces the list and does not append to
    // it.
    m_names.clear();
    m_dirs.clear();
    try {
        float rgba[4];
        for (float& v : rgba)
            v = r.F32();
        kvuScene::DefaultMaterial().SetColor(rgba);
        for (float& v : rgba)
            v = r.F32();
        kvuScene::DefaultMaterial().SetHighlightColor(rgba);

        CKIVUViewColors& c = KivuViewColors();
        // Wireframe and shade are gathered in local arrays and set only after all twelve floats
        // are read. The background is written in place, so data ending inside this loop changes
        // some of its components but neither of the other two colours.
        float wire[4], shade[4];
        for (int i = 0; i < 4; ++i) {
            c.background[i] = r.F32();
            wire[i] = r.F32();
            shade[i] = r.F32();
        }
        c.wireframe.SetColor(wire);
        c.shade.SetColor(shade);

        const std::uint32_t red = r.U32() & 0xFF, green = r.U32() & 0xFF, blue = r.U32() & 0xFF;
        KivuTreeColor() = red | (green << 8) | (blue << 16);

        m_workingDirectory = r.String();
        // This changes the current directory of the whole process, so relative paths used
        // afterwards resolve against the stored one. An empty string leaves the directory alone.
        if (!m_workingDirectory.empty())
            QDir::setCurrent(QString::fromLocal8Bit(m_workingDirectory.c_str()));

        const std::int32_t count = r.I32();
        // A zero or negative count reads nothing. Name and directory are both read before either
        // is stored, so data that ends between them cannot leave the two lists with different
        // lengths.
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name = r.String();
            std::string dir = r.String();
            m_names.push_back(std::move(name));
            m_dirs.push_back(std::move(dir));
        }
    } catch (const CfgShort&) {
        // What was read before the damage stays; the rest keeps its defaults.
    }
}

void CKIVUData::Load() {
    kvuScene::ResetDefaultMaterial();
    ResetViewColors();
    KivuTreeColor() = 0x00FFFFFFu;
    std::ifstream in(m_path, std::ios::binary);
    // With no readable file, as on a first start, the defaults set above stay in force.
    if (!in)
        return;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Deserialize(bytes);
}

namespace {

// The settings replace the old file whole or not at all: they are written to a new file beside it,
// synced, and renamed over it, so that a crash, a full disk or a file-size limit leaves the previous
// settings. A short write counts as a failure (a limit lets the first bytes through), and the new
// file is removed on every failure.
bool ReplaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The new file sits in the same folder because rename cannot replace a file across file
    // systems. The process id keeps two running hosts from writing to the same temporary file.
    const std::string temp = path + "." + std::to_string(::getpid()) + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat old;
    // An existing file passes its permission bits on to the new one; without this, a rename would
    // reset them to what the umask allows.
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop continues from done. An interrupted
        // call is repeated, and a result of 0 ends the loop as a failure.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close stands on the left of the && so that it runs even after an earlier failure; the
    // descriptor is released on every path, and an error reported by close still counts.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace

bool CKIVUData::Save() {
    // The directory current at the moment of saving is what gets stored, replacing the one read by
    // Load.
    m_workingDirectory = QDir::currentPath().toLocal8Bit().toStdString();
    const std::vector<std::uint8_t> bytes = Serialize();
    const QString folder = QFileInfo(QString::fromStdString(m_path)).absolutePath();
    // The result is not needed here: if the folder cannot be made, opening the temporary file in
    // ReplaceFile fails and Save returns false.
    QDir().mkpath(folder);
    return ReplaceFile(m_path, bytes);
}
