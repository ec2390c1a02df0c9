#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing {

// One 15-character item: the level mark, the word, blanks.
inline std::string item(char mark, std::string_view word) {
    std::string text(1, mark);
    text += word;
    text.resize(15, ' ');
    return text;
}

// A well-formed line: one item of each level 0 to 5, the words naming line and level.
inline std::string wellFormedLine(int line) {
    std::string text;
    for (int level = 0; level < 6; ++level) {
        text += item(static_cast<char>('0' + level),
                     "w" + std::to_string(line) + "l" + std::to_string(level));
    }
    return text;
}

inline std::string wordFileText(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += wellFormedLine(i) + "\r\n";
    }
    return text;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace quorvel::testing
