/*
 * Drives the resources outline model and view on a small project: which rows accept renaming and
 * what setData does with typed names, renaming through the view's line editor, and drag and drop
 * of records through KPRessourcesMimeData. A Fixture builds the project, assigns one task to Ann
 * and one to the nobody record, then attaches and shows the view, and every test starts from a
 * fresh Fixture. The tests check each operation's visible result together with the counts of
 * projectModified and chartNeedsRedraw signals, and use dump to compare the tree as bracketed
 * text.
 */
#include "gantt/kpressourcesmimedata.h"
#include "gantt/kpressourcesoutline.h"
#include "model/kpproject.h"
#include "model/kpressourcestree.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

namespace {

using Model = KPRessourcesOutlineModel;

KPRessourceRecordPtr group(const QString &name, const KPRessourceList &members)
{
    KPRessourceRecordPtr g = KPRessourceRecord::createGroup(name);
    g->setChilds(members);
    return g;
}

KPRessourceRecordPtr resource(const QString &name)
{
    return KPRessourceRecord::createResource(name);
}

// Groups print as name[members] and resources as bare names, for example
// "P[Nobody,Team[Ann,Sub[Sam],Zoe],Bob]".
QString dump(const KPRessourceList &list)
{
    QStringList names;
    for (const KPRessourceRecordPtr &r : list)
        names << (r->isGroup() ? r->name() + u'[' + dump(*r->childs()) + u']' : r->name());
    return names.join(u',');
}

// The pane on a project "P": Nobody, Team[Ann, Sub[Sam], Zoe], Bob, with a
// task "Dig" on Ann and one on the nobody row.
class Fixture
{
public:
    Fixture()
    {
        project.ressources().rootChilds() = {
            group(QStringLiteral("Team"),
                  {resource(QStringLiteral("Ann")),
                   group(QStringLiteral("Sub"), {resource(QStringLiteral("Sam"))}),
                   resource(QStringLiteral("Zoe"))}),
            resource(QStringLiteral("Bob"))};
        // The body runs after every member is initialized, so record() can already find Ann in the
        // tree assigned just above.
        dig->addRessource(record(QStringLiteral("Ann")), 0);
        project.addTaskToProject(dig);
        KPTaskPtr idle = KPTask::create(QStringLiteral("Idle"));
        // createNobody supplies the nobody record, which the dumps show as the first member of the
        // root.
        idle->addRessource(project.createNobody(), 0);
        project.addTaskToProject(idle);
        project.projectHasBeenSaved();
        view.resize(300, 400);
        view.setProject(&project);
        view.expandTopLevelAndChildren();
        view.show();
    }

    // Finds a record by name depth-first, starting from the project's root, so the root name P and
    // the nobody row both resolve.
    KPRessourceRecordPtr record(const QString &name) const
    {
        return KPRessourcesTree::getItemByName(project.ressources().root(), name);
    }
    QModelIndex indexOf(const QString &name) const
    {
        return model()->indexForRecord(record(name).get());
    }
    Model *model() const { return view.outlineModel(); }
    QString tree() const { return dump(project.ressources().ressourcesTree()); }

    // Declared before view, so the view is destroyed first and never outlives the project it was
    // given; dig is also created before the constructor body uses it.
    KPProject project{QStringLiteral("P")};
    KPTaskPtr dig = KPTask::create(QStringLiteral("Dig"));
    KPRowResizableOutlineView view;
};

// Finds the rename alert as a child with that object name in the view's window, or null when none
// was shown.
QMessageBox *renameAlert(const QWidget &view)
{
    return view.window()->findChild<QMessageBox *>(QStringLiteral("renameAlert"));
}

} // namespace

