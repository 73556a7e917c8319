/*
 * Qt Test suite that checks the preferences written on the first start, what a later start repairs
 * or leaves alone, migration from an older preferences file, how style IDs are drawn, how a
 * project's styles are merged, and how stored active days are read back. The anonymous-namespace
 * helpers give each test a private temporary environment, a table of expected first-start values,
 * a type-aware value comparison and a repeatable random source. Each test makes its own
 * QTemporaryDir, so no preferences file carries over between tests or rows. Where a test needs to
 * read what a start left behind, the first Preferences object lives in an inner block and a second
 * one is opened on the same path afterwards.
 */
#include "model/kpdefaults.h"
#include "model/kpstartup.h"
#include "model/kpstylecolor.h"
#include "platform/fileservices.h"
#include "platform/plistvariant.h"
#include "platform/preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Config and documents folders sit inside the temporary directory, so every path a start writes
// can be compared against this environment. The resources folder is a fixed path that is never
// created; it only feeds the expected "templates folder" string.
KPEnvironment environmentIn(const QTemporaryDir &dir)
{
    KPEnvironment env;
    env.configFolder = dir.filePath(QStringLiteral("config"));
    env.documentsFolder = dir.filePath(QStringLiteral("home/Documents"));
    env.resourcesFolder = QStringLiteral("/opt/keplan/share");
    return env;
}

// Lies inside the config folder set by environmentIn for the same directory, so both helpers must
// be given the same QTemporaryDir.
QString prefsPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("config/com.corvane.KeplanProject.plist"));
}

// Stored colours are compared as four-element RGBA lists, so colour(1, 1, 0) stands for {1, 1, 0,
// 1}.
QVariantList colour(double r, double g, double b, double a = 1.0)
{
    return {r, g, b, a};
}

// Every key a first start writes, with its value (closed-day lists and style
// lists are checked apart).
QVariantMap expectedScalars(const KPEnvironment &env)
{
    QVariantMap m;
    m[QStringLiteral("user default date format")] = QStringLiteral("%m/%d/%Y");
    m[QStringLiteral("task color")] = colour(1, 1, 0);
    m[QStringLiteral("global task color")] = colour(0.5, 0.5, 0.5);
    m[QStringLiteral("KPProjectInfosColor")] = colour(1, 1, 0.505);
    m[QStringLiteral("MilestonesColor")] = colour(1, 0.1, 0.1);
    m[QStringLiteral("alert color")] = colour(0.262, 0.582, 1);
    for (const char *k :
         {"report begin date", "report end date", "report owner", "report duration", "report cost",
          "report completion", "report task margin", "report left cost", "report global cost",
          "print colors", "confirm delete", "global project", "display from yesterday on start",
          "first week on monday", "KPInspectorPaneOpen", "KPProjectPaneOpen", "KPFirstLaunchDone"})
        m[QString::fromLatin1(k)] = true;
    for (const char *k :
         {"auto save", "auto move", "daily event info", "monday first", "active network",
          "active web sharing", "active ftp", "active dot mac synching", "KPDisplayDivider"})
        m[QString::fromLatin1(k)] = false;
    // The documents folder plus one trailing slash, e.g. "<tmp>/home/Documents/".
    m[QStringLiteral("projects path")] = QString(env.documentsFolder + u'/');
    m[QStringLiteral("web path")] = QStringLiteral("/Library/WebServer/Documents/");
    m[QStringLiteral("templates folder")] =
        QString(env.resourcesFolder + QStringLiteral("/template.html"));
    m[QStringLiteral("default actions Style")] = 0;
    m[QStringLiteral("default links Style")] = 0;
    m[QStringLiteral("no working days")] = 0;
    m[QStringLiteral("no working days color")] = 0.2;
    // Seven flags with Monday to Friday set at indices 1 to 5. This is the same week that
    // activeDays falls back to in the last test.
    m[QStringLiteral("active days")] = QVariantList{0, 1, 1, 1, 1, 1, 0};
    m[QStringLiteral("alerts start hour")] = QStringLiteral("09");
    m[QStringLiteral("alerts end hour")] = QStringLiteral("19");
    m[QStringLiteral("KPBusyRessourceColor")] = colour(1, 0.5, 0);
    m[QStringLiteral("KPRessourcesViewBackgroundColor")] = colour(0, 1, 0);
    m[QStringLiteral("KPVeryBusyRessourceColor")] = colour(1, 0, 0);
    m[QStringLiteral("KPTooBusyRessourceColor")] = colour(0, 0, 0);
    // Labels line up by position with the USA dates checked in the first test: four labels for
    // four dates. The FR labels below likewise match the eight FR dates.
    m[QStringLiteral("USA no working days list labels")] =
        QStringList{"New Year", "Independence Day", "Veterans Day", "Christmas"};
    m[QStringLiteral("FR no working days list labels")] =
        QStringList{QStringLiteral("Jour de l'an"),   QStringLiteral("Fête du travail"),
                    QStringLiteral("Armistice 1945"), QStringLiteral("Fête Nationale"),
                    QStringLiteral("Assomption"),     QStringLiteral("Toussain"),
                    QStringLiteral("Armistice 1918"), QStringLiteral("Noël")};
    // Written at every start when absent.
    m[QStringLiteral("currency symbol")] = QStringLiteral("€");
    m[QStringLiteral("currency symbol position")] = 0;
    m[QStringLiteral("decimal separator")] = QStringLiteral(".");
    m[QStringLiteral("thousands separator")] = QStringLiteral(",");
    m[QStringLiteral("has thousands separator")] = true;
    m[QStringLiteral("time format")] = 1;
    return m;
}

