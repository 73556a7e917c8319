#pragma once

#include "model/kpdefaults.h"

class Preferences;

// The link style of imported Microsoft Project links, kept in the user's
// "links Styles" after the first import and reused by later ones.
namespace MspdiLinkStyle {

inline constexpr char kName[] = "MS Project Style";

// The "id" of the style named "MS Project Style" (or its translation) in
// "links Styles". When there is none, a blue right-angled arrow style of
// that name is appended with a fresh id, and the preferences are flushed.
int ensure(Preferences &prefs, const KPDefaults::RandomSource &random = {});

} // namespace MspdiLinkStyle
