/*
 * Exercises the contact box through its public calls and its named child widgets: which page its
 * stack shows, what its labels and mail button hold, the mailto URL it builds, and what happens
 * when it is asked to open a contact's card. Each test runs between init and cleanup, which route
 * mailto and file URLs to a UrlCatcher, so nothing reaches the desktop and the test can read what
 * would have been opened. The jane helper builds the contact most tests show; its first address
 * holds characters a mailto URL would otherwise read as query separators.
 */
#include "app/contacts/kpcontactbox.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Stands in for the desktop's handlers: keeps the URLs it is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Holds URLs in the order QDesktopServices handed them over. init clears it, so each test
    // starts from none.
    QList<QUrl> urls;

public Q_SLOTS:
    // setUrlHandler names this slot by string, so it must stay a slot with exactly this signature.
    void openUrl(const QUrl &url) { urls.append(url); }
};

namespace {

// Builds a contact with two addresses; the box is expected to show the first one. The photo holds
// a real 8 by 8 PNG, so the image label gets a picture it can decode.
KPContact jane()
{
    KPContact c;
    c.fullName = QStringLiteral("Jane Doe");
    c.emails = {QStringLiteral("a&b?c@x.org"), QStringLiteral("other@x.org")};
    c.phone = QStringLiteral("+1 555 0100");
    c.company = QStringLiteral("Acme");
    c.city = QStringLiteral("Springfield");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The buffer writes into c.photo itself, so saving the image fills the contact's photo bytes.
    QBuffer buffer(&c.photo);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return c;
}

// Returns "<missing>" when no label has that object name. A renamed child then fails the
// comparison with a readable value instead of dereferencing null.
QString labelText(const KPContactBox &box, const char *name)
{
    const auto *label = box.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

} // namespace

class tst_ContactBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Handlers are keyed by scheme: mail addresses and card files, the two kinds of URL the
        // box opens, are both captured.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_catcher, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "openUrl");
        m_catcher.urls.clear();
    }
    // Removes the routes set in init, so no handler stays registered past the test function.
    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void showsTheContactOrTheEmptyBox()
    {
        KPContactBox box;
        auto *stack = box.findChild<QStackedWidget *>();
        // A new box shows the empty page before it is given any contact.
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("KPIABEmpty"));

        box.showContact(jane());
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("KPIABRessources"));
        QCOMPARE(box.findChild<QPushButton *>(QStringLiteral("KPIABMail"))->text(),
                 QStringLiteral("a&b?c@x.org"));
        QCOMPARE(labelText(box, "KPIABPhone"), QStringLiteral("+1 555 0100"));
        QCOMPARE(labelText(box, "KPIABCompanie"), QStringLiteral("Acme"));
        QCOMPARE(labelText(box, "KPIABCity"), QStringLiteral("Springfield"));
        QVERIFY(!box.findChild<QLabel *>(QStringLiteral("KPIABImage"))->pixmap().isNull());

        // Passing std::nullopt takes the box back to the empty page.
        box.showContact(std::nullopt);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("KPIABEmpty"));
    }

    void mailtoKeepsTheWholeAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("encoded");
        // Each row pairs an address with its exact encoded form. The characters &, ?, #, % and =
        // must be percent-encoded so they stay inside the path.
        QTest::newRow("query and header separators")
            << "a&b?c@x.org" << QByteArray("mailto:a%26b%3Fc@x.org");
        QTest::newRow("fragment, percent, equals")
            << "h#i%j=k@x.org" << QByteArray("mailto:h%23i%25j%3Dk@x.org");
        QTest::newRow("plain address unchanged")
            << "jane.doe+plan@example.org" << QByteArray("mailto:jane.doe+plan@example.org");
    }

    void mailtoKeepsTheWholeAddress()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, encoded);
        const QUrl url = KPContactBox::mailtoUrl(address);
        QCOMPARE(url.toEncoded(), encoded);
        // A query or fragment would hand a mail program only part of the address. Decoding the
        // path must give back the address unchanged.
        QVERIFY(!url.hasQuery());
        QVERIFY(!url.hasFragment());
        QCOMPARE(url.path(QUrl::FullyDecoded), address);
    }

    void emailButtonOpensTheMailProgram()
    {
        KPContactBox box;
        box.showContact(jane());
        // Clicks the real button, so the button's connection through to QDesktopServices is
        // covered too.
        QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("KPIABMail")),
                          Qt::LeftButton);
        QCOMPARE(m_catcher.urls.size(), 1);
        const QUrl url = m_catcher.urls.first();
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.toEncoded(), QByteArray("mailto:a%26b%3Fc@x.org"));
        QVERIFY(!url.hasQuery());
    }

    void cardOpensOrFailureIsReported()
    {
        // Creates an empty card file; only its existence matters to the box.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("jane.vcf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QWidget window;
        // The box has a parent window, so the alert shown on failure can be found as a child of
        // that window.
        auto *box = new KPContactBox(&window);
        QSignalSpy failed(box, &KPContactBox::failed);
        KPContact contact = jane();
        contact.cardPath = path;
        box->showContact(contact);
        box->openAddressBook();
        QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(failed.size(), 0);

        // The card went away since the lookup: an alert, nothing opened.
        QVERIFY(QFile::remove(path));
        box->openAddressBook();
        // The count stays at one: the second call opened nothing, and only the failed signal and
        // the alert report it.
        QCOMPARE(m_catcher.urls.size(), 1);
        QCOMPARE(failed.size(), 1);
        auto *alert = window.findChild<QMessageBox *>();
        QVERIFY(alert);
        QCOMPARE(alert->windowTitle(), QStringLiteral("Alert"));
    }

private:
    // Kept as a member, so it lives at least as long as every handler route set in init.
    UrlCatcher m_catcher;
};

QTEST_MAIN(tst_ContactBox)
#include "tst_contactbox.moc"
