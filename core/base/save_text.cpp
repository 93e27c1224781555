/*
 * Saves text in two stages: encodeForSave makes the CP932 bytes and settles lost characters with
 * the user, then saveText picks the file name and hands the bytes to writeFileAtomic. A declined
 * question ends the save before the folder is looked at. Only later failures can show a message.
 */
#include "core/base/save_text.h"

#include "core/base/folder.h"
#include "core/base/sjis.h"
#include "core/base/text.h"

#include <algorithm>
#include <cerrno>

namespace pomelda {

bool encodeForSave(Platform* ui, std::string_view text, std::string& bytes)
{
    bytes.clear();
    std::vector<std::string> bad;
    if (utf8ToCp932(text, bytes, &bad)) {
        return true;
    }
    // Twenty-one distinct characters show twenty and the ellipsis; one character repeated fifty
    // times shows once.
    std::vector<std::string> unique;
    for (auto& c : bad) {
        if (std::find(unique.begin(), unique.end(), c) == unique.end()) {
            unique.push_back(c);
        }
    }
    std::string list;
    for (size_t i = 0; i < unique.size() && i < 20; ++i) {
        if (i > 0) {
            list += ' ';
        }
        list.append("「").append(unique[i]).append("」");
    }
    if (unique.size() > 20) {
        list += " …";
    }
    std::string question = "次の文字はShift_JISで保存できません。\r\n" + list + "\r\n「?」に置き換えて保存しますか？";
    // A null ui counts as No. The bytes already hold the "?" version by now, so the return value
    // alone tells whether they may be used.
    return ui && ui->askYesNo(question);
}

bool saveText(Platform* ui, const std::string& folder, const std::string& name, const std::string& ext,
              std::string_view text, WriteFaults* faults, const char* failedLine)
{
    std::string bytes;
    if (!encodeForSave(ui, text, bytes)) {
        return false;
    }
    // An existing file whose extension differs only in letter case is the one rewritten, so
    // that a save never puts a second file beside the one that was loaded.
    const WriteResult r = isBareFileName(name)
                              ? writeFileAtomic(folder + "/" + programFileName(folder, name, ext), bytes, faults)
                              : WriteResult{WriteResult::OpenFailed, EINVAL};
    if (r.ok()) {
        return true;
    }
    if (failedLine != nullptr && ui != nullptr) {
        // Only the open failure shows an error number; a name refused by isBareFileName comes here
        // too, carrying EINVAL.
        const std::string cause = r.status == WriteResult::OpenFailed
                                      ? "がひらけません。(Err:" + std::to_string(r.err) + ")"
                                      : std::string("に書込めません。");
        ui->msgBox("[" + name + "]" + cause + "\r\n" + failedLine);
    }
    return false;
}

}  // namespace pomelda
