#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One person of the contacts folders (vCard 3.0 or 4.0).
struct KPContact
{
    QString fullName;
    QStringList emails;
    QString phone;
    QString mobile;
    QString company;
    QString street;
    QString city;
    QString state;
    QString country;
    // The picture's encoded bytes (PNG, JPEG...); empty when none.
    QByteArray photo;
    // The card file the contact came from.
    QString cardPath;
};

// The contacts database: vCard folders (one .vcf per contact, address books
// as subfolders). Cards are parsed once and read again when a folder
// changes.
class KPContactsDatabase
{
public:
    explicit KPContactsDatabase(QStringList folders = {});

    void setFolders(const QStringList &folders);
    QStringList folders() const { return m_folders; }

    // The first contact whose name holds every word of the resource's name
    // (case-insensitive); nullopt when none.
    std::optional<KPContact> match(const QString &ressourceName);

private:
    QStringList m_folders;
};