// Compares by the type of the expected value, so a stored value of a different kind fails even if
// it converts. Lists are compared element by element and recursively, so a stored QVariantList of
// strings matches an expected QStringList.
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    if (expected.metaType().id() == QMetaType::QVariantList ||
        expected.metaType().id() == QMetaType::QStringList) {
        const QVariantList a = actual.toList();
        const QVariantList e = expected.toList();
        if (a.size() != e.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!sameValue(a.at(i), e.at(i)))
                return false;
        }
        return true;
    }
    // A stored integer 1 does not pass for true. The actual value must itself be a bool.
    if (expected.metaType().id() == QMetaType::Bool)
        return actual.metaType().id() == QMetaType::Bool && actual.toBool() == expected.toBool();
    // Both sides are shifted by 1.0 because qFuzzyCompare cannot match values at or near zero. For
    // example, an expected 0 against a stored 0.0 compares 1.0 with 1.0 and passes. Strings are
    // refused even when they parse, so "0.2" does not match 0.2.
    if (expected.metaType().id() == QMetaType::Double || expected.metaType().id() == QMetaType::Int)
        return actual.canConvert<double>() && actual.metaType().id() != QMetaType::QString &&
               qFuzzyCompare(1.0 + actual.toDouble(), 1.0 + expected.toDouble());
    // The remaining cases, such as the string "09" for "alerts start hour", need exact equality.
    return actual == expected;
}

// Drops the year so the closed-day lists can be compared by month and day. The test checks the
// year on its own where it matters.
QList<QPair<int, int>> monthDays(const Preferences &prefs, const QString &key)
{
    QList<QPair<int, int>> out;
    for (const CalendarDate &d : prefs.dateArrayForKey(key))
        out.append({d.month(), d.day()});
    return out;
}

// Returns the given values in turn and wraps round: {7} yields 7, 7, 7… The list and the position
// live behind shared pointers, so every copy of the returned callable moves the same position
// forward. Passing it to two calls therefore continues the sequence rather than restarting it.
KPDefaults::RandomSource fixedRandom(QList<int> values)
{
    auto state = std::make_shared<QList<int>>(std::move(values));
    auto index = std::make_shared<qsizetype>(0);
    return [state, index] { return state->at((*index)++ % state->size()); };
}

