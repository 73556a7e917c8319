/*
 * Reads an MPX file into records of text fields. readFile loads the bytes and hands them to
 * readData. readData decodes them: UTF-8 when they decode without error, else byte by byte through
 * a Windows-1252 table. It then checks the "MPX" start and takes the list separator from the
 * fourth character. Finally it cuts the text into lines and each non-blank line into fields with
 * splitFields. A file of just "MPX" keeps the default ',' separator.
 */
#include "exchange/mpxreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

namespace {

// Messages below are translated in the "MpxReader" context.
QString tr(const char *text)
{
    return QCoreApplication::translate("MpxReader", text);
}

// Windows-1252 bytes 0x80-0x9F; the five unassigned ones map to the C1 control
// of the same number, as the Latin-1 range above does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes)
{
    // One character per byte, so the text is sized once and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

} // namespace

QString MpxReader::decode(const QByteArray &data)
{
    QByteArrayView bytes(data);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Stateless, so hasError reflects only this call; any invalid sequence sends all the bytes
    // through the Windows-1252 path instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

QStringList MpxReader::splitFields(QStringView line, QChar separator)
{
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (true) {
        QString field;
        // Quoted field: "a""b" gives a"b; a missing closing quote runs to the end of the line.
        if (i < n && line.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (line.at(i) == u'"') {
                    if (i + 1 < n && line.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line.at(i++);
            }
        }
        // Unquoted text, or what follows a closing quote, runs to the separator.
        const qsizetype from = i;
        while (i < n && line.at(i) != separator)
            ++i;
        // Text after a closing quote is appended, so "ab"c gives abc.
        field += line.sliced(from, i - from);
        fields.append(field);
        if (i >= n)
            break;
        ++i; // the separator; a line ending in one has an empty last field
    }
    return fields;
}

KPResult<MpxFile> MpxReader::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return KPFailure{tr("The file \"%1\" cannot be read: %2.").arg(path, file.errorString())};
    const QByteArray data = file.readAll();
    // A read error after a successful open is reported with the same message.
    if (file.error() != QFileDevice::NoError)
        return KPFailure{tr("The file \"%1\" cannot be read: %2.").arg(path, file.errorString())};
    return readData(data);
}

KPResult<MpxFile> MpxReader::readData(const QByteArray &data)
{
    const QString text = decode(data);
    if (!text.startsWith(u"MPX"))
        return KPFailure{tr("The file is not an MPX file: it does not begin with \"MPX\".")};
    MpxFile file;
    if (text.size() > 3) {
        const QChar separator = text.at(3);
        // A quote, line break, letter or digit cannot separate fields, so such a header is
        // refused; "MPX,..." and "MPX;..." pass.
        if (separator == u'"' || separator == u'\r' || separator == u'\n' ||
            separator.isLetterOrNumber())
            return KPFailure{tr("The file is not an MPX file: \"MPX\" is not followed by a "
                                "list separator.")};
        file.separator = separator;
    }
    const QStringView all(text);
    qsizetype begin = 0;
    while (begin < all.size()) {
        qsizetype end = begin;
        while (end < all.size() && all.at(end) != u'\n' && all.at(end) != u'\r')
            ++end;
        const QStringView line = all.sliced(begin, end - begin);
        // Blank lines and lines of only spaces give no record.
        if (!line.trimmed().isEmpty())
            file.records.append(splitFields(line, file.separator));
        begin = end + 1; // past the CR or LF
        // CR followed by LF counts as one line end; an LF after that starts an empty line, which
        // is then skipped.
        if (end < all.size() && all.at(end) == u'\r' && begin < all.size() &&
            all.at(begin) == u'\n')
            ++begin;
    }
    return file;
}
