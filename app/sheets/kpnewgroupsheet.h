#pragma once

#include "app/sheets/kpitemsheet.h"
#include "model/kpressourcerecord.h"

#include <QPointer>

class KPProject;

// The new-group sheet: a group of that name in the project's resources,
// at its place by the insertion rule.
class KPNewGroupSheet : public KPItemSheet
{
    Q_OBJECT

public:
    KPNewGroupSheet(const KPSheetContext &context, QWidget *parent);

    // `selected` is the record of the rows pane's selected row (none: none).
    void prepare(KPProject *project, const KPRessourceRecordPtr &selected);
    bool validate() override;

Q_SIGNALS:
    void groupCreated(KPProject *project, const KPRessourceRecordPtr &group,
                      const KPRessourceRecordPtr &expand);

private:
    QPointer<KPProject> m_project;
    KPRessourceRecordPtr m_selected;
};
