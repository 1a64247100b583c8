// The host's configuration file KIVU.cfg: the scene default material, the view colours, the tree
// background, the working directory and the favourite directories. Binary, little-endian, no
// header, in a fixed field order; strings in the class library's archive form (a length prefix,
// then the characters). The file lives in the user's configuration folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/kvuMaterial.h"

// The colours the 3-D views draw with, shared by all views.
struct CKIVUViewColors {
    float background[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    kvuMaterial wireframe;
    kvuMaterial shade;
};
CKIVUViewColors& KivuViewColors();
// Wireframe colour black, shade colour grey, both highlights green; the background stays.
void ResetViewColors();
// The tree pane's background, red in the low byte, then green, then blue.
std::uint32_t& KivuTreeColor();

class CKIVUData {
public:
    // The file in the user's configuration folder.
    CKIVUData();
    explicit CKIVUData(std::string path) : m_path(std::move(path)) {}

    // Applies the defaults, then reads the file when it can be opened; a short or damaged file
    // keeps what was read before the damage.
    void Load();
    // Writes the file; false when it cannot be created.
    bool Save();

    // The file's bytes for the current values, and the reading of such bytes.
    std::vector<std::uint8_t> Serialize();
    void Deserialize(const std::vector<std::uint8_t>& bytes);

    const std::string& Path() const { return m_path; }
    const std::string& WorkingDirectory() const { return m_workingDirectory; }
    int GetFavoriteCount() const { return static_cast<int>(m_names.size()); }
    const std::string& GetFavoriteName(int i) const { return m_names[static_cast<std::size_t>(i)]; }
    const std::string& GetFavoriteDir(int i) const { return m_dirs[static_cast<std::size_t>(i)]; }
    void SetFavorites(std::vector<std::string> names, std::vector<std::string> dirs);

    // A file of the host's beside KIVU.cfg in the user's configuration folder.
    static std::string ConfigFile(const char* name);

private:
    std::string m_path;
    std::string m_workingDirectory;
    std::vector<std::string> m_names;
    std::vector<std::string> m_dirs;
};
