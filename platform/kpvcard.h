#pragma once

#include "platform/kpcontacts.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads vCard 3.0 and 4.0 text (and the common 2.1 forms): folded lines,
// escapes, structured values, typed telephone numbers and photos given
// inline (base64) or as a data: URI.
namespace KPVCard {

// Every card of the text, in order; a damaged card (no end, no name) is left
// out, the others are kept. `cardPath` is stored in each contact.
QList<KPContact> parse(const QByteArray &data, const QString &cardPath = {});

// The text of an escaped value: "\," "\;" "\:" "\n" "\N" "\\".
QString unescape(QStringView text);

} // namespace KPVCard
