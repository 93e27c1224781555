#pragma once
// The contact a QR code carries: a vCard 3.0 of a card's name, company, phone and mail.

#include <string>

namespace pomelda {

struct VCardFields {
    std::string name;  // family name first, as a Japanese card writes it: "山田 太郎"
    std::string company;
    std::string phone;
    std::string mail;
};

// The vCard, its lines ended by CR LF. The name gives FN as it is and N split at its first
// space (half or full width) into family and given name; ORG, TEL and EMAIL are written only
// when they have a value. In each value a backslash, a comma and a semicolon are escaped with a
// backslash, and a line break (CR LF, CR or LF) is written \n. Lines are not folded: readers take
// them whole, and a fold could split a Japanese character's bytes.
std::string vCard(const VCardFields& fields);

}  // namespace pomelda
