// Looks up 300 resource names in a generated folder of 5,000 cards (ten
// address books) three ways and prints the time per lookup:
//  - "re-read": every lookup reads and parses every card again, then
//    searches the list (the naive reference);
//  - "database": the contacts database, parsed once, checking the folders'
//    times at each lookup;
//  - "database, card times": the same, also comparing every card's time at
//    each lookup (what an edit in place costs to notice at once).
// The answers of the three are checked equal.
//
// Usage: bench_contacts [naive lookups, default 300]

#include "platform/kpcontacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    // Elapsed wall-clock time, in milliseconds.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char *const kFirst[] = {
    "Ada",    "Alan", "Barbara", "Claude", "Dennis",    "Edsger",  "Frances", "Grace", "Hedy",
    "Ivan",   "John", "Ken",     "Linus",  "Margaret",  "Niklaus", "Ole",     "Peter", "Radia",
    "Sophie", "Tim",  "Ursula",  "Vint",   "Whitfield", "Xavier",  "Yukihiro"};
// There are 25 first names. `lastName` uses i / 25 and `firstName` uses i % 25, so each pair
// belongs to one card. For example, card 26 is Alan Family1.
constexpr int kFirstCount = int(std::size(kFirst));

QString firstName(int i)
{
    return QString::fromLatin1(kFirst[i % kFirstCount]);
}
QString lastName(int i)
{
    return QStringLiteral("Family%1").arg(i / kFirstCount);
}

// Each card is a vCard 3.0 text with CRLF line ends.
QByteArray cardText(int i)
{
    const QString first = firstName(i);
    const QString last = lastName(i);
    QString text = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n");
    text += QStringLiteral("N:%1;%2;;;\r\nFN:%2 %1\r\n").arg(last, first);
    text += QStringLiteral("EMAIL;TYPE=INTERNET:%1.%2@example.org\r\n").arg(first, last);
    text += QStringLiteral("TEL;TYPE=WORK:+1 555 %1\r\n").arg(i, 4, 10, QLatin1Char('0'));
    text += QStringLiteral("TEL;TYPE=CELL:+1 555 9%1\r\n").arg(i, 4, 10, QLatin1Char('0'));
    // The comma in the organisation name is escaped with a backslash.
    text += QStringLiteral("ORG:Company %1\\, Inc.;Unit\r\n").arg(i % 97);
    text += QStringLiteral("ADR;TYPE=WORK:;;%1 Main Street;Springfield;IL;62701;United States\r\n")
                .arg(i);
    // The NOTE continues on a line that starts with a space: a folded line, which the reader has
    // to unfold.
    text += QStringLiteral("NOTE:A note long enough to be folded over two lines by the writer\r\n"
                           " so the reader has some unfolding to do.\r\n");
    text += QStringLiteral("END:VCARD\r\n");
    return text.toUtf8();
}

// The naive lookup: the first contact holding every word.
std::optional<KPContact> naiveMatch(const QList<KPContact> &contacts, const QString &name)
{
    // A name with no words matches nothing.
    const QStringList words = KPContactsDatabase::nameWords(name);
    if (words.isEmpty())
        return std::nullopt;
    // Contacts are scanned in list order, and the first one holding every word of the name wins. A
    // contact's words come from its full, given and family names.
    for (const KPContact &contact : contacts) {
        const QStringList held = KPContactsDatabase::nameWords(contact.fullName) +
                                 KPContactsDatabase::nameWords(contact.givenName) +
                                 KPContactsDatabase::nameWords(contact.familyName);
        if (std::all_of(words.cbegin(), words.cend(),
                        [&](const QString &w) { return held.contains(w); }))
            return contact;
    }
    return std::nullopt;
}

