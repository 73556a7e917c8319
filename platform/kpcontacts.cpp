/*
 * Keeps the contacts of a list of vCard folders in memory and finds one by the words of a name.
 * scanFolders walks each folder and its subfolders, recording every folder's time and every card
 * path with its own time. rescan re-parses only the cards that are new or whose time changed,
 * keeps the rest from m_cards, and rebuilds m_contacts and the word index only when something
 * differed. refresh decides when to rescan: before the first scan, when any recorded folder's time
 * differs, or once the file-check interval has passed. contacts() and match() both call refresh
 * first.
 */
#include "platform/kpcontacts.h"

#include "platform/kpvcard.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A card this large is no contact (photos included); it is not read.
constexpr qint64 kMaxCardBytes = 16 * 1024 * 1024;
// Address books nest a level or two; symbolic links to folders are not
// followed, so a loop cannot form, but a depth limit keeps a scan short.
constexpr int kMaxFolderDepth = 8;

// What a scan of the folders finds: every folder with its time, every card
// in reading order with its time. Times are the file system's own (ns), one
// stat per card: on some systems a stat is far from free.
struct Scan
{
    QHash<QString, qint64> folderTimes;
    QStringList cards;
    QHash<QString, qint64> cardTimes;
};

// Returns the file clock's raw tick count, or -1 on error, so a missing or unreadable path never
// equals a real time.
qint64 modifiedTime(const fs::path &path)
{
    std::error_code ec;
    const auto time = fs::last_write_time(path, ec);
    return ec ? -1 : qint64(time.time_since_epoch().count());
}

// Gives -1 for a path that is not a directory, as scanFolder records, so foldersChanged notices a
// folder that appears or disappears.
qint64 folderTime(const QString &path)
{
    const fs::path p(path.toStdString());
    std::error_code ec;
    return fs::is_directory(p, ec) ? modifiedTime(p) : -1;
}

bool isCard(const fs::path &path)
{
    return QString::fromStdString(path.extension().string())
               .compare(u".vcf", Qt::CaseInsensitive) == 0;
}

// Every path visited is recorded, even one that is no folder (with -1), so a configured folder
// that does not exist yet is still watched. A folder deeper than kMaxFolderDepth is recorded but
// not listed.
void scanFolder(const fs::path &path, int depth, Scan &scan)
{
    const QString name = QString::fromStdString(path.string());
    std::error_code ec;
    const bool isDir = fs::is_directory(path, ec);
    scan.folderTimes.insert(name, isDir ? modifiedTime(path) : -1);
    if (!isDir || depth > kMaxFolderDepth)
        return;
    // The entries' types come with the listing; only cards are stat'ed.
    std::vector<fs::path> cards;
    std::vector<fs::path> folders;
    // A listing error ends the loop, and the entries gathered so far are still used.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // is_symlink looks at the link itself, while is_regular_file follows it to the target.
        if (it->is_symlink(typeError)) {
            // A link to a card is read; a link to a folder is not followed.
            if (it->is_regular_file(typeError) && isCard(it->path()))
                cards.push_back(it->path());
        } else if (it->is_directory(typeError)) {
            folders.push_back(it->path());
        } else if (it->is_regular_file(typeError) && isCard(it->path())) {
            cards.push_back(it->path());
        }
    }
    // Sorting by path makes the reading order independent of the listing order; a folder's own
    // cards come before those of its subfolders.
    std::sort(cards.begin(), cards.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path &card : cards) {
        const QString cardName = QString::fromStdString(card.string());
        // A card reached twice, through overlapping or repeated folders, is read once, at its
        // first place.
        if (scan.cardTimes.contains(cardName))
            continue;
        scan.cards.append(cardName);
        scan.cardTimes.insert(cardName, modifiedTime(card));
    }
    for (const fs::path &folder : folders)
        scanFolder(folder, depth + 1, scan);
}

// Empty entries are skipped; cleanPath makes "a/" and "a" give the same keys.
Scan scanFolders(const QStringList &folders)
{
    Scan scan;
    for (const QString &folder : folders) {
        if (!folder.isEmpty())
            scanFolder(fs::path(QDir::cleanPath(folder).toStdString()), 0, scan);
    }
    return scan;
}

// The size is checked before reading, and read() is capped again in case the file grew since. An
// unreadable or oversized card gives no contacts, but rescan still caches it, so it is not retried
// until its time changes.
QList<KPContact> readCard(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCardBytes)
        return {};
    return KPVCard::parse(file.read(kMaxCardBytes), path);
}

} // namespace

KPContactsDatabase::KPContactsDatabase(QStringList folders)
    : m_folders(std::move(folders))
{
}

// Only a different list forces a full rescan; m_cards is kept, so cards still in the new folders
// are not parsed again.
void KPContactsDatabase::setFolders(const QStringList &folders)
{
    if (folders == m_folders)
        return;
    m_folders = folders;
    m_scanned = false;
}

