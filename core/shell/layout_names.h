#pragma once
// The rules of the name dialog, which names the layout to save or the printer profile to write,
// and the layout chooser's list and switch. The dialog itself is a thin window over these.

#include "core/layout/model.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

inline constexpr const char* SampleLayout = "Sample";
inline constexpr const char* ForbiddenCharsMessage = "使用できない文字があります。";
inline constexpr const char* SampleNameMessage = "[Sample]は変更できません。\r\n別の名前を入力してください。";
inline constexpr const char* OverwriteQuestion = "同名のファイルがあります。上書きしてよろしいですか？";
inline constexpr const char* NameTooLongMessage = "名前が長すぎます。\r\n短い名前を入力してください。";
inline constexpr const char* NameNotStorableMessage =
    "ファイル名に使えない文字があります。\r\n別の名前を入力してください。";
// A name of dots alone would save a hidden file ("..qrn").
inline constexpr const char* DotsNameMessage = "「.」だけの名前は使えません。\r\n別の名前を入力してください。";

// The characters no name may hold, in the order they are looked for.
inline constexpr std::string_view ForbiddenNameChars = "\\/:,;*?\"<>|";

// ModeInpStr of the name dialog: 2 names a printer profile, any other value a layout.
inline constexpr int16_t NameProfileMode = 2;
inline constexpr int16_t NameLayoutMode = 1;

// What the box holds when the dialog opens: the profile's name in profile mode; else the
// layout's name, or nothing for "Sample", which cannot be saved over.
std::string initialName(const State& st);

// The longest name, in bytes, that the folder can hold as a file with its extension and with
// the temporary name a save writes first.
size_t longestName(const std::string& folder);

// The message that refuses `name` (already trimmed) as the name of a layout, or of a printer
// profile when `profile` is set, or nullptr when the folder can keep it: a forbidden character,
// "Sample" for a layout, dots alone, a name too long for the folder, or characters Shift_JIS or
// a file name cannot hold.
const char* nameRefusal(const State& st, const std::string& name, bool profile);

enum class NameCommit {
    Stay,   // refused or declined: the dialog stays open, its box gets the focus again
    Saved,  // written: the dialog closes
    Ended,  // written during an exit: the program has been ended
};

// 確定 with `typed` in the box. Refuses an empty or blank name silently, a forbidden character,
// "Sample" in layout mode, a name of dots alone, and a name the folder cannot hold (too long, or
// characters that Shift_JIS or a file name cannot hold) with a message; asks before overwriting
// a file of the same name, or whatever else holds the name (a symbolic link, even one that
// leads nowhere). Then writes the layout file and the settings file (layout mode) or the profile,
// under the trimmed name. A failed write has already been reported by its writer: the names
// stay as they were and the dialog stays open. After a write during an exit (flgFin 1) the
// program ends. `beforeLayoutWrite` runs once the name is settled, just before the layout is
// written.
NameCommit commitName(State& st, std::string_view typed, const std::function<void()>& beforeLayoutWrite = {});

// The layout chooser opening its list: the names of the folder's layout files, in the
// directory's order, kept in FNameQrn and NumFile.
std::vector<std::string> listLayouts(State& st);

// The layout chooser choosing `name`: the layout of that name replaces the one shown, and when
// its barcode items fail their check the previous layout is read again instead. `clearShown`
// runs where the items are emptied, so that the card can hide them. Nothing happens for an
// empty name. Returns false when the program has been ended on the way.
bool switchLayout(State& st, const std::string& name, const std::function<void()>& clearShown);

}  // namespace pomelda