QString answer(const std::optional<KPContact> &contact)
{
    return contact ? contact->cardPath : QStringLiteral("-");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The naive lookup count comes from the first argument; a value below 1, or text that `atoi`
    // reads as 0, becomes 1.
    const int naiveLookups = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    constexpr int kCards = 5000;
    constexpr int kBooks = 10;
    constexpr int kLookups = 300;

    QTemporaryDir dir;
    for (int i = 0; i < kCards; ++i) {
        // Card i goes to folder book(i % 10), so each of the ten folders gets 500 cards.
        const QString book = dir.filePath(QStringLiteral("book%1").arg(i % kBooks));
        QDir().mkpath(book);
        // File names are zero-padded to five digits, for example card02919.vcf.
        QFile file(QStringLiteral("%1/card%2.vcf").arg(book).arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(cardText(i)) < 0) {
            std::fprintf(stderr, "cannot write the cards\n");
            return 1;
        }
    }
    // 250 names present (in other cases), 50 absent.
    QStringList names;
    for (int n = 0; n < kLookups; ++n) {
        // Multiplying by 7919 spreads the picks over the cards. For example, n = 1 gives card
        // 2919, which is Tim Family116.
        const int i = (n * 7919) % kCards;
        // Every sixth lookup (n % 6 == 5) uses a family name that no card holds: 50 of the 300.
        if (n % 6 == 5)
            names << QStringLiteral("%1 Nobody%2").arg(firstName(i)).arg(n);
        else
            names << QStringLiteral("%1 %2").arg(lastName(i).toUpper(), firstName(i).toLower());
    }
    const QStringList folders{dir.path()};

    QStringList naiveAnswers;
    auto start = Clock::now();
    for (int n = 0; n < naiveLookups; ++n)
        naiveAnswers << answer(naiveMatch(KPContactsDatabase::readFolders(folders), names.at(n)));
    const double naive = msSince(start) / naiveLookups;

    const auto runDatabase = [&](std::chrono::milliseconds interval, double &firstMs,
                                 double &perLookupMs) {
        // Each run builds its own database, so its first read is parsed from the files.
        KPContactsDatabase db(folders);
        db.setFileCheckInterval(interval);
        QStringList answers;
        auto t0 = Clock::now();
        // The first `contacts()` call is timed on its own as the first read; the lookups after it
        // use the parsed data.
        db.contacts();
        firstMs = msSince(t0);
        t0 = Clock::now();
        for (const QString &name : std::as_const(names))
            answers << answer(db.match(name));
        // The time is divided by all 300 lookups, present and absent names alike.
        perLookupMs = msSince(t0) / kLookups;
        return answers;
    };
    double firstRead = 0, perLookup = 0, firstReadStat = 0, perLookupStat = 0;
    // A long interval: the folders' times only (as between two card checks).
    const QStringList answers = runDatabase(std::chrono::hours(1), firstRead, perLookup);
    // A zero interval makes the database compare every card's time at each lookup.
    const QStringList answersStat =
        runDatabase(std::chrono::milliseconds(0), firstReadStat, perLookupStat);

    int found = 0;
    // A lookup counts as found when its answer is a card path, not "-".
    for (const QString &a : answers)
        found += a != u"-";
    // The naive answers cover only the first `naiveLookups` names, so they are compared with that
    // prefix. The two database runs must agree on all 300.
    if (answers.mid(0, naiveLookups) != naiveAnswers || answersStat != answers) {
        std::fprintf(stderr, "the answers differ\n");
        return 1;
    }
    std::printf("%d cards in %d folders, %d lookups (%d found), naive over %d lookups\n", kCards,
                kBooks, kLookups, found, naiveLookups);
    std::printf("re-read per lookup:      %10.3f ms per lookup\n", naive);
    std::printf("database:                %10.3f ms per lookup (first read %.1f ms)\n", perLookup,
                firstRead);
    std::printf("database, card times:    %10.3f ms per lookup (first read %.1f ms)\n",
                perLookupStat, firstReadStat);
    // Each ratio is the re-read time per lookup divided by a database time per lookup.
    std::printf("ratio re-read/database:  %10.0f x\n", naive / perLookup);
    std::printf("ratio re-read/card times:%10.0f x\n", naive / perLookupStat);
    return 0;
}
