// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/testing/word_files.h"

#include "quorvel/wordfile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorvel::testing {

std::string item(char mark, std::string_view word) {
    std::string text(1, mark);
    text += word;
    text.resize(itemWidth, ' ');
    return text;
}

std::string wellFormedLine(int line, int items) {
    std::string text;
    for (int level = 0; level < items; ++level) {
        text += item(static_cast<char>('0' + level),
                     "w" + std::to_string(line) + "l" + std::to_string(level));
    }
    return text;
}

std::string wordFileText(int lines, int itemsPerLine) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += wellFormedLine(i, itemsPerLine) + "\r\n";
    }
    return text;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::filesystem::path listFile(const std::filesystem::path& workDir, int entry) {
    return workDir / std::string(catalogueEntry(entry).path);
}

void writeList(const std::filesystem::path& workDir, int entry, std::string_view bytes) {
    writeFile(listFile(workDir, entry), bytes);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace quorvel::testing