// The standard folder comes first, and only when it exists. The preference may be one string or a
// list. "~" is expanded only at the start, and duplicates are dropped after cleaning: with home
// "/home/u", "~/cards/" becomes "/home/u/cards".
QStringList KPContactsDatabase::foldersFromPreferences(const Preferences &prefs,
                                                       const QString &home)
{
    QStringList folders;
    const auto add = [&](QString path) {
        path = path.trimmed();
        if (path.isEmpty())
            return;
        if (path == u"~" || path.startsWith(u"~/"))
            path = home + path.mid(1);
        path = QDir::cleanPath(path);
        if (!folders.contains(path))
            folders.append(path);
    };
    const QString standard = QDir(home).filePath(QStringLiteral(".local/share/contacts"));
    if (QFileInfo(standard).isDir())
        add(standard);
    const QVariant value = prefs.objectForKey(QStringLiteral("KPContactsFolders"));
    if (value.typeId() == QMetaType::QString) {
        add(value.toString());
    } else {
        for (const QVariant &entry : value.toList())
            add(entry.toString());
    }
    return folders;
}

// Consecutive separators give no empty words: "Smith, John" gives ["smith", "john"].
QStringList KPContactsDatabase::nameWords(const QString &name)
{
    QStringList words;
    QString word;
    for (const QChar c : name) {
        if (c.isSpace() || c == u',' || c == u';') {
            if (!word.isEmpty())
                words.append(word.toCaseFolded());
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words.append(word.toCaseFolded());
    return words;
}

QList<KPContact> KPContactsDatabase::readFolders(const QStringList &folders)
{
    const Scan scan = scanFolders(folders);
    QList<KPContact> contacts;
    for (const QString &path : scan.cards)
        contacts += readCard(path);
    return contacts;
}

bool KPContactsDatabase::foldersChanged() const
{
    for (auto it = m_folderTimes.cbegin(); it != m_folderTimes.cend(); ++it) {
        if (folderTime(it.key()) != it.value())
            return true;
    }
    return false;
}

// changed starts true on the first scan or when the card count differs, which covers a card that
// was only removed. Unchanged cards are taken from the old cache by path and time. m_folderTimes
// is replaced, so newly found subfolders are watched. Restarting the timer counts the interval
// from this scan. With nothing changed, the contacts and index stay as they were.
void KPContactsDatabase::rescan()
{
    const Scan scan = scanFolders(m_folders);
    bool changed = !m_scanned || scan.cards.size() != m_cards.size();
    QHash<QString, CardFile> cards;
    cards.reserve(scan.cards.size());
    for (const QString &path : scan.cards) {
        const qint64 modified = scan.cardTimes.value(path);
        const auto known = m_cards.constFind(path);
        if (known != m_cards.cend() && known->modified == modified) {
            cards.insert(path, *known);
            continue;
        }
        changed = true;
        cards.insert(path, CardFile{modified, readCard(path)});
    }
    m_cards = std::move(cards);
    m_folderTimes = scan.folderTimes;
    m_scanned = true;
    m_sinceFileCheck.start();
    if (!changed)
        return;
    m_contacts.clear();
    // Contacts are appended in scan order, so position i here is the i in m_words and m_byWord.
    for (const QString &path : scan.cards)
        m_contacts += m_cards.value(path).contacts;
    rebuildIndex();
}

// One set per contact holds the words of all three names, so a word found in two of them is
// indexed once. Indices are appended in ascending order.
void KPContactsDatabase::rebuildIndex()
{
    m_words.clear();
    m_byWord.clear();
    m_words.reserve(m_contacts.size());
    for (int i = 0; i < m_contacts.size(); ++i) {
        const KPContact &contact = m_contacts.at(i);
        QSet<QString> words;
        for (const QString *name : {&contact.fullName, &contact.givenName, &contact.familyName}) {
            for (const QString &word : nameWords(*name))
                words.insert(word);
        }
        for (const QString &word : std::as_const(words))
            m_byWord[word].append(i);
        m_words.append(std::move(words));
    }
}

// Folder times are checked on every call, at one stat per recorded folder; the cards' own times
// only once the interval has passed. With an interval of 0, elapsed() >= 0 always holds, so every
// call rescans.
void KPContactsDatabase::refresh()
{
    if (!m_scanned || foldersChanged()) {
        rescan();
        return;
    }
    if (!m_sinceFileCheck.isValid() || m_sinceFileCheck.elapsed() >= m_fileCheckInterval.count())
        rescan();
}

const QList<KPContact> &KPContactsDatabase::contacts()
{
    refresh();
    return m_contacts;
}

// An empty name returns at once, without a refresh. A word missing from the index ends the search.
// Otherwise only the shortest index list is checked. For "John Smith", if "john" is held by 40
// contacts and "smith" by 3, only those 3 are tested, and the first in contact order holding both
// words wins.
std::optional<KPContact> KPContactsDatabase::match(const QString &ressourceName)
{
    const QStringList words = nameWords(ressourceName);
    if (words.isEmpty())
        return std::nullopt;
    refresh();
    // The contacts holding the rarest word, checked for the others.
    const QList<int> *candidates = nullptr;
    for (const QString &word : words) {
        const auto it = m_byWord.constFind(word);
        if (it == m_byWord.cend())
            return std::nullopt;
        if (!candidates || it->size() < candidates->size())
            candidates = &it.value();
    }
    for (const int i : *candidates) {
        const QSet<QString> &held = m_words.at(i);
        if (std::all_of(words.cbegin(), words.cend(),
                        [&](const QString &word) { return held.contains(word); }))
            return m_contacts.at(i);
    }
    return std::nullopt;
}
