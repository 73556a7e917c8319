/*
 * Checks how vCard text is read and how contacts are looked up by name. KPVCard::parse turns card
 * text into KPContact values. KPContactsDatabase reads the cards under a list of folders, matches
 * a resource name word by word, and reads again when the folders change. One test writes cards
 * with python3's vobject module, so the reader is checked against an independent writer, and skips
 * when the tool is absent. The other tests build short cards with the card helper, write them into
 * temporary folders, and compare fields. The last test checks how the folder list comes from
 * preferences and the home folder.
 */
#include "platform/kpcontacts.h"
#include "platform/kpvcard.h"
#include "platform/preferences.h"

#include "testskip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace {

// An absolute path; the vobject test checks that it exists before running anything.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Writes cards with python3-vobject: folded lines, escaped text, a photo
// inline (ENCODING=b) and one as a data: URI, an address book in a
// subfolder. The photo bytes are PHOTO_BYTES below.
const char *const kWriteCards = R"PY(
import base64, os, sys, vobject
folder = sys.argv[1]
photo = bytes(range(256)) * 3

def save(path, card):
    path = os.path.join(folder, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(card.serialize())

c = vobject.vCard()
c.add('n').value = vobject.vcard.Name(family='Doe', given='Jane')
c.add('fn').value = 'Jane Doe'
c.add('email').value = 'jane@example.org'
c.add('email').value = 'second@example.org'
t = c.add('tel'); t.value = '+1 555 0100'; t.type_param = 'WORK'
t = c.add('tel'); t.value = '+1 555 0199'; t.type_param = 'cell'
c.add('org').value = ['Société Générale des Très Longues Raisons Sociales, Filiale Nord-Est et Outre-mer', 'R&D']
a = c.add('adr')
a.value = vobject.vcard.Address(street='12, Rue de l\'Église; Bât. B', city='Back\\slash',
                                region='Île-de-France',
                                country='Line one\nline two')
p = c.add('photo'); p.value = photo; p.encoding_param = 'b'; p.type_param = 'PNG'
save('jane.vcf', c)

d = vobject.vCard()
d.add('n').value = vobject.vcard.Name(family='Roe', given='Richard')
d.add('fn').value = 'Richard Roe'
t = d.add('tel'); t.value = '+44 20 7946 0000'; t.type_param = 'CELL'
p = d.add('photo'); p.value = 'data:image/png;base64,' + base64.b64encode(photo).decode(); p.value_param = 'uri'
save('books/work/richard.vcf', d)
)PY";

// Rebuilds in C++ the photo the script writes: the byte values 0 to 255, three times, 768 bytes in
// all. Every byte value is present, so a decoder that drops or alters any byte fails the
// comparison.
QByteArray photoBytes()
{
    QByteArray bytes;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 256; ++i)
            bytes += char(i);
    }
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    // Creates missing parent folders first, so paths such as book/a.vcf work inside an empty
    // temporary folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Succeeds only if the file opens and every byte is written. Truncate means a shorter rewrite
    // leaves no tail of the old card.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Moves a folder's time on, as a change to its cards would (the file
// system's clock is too coarse to rely on within one test).
void touchFolder(const QString &path)
{
    namespace fs = std::filesystem;
    // The error_code overloads report failure through ec instead of throwing; QVERIFY2 below turns
    // a failure into a test failure.
    std::error_code ec;
    const fs::path p(path.toStdString());
    // Sets the folder's time to its current time plus ten seconds, a jump larger than a coarse
    // clock step.
    fs::last_write_time(p, fs::last_write_time(p, ec) + std::chrono::seconds(10), ec);
    // On failure this records the failure and returns from this helper only; the calling test goes
    // on.
    QVERIFY2(!ec, ec.message().c_str());
}

// Builds a minimal version 3.0 card with CRLF line ends. extra must bring its own CRLF-ended
// lines, as in card("Dr. Jones", "N:Jones;Mae;;;\r\n").
QByteArray card(const QByteArray &fn, const QByteArray &extra = {})
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + fn + "\r\n" + extra + "END:VCARD\r\n";
}

} // namespace

