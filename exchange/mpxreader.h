#pragma once

#include "platform/kpresult.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The records of an MPX file, as text. Each record is its list of fields,
// field 0 being the record number ("MPX" for the first line). A line shorter
// than another of its kind simply has fewer fields.
struct MpxFile
{
    QChar separator = u',';
    QList<QStringList> records;
};

// Cuts an MPX file into records and fields.
//
// The text is UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise (the
// header's "ANSI" is not to be trusted). Lines end at LF, CRLF or CR. The list
// separator is the character after "MPX" on the first line (',' or ';').
// Fields follow the quoting rules: a field that starts with a double quote
// runs to the closing quote, a doubled quote inside stands for one.
class MpxReader
{
public:
    static KPResult<MpxFile> readFile(const QString &path);
    static KPResult<MpxFile> readData(const QByteArray &data);

    static QString decode(const QByteArray &data);
    static QStringList splitFields(QStringView line, QChar separator);
};
