#pragma once

#include "model/kpressourcerecord.h"

#include <QListWidget>

class KPProject;
class KPTask;

// The task and milestone sheets' list of the project's named resources
// (groups left out), depth-first, each with a check box, none ticked.
class KPRessourceChecklist : public QListWidget
{
    Q_OBJECT

public:
    explicit KPRessourceChecklist(QWidget *parent = nullptr);

    void rebuild(KPProject *project);
    KPRessourceList ticked() const;
    // The ticked resources at sub-row 0, or the project's nobody row.
    void assign(KPTask &task, KPProject &project) const;

private:
    KPRessourceList m_records;
};