class tst_Contacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsCardsWrittenByVobject()
    {
        // The interpreter and the vobject module are checked one after the other, so the message
        // names whichever of them is absent.
        if (!QFileInfo::exists(kPython))
            KP_SKIP_WITHOUT_TOOL("/usr/bin/python3 is not installed");
        if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import vobject")}) !=
            0)
            KP_SKIP_WITHOUT_TOOL("python3-vobject is not installed (scripts/install-deps)");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess python;
        // With -c, the words after the code become sys.argv[1] and onward, so the script gets the
        // temporary folder as its target.
        python.start(kPython, {QStringLiteral("-c"), QString::fromUtf8(kWriteCards), dir.path()});
        // Waits up to sixty seconds. The script must both finish and exit with zero; its stderr is
        // shown if it does not.
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

        // The writer really folded and escaped what we read back (it even
        // folds the country between the two characters of "\n").
        QFile written(dir.filePath(QStringLiteral("jane.vcf")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray raw = written.readAll();
        // "\r\n " marks a folded line, and the escaped comma, semicolon and backslash show
        // escaping. Parsing must undo both kinds.
        QVERIFY(raw.contains("\r\n "));
        QVERIFY(raw.contains("\\,") && raw.contains("\\;") && raw.contains("\\\\"));

        KPContactsDatabase db({dir.path()});
        // One card sits at the top level and one in books/work, so this count shows that
        // subfolders are read.
        QCOMPARE(db.contacts().size(), 2);

        // A lower-case lookup finds "Jane Doe", so matching ignores case.
        const std::optional<KPContact> jane = db.match(QStringLiteral("jane doe"));
        QVERIFY(jane);
        QCOMPARE(jane->fullName, QStringLiteral("Jane Doe"));
        QCOMPARE(jane->emails, QStringList({QStringLiteral("jane@example.org"),
                                            QStringLiteral("second@example.org")}));
        QCOMPARE(jane->phone, QStringLiteral("+1 555 0100"));
        // The WORK number becomes phone, and the cell number becomes mobile.
        QCOMPARE(jane->mobile, QStringLiteral("+1 555 0199"));
        // Only the first ORG component becomes the company. "R&D", after the separator, is
        // dropped, while the comma inside the name stays.
        QCOMPARE(jane->company,
                 QStringLiteral("Société Générale des Très Longues Raisons Sociales, "
                                "Filiale Nord-Est et Outre-mer"));
        // The escaped comma and semicolon come back as plain characters.
        QCOMPARE(jane->street, QStringLiteral("12, Rue de l'Église; Bât. B"));
        QCOMPARE(jane->city, QStringLiteral("Back\\slash"));
        QCOMPARE(jane->state, QStringLiteral("Île-de-France"));
        QCOMPARE(jane->country, QStringLiteral("Line one\nline two"));
        QCOMPARE(jane->photo, photoBytes());
        // cardPath records the file the contact was read from; the contact box opens this path.
        QCOMPARE(jane->cardPath, dir.filePath(QStringLiteral("jane.vcf")));

        // The address book in a subfolder; the photo given as a data: URI.
        const std::optional<KPContact> richard = db.match(QStringLiteral("Roe"));
        QVERIFY(richard);
        QCOMPARE(richard->mobile, QStringLiteral("+44 20 7946 0000"));
        // Richard has only a CELL number, so phone stays empty.
        QVERIFY(richard->phone.isEmpty());
        // The photo given as a data: URI decodes to the same bytes as the inline ENCODING=b one.
        QCOMPARE(richard->photo, photoBytes());
    }

    void readsCardForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QByteArray>("photo");

        // Each row gives raw text and the expected name, phone, mobile and photo. An empty
        // expected name means the card must be dropped. In this row, the cell entry in a quoted
        // type list becomes mobile with its tel: prefix removed, the fax number is skipped, and
        // the work number becomes phone.
        QTest::newRow("4.0 quoted type list, tel: URI")
            << QByteArray("BEGIN:VCARD\nVERSION:4.0\nFN:Ann Lee\n"
                          "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+33-6-00\n"
                          "TEL;TYPE=fax:+33-1-99\nTEL;TYPE=work:+33-1-00\n"
                          "PHOTO:data:image/png;base64,AAEC\nEND:VCARD\n")
            << "Ann Lee"
            << "+33-1-00"
            << "+33-6-00" << QByteArray("\x00\x01\x02", 3);
        // Repeated TYPE parameters combine into one list, and an untyped TEL becomes phone. The
        // folded base64 lines are joined before decoding.
        QTest::newRow("3.0 upper-case CELL, BASE64, repeated TYPE")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo\r\n"
                          "TEL;TYPE=VOICE;TYPE=CELL:0611\r\nTEL:0100\r\n"
                          "PHOTO;ENCODING=BASE64;TYPE=JPEG:AA\r\n EC\r\nEND:VCARD\r\n")
            << "Bo"
            << "0100"
            << "0611" << QByteArray("\x00\x01\x02", 3);
        // Covers a bare CELL parameter, an "item1." group prefix and a tab used for folding. With
        // no FN line, the name comes from N as the given name followed by the family name:
        // "Kay;Cy" gives "Cy Kay".
        QTest::newRow("2.1 bare parameters, tab folding, group prefix")
            << QByteArray("BEGIN:VCARD\nVERSION:2.1\nN:Kay;Cy\nitem1.TEL;CELL:0622\n"
                          "PHOTO;BASE64:AA\n\tEC\nEND:VCARD\n")
            << "Cy Kay"
            << ""
            << "0622" << QByteArray("\x00\x01\x02", 3);
        // The fold splits the two UTF-8 bytes of one character. Unfolding must join the bytes
        // before decoding them as text.
        QTest::newRow("character folded in the middle of its bytes")
            << QByteArray("BEGIN:VCARD\nFN:Andr\xC3\n \xA9 Noel\nEND:VCARD\n") << "André Noel"
            << ""
            << "" << QByteArray();
        // A photo that cannot be decoded empties the photo but keeps the rest of the card.
        QTest::newRow("bad base64 keeps the card")
            << QByteArray("BEGIN:VCARD\nFN:Dee\nPHOTO;ENCODING=b:@@@@\nEND:VCARD\n") << "Dee"
            << ""
            << "" << QByteArray();
        // With no END line the card is dropped, but the following "After" card is still read.
        QTest::newRow("no end") << QByteArray("BEGIN:VCARD\nFN:Lost\nTEL:1\n") << ""
                                << ""
                                << "" << QByteArray();
        QTest::newRow("no name") << QByteArray("BEGIN:VCARD\nTEL:1\nEND:VCARD\n") << ""
                                 << ""
                                 << "" << QByteArray();
        // A NUL byte, a 0xff byte and stray separators with no BEGIN line yield no card.
        QTest::newRow("not a card") << QByteArray(1, '\0') + "\xff garbage\n:::\n;;;\n"
                                    << ""
                                    << ""
                                    << "" << QByteArray();
    }

    void readsCardForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fullName);
        QFETCH(QString, phone);
        QFETCH(QString, mobile);
        QFETCH(QByteArray, photo);

        // A good card after the one under test shows a damaged card never
        // takes its neighbour with it.
        const QList<KPContact> contacts = KPVCard::parse(text + card("After"));
        // A row that keeps its card gives two contacts; a row whose card is dropped gives only
        // "After".
        QCOMPARE(contacts.size(), fullName.isEmpty() ? 1 : 2);
        QCOMPARE(contacts.last().fullName, QStringLiteral("After"));
        // For dropped cards, the check that "After" survived is the whole test.
        if (fullName.isEmpty())
            return;
        const KPContact &c = contacts.first();
        QCOMPARE(c.fullName, fullName);
        QCOMPARE(c.phone, phone);
        QCOMPARE(c.mobile, mobile);
        QCOMPARE(c.photo, photo);
    }

    void matchesEveryWordOfTheName_data()
    {
        QTest::addColumn<QString>("ressourceName");
        QTest::addColumn<QString>("expected");

        // Each row gives the name to look up and the full name expected, or an empty string for no
        // match.
        QTest::newRow("all words, other case") << "MARY ann"
                                               << "Mary Ann Smith";
        QTest::newRow("one word") << "smith"
                                  << "Mary Ann Smith";
        // Words may come from the structured N field, here given name Mae and family name Jones,
        // even though FN reads "Dr. Jones".
        QTest::newRow("words from the structured name") << "Mae Jones"
                                                        << "Dr. Jones";
        QTest::newRow("a word missing") << "Mary Jones"
                                        << "";
        // Only whole words match: "Mar" does not match "Mary".
        QTest::newRow("a prefix is no word") << "Mar"
                                             << "";
        QTest::newRow("empty name") << ""
                                    << "";
        QTest::newRow("blank name") << "   "
                                    << "";
        // "Ann" is a word in both a.vcf and c.vcf; a.vcf comes first in path order, so it wins.
        QTest::newRow("first card in path order wins") << "Ann"
                                                       << "Mary Ann Smith";
    }

    void matchesEveryWordOfTheName()
    {
        QFETCH(QString, ressourceName);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // All three cards share one folder. Their names are chosen so each row reaches a different
        // case.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a.vcf")), card("Mary Ann Smith")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("b.vcf")),
                          card("Dr. Jones", "N:Jones;Mae;;;\r\n")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("c.vcf")), card("Ann Other")));

        KPContactsDatabase db({dir.path()});
        const std::optional<KPContact> found = db.match(ressourceName);
        QCOMPARE(found ? found->fullName : QString(), expected);
    }

    void readsAgainWhenCardsChange()
    {
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("book"));
        QVERIFY(writeFile(book + QStringLiteral("/a.vcf"), card("Ada Byron")));
        // The second folder does not exist yet; it is created later in this test.
        KPContactsDatabase db({dir.path(), dir.filePath(QStringLiteral("later"))});
        QVERIFY(db.match(QStringLiteral("Ada")));
        QVERIFY(!db.match(QStringLiteral("Zed")));

        // A card added to an address book.
        QVERIFY(writeFile(book + QStringLiteral("/z.vcf"), card("Zed Zero")));
        // A new card is found only after the folder's time moves, which is why the folder is
        // touched.
        touchFolder(book);
        QVERIFY(db.match(QStringLiteral("Zed")));

        // A folder that did not exist at the first lookup.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("later/l.vcf")), card("Lou Late")));
        // No touch is needed here, because the folder went from absent to present.
        QVERIFY(db.match(QStringLiteral("Lou")));

        // A card removed.
        QVERIFY(QFile::remove(book + QStringLiteral("/a.vcf")));
        touchFolder(book);
        QVERIFY(!db.match(QStringLiteral("Ada")));

        // A card edited in place leaves its folder's time alone.
        db.setFileCheckInterval(std::chrono::milliseconds(0));
        QVERIFY(writeFile(book + QStringLiteral("/z.vcf"), card("Zed Renamed Zero")));
        QVERIFY(db.match(QStringLiteral("Renamed")));
    }

    void foldersComeFromHomeAndPreference()
    {
        QTemporaryDir home;
        Preferences prefs(home.filePath(QStringLiteral("prefs.plist")));
        // The list holds a path with a trailing slash, an absolute path, an empty entry, and the
        // first path again without its slash.
        prefs.setObject(QStringLiteral("KPContactsFolders"),
                        QVariantList{QStringLiteral("~/books/"), QStringLiteral("/srv/cards"),
                                     QString(), QStringLiteral("~/books")});
        const QStringList withoutStandard =
            KPContactsDatabase::foldersFromPreferences(prefs, home.path());
        // "~" is expanded against the given home, the trailing slash is dropped, the empty entry
        // is skipped, and the duplicate appears once. The order of first appearance is kept.
        QCOMPARE(withoutStandard, QStringList({home.filePath(QStringLiteral("books")),
                                               QStringLiteral("/srv/cards")}));

        // Once the standard contacts folder exists, it is put first, ahead of the folders from the
        // preference.
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".local/share/contacts")));
        const QStringList all = KPContactsDatabase::foldersFromPreferences(prefs, home.path());
        QCOMPARE(all.value(0), home.filePath(QStringLiteral(".local/share/contacts")));
        QCOMPARE(all.mid(1), withoutStandard);
    }
};

QTEST_GUILESS_MAIN(tst_Contacts)
#include "tst_contacts.moc"
