#pragma once

#include "app/sheets/kpitemsheet.h"
#include "model/kpressourcerecord.h"
#include "platform/kpcurrencyformatter.h"

class KPColorWell;
class KPProject;
class KPRessourcesTree;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The new-project sheet: name, dates (today and two months on), cost in
// the user's currency, comment, colour, and the library's resources to
// take in, ticked in an outline (a group ticks its members).
class KPNewProjectSheet : public KPItemSheet
{
    Q_OBJECT

public:
    KPNewProjectSheet(const KPSheetContext &context, QWidget *parent);

    // Fills the sheet (displayNewProjectWindow:).
    void prepare(KPRessourcesTree &library, const KPCurrencyFormatter &formatter);
    bool validate() override;

    KPDateField *beginField() const { return m_begin; }
    KPDateField *endField() const { return m_end; }
    QLineEdit *costField() const { return m_cost; }
    QPlainTextEdit *commentField() const { return m_comment; }
    QTreeWidget *libraryOutline() const { return m_library; }

Q_SIGNALS:
    // The project made; the caller takes it into the open projects.
    void projectCreated(KPProject *project);
    // The resources palette goes into (and out of) its new-project mode.
    void newProjectMode(bool on);

private:
    void fill(QTreeWidgetItem *parent, const KPRessourceList &records);

    KPCurrencyFormatter m_formatter;
    KPDateField *m_begin = nullptr;
    KPDateField *m_end = nullptr;
    QLineEdit *m_cost = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    KPColorWell *m_color = nullptr;
    QTreeWidget *m_library = nullptr;
    KPRessourceList m_records;
};
