/*
 * Converts text to CP932 bytes and, when characters had to become "?", lets one Yes/No answer
 * decide whether those bytes may be used.
 */
#include "common/save_text.h"

#include "common/sjis.h"

#include <algorithm>

namespace pomelda {

bool encodeForSave(Platform* ui, std::string_view text, std::string& bytes)
{
    bytes.clear();
    std::vector<std::string> bad;
    if (utf8ToCp932(text, bytes, &bad)) {
        return true;
    }
    // Repeats go first, so the limit of 20 counts distinct characters.
    std::vector<std::string> unique;
    for (auto& c : bad) {
        if (std::find(unique.begin(), unique.end(), c) == unique.end()) {
            unique.push_back(c);
        }
    }
    std::string list;
    for (size_t i = 0; i < unique.size() && i < 20; ++i) {
        list += (i ? " " : "") + std::string("「") + unique[i] + "」";
    }
    if (unique.size() > 20) {
        list += " …";
    }
    std::string question = "次の文字はShift_JISで保存できません。\r\n" + list +
                           "\r\n「?」に置き換えて保存しますか？";
    // Without a ui the answer is No, though bytes already holds the replaced text.
    return ui && ui->askYesNo(question);
}

}  // namespace pomelda
