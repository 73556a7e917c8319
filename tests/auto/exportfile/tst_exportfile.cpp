/*
 * Checks that exportProjectFile picks its writer from the file extension and the ownXml option, by
 * looking at the first bytes each writer produces. It also checks that an existing file is
 * replaced completely with no extra files left beside it, and that bad names, unknown resources or
 * blocked paths return a failed KPResult with a message and no file. Finally, exportRessources
 * output is read back through KPRessourcesLibrary to compare names and cost. Every test writes
 * into one temporary folder owned by the test object, so files made by an earlier test are still
 * present for later ones.
 */
#include "../exportshared/exportfixture.h"

#include "exchange/exportfile.h"
#include "model/kpressourceslibrary.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ExportFixture;

class tst_ExportFile : public QObject
{
    Q_OBJECT

private:
    // Shared by every test function and data row, and removed only when the test object is
    // destroyed. Files such as "blocker" and "folder.txt" therefore persist from one test to the
    // next.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void formatByExtension_data();
    void formatByExtension();
    void replacesWholeFilesOnly();
    void failuresAreReported_data();
    void failuresAreReported();
    void ressourcesLibrary();
};

// Each row gives a file name, the ownXml flag and the bytes the output must start with. The
// "PLAN.ICS" row shows that the extension match ignores case. The two "plan.xml" rows differ only
// in ownXml, which switches between the namespaced project XML and the bare <Project> form.
void tst_ExportFile::formatByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ownXml");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("ics") << "plan.ics" << false << QByteArray("BEGIN:VCALENDAR\r\n");
    QTest::newRow("ICS") << "PLAN.ICS" << false << QByteArray("BEGIN:VCALENDAR\r\n");
    QTest::newRow("txt") << "plan.txt" << false << QByteArray("project : Plan");
    QTest::newRow("xml") << "plan.xml" << false
                         << QByteArray(
                                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                "\n<Project xmlns=\"http://schemas.microsoft.com/project\">");
    QTest::newRow("own xml") << "plan.xml" << true
                             << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Project>");
}

// Rows reuse the same folder, so the own-xml row overwrites the "plan.xml" left by the row before
// it. On failure the message shows the first 120 bytes actually written.
void tst_ExportFile::formatByExtension()
{
    QFETCH(QString, name);
    QFETCH(bool, ownXml);
    QFETCH(QByteArray, start);
    const Rich rich = richProject();
    const QString path = m_dir.filePath(name);
    KPExportOptions options;
    options.ownXml = ownXml;
    const KPResult<void> result = exportProjectFile(*rich.project, path, options);
    QVERIFY2(result, qPrintable(result.error()));
    QVERIFY2(readFile(path).startsWith(start), readFile(path).left(120).constData());
}

// The target is pre-filled with 100000 'z' bytes so that any leftover of the old content shows up
// as a 'z'. A writer that wrote over the file in place without truncating it would leave that tail
// behind.
void tst_ExportFile::replacesWholeFilesOnly()
{
    const Rich rich = richProject();
    const QString path = m_dir.filePath(QStringLiteral("replace.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100000, 'z'));
    }
    // No options are passed, so default KPExportOptions apply and the ".txt" extension selects the
    // text writer, whose output starts "project : ".
    QVERIFY(exportProjectFile(*rich.project, path));
    QVERIFY(readFile(path).startsWith("project : "));
    QVERIFY(!readFile(path).contains('z'));
    // Nothing is left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("replace*")}, QDir::Files),
             QStringList({"replace.txt"}));
}

// Every row must fail. "plan.pdf" and "plan" carry no extension the exporter accepts. "zed.ics"
// and "team.ics" set ressourceName to "Zed", which is not in the fixture, and to "Team", which is
// a group there. "blocker/plan.xml" lies below a plain file, and "folder.txt" is an existing
// folder.
void tst_ExportFile::failuresAreReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ressource");
    QTest::newRow("unknown extension") << "plan.pdf" << QString();
    QTest::newRow("no extension") << "plan" << QString();
    QTest::newRow("no such resource") << "zed.ics"
                                      << "Zed";
    QTest::newRow("a group is no resource") << "team.ics"
                                            << "Team";
    QTest::newRow("below a plain file") << "blocker/plan.xml" << QString();
    QTest::newRow("onto a folder") << "folder.txt" << QString();
}

void tst_ExportFile::failuresAreReported()
{
    QFETCH(QString, name);
    QFETCH(QString, ressource);
    const Rich rich = richProject();
    {
        // Remade for every row. Opening WriteOnly creates or truncates the file, and mkpath
        // returns true when the folder already exists, so repeated rows do not trip these checks.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.txt")));
    const QString path = m_dir.filePath(name);
    KPExportOptions options;
    options.ressourceName = ressource;
    const KPResult<void> result = exportProjectFile(*rich.project, path, options);
    QVERIFY(!result);
    QVERIFY(!result.error().isEmpty());
    // isFile is false for a folder, so the "folder.txt" row passes as long as the folder was not
    // turned into a file.
    QVERIFY(!QFileInfo(path).isFile());
}

// A library with one group "Crew" holding Ann (Cost 12.5, with a non-ASCII name) and Bob is
// written and then read back with KPRessourcesLibrary::read(path, false).
void tst_ExportFile::ressourcesLibrary()
{
    KPRessourcesTree library;
    KPRessourceRecordPtr group = KPRessourceRecord::createGroup(QStringLiteral("Crew"));
    KPRessourceRecordPtr ann = KPRessourceRecord::createResource(QStringLiteral("Ann \u00e9"));
    ann->setValue(QStringLiteral("Cost"), 12.5);
    group->setChilds({ann, KPRessourceRecord::createResource(QStringLiteral("Bob"))});
    library.rootChilds() = {group};

    const QString path = m_dir.filePath(QStringLiteral("library.kpr"));
    QVERIFY(exportRessources(library, path));
    KPRessourcesLibrary::ReadResult read = KPRessourcesLibrary::read(path, false);
    QCOMPARE(read.status, KPRessourcesLibrary::ReadResult::Status::Loaded);
    QStringList names;
    // The test expects sons() of the read tree to give the two resources rather than the group
    // "Crew".
    for (const KPRessourceRecordPtr &record : read.tree.sons())
        names.append(record->name());
    QCOMPARE(names, QStringList({"Ann \u00e9", "Bob"}));
    // cost() is expected to return the value stored under "Cost" through setValue.
    QCOMPARE(read.tree.sons().first()->cost(), 12.5);

    // Relies on the plain file "blocker" made by failuresAreReported. QTest runs the slots in
    // declaration order, so that file already exists in the shared folder.
    QVERIFY(!exportRessources(library, m_dir.filePath(QStringLiteral("blocker/x.kpr"))));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so this test needs no GUI.
QTEST_GUILESS_MAIN(tst_ExportFile)
#include "tst_exportfile.moc"
