/*
 * Builds the card as one string in a fixed order; values pass through the escaping helper, so a
 * line break inside a value can't start a new property.
 */
#include "core/symbols/vcard.h"

#include <string_view>

namespace pomelda {

namespace {

// Works byte by byte: in UTF-8 no byte of a multi-byte character equals an ASCII one, so Japanese
// text passes unchanged.
void appendEscaped(std::string& out, std::string_view value)
{
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '\\':
        case ',':
        case ';':
            out += '\\';
            out += c;
            break;
        case '\r':
            // Takes CR LF as one break; otherwise the LF would add a second \n.
            if (i + 1 < value.size() && value[i + 1] == '\n') {
                ++i;
            }
            out += "\\n";
            break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
}

// The property goes out raw, since its own semicolons and colon are syntax.
void appendLine(std::string& out, std::string_view property, std::string_view value)
{
    out += property;
    appendEscaped(out, value);
    out += "\r\n";
}

}  // namespace

std::string vCard(const VCardFields& f)
{
    std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    // The family name is what stands before the first space, the given name the rest.
    std::string_view family = f.name;
    std::string_view given;
    constexpr std::string_view FullWidthSpace = "\xE3\x80\x80";
    const size_t half = family.find(' ');
    const size_t full = family.find(FullWidthSpace);
    // The earlier space wins, and only that one is dropped. Without either, the whole name is the
    // family name.
    if (half != std::string_view::npos && (full == std::string_view::npos || half < full)) {
        given = family.substr(half + 1);
        family = family.substr(0, half);
    } else if (full != std::string_view::npos) {
        given = family.substr(full + FullWidthSpace.size());
        family = family.substr(0, full);
    }
    // Written piecewise because these semicolons separate N's five parts: "山田 太郎" gives N:山田;太郎;;;
    out += "N:";
    appendEscaped(out, family);
    out += ';';
    appendEscaped(out, given);
    out += ";;;\r\n";
    appendLine(out, "FN:", f.name);
    if (!f.company.empty()) {
        appendLine(out, "ORG:", f.company);
    }
    if (!f.phone.empty()) {
        appendLine(out, "TEL;TYPE=WORK,VOICE:", f.phone);
    }
    if (!f.mail.empty()) {
        appendLine(out, "EMAIL;TYPE=INTERNET:", f.mail);
    }
    out += "END:VCARD\r\n";
    return out;
}

}  // namespace pomelda