class tst_RessourcesRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns: the row's name, the typed text, whether the row is editable, the name expected
    // afterwards, and the expected alert text, where empty means no alert. A name already used by
    // a resource, a group or the project, or a blank one, raises the alert "Name"; "NOBODY" is
    // refused without any alert.
    void renameRules_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<QString>("alert");

        QTest::newRow("renamed") << "Ann"
                                 << "Anna" << true << "Anna"
                                 << "";
        QTest::newRow("blanks at the ends dropped") << "Ann"
                                                    << "  Anna " << true << "Anna"
                                                    << "";
        QTest::newRow("a group") << "Sub"
                                 << "Subteam" << true << "Subteam"
                                 << "";
        QTest::newRow("nobody in capitals keeps the name") << "Ann"
                                                           << "NOBODY" << true << "Ann"
                                                           << "";
        QTest::newRow("another resource's name") << "Ann"
                                                 << "Bob" << true << "Ann"
                                                 << "Name";
        QTest::newRow("a group's name") << "Ann"
                                        << "Sub" << true << "Ann"
                                        << "Name";
        QTest::newRow("the project's name") << "Ann"
                                            << "P" << true << "Ann"
                                            << "Name";
        QTest::newRow("empty") << "Ann"
                               << " " << true << "Ann"
                               << "Name";
        QTest::newRow("same name") << "Ann"
                                   << "Ann" << true << "Ann"
                                   << "";
        QTest::newRow("the nobody row") << "Nobody"
                                        << "Someone" << false << "Nobody"
                                        << "";
        QTest::newRow("the root") << "P"
                                  << "Q" << false << "P"
                                  << "";
        QTest::newRow("task in the view without resources") << "Dig"
                                                            << "Dig deep" << true << "Dig deep"
                                                            << "";
        // An empty task name raises a different alert text from the one resource rows raise.
        QTest::newRow("task, empty name") << "Dig"
                                          << "" << true << "Dig"
                                          << "name problem";
    }

    void renameRules()
    {
        QFETCH(QString, row);
        QFETCH(QString, typed);
        QFETCH(bool, editable);
        QFETCH(QString, nameAfter);
        QFETCH(QString, alert);

        Fixture f;
        // Dig is the only task row, and the view shows it only in task mode, so the mode is
        // switched first.
        const bool task = row == u"Dig";
        if (task)
            f.view.setMode(Model::Mode::Tasks);
        const QModelIndex index = task ? f.model()->indexForTask(f.dig.get()) : f.indexOf(row);
        QVERIFY(index.isValid());
        QCOMPARE(bool(f.model()->flags(index) & Qt::ItemIsEditable), editable);

        QSignalSpy changes(&f.project, &KPProject::projectModified);
        QSignalSpy redraws(&f.project, &KPProject::chartNeedsRedraw);
        // setData is called even on rows that are not editable, and those rows must refuse it.
        const bool renamed = f.model()->setData(index, typed);
        const QString name = task ? f.dig->taskName() : index.data().toString();
        QCOMPARE(name, nameAfter);
        // A row counts as changed when its name differs afterwards: "  Anna " trims to Anna and
        // changes, while NOBODY leaves Ann as it was and so expects false and no signals.
        const bool changed = nameAfter != row;
        QCOMPARE(renamed, changed);
        // One change: one snapshot, one undo step, one redraw.
        QCOMPARE(changes.size(), changed ? 1 : 0);
        QCOMPARE(redraws.size(), changed ? 1 : 0);
        // The project must need saving exactly when a rename went through.
        QCOMPARE(f.project.mustBeSaved(), changed);
        QMessageBox *box = renameAlert(f.view);
        // A missing alert is compared as an empty string, which matches the rows that expect none.
        QCOMPARE(box ? box->text() : QString(), alert);
        if (box)
            QCOMPARE(box->windowTitle(), QStringLiteral("Alert"));
    }

    void renameTypedInThePane()
    {
        Fixture f;
        // The view must be exposed before edit() can open an editor on the row.
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        const QModelIndex ann = f.indexOf(QStringLiteral("Ann"));
        f.view.setCurrentIndex(ann);
        f.view.edit(ann);
        auto *editor = f.view.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QSignalSpy changes(&f.project, &KPProject::projectModified);
        // Selecting all makes the typed text replace Ann instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Annie"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits once back in the event loop.
        QTRY_VERIFY(f.record(QStringLiteral("Annie")));
        // Dig's first resource is the renamed record itself, so the rename changes the record in
        // place and keeps the task's assignment.
        QCOMPARE(f.record(QStringLiteral("Annie")), f.dig->taskRessources().value(0));
        QCOMPARE(changes.size(), 1);

        // The global project is read-only.
        f.project.setLocked(true);
        // Once the project is locked, both the flag and a direct setData refuse the rename.
        QVERIFY(!(f.model()->flags(f.indexOf(QStringLiteral("Annie"))) & Qt::ItemIsEditable));
        QVERIFY(!f.model()->setData(f.indexOf(QStringLiteral("Annie")), QStringLiteral("X")));
    }

    void droppedResourceLandsByTheInsertionRule()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        const KPRessourceRecordPtr carl = resource(QStringLiteral("Carl"));
        // A library payload holding Carl, which also carries readable text with the name.
        KPRessourcesMimeData payload({carl}, KPRessourcesDrop::Source::Library);
        QVERIFY(payload.hasText());
        QVERIFY(payload.text().contains(QStringLiteral("Carl")));

        // Dragged over the middle of the Team row and dropped there.
        const QPointF onTeam = f.view.visualRect(f.indexOf(QStringLiteral("Team"))).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(onTeam.toPoint(), actions, &payload, Qt::LeftButton, Qt::NoModifier);
        // Drag events go to the viewport, where an item view handles them, and the enter event
        // must be accepted before the drop is sent.
        QApplication::sendEvent(f.view.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(onTeam, actions, &payload, Qt::LeftButton, Qt::NoModifier);
        QSignalSpy changes(&f.project, &KPProject::projectModified);
        QApplication::sendEvent(f.view.viewport(), &drop);
        QVERIFY(drop.isAccepted());

        // Carl lands in Team by the insertion rule, after the group Sub and between Ann and Zoe by
        // name; the nobody record stays first in the root.
        QCOMPARE(f.tree(), QStringLiteral("P[Nobody,Team[Sub[Sam],Ann,Carl,Zoe],Bob]"));
        QCOMPARE(changes.size(), 1);
        QVERIFY(f.record(QStringLiteral("Carl")) == carl);
        // The rows were built again with the new one shown.
        QVERIFY(f.view.rowForRecord(carl.get()) >= 0);

        // The same name again: nothing.
        const KPRessourceRecordPtr otherCarl = resource(QStringLiteral("Carl"));
        KPRessourcesMimeData again({otherCarl}, KPRessourcesDrop::Source::Library);
        // A row and column of -1 with an invalid parent aim the drop at the root; Carl's name is
        // already taken, so nothing changes and no signal follows.
        QVERIFY(!f.model()->dropMimeData(&again, Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(changes.size(), 1);
    }

    void groupDroppedIntoItsMemberChangesNothing()
    {
        Fixture f;
        const QString before = f.tree();
        KPRessourcesMimeData payload = {{f.record(QStringLiteral("Team"))},
                                        KPRessourcesDrop::Source::Project};
        QSignalSpy changes(&f.project, &KPProject::projectModified);
        const QModelIndex sub = f.indexOf(QStringLiteral("Sub"));
        // Dropping Team onto its own member Sub must be refused by both the check and the drop,
        // leaving the tree and the signal count untouched.
        QVERIFY(!f.model()->canDropMimeData(&payload, Qt::MoveAction, -1, -1, sub));
        QVERIFY(!f.model()->dropMimeData(&payload, Qt::MoveAction, -1, -1, sub));
        QCOMPARE(f.tree(), before);
        QCOMPARE(changes.size(), 0);

        // The root and the nobody row are not even dragged.
        QVERIFY(!f.model()->mimeData(
            {f.indexOf(QStringLiteral("P")), f.indexOf(QStringLiteral("Nobody"))}));
        // A row dragged from the pane moves between groups.
        std::unique_ptr<QMimeData> bob(f.model()->mimeData({f.indexOf(QStringLiteral("Bob"))}));
        // A row dragged from the pane carries the pane's own format.
        QVERIFY(bob && bob->hasFormat(QStringLiteral("MyCustomOutlineViewPboardType")));
        // Sub is collapsed first, so the drop itself has to open it for Bob's row to exist.
        f.view.collapse(sub);
        QVERIFY(f.model()->dropMimeData(bob.get(), Qt::MoveAction, -1, -1, sub));
        // Bob leaves the root and joins Sub, ahead of Sam by name.
        QCOMPARE(f.tree(), QStringLiteral("P[Nobody,Team[Ann,Sub[Bob,Sam],Zoe]]"));
        // The receiving group opens on the moved row.
        QVERIFY(f.view.rowForRecord(f.record(QStringLiteral("Bob")).get()) >= 0);
    }

    void foreignPayloadIsIgnored()
    {
        Fixture f;
        const QModelIndex team = f.indexOf(QStringLiteral("Team"));
        const KPRessourceRecordPtr carl = resource(QStringLiteral("Carl"));
        const KPRessourcesMimeData ours({carl}, KPRessourcesDrop::Source::Library);
        // The very bytes and text of a real payload, as another program
        // would hand them over.
        QMimeData foreign;
        // Copies the exact bytes and text of a real payload into a plain QMimeData.
        foreign.setData(KPRessourcesMimeData::mimeType(),
                        ours.data(KPRessourcesMimeData::mimeType()));
        foreign.setText(ours.text());
        // read returns nothing for the copy, so the bytes and text alone are not enough for a
        // payload to be accepted.
        QVERIFY(!KPRessourcesMimeData::read(&foreign));
        QVERIFY(!f.model()->canDropMimeData(&foreign, Qt::CopyAction, -1, -1, team));
        QVERIFY(!f.model()->dropMimeData(&foreign, Qt::CopyAction, -1, -1, team));
        QVERIFY(!f.record(QStringLiteral("Carl")));
        // The genuine payload is accepted on the same row, so the refusal above comes from the
        // payload and not from the target.
        QVERIFY(f.model()->canDropMimeData(&ours, Qt::CopyAction, -1, -1, team));
    }
};

// The view is a widget, so a full application object is needed.
QTEST_MAIN(tst_RessourcesRows)
#include "tst_ressourcesrows.moc"