// Writes the map through the same atomic file writer the application uses, as a binary or XML
// property list. A write failure is recorded as a test failure.
void writePlist(const QString &path, const QVariantMap &map, bool binary)
{
    QVERIFY(FileServices::writeFileAtomically(path, binary ? PlistVariant::toBinaryPlist(map)
                                                           : PlistVariant::toXmlPlist(map))
                .ok());
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name.
class tst_Defaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs a whole first start into an empty directory, then checks every value it wrote, the
    // closed-day lists, the style lists, and that no extra keys were written.
    void firstStartWritesEveryDefault()
    {
        QTemporaryDir dir;
        const KPEnvironment env = environmentIn(dir);
        {
            // No preferences file exists yet in the fresh directory, which is what makes this a
            // first launch.
            Preferences prefs(prefsPath(dir));
            const KPStartup::Outcome outcome =
                KPStartup::run(prefs, env, nullptr, QStringLiteral("€"));
            QVERIFY(outcome.firstTimeLaunch);
            // No old preferences file was placed in the environment, so there is nothing to
            // migrate.
            QVERIFY(!outcome.migrated);
            QVERIFY(outcome.library.sampleResources);
        }
        // Read back from disk, as the next start will.
        Preferences prefs(prefsPath(dir));
        // Takes every stored key, so the set comparison further down can catch both missing and
        // extra keys.
        const QVariantMap all = prefs.dictionaryRepresentation();
        const QVariantMap expected = expectedScalars(env);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // The key name is printed on failure so the failing entry can be found.
            QVERIFY2(all.contains(it.key()), qPrintable(it.key()));
            QVERIFY2(sameValue(all.value(it.key()), it.value()),
                     qPrintable(it.key() + QStringLiteral(": ") + all.value(it.key()).toString()));
        }

        // Closed-day lists, month and day.
        using MD = QList<QPair<int, int>>;
        QCOMPARE(monthDays(prefs, QStringLiteral("USA no working days list")),
                 (MD{{1, 1}, {7, 4}, {11, 11}, {12, 25}}));
        QCOMPARE(monthDays(prefs, QStringLiteral("FR no working days list")),
                 (MD{{1, 1}, {5, 1}, {5, 8}, {7, 14}, {8, 15}, {11, 1}, {11, 11}, {12, 25}}));
        QCOMPARE(monthDays(prefs, QStringLiteral("GR no working days list")),
                 (MD{{1, 1}, {5, 1}, {10, 3}, {12, 25}, {12, 26}}));
        // Every FR date carries the year 2004. monthDays ignores years, so the year is checked
        // separately.
        for (const CalendarDate &d :
             prefs.dateArrayForKey(QStringLiteral("FR no working days list")))
            QCOMPARE(d.year(), 2004);

        // Styles.
        const QVariantList actions = prefs.arrayForKey(QStringLiteral("actions Styles"));
        const QVariantList links = prefs.arrayForKey(QStringLiteral("links Styles"));
        // Six action styles and thirteen link styles. These counts are also the base for the merge
        // test (7 and 14 after one addition each).
        QCOMPARE(actions.size(), 6);
        QCOMPARE(links.size(), 13);
        for (const QVariantList &list : {actions, links}) {
            QSet<int> ids;
            for (const QVariant &style : list) {
                const int id = style.toMap().value(QStringLiteral("id")).toInt();
                // Every ID must fall between 30 and 32797, the same range the random-source test
                // checks.
                QVERIFY2(id >= 30 && id <= 32797, qPrintable(QString::number(id)));
                ids.insert(id);
            }
            // The set is as large as the list only if no ID repeats within that list. IDs are not
            // compared across the two lists.
            QCOMPARE(ids.size(), list.size());
        }

        // Nothing else: every key written is one of the table's.
        QSet<QString> known(expected.keyBegin(), expected.keyEnd());
        known << QStringLiteral("USA no working days list")
              << QStringLiteral("FR no working days list")
              << QStringLiteral("GR no working days list") << QStringLiteral("actions Styles")
              << QStringLiteral("links Styles");
        // Set equality proves both directions: each table key was written, and nothing outside the
        // table plus the five list keys was written.
        QCOMPARE(QSet<QString>(all.keyBegin(), all.keyEnd()), known);
        // The GR dates are written without a matching labels key, unlike USA and FR.
        QVERIFY(!all.contains(QStringLiteral("GR no working days list labels")));
    }

    // Checks the fields of each default style record in order. IDs are not checked here, so the
    // system random source is harmless.
    void styleRecordsHoldTheirFields()
    {
        const QVariantList actions = KPDefaults::defaultActionStyles(KPDefaults::systemRandom());
        struct A
        {
            const char *name;
            int border, content;
            KPColor borderColor, contentColor;
        };
        const KPColor black{0, 0, 0, 1}, yellow{1, 1, 0, 1}, blue{0, 0, 1, 1}, red{1, 0, 0, 1},
            orange{1, 0.5, 0, 1};
        // Entries 2 to 4 leave the content colour empty because their grey is range-checked below
        // instead of compared.
        const A expectedActions[] = {{"Black border", 1, 0, black, yellow},
                                     {"Yellow", 0, 1, black, yellow},
                                     {"Blue border", 1, 0, blue, {}},
                                     {"Blue border and gray", 1, 1, blue, {}},
                                     {"Gray", 0, 1, blue, {}},
                                     {"Red border and orange", 1, 1, red, orange}};
        for (int i = 0; i < 6; ++i) {
            const QVariantMap s = actions.at(i).toMap();
            const A &e = expectedActions[i];
            QCOMPARE(s.value("Name").toString(), QString::fromLatin1(e.name));
            QCOMPARE(s.value("border").toInt(), e.border);
            QCOMPARE(s.value("content").toInt(), e.content);
            // fromData returns an optional-like value; the comparison covers both that it decoded
            // and that it holds the expected colour.
            QCOMPARE(KPStyleColor::fromData(s.value("border color").toByteArray()), e.borderColor);
            const auto content = KPStyleColor::fromData(s.value("content color").toByteArray());
            QVERIFY(content);
            // Indices 2, 3 and 4 are "Blue border", "Blue border and gray" and "Gray". Their
            // content must be an equal-component grey strictly between 0.5 and 1.0.
            if (i >= 2 && i <= 4) {
                // The grid colour: a light grey.
                QVERIFY(content->red == content->green && content->green == content->blue);
                QVERIFY(content->red > 0.5 && content->red < 1.0);
            } else {
                QCOMPARE(*content, e.contentColor);
            }
        }

        const QVariantList links = KPDefaults::defaultLinkStyles(KPDefaults::systemRandom());
        struct L
        {
            const char *name;
            bool blue;
            int style, direction, arrow;
        };
        // In this table, names containing "dotted" have style 1, "curved" names have direction 1,
        // and "right angles" names have direction 2. An arrow is 1 wherever the name says "arrow".
        const L expectedLinks[] = {{"Black", false, 0, 0, 0},
                                   {"Black arrow", false, 0, 0, 1},
                                   {"Black curved", false, 0, 1, 0},
                                   {"Black curved arrow", false, 0, 1, 1},
                                   {"Black with right angles", false, 0, 2, 0},
                                   {"Black (dotted)", false, 1, 0, 0},
                                   {"Black arrow (dotted)", false, 1, 0, 1},
                                   {"Black curved (dotted)", false, 1, 1, 0},
                                   {"Black curved arrow (dotted)", false, 1, 1, 1},
                                   {"Black dotted with right angles", false, 1, 2, 0},
                                   {"Black dotted arrow with right angles", false, 1, 2, 1},
                                   {"Blue dotted arrow with right angles", true, 1, 2, 1},
                                   {"Blue curved arrow", true, 0, 1, 1}};
        for (int i = 0; i < 13; ++i) {
            const QVariantMap s = links.at(i).toMap();
            const L &e = expectedLinks[i];
            QCOMPARE(s.value("Name").toString(), QString::fromLatin1(e.name));
            QCOMPARE(s.value("style").toInt(), e.style);
            QCOMPARE(s.value("direction").toInt(), e.direction);
            QCOMPARE(s.value("arrow").toInt(), e.arrow);
            // Every link style has thickness 1.
            QCOMPARE(s.value("thickness").toInt(), 1);
            QCOMPARE(KPStyleColor::fromData(s.value("color").toByteArray()), e.blue ? blue : black);
        }
        // The colour is a sequential archive of one colour object.
        QVERIFY(
            links.first().toMap().value("color").toByteArray().startsWith("\x04\x0bstreamtyped"));
    }

    // A second start, even with a different system currency symbol, must leave both the stored
    // values and the file bytes unchanged.
    void secondStartChangesNothing()
    {
        QTemporaryDir dir;
        const KPEnvironment env = environmentIn(dir);
        QVariantMap afterFirst;
        {
            Preferences prefs(prefsPath(dir));
            KPStartup::run(prefs, env, nullptr, QStringLiteral("$"));
            afterFirst = prefs.dictionaryRepresentation();
        }
        // The bytes are read only after the first Preferences object is gone, so they hold what
        // that start left on disk.
        QFile file(prefsPath(dir));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();

        Preferences prefs(prefsPath(dir));
        // "£" differs from the "$" stored by the first start. The unchanged map below shows the
        // existing symbol is kept rather than replaced.
        const KPStartup::Outcome second = KPStartup::run(prefs, env, nullptr, QStringLiteral("£"));
        QVERIFY(!second.firstTimeLaunch);
        // Sample resources are only set up on the first launch.
        QVERIFY(!second.library.sampleResources);
        QCOMPARE(prefs.dictionaryRepresentation(), afterFirst);
        prefs.synchronize();
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte equality after synchronize means the second start caused no change in the file
        // content.
        QCOMPARE(file.readAll(), bytes);
    }

    // Each row feeds drawStyleId a source that would give duplicate or out-of-range raw values. A
    // single repeated 7 shows that distinct IDs cannot rely on the draws themselves differing.
    void styleIdsAreUniqueWhateverTheSource_data()
    {
        QTest::addColumn<QList<int>>("draws");
        QTest::newRow("always the same") << QList<int>{7};
        QTest::newRow("lowest 16-bit value") << QList<int>{-32768, 5};
        QTest::newRow("sign twins") << QList<int>{100, -100, 101};
        QTest::newRow("wider than 16 bits") << QList<int>{70000, -70000, 1 << 20};
    }

    void styleIdsAreUniqueWhateverTheSource()
    {
        QFETCH(QList<int>, draws);
        // The same source serves both style lists, so the link styles continue its sequence where
        // the action styles stopped.
        const auto random = fixedRandom(draws);
        for (const QVariantList &list :
             {KPDefaults::defaultActionStyles(random), KPDefaults::defaultLinkStyles(random)}) {
            QSet<int> ids;
            for (const QVariant &style : list) {
                const int id = style.toMap().value(QStringLiteral("id")).toInt();
                QVERIFY(id >= 30 && id <= 32797);
                ids.insert(id);
            }
            QCOMPARE(ids.size(), list.size());
        }
        // With an empty first argument, a draw of -32768 gives 32797, the top of the allowed
        // range, and a draw of -12 gives 42.
        QCOMPARE(KPDefaults::drawStyleId({}, fixedRandom({-32768})), 32797);
        QCOMPARE(KPDefaults::drawStyleId({}, fixedRandom({-12})), 42);
    }

    // Writes a binary old-format file and runs a start. Listed keys come across, keys outside the
    // list keep their defaults, and values of the wrong kind are dropped in favour of the
    // defaults.
    void migrationCopiesTheListedKeys()
    {
        QTemporaryDir dir;
        const KPEnvironment env = environmentIn(dir);
        const QString existing = dir.filePath(QStringLiteral("my projects"));
        QVERIFY(QDir().mkpath(existing));
        const QVariantMap oldStyle{{QStringLiteral("Name"), QStringLiteral("Mine")},
                                   {QStringLiteral("id"), 555}};
        QVariantMap old;
        old[QStringLiteral("task color")] = colour(0.1, 0.2, 0.3);
        old[QStringLiteral("user default date format")] = QStringLiteral("%d.%m.%Y");
        old[QStringLiteral("report cost")] = false;
        old[QStringLiteral("confirm delete")] = false;
        // Given without a trailing slash; the check below expects one to be added.
        old[QStringLiteral("projects path")] = existing;
        old[QStringLiteral("web path")] = QStringLiteral("/srv/www/");
        old[QStringLiteral("actions Styles")] = QVariantList{oldStyle};
        old[QStringLiteral("no working days color")] = 0.6;
        old[QStringLiteral("auto save")] = true;
        // "ftp url" is absent from the first-start table, yet it is carried over.
        old[QStringLiteral("ftp url")] = QStringLiteral("ftp.example.org");
        old[QStringLiteral("active days")] = QVariantList{1, 1, 1, 1, 1, 1, 0};
        old[QStringLiteral("no working days")] = 2;
        // Not migrated.
        old[QStringLiteral("USA no working days list labels")] = QStringList{"x"};
        old[QStringLiteral("KPDisplayDivider")] = true;
        old[QStringLiteral("MilestonesColor")] = colour(0, 0, 0);
        // Wrong kinds are left out.
        old[QStringLiteral("global task color")] = QStringLiteral("grey");
        old[QStringLiteral("monday first")] = QStringLiteral("yes");
        // The old file lives at the environment's own path, which is where KPStartup::run looks
        // for it.
        writePlist(env.oldPreferencesPath(), old, true);

        Preferences prefs(prefsPath(dir));
        const KPStartup::Outcome outcome = KPStartup::run(prefs, env, nullptr, QStringLiteral("$"));
        QVERIFY(outcome.migrated);
        QCOMPARE(prefs.arrayForKey(QStringLiteral("task color")), colour(0.1, 0.2, 0.3));
        QCOMPARE(prefs.stringForKey(QStringLiteral("user default date format")),
                 QStringLiteral("%d.%m.%Y"));
        QVERIFY(!prefs.boolForKey(QStringLiteral("report cost")));
        // "report owner" is not in the old map, so it keeps its first-start default of true.
        QVERIFY(prefs.boolForKey(QStringLiteral("report owner")));
        QVERIFY(!prefs.boolForKey(QStringLiteral("confirm delete")));
        QCOMPARE(prefs.stringForKey(QStringLiteral("projects path")), existing + u'/');
        QCOMPARE(prefs.stringForKey(QStringLiteral("web path")), QStringLiteral("/srv/www/"));
        QCOMPARE(prefs.arrayForKey(QStringLiteral("actions Styles")), QVariantList{oldStyle});
        // Link styles were not in the old map, so the 13 defaults are still written next to the
        // migrated action styles.
        QCOMPARE(prefs.arrayForKey(QStringLiteral("links Styles")).size(), 13);
        QCOMPARE(prefs.doubleForKey(QStringLiteral("no working days color")), 0.6);
        QVERIFY(prefs.boolForKey(QStringLiteral("auto save")));
        QCOMPARE(prefs.stringForKey(QStringLiteral("ftp url")), QStringLiteral("ftp.example.org"));
        QCOMPARE(prefs.integerForKey(QStringLiteral("no working days")), 2);
        QCOMPARE(KPDefaults::activeDays(prefs),
                 (std::array<bool, 7>{true, true, true, true, true, true, false}));

        // The old ["x"] is ignored and the default USA labels remain.
        QCOMPARE(
            prefs.objectForKey(QStringLiteral("USA no working days list labels")).toStringList(),
            (QStringList{"New Year", "Independence Day", "Veterans Day", "Christmas"}));
        QVERIFY(!prefs.boolForKey(QStringLiteral("KPDisplayDivider")));
        QCOMPARE(prefs.arrayForKey(QStringLiteral("MilestonesColor")), colour(1, 0.1, 0.1));
        QCOMPARE(prefs.arrayForKey(QStringLiteral("global task color")), colour(0.5, 0.5, 0.5));
        QVERIFY(!prefs.boolForKey(QStringLiteral("monday first")));
        // The first-launch flag is set even when the start migrated.
        QVERIFY(prefs.boolForKey(QStringLiteral("KPFirstLaunchDone")));
    }

    // Only an old "projects path" that names an existing folder replaces the documents default.
    // "DIR" and "FILE" are markers that the test replaces with real paths, because a row cannot
    // know the temporary directory.
    void migrationKeepsDocumentsUnlessTheOldFolderExists_data()
    {
        QTest::addColumn<QVariant>("oldValue");
        QTest::addColumn<bool>("taken");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("missing folder") << QVariant(QStringLiteral("/no/such/folder/")) << false;
        QTest::newRow("a file, not a folder") << QVariant(QStringLiteral("FILE")) << false;
        QTest::newRow("empty") << QVariant(QStringLiteral("")) << false;
        QTest::newRow("not a string") << QVariant(12) << false;
        QTest::newRow("existing folder") << QVariant(QStringLiteral("DIR")) << true;
    }

    void migrationKeepsDocumentsUnlessTheOldFolderExists()
    {
        QFETCH(QVariant, oldValue);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const KPEnvironment env = environmentIn(dir);
        const QString folder = dir.filePath(QStringLiteral("old projects"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = dir.filePath(QStringLiteral("a file"));
        QVERIFY(FileServices::writeFileAtomically(file, "x").ok());
        // The folder already ends in a slash here, and the expected result below has just one
        // slash, so no second slash is added.
        if (oldValue == QVariant(QStringLiteral("DIR")))
            oldValue = QString(folder + u'/');
        else if (oldValue == QVariant(QStringLiteral("FILE")))
            oldValue = file;

        Preferences prefs(prefsPath(dir));
        // Writes the defaults first, then calls the import directly with an in-memory map. This
        // skips reading the file and skips KPStartup.
        KPDefaults::createPrefs(prefs, env);
        QVariantMap old{{QStringLiteral("web path"), QStringLiteral("/w/")}};
        if (oldValue.isValid())
            old.insert(QStringLiteral("projects path"), oldValue);
        KPDefaults::importOldKeplanPrefs(prefs, old);
        // A rejected value leaves the documents folder default from createPrefs.
        QCOMPARE(prefs.stringForKey(QStringLiteral("projects path")),
                 taken ? folder + u'/' : env.documentsFolder + u'/');
    }

    // Binary and XML files are both read. A top-level array, a binary file cut to 20 bytes and an
    // empty file are treated as having no old preferences.
    void oldPreferencesFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        const QVariantMap map{{QStringLiteral("web path"), QStringLiteral("/old/")}};
        QTest::newRow("binary") << PlistVariant::toBinaryPlist(map) << true;
        QTest::newRow("xml") << PlistVariant::toXmlPlist(map) << true;
        QTest::newRow("array, not a dictionary")
            << PlistVariant::toXmlPlist(QVariantList{1, 2}) << false;
        QTest::newRow("damaged") << PlistVariant::toBinaryPlist(map).left(20) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void oldPreferencesFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const KPEnvironment env = environmentIn(dir);
        QVERIFY(FileServices::writeFileAtomically(env.oldPreferencesPath(), content).ok());
        Preferences prefs(prefsPath(dir));
        const KPStartup::Outcome outcome = KPStartup::run(prefs, env, nullptr, QStringLiteral("$"));
        // An unreadable file is not an error: the start simply reports no migration and keeps the
        // default web path.
        QCOMPARE(outcome.migrated, readable);
        QCOMPARE(prefs.stringForKey(QStringLiteral("web path")),
                 readable ? QStringLiteral("/old/")
                          : QStringLiteral("/Library/WebServer/Documents/"));
        QVERIFY(prefs.boolForKey(QStringLiteral("KPFirstLaunchDone")));
        // A later start does not look at the old file again.
        writePlist(env.oldPreferencesPath(), {{QStringLiteral("web path"), QStringLiteral("/x/")}},
                   false);
        QVERIFY(!KPStartup::run(prefs, env, nullptr, QStringLiteral("$")).migrated);
        QVERIFY(prefs.stringForKey(QStringLiteral("web path")) != u"/x/");
    }

    // Removed keys are written again with their defaults on a later start. A value the user
    // changed stays as it is.
    void laterStartRepairsMissingValues()
    {
        QTemporaryDir dir;
        const KPEnvironment env = environmentIn(dir);
        Preferences prefs(prefsPath(dir));
        KPStartup::run(prefs, env, nullptr, QStringLiteral("$"));
        prefs.removeObject(QStringLiteral("user default date format"));
        prefs.removeObject(QStringLiteral("currency symbol"));
        prefs.removeObject(QStringLiteral("time format"));
        prefs.setString(QStringLiteral("decimal separator"), QStringLiteral(","));
        // With this flag false, the later start below stores "global project" as false, although
        // the first-start default is true.
        prefs.setBool(QStringLiteral("use globalProject on next launch"), false);
        KPStartup::run(prefs, env, nullptr, QStringLiteral(""));
        QCOMPARE(prefs.stringForKey(QStringLiteral("user default date format")),
                 QStringLiteral("%m/%d/%Y"));
        // A system without a currency symbol still gets one.
        QCOMPARE(prefs.stringForKey(QStringLiteral("currency symbol")), QStringLiteral("$"));
        QCOMPARE(prefs.integerForKey(QStringLiteral("time format")), 1);
        QCOMPARE(prefs.stringForKey(QStringLiteral("decimal separator")), QStringLiteral(","));
        QVERIFY(!prefs.boolForKey(QStringLiteral("global project")));
    }

    void mergeAddsOnlyUnknownIds()
    {
        QTemporaryDir dir;
        Preferences prefs(prefsPath(dir));
        // A fixed source makes the default style IDs repeatable. The third argument to createPrefs
        // is the random source.
        KPDefaults::createPrefs(prefs, environmentIn(dir), fixedRandom({1, 2, 3, 4, 5, 6, 7, 8}));
        const QVariantList userActions = prefs.arrayForKey(QStringLiteral("actions Styles"));
        const QVariantList userLinks = prefs.arrayForKey(QStringLiteral("links Styles"));
        const int takenId = userActions.first().toMap().value(QStringLiteral("id")).toInt();

        QVariantMap clash{{QStringLiteral("Name"), QStringLiteral("Theirs")},
                          {QStringLiteral("id"), takenId}};
        QVariantMap fresh{{QStringLiteral("Name"), QStringLiteral("New one")},
                          {QStringLiteral("id"), 9999}};
        QVariantMap freshLink{{QStringLiteral("Name"), QStringLiteral("Link")},
                              {QStringLiteral("id"), 4242}};
        // The project data is a list holding the action styles, then the link styles. "Theirs"
        // reuses an ID the user already has and is skipped. "New one" appears twice but is added
        // once, giving 6 + 1 = 7 actions, and the one new link gives 13 + 1 = 14.
        QVERIFY(KPDefaults::mergeStylesForProject(
            prefs, QVariantList{QVariantList{clash, fresh, fresh}, QVariantList{freshLink}}));
        const QVariantList actions = prefs.arrayForKey(QStringLiteral("actions Styles"));
        QCOMPARE(actions.size(), 7);
        // On an ID clash the user's own style stays in first place, not the project's.
        QCOMPARE(actions.first(), userActions.first());
        QCOMPARE(actions.last().toMap().value(QStringLiteral("Name")).toString(),
                 QStringLiteral("New one"));
        QCOMPARE(prefs.arrayForKey(QStringLiteral("links Styles")).size(), 14);

        // Opening the same project again adds nothing.
        QVERIFY(KPDefaults::mergeStylesForProject(
            prefs, QVariantList{QVariantList{fresh}, QVariantList{freshLink}}));
        QCOMPARE(prefs.arrayForKey(QStringLiteral("actions Styles")).size(), 7);

        // A project without styles changes nothing.
        QVERIFY(!KPDefaults::mergeStylesForProject(prefs, QVariantList{}));
        QVERIFY(!KPDefaults::mergeStylesForProject(prefs, QVariantList{QStringLiteral("x"), 1}));
        QCOMPARE(prefs.arrayForKey(QStringLiteral("links Styles")).size(), 14);
        Q_UNUSED(userLinks);
    }

    // Stored values of the wrong length, with no day set, of non-numeric entries, or stored as a
    // string all fall back to Monday to Friday. Any other seven flags, numbers or bools, are
    // returned as stored.
    void activeDaysFallBackToMondayToFriday_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QList<bool>>("expected");
        const QList<bool> week{false, true, true, true, true, true, false};
        QTest::newRow("absent") << QVariant() << week;
        QTest::newRow("six numbers") << QVariant(QVariantList{1, 1, 1, 1, 1, 1}) << week;
        QTest::newRow("eight numbers") << QVariant(QVariantList{1, 1, 1, 1, 1, 1, 1, 1}) << week;
        QTest::newRow("no day active") << QVariant(QVariantList{0, 0, 0, 0, 0, 0, 0}) << week;
        QTest::newRow("not numbers")
            << QVariant(QVariantList{"a", "b", "c", "d", "e", "f", "g"}) << week;
        QTest::newRow("a string") << QVariant(QStringLiteral("0111110")) << week;
        QTest::newRow("weekend only") << QVariant(QVariantList{1, 0, 0, 0, 0, 0, 1})
                                      << QList<bool>{true, false, false, false, false, false, true};
        QTest::newRow("booleans") << QVariant(
                                         QVariantList{false, true, true, true, true, true, true})
                                  << QList<bool>{false, true, true, true, true, true, true};
    }

    void activeDaysFallBackToMondayToFriday()
    {
        QFETCH(QVariant, stored);
        QFETCH(QList<bool>, expected);
        QTemporaryDir dir;
        Preferences prefs(prefsPath(dir));
        // The "absent" row stores nothing, so activeDays reads an empty key.
        if (stored.isValid())
            prefs.setObject(QStringLiteral("active days"), stored);
        // The array is turned into a QList so it can be compared with the row's expected column.
        const std::array<bool, 7> days = KPDefaults::activeDays(prefs);
        QCOMPARE(QList<bool>(days.begin(), days.end()), expected);
    }
};

// Runs the suite with a non-GUI application object. The moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Defaults)
#include "tst_defaults.moc"
