// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/html_escape.h"

namespace quorvel::report {

std::string escapeHtml(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                out += "\uFFFD";
            } else if (c == 0xC2 && i + 1 < input.size() &&
                       static_cast<unsigned char>(input[i + 1]) >= 0x80 &&
                       static_cast<unsigned char>(input[i + 1]) <= 0x9F) {
                out += "\uFFFD"; // a C1 control character
                ++i;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

} // namespace quorvel::report
