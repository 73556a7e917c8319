#pragma once

#include <QObject>

class KPDateField;

// The date pickers the controller owns: the shared floating calendar, the
// navigation calendar and the borderless pop-up calendar of the date
// fields. A field attached here opens the pop-up from its button.
class KPDatePickers : public QObject
{
    Q_OBJECT

public:
    explicit KPDatePickers(QObject *parent = nullptr);
    ~KPDatePickers() override;

    // The field's button opens the pop-up calendar with the field's tag.
    void attach(KPDateField *field);
};
