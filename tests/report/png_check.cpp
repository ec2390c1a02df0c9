// SPDX-License-Identifier: GPL-3.0-or-later
// Checks a screenshot: report_png_check FILE [--size WxH] [--max-dominant FRACTION]
//                                          [--expect RRGGBB:MINIMUM_PIXELS]...
// Reads an 8-bit, non-interlaced RGB or RGBA PNG and fails (exit 1) when it is unreadable, has
// the wrong size, is almost all one colour, or shows too few pixels of an expected colour
// (within 3 per channel). Prints what it found.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include <zlib.h>

namespace {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::array<std::uint8_t, 3>> pixels;
};

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) |
           std::uint32_t(std::uint8_t(bytes[at + 3]));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

std::optional<Image> readPng(const std::string& path, std::string& why) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        why = "not a PNG file";
        return std::nullopt;
    }
    Image image;
    int channels = 0;
    std::string compressed;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = bigEndian(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (at + 12 + length > bytes.size()) {
            why = "truncated chunk";
            return std::nullopt;
        }
        const std::size_t data = at + 8;
        if (type == "IHDR") {
            image.width = bigEndian(bytes, data);
            image.height = bigEndian(bytes, data + 4);
            const int depth = std::uint8_t(bytes[data + 8]);
            const int colour = std::uint8_t(bytes[data + 9]);
            const int interlace = std::uint8_t(bytes[data + 12]);
            channels = colour == 2 ? 3 : (colour == 6 ? 4 : 0);
            if (depth != 8 || channels == 0 || interlace != 0) {
                why = "only 8-bit non-interlaced RGB or RGBA is read";
                return std::nullopt;
            }
        } else if (type == "IDAT") {
            compressed.append(bytes, data, length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (channels == 0 || image.width == 0 || image.height == 0) {
        why = "no image header";
        return std::nullopt;
    }
    const std::size_t stride = std::size_t(image.width) * channels;
    std::vector<std::uint8_t> raw((stride + 1) * image.height);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size()) != Z_OK ||
        rawSize != raw.size()) {
        why = "image data does not inflate to the expected size";
        return std::nullopt;
    }
    std::vector<std::uint8_t> previous(stride, 0);
    std::vector<std::uint8_t> row(stride);
    image.pixels.reserve(std::size_t(image.width) * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* line = raw.data() + y * (stride + 1);
        const int filter = line[0];
        for (std::size_t x = 0; x < stride; ++x) {
            const int a = x >= std::size_t(channels) ? row[x - channels] : 0;
            const int b = previous[x];
            const int c = x >= std::size_t(channels) ? previous[x - channels] : 0;
            int predictor = 0;
            switch (filter) {
            case 0:
                predictor = 0;
                break;
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4:
                predictor = paeth(a, b, c);
                break;
            default:
                why = "bad row filter";
                return std::nullopt;
            }
            row[x] = std::uint8_t(line[1 + x] + predictor);
        }
        for (std::size_t x = 0; x < stride; x += channels) {
            image.pixels.push_back({row[x], row[x + 1], row[x + 2]});
        }
        previous = row;
    }
    return image;
}

struct Expectation {
    std::array<int, 3> colour;
    long minimum;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: report_png_check FILE [--size WxH] [--max-dominant F] "
                     "[--expect RRGGBB:N]...\n";
        return 2;
    }
    const std::string path = argv[1];
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    double maxDominant = 1.0;
    std::vector<Expectation> expectations;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--size") {
            const auto x = value.find('x');
            size = {std::uint32_t(std::stoul(value.substr(0, x))),
                    std::uint32_t(std::stoul(value.substr(x + 1)))};
        } else if (option == "--max-dominant") {
            maxDominant = std::stod(value);
        } else if (option == "--expect") {
            const unsigned long rgb = std::stoul(value.substr(0, 6), nullptr, 16);
            expectations.push_back({{int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)},
                                    std::stol(value.substr(7))});
        } else {
            std::cerr << "unknown option " << option << '\n';
            return 2;
        }
    }

    std::string why;
    const auto image = readPng(path, why);
    if (!image) {
        std::cerr << path << ": " << why << '\n';
        return 1;
    }
    bool ok = true;
    std::cout << path << ": " << image->width << 'x' << image->height << '\n';
    if (size && (image->width != size->first || image->height != size->second)) {
        std::cerr << "  expected " << size->first << 'x' << size->second << '\n';
        ok = false;
    }

    std::unordered_map<std::uint32_t, long> histogram;
    for (const auto& p : image->pixels) {
        ++histogram[(std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]];
    }
    long dominant = 0;
    for (const auto& [colour, count] : histogram) {
        dominant = std::max(dominant, count);
    }
    const double share = double(dominant) / double(image->pixels.size());
    std::cout << "  " << histogram.size() << " colours; the commonest covers " << share * 100
              << "%\n";
    if (share > maxDominant) {
        std::cerr << "  almost all one colour: the page did not render\n";
        ok = false;
    }
    for (const Expectation& e : expectations) {
        long found = 0;
        for (const auto& p : image->pixels) {
            if (std::abs(p[0] - e.colour[0]) <= 3 && std::abs(p[1] - e.colour[1]) <= 3 &&
                std::abs(p[2] - e.colour[2]) <= 3) {
                ++found;
            }
        }
        std::cout << "  colour " << e.colour[0] << ',' << e.colour[1] << ',' << e.colour[2] << ": "
                  << found << " pixels (at least " << e.minimum << " expected)\n";
        if (found < e.minimum) {
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
