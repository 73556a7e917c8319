#pragma once

#include <QByteArray>
#include <QVariant>

#include <optional>

// Conversion between property lists (binary or XML) and QVariant trees:
// dict <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64, real <-> double, boolean <-> bool, date <-> QDateTime
// (UTC), data <-> QByteArray.
namespace PlistVariant {

// nullopt when the bytes are not a property list.
std::optional<QVariant> fromPlistData(const QByteArray &data);
QByteArray toXmlPlist(const QVariant &value);
QByteArray toBinaryPlist(const QVariant &value);

} // namespace PlistVariant
