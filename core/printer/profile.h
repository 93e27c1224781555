#pragma once
// Printer profiles (.Prn): the two reference offsets of one printer, the loader that reads the
// current profile at start-up, the writer, and the logic of the profile chooser.

#include "core/layout/model.h"

#include <string>
#include <string_view>
#include <vector>

namespace pomelda {

inline constexpr const char* BufParaPrn[2] = {"上余白", "左余白"};
inline constexpr const char* DefaultPrn = "BJC-35v";
// The keys of the two scales (ScaleX, ScaleY). A profile holds them only when a scale is not 1,
// so a profile of a printer that needs none reads as it always did.
inline constexpr const char* ScaleKeyX = "横倍率";
inline constexpr const char* ScaleKeyY = "縦倍率";
// The keys of the back page's own offsets (BackAdjustY, BackAdjustX): from the top and the left
// edge of the back of the paper, as the user sees the back, to where the printer draws the back
// page's origin. A profile holds each only when it is set; a back page prints by the front's
// offset for the one it lacks.
inline constexpr const char* BackKeyY = "裏上余白";
inline constexpr const char* BackKeyX = "裏左余白";

// Whether `scale` can scale a print: finite and above 0. Anything else would fold the card onto
// the origin or mirror it off the page.
bool isUsableScale(double scale);

// Whether `name` may name a profile: it must not hold a line break, since Quarn.hst keeps the
// name as one line of its own (a break would make the rest of it a line that means something
// else). The choosers and the writer refuse any other name with refusedProfileName().
bool isProfileName(std::string_view name);
// What the user is told of a refused name, the line breaks shown as "↵".
std::string refusedProfileName(std::string_view name);

// Applies one profile line to AdjustY, AdjustX, BackAdjustY, BackAdjustX, ScaleX or ScaleY. A
// line with any other key is skipped, as is a scale that is not usable; a back offset reads as
// the front's do.
void setParaPrn(State& st, std::string_view Str1);

// Loads the profile of XNamePrn, falling back to the default profile with a message. Returns
// false when neither could be read and the program has been ended.
bool loadProfile(State& st);

// Writes AdjustY and AdjustX as the two lines of the profile of XNamePrn, then each back offset
// that is set and each scale that is not 1 on a line of its own. Returns false, after
// telling the user, when the file could not be written (or XNamePrn is no profile name); the
// old file then stays as it was.
bool writeProfile(State& st);

// Names (file name less its extension) of the entries of `folder` whose names end in `ext` in
// any letter case (".Prn", ".qrn"), in the directory's own order.
std::vector<std::string> listFolder(const std::string& folder, std::string_view ext);

// The profile chooser: opening its list refreshes FNamePrn and returns the names to show;
// choosing entry `index` makes it the current profile name when it is a valid, non-empty entry
// and a profile name (else the user is told, and nothing changes).
std::vector<std::string> cboPrnDropDown(State& st);
void cboPrnClick(State& st, int index);

// Keeps yy0 and xx0 in line with the current offsets: the panel's margins less the offsets, so
// that the next print uses them. A net margin that would overflow keeps the model's.
void marginsFollowOffsets(State& st);

// Choosing entry `index` of the chooser's list: the entry becomes the current profile and its
// offsets are read at once, from 0 as at start-up, with yy0 and xx0 following (the panel's
// margins less the new offsets), so the next print uses that printer's offsets. An entry whose
// file cannot be read, or whose name is no profile name, is named in a message, and the previous
// profile and offsets stay.
// Returns true when the chosen profile is now the current one; an invalid or empty entry does
// nothing and gives false.
bool choosePrinterProfile(State& st, int index);

}  // namespace pomelda
