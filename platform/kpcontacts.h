#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>

#include <chrono>
#include <optional>

class Preferences;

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
    // Given and family names from the structured name (N), matched like the
    // full name.
    QString givenName;
    QString familyName;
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

    // The folders a user has: ~/.local/share/contacts when it exists, then
    // those of the preference "KPContactsFolders" ("~/" stands for home).
    static QStringList foldersFromPreferences(const Preferences &prefs, const QString &home);

    // Every contact, folders in order and cards by path; read again first
    // when a folder changed.
    const QList<KPContact> &contacts();
    // Reads every card of the folders, with no cache (tools, benchmarks).
    static QList<KPContact> readFolders(const QStringList &folders);
    // The case-folded words a name is matched by (split at blanks, commas
    // and semicolons).
    static QStringList nameWords(const QString &name);

    // A card edited in place leaves its folder's time alone, so the cards'
    // own times are compared too, at most this often (0: at every lookup).
    // Adding, removing or renaming a card is seen at once.
    void setFileCheckInterval(std::chrono::milliseconds interval)
    {
        m_fileCheckInterval = interval;
    }

private:
    struct CardFile
    {
        qint64 modified = 0;
        QList<KPContact> contacts;
    };

    void refresh();
    bool foldersChanged() const;
    void rescan();
    void rebuildIndex();

    QStringList m_folders;
    bool m_scanned = false;
    // Every folder and subfolder read, with its modification time (-1 when
    // it does not exist).
    QHash<QString, qint64> m_folderTimes;
    QHash<QString, CardFile> m_cards;
    QList<KPContact> m_contacts;
    QList<QSet<QString>> m_words;
    // Word -> contacts holding it, in contact order.
    QHash<QString, QList<int>> m_byWord;
    QElapsedTimer m_sinceFileCheck;
    std::chrono::milliseconds m_fileCheckInterval{10000};
};
