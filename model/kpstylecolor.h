#pragma once

#include "platform/valuetypes.h"

#include <QByteArray>

#include <optional>

// The colour of a style record ("border color", "content color", "color") is
// the colour object in the non-keyed archive form: a sequential archive whose
// root is one NSColor. Preferences and project files carry the same bytes.
namespace KPStyleColor {

QByteArray toData(const KPColor &color);
// nullopt when the bytes hold no colour.
std::optional<KPColor> fromData(const QByteArray &data);

} // namespace KPStyleColor
