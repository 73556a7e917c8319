/*
 * Converts a colour to and from its sequential archive bytes through the typed-stream archiver and
 * unarchiver; a failure gives an empty array on writing and nullopt on reading.
 */
#include "model/kpstylecolor.h"

#include "platform/archivevalue.h"
#include "platform/typedstreamarchiver.h"
#include "platform/typedstreamunarchiver.h"

namespace KPStyleColor {

QByteArray toData(const KPColor &color)
{
    const KPResult<QByteArray> bytes = TypedStreamArchiver::archive(ArchiveValue::color(color));
    return bytes ? *bytes : QByteArray();
}

std::optional<KPColor> fromData(const QByteArray &data)
{
    const KPResult<ArchiveValue> root = TypedStreamUnarchiver::unarchive(data);
    if (!root)
        return std::nullopt;
    return root->toColor();
}

} // namespace KPStyleColor
